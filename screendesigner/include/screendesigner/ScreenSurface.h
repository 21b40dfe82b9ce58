#pragma once
// The designer's drawing surface (control 2482): the screen's widgets on
// white and, while a widget is selected, the tracker's frame; painted
// through one image per paint.

#include <QPointer>
#include <QWidget>

namespace screendesigner {

class CHMIDesignerDoc;

// The whole picture of a surface of this size: white, the widgets, and
// the selection frame while the document has a selection.
QImage RenderScreen(const CHMIDesignerDoc& doc, const QSize& size);

class CScreenSurface : public QWidget {
  Q_OBJECT
 public:
  explicit CScreenSurface(QWidget* parent = nullptr);

  void Attach(CHMIDesignerDoc* doc) { m_pDoc = doc; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CHMIDesignerDoc* m_pDoc = nullptr;
};

}  // namespace screendesigner
