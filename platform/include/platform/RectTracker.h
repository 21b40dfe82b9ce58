#pragma once
// A rectangle tracker: a rectangle with eight sizing handles that the user
// drags with the mouse. It is plain logic driven by the owner's mouse
// events (BeginTrack on the press, TrackTo on each move, EndTrack on the
// release), so the designers use it on any widget and tests drive it
// without one. Derived trackers shape the rectangle while it is dragged by
// overriding AdjustRect (the motion designer keeps it square, the screen
// designer snaps it to its grid).
//
// The rectangle keeps its edges as given (TrackRect): while a corner is
// dragged across the opposite one the width or height goes negative, as the
// user sees it; Normalized() gives the ordered rectangle.

#include <QPoint>
#include <QRect>
#include <Qt>

class QPainter;

namespace platform {

struct TrackRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // Left <= right and top <= bottom.
  TrackRect Normalized() const;
  bool Contains(QPoint point) const;  // normalised, right and bottom excluded
  // The same area as a QRect (normalised).
  QRect ToQRect() const;
  static TrackRect FromQRect(const QRect& rect);
  bool operator==(const TrackRect&) const = default;
};

class RectTracker {
 public:
  // Style bits.
  static constexpr unsigned solidLine = 1;
  static constexpr unsigned dottedLine = 2;
  static constexpr unsigned hatchedBorder = 4;
  static constexpr unsigned resizeInside = 8;
  static constexpr unsigned resizeOutside = 16;
  static constexpr unsigned hatchInside = 32;

  // Hit-test results and handles.
  enum Handle {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  RectTracker() = default;
  RectTracker(const TrackRect& rect, unsigned style) : m_rect(rect), m_nStyle(style) {}
  virtual ~RectTracker() = default;
  RectTracker(const RectTracker&) = default;
  RectTracker& operator=(const RectTracker&) = default;

  // The handle under the point (the handles of GetHandleMask only), the
  // middle inside the rectangle, hitNothing outside.
  int HitTest(QPoint point) const;
  // The cursor shape the owner shows over a handle.
  static Qt::CursorShape CursorFor(int handle);
  // The rectangle of one handle, in the owner's pixels.
  QRect HandleRect(int handle) const;

  // Starts dragging handle from point; false for hitNothing.
  bool BeginTrack(QPoint point, int handle);
  // A rubber band: the rectangle starts at the point and its bottom-right
  // corner follows the pointer.
  void BeginRubberBand(QPoint point);
  // The pointer moved while tracking: the rectangle follows, AdjustRect
  // shapes it, OnChangedRect hears of it.
  void TrackTo(QPoint point);
  // The button was released at point: the last move, then the end. True
  // when the rectangle differs from the one tracking began with.
  bool EndTrack(QPoint point);
  // Escape: the rectangle as it was before tracking.
  void CancelTrack();
  bool IsTracking() const { return m_nTrackHandle != hitNothing; }

  // The frame and the handles as the style asks.
  void Draw(QPainter& painter) const;

  // Shapes the rectangle while handle is dragged; the base keeps it as it is.
  virtual void AdjustRect(int handle, TrackRect* rect);
  // Hears of every change while tracking.
  virtual void OnChangedRect(const TrackRect& oldRect);
  // Which of the eight handles exist (bit n for handle n); the base: all
  // corner handles, and the side handles when the rectangle is large enough.
  virtual unsigned GetHandleMask() const;
  virtual int GetHandleSize() const;

  TrackRect m_rect;
  unsigned m_nStyle = 0;
  int m_nHandleSize = 4;

 private:
  TrackRect m_rectStart;
  QPoint m_ptStart;
  int m_nTrackHandle = hitNothing;
};

}  // namespace platform
