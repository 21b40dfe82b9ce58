#pragma once
// The designer's drawing surface (control 2482): the screen's widgets on
// white and, while a widget is selected, the tracker's frame; painted
// through one image per paint.

#include <QPointer>
#include <QWidget>

namespace screendesigner {

class CHMIDesignerDoc;

// The picture of one area of the surface: white, the widgets that reach
// into it, and the selection frame while the document has a selection.
QImage RenderScreen(const CHMIDesignerDoc& doc, const QRect& area);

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
