/*
 * Links the selection tracker to the grid rules and draws its frame. While a rectangle is being
 * changed, AdjustRect snaps it with SnapRect, writes the result back to the caller and shows
 * position and size in the main window's status pane. DrawFrame later paints the outline and
 * handles from the stored rectangle.
 */
#include "screendesigner/SnapTracker.h"

#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/SnapRules.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QPainter>

namespace screendesigner {
namespace {

constexpr QColor kHandleColour{200, 50, 0};

}  // namespace

CRTSnap::CRTSnap(const CHMIDesignerDoc* doc) : m_pDoc(doc) {}

CRect CRTSnap::Rect() const { return {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom}; }

void CRTSnap::SetRect(const CRect& rect) { m_rect = {rect.left, rect.top, rect.right, rect.bottom}; }

void CRTSnap::AdjustRect(int handle, platform::TrackRect* rect) {
  const CRect snapped = SnapRect(handle, {rect->left, rect->top, rect->right, rect->bottom}, m_nGridStep);
  *rect = {snapped.left, snapped.top, snapped.right, snapped.bottom};
  // Without a document the zoom counts as 1. The text is kept in m_strStatus even when there is no
  // application or main frame to show it.
  m_strStatus = SnapStatusText(snapped, m_pDoc ? m_pDoc->m_fZoomX : 1.0f, m_nGridStep);
  if (CTavriloCommApp* app = CTavriloCommApp::instance()) {
    if (auto* frame = qobject_cast<CMainFrame*>(app->GetMainWnd())) {
      frame->SetPaneText(shell::STATUS_PANE_HMI_RECT, m_strStatus);
    }
  }
}

void CRTSnap::DrawFrame(QPainter& painter) const {
  // Dragging an edge past its opposite can swap the sides, so drawing works on an ordered copy.
  const platform::TrackRect r = m_rect.Normalized();
  // Skipped when both sides are empty; a rectangle with just one empty side is still drawn.
  if (r.Width() <= 0 && r.Height() <= 0) return;
  painter.save();
  // A crisp one-pixel outline on whole pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (m_nStyle & (solidLine | dottedLine)) {
    painter.setPen(QPen(Qt::black, 1, (m_nStyle & dottedLine) ? Qt::DotLine : Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // One pixel outside on every side: the outline's last pixels are
    // right - 1 + 1 and bottom - 1 + 1.
    painter.drawRect(QRect(QPoint(r.left - 1, r.top - 1), QPoint(r.right, r.bottom)));
  }
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const unsigned mask = GetHandleMask();
    for (int handle = hitTopLeft; handle <= hitLeft; ++handle) {
      // Bit n of the mask stands for handle n, so a mask of 5 paints handles 0 and 2.
      if (mask & (1u << handle)) painter.fillRect(HandleRect(handle), kHandleColour);
    }
  }
  painter.restore();
}

}  // namespace screendesigner
