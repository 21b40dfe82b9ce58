#pragma once
// The designer's drawing surface (control 2482): the display view in mode
// 2 with the screen document as its screen. It repaints only the area a
// paint asks for (the area a drag changed), with the widgets that reach
// into it, and draws the selection frame into the same picture.

#include "shell/DisplayView.h"

namespace screendesigner {

class CHMIDesignerDoc;

// The picture of one area of the surface: white, the widgets that reach
// into it, and the selection frame while the document has a selection. The
// surface is as large as given, or (empty) just large enough for the area.
QImage RenderScreen(CHMIDesignerDoc& doc, const QRect& area, const QSize& surface = {});

class CScreenSurface : public CDisplayView {
  Q_OBJECT
 public:
  explicit CScreenSurface(QWidget* parent = nullptr);

  void Attach(CHMIDesignerDoc* doc);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace screendesigner
