/*
 * Keeps a rectangle that can be moved or resized by dragging, and paints it with its handles.
 * HitTest turns a point into a handle number, BeginTrack stores that number with the start point
 * and start rectangle, TrackTo recomputes the rectangle from them, and EndTrack or CancelTrack
 * finishes. A drag may push left past right or top past bottom; the stored rectangle keeps that
 * order, while hit testing and painting work on a normalized copy.
 */
#include "platform/RectTracker.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace platform {

TrackRect TrackRect::Normalized() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

bool TrackRect::Contains(QPoint point) const {
  const TrackRect n = Normalized();
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so an empty
  // rectangle contains no point.
  return point.x() >= n.left && point.x() < n.right && point.y() >= n.top && point.y() < n.bottom;
}

QRect TrackRect::ToQRect() const {
  const TrackRect n = Normalized();
  // QRect counts its bottom-right corner as included, hence the minus one: left 10 and right 20
  // give a width of 10.
  return QRect(QPoint(n.left, n.top), QPoint(n.right - 1, n.bottom - 1));
}

TrackRect TrackRect::FromQRect(const QRect& rect) {
  // QRect::right() is left + width - 1, so the exclusive edges are computed from the size instead.
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

namespace {

// Which edges a handle moves: x edge (-1 left, 1 right, 0 none), y edge.
struct Edges {
  int x;
  int y;
};

Edges EdgesOf(int handle) {
  switch (handle) {
    case RectTracker::hitTopLeft: return {-1, -1};
    case RectTracker::hitTopRight: return {1, -1};
    case RectTracker::hitBottomRight: return {1, 1};
    case RectTracker::hitBottomLeft: return {-1, 1};
    case RectTracker::hitTop: return {0, -1};
    case RectTracker::hitRight: return {1, 0};
    case RectTracker::hitBottom: return {0, 1};
    case RectTracker::hitLeft: return {-1, 0};
    default: return {0, 0};
  }
}

}  // namespace

QRect RectTracker::HandleRect(int handle) const {
  const TrackRect n = m_rect.Normalized();
  const int size = GetHandleSize();
  const int midX = (n.left + n.right) / 2;
  const int midY = (n.top + n.bottom) / 2;
  const Edges edges = EdgesOf(handle);
  const int x = edges.x < 0 ? n.left : edges.x > 0 ? n.right : midX;
  const int y = edges.y < 0 ? n.top : edges.y > 0 ? n.bottom : midY;
  // Outside handles lie beyond the edges, inside handles within them.
  const bool outside = (m_nStyle & resizeOutside) != 0;
  // With an edge at x = 100 and size 6, a left handle starts at 94 outside and at 100 inside; a
  // middle handle is centred on midX in both cases.
  const int left = outside ? (edges.x < 0 ? x - size : edges.x > 0 ? x : x - size / 2)
                           : (edges.x < 0 ? x : edges.x > 0 ? x - size : x - size / 2);
  const int top = outside ? (edges.y < 0 ? y - size : edges.y > 0 ? y : y - size / 2)
                          : (edges.y < 0 ? y : edges.y > 0 ? y - size : y - size / 2);
  return QRect(left, top, size, size);
}

int RectTracker::HitTest(QPoint point) const {
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const unsigned mask = GetHandleMask();
    // The handle numbers must run without a gap from hitTopLeft to hitLeft, as they are also bit
    // positions in the mask. Where handles overlap, the lower number wins, and a handle wins over
    // the middle.
    for (int handle = hitTopLeft; handle <= hitLeft; ++handle) {
      if ((mask & (1u << handle)) && HandleRect(handle).contains(point)) return handle;
    }
  }
  return m_rect.Contains(point) ? hitMiddle : hitNothing;
}

