#pragma once
// The document and view classes of the operator-screen template (110).

#include "platform/docview/View.h"
#include "shell/ShellHooks.h"

namespace screendesigner {

// The view of a screen document. For now it only shows the screen as the
// designer's surface draws it (800 x 480 at the document's zoom); placing,
// selecting and editing widgets come with the designer view.
class CHMIDesigner : public platform::View {
  Q_OBJECT
 public:
  explicit CHMIDesigner(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The classes of template 110; empty factories for every other template.
shell::TemplateClasses ScreenDesignerClassesFor(unsigned templateId);

}  // namespace screendesigner
