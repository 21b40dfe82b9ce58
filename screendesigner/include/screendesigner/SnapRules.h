#pragma once
// The layout-grid rules of the screen designer, as plain functions: how the
// tracker snaps a rectangle while a handle is dragged, where a placed widget
// lands, and the rectangle text of the status bar. All rectangles here are
// in the drawing surface's pixels (design pixels times the zoom) unless a
// name says otherwise. Remainders are floor-based, so coordinates left of or
// above the screen land on the grid as well.

#include "screendesigner/Widgets.h"

#include <QString>

namespace screendesigner {

// The tracker's handles: 0-3 corners (top-left, top-right, bottom-right,
// bottom-left), 4-7 sides (top, right, bottom, left), 8 inside (move).
inline constexpr int kHandleInside = 8;

// The remainder of v on a grid of step, always 0 .. step - 1.
int GridRemainder(int v, int step);
// The next grid line beyond v (a full step when v lies on a line).
int GridUp(int v, int step);
// The grid line at or before v.
int GridDown(int v, int step);
// 0 for v < 1, otherwise GridUp.
int GridEdge(int v, int step);

// The rectangle snapped for a drag of the handle.
CRect SnapRect(int handle, CRect rect, int step);

// The status text "L=%d, T=%d, W=%d, H=%d" of a surface rectangle at the
// zoom: design pixels, the top one grid step less as the "Top:" property
// and the screen text show it.
QString SnapStatusText(const CRect& rect, float zoom, int step);

// A coordinate of the surface in design pixels (truncated).
int ToDesign(int v, float zoom);
// A design rectangle on the surface (each coordinate times the zoom,
// truncated), and back.
CRect DesignToSurface(const CRect& design, float zoom);
CRect SurfaceToDesign(const CRect& surface, float zoom);

// The default size of a widget placed by a click.
inline constexpr int kDefaultWidgetWidth = 100;
inline constexpr int kDefaultWidgetHeight = 25;
// A dragged-out rectangle at least this wide or high keeps its size.
inline constexpr int kMinDraggedSize = 10;

// The design rectangle of a widget placed with the tracker rectangle
// tracked (surface pixels). A rectangle that was dragged out at least 10
// pixels wide or high keeps its size; a click that did not move, or a
// smaller one, gives the default 100 x 25 with its corner on the next grid
// lines beyond the start corner.
CRect PlacedRect(const CRect& tracked, bool moved, float zoom, int step);

}  // namespace screendesigner