Qt::CursorShape RectTracker::CursorFor(int handle) {
  switch (handle) {
    case hitTopLeft:
    case hitBottomRight: return Qt::SizeFDiagCursor;
    case hitTopRight:
    case hitBottomLeft: return Qt::SizeBDiagCursor;
    case hitTop:
    case hitBottom: return Qt::SizeVerCursor;
    case hitLeft:
    case hitRight: return Qt::SizeHorCursor;
    case hitMiddle: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

bool RectTracker::BeginTrack(QPoint point, int handle) {
  if (handle < hitTopLeft || handle > hitMiddle) return false;
  m_rectStart = m_rect;
  m_ptStart = point;
  m_nTrackHandle = handle;
  return true;
}

void RectTracker::BeginRubberBand(QPoint point) {
  // The band starts empty and its bottom-right corner is dragged, so moving up or left simply
  // turns the edges round.
  m_rect = {point.x(), point.y(), point.x(), point.y()};
  BeginTrack(point, hitBottomRight);
}

void RectTracker::TrackTo(QPoint point) {
  if (!IsTracking()) return;
  // The offset counts from the start of the drag, not from the last call, so steps do not add up:
  // from x = 10, moves to 15 and then 12 give 5 and then 2.
  const int dx = point.x() - m_ptStart.x();
  const int dy = point.y() - m_ptStart.y();
  TrackRect rect = m_rectStart;
  if (m_nTrackHandle == hitMiddle) {
    rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
  } else {
    const Edges edges = EdgesOf(m_nTrackHandle);
    if (edges.x < 0) rect.left += dx;
    if (edges.x > 0) rect.right += dx;
    if (edges.y < 0) rect.top += dy;
    if (edges.y > 0) rect.bottom += dy;
  }
  // An override may change the new rectangle here, before it is compared and stored.
  AdjustRect(m_nTrackHandle, &rect);
  const TrackRect old = m_rect;
  m_rect = rect;
  // Called after m_rect is set, so an override finds the new rectangle there and the old one in
  // the argument.
  if (!(old == m_rect)) OnChangedRect(old);
}

bool RectTracker::EndTrack(QPoint point) {
  if (!IsTracking()) return false;
  // The last point must be applied before the handle is reset, since TrackTo does nothing when no
  // drag is running.
  TrackTo(point);
  m_nTrackHandle = hitNothing;
  return !(m_rect == m_rectStart);
}

void RectTracker::CancelTrack() {
  if (!IsTracking()) return;
  // The start rectangle is put back directly, without a call to OnChangedRect.
  m_rect = m_rectStart;
  m_nTrackHandle = hitNothing;
}

void RectTracker::AdjustRect(int /*handle*/, TrackRect* /*rect*/) {}

void RectTracker::OnChangedRect(const TrackRect& /*oldRect*/) {}

unsigned RectTracker::GetHandleMask() const {
  unsigned mask = 0x0F;  // the corners
  const TrackRect n = m_rect.Normalized();
  const int size = GetHandleSize();
  // With size 6, the top and bottom handles appear from a width of 19 on; in a narrower rectangle
  // they would crowd the corner handles.
  if (n.Width() > 3 * size) mask |= (1u << hitTop) | (1u << hitBottom);
  if (n.Height() > 3 * size) mask |= (1u << hitLeft) | (1u << hitRight);
  return mask;
}

int RectTracker::GetHandleSize() const { return std::max(1, m_nHandleSize); }

void RectTracker::Draw(QPainter& painter) const {
  painter.save();
  const QRect rect = m_rect.ToQRect();
  if (m_nStyle & (solidLine | dottedLine)) {
    // If both line styles are set, the dotted one wins.
    QPen pen(Qt::black, 1, (m_nStyle & dottedLine) ? Qt::DotLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
  }
  if (m_nStyle & (hatchInside | hatchedBorder)) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
    painter.drawRect(rect);
  }
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const unsigned mask = GetHandleMask();
    for (int handle = hitTopLeft; handle <= hitLeft; ++handle) {
      if (mask & (1u << handle)) painter.fillRect(HandleRect(handle), Qt::black);
    }
  }
  painter.restore();
}

}  // namespace platform
