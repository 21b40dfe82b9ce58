/*
 * Holds the arithmetic that puts rectangles on the design grid and converts between design and
 * surface coordinates. SnapRect picks a rounding rule by the handle being dragged, and PlacedRect
 * turns a finished drag or a plain click into a new widget's rectangle. Surface values are design
 * values times the zoom, and both conversions cut towards zero.
 */
#include "screendesigner/SnapRules.h"

#include <algorithm>
#include <cmath>

namespace screendesigner {

// C++ gives a negative remainder for negative values; adding the step keeps the result from 0 to
// step - 1, so -3 with step 10 gives 7. A step of 0 or less gives 0.
int GridRemainder(int v, int step) {
  if (step <= 0) return 0;
  const int r = v % step;
  return r < 0 ? r + step : r;
}

// Moves on even from a grid line: with step 10, both 20 and 23 give 30.
int GridUp(int v, int step) { return v + step - GridRemainder(v, step); }

int GridDown(int v, int step) { return v - GridRemainder(v, step); }

int GridEdge(int v, int step) { return v < 1 ? 0 : GridUp(v, step); }

namespace {

// Up to the next line only when not on one already.
int GridCeil(int v, int step) { return GridRemainder(v, step) == 0 ? v : GridUp(v, step); }

}  // namespace

// Dragged left and top edges round up and right and bottom edges round down, so a left of 23
// becomes 30 and a right of 87 becomes 80.
CRect SnapRect(int handle, CRect r, int step) {
  switch (handle) {
    case 0: r.top = GridUp(r.top, step); r.left = GridEdge(r.left, step); break;
    case 1: r.right = GridDown(r.right, step); r.top = GridUp(r.top, step); break;
    case 2: r.right = GridDown(r.right, step); r.bottom = GridDown(r.bottom, step); break;
    case 3: r.bottom = GridDown(r.bottom, step); r.left = GridEdge(r.left, step); break;
    case 4: r.top = GridUp(r.top, step); break;
    case 5: r.right = GridDown(r.right, step); break;
    case 6: r.bottom = GridDown(r.bottom, step); break;
    case 7: r.left = GridEdge(r.left, step); break;
    case kHandleInside: {
      // Size is taken before the corner moves, so that moving a widget never resizes it.
      const int width = r.Width();
      const int height = r.Height();
      r.left = r.left < 1 ? 0 : GridCeil(r.left, step);
      r.top = GridCeil(r.top, step);
      r.right = r.left + width;
      r.bottom = r.top + height;
      break;
    }
    default: break;
  }
  return r;
}

int ToDesign(int v, float zoom) {
  // Written as a negation so that a NaN zoom is caught along with zero and negative ones.
  if (!(zoom > 0.0f)) return v;
  return static_cast<int>(std::trunc(static_cast<double>(v) / zoom));
}

QString SnapStatusText(const CRect& rect, float zoom, int step) {
  return QStringLiteral("L=%1, T=%2, W=%3, H=%4")
      .arg(ToDesign(rect.left, zoom))
      .arg(ToDesign(rect.top, zoom) - step)
      .arg(ToDesign(rect.right - rect.left, zoom))
      .arg(ToDesign(rect.bottom - rect.top, zoom));
}

CRect DesignToSurface(const CRect& d, float zoom) {
  auto scale = [zoom](int v) { return static_cast<int>(std::trunc(static_cast<double>(v) * zoom)); };
  return {scale(d.left), scale(d.top), scale(d.right), scale(d.bottom)};
}

CRect SurfaceToDesign(const CRect& s, float zoom) {
  return {ToDesign(s.left, zoom), ToDesign(s.top, zoom), ToDesign(s.right, zoom), ToDesign(s.bottom, zoom)};
}

CRect PlacedRect(const CRect& tracked, bool moved, float zoom, int step) {
  const CRect r{std::min(tracked.left, tracked.right), std::min(tracked.top, tracked.bottom),
                std::max(tracked.left, tracked.right), std::max(tracked.top, tracked.bottom)};
  // One side of sufficient length is enough to count as a drag; otherwise the default size is
  // placed at the grid point after the starting corner.
  if (moved && (r.Width() >= kMinDraggedSize || r.Height() >= kMinDraggedSize)) return SurfaceToDesign(r, zoom);
  const int left = GridUp(ToDesign(tracked.left, zoom), step);
  const int top = GridUp(ToDesign(tracked.top, zoom), step);
  return {left, top, left + kDefaultWidgetWidth, top + kDefaultWidgetHeight};
}

}  // namespace screendesigner
