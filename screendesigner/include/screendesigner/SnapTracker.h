#pragma once
// CRTSnap: the rectangle tracker of a screen document (its m_snap). While
// the designer view lets it follow the mouse it snaps the rectangle to the
// layout grid by the dragged handle and shows the rectangle in design
// pixels in pane 4 of the main window's status bar; it draws the dotted
// selection frame with its handles over the screen. Its rectangle is in the
// drawing surface's pixels.

#include "platform/RectTracker.h"
#include "screendesigner/Widgets.h"

#include <QString>

class QPainter;

namespace screendesigner {

class CHMIDesignerDoc;

inline constexpr int kGridStep = 5;

class CRTSnap : public platform::RectTracker {
 public:
  // The zoom is read from the document (may be null: zoom 1).
  explicit CRTSnap(const CHMIDesignerDoc* doc = nullptr);

  void AdjustRect(int handle, platform::TrackRect* rect) override;
  // The dotted frame one pixel outside the rectangle and the handles inside
  // it in red 200, green 50, blue 0; nothing for an empty rectangle.
  void DrawFrame(QPainter& painter) const;

  CRect Rect() const;
  void SetRect(const CRect& rect);
  void SetEmpty() { m_rect = {}; }

  int m_nGridStep = kGridStep;
  // The status text of the last adjustment.
  QString m_strStatus;

 private:
  const CHMIDesignerDoc* m_pDoc;
};

}  // namespace screendesigner
