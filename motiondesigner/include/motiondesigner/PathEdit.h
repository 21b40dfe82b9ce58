#pragma once
// The editing of a motion path as plain functions over the element list:
// appending quarter arcs, hit regions and the selection cycle, grip drags,
// moving and resizing arcs with the reconnection of their neighbours,
// splitting lines, inserting at grips and deleting with repair. Pixels come
// and go through a PixelMapper, so the geometry runs without a widget.

#include "motiondesigner/DrawObj.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <vector>

namespace motiondesigner {

inline constexpr int KIND_ARC_CW = 7;   // the clockwise arc tools
inline constexpr int KIND_ARC_CCW = 8;  // the counter-clockwise arc tools

enum class Grip { None, Start, End, Centre };

// World <-> pixel conversion of the plot the path is shown on.
class PixelMapper {
 public:
  virtual ~PixelMapper() = default;
  virtual QPoint ToPixel(CDoublePoint world) const = 0;
  virtual CDoublePoint ToWorld(double px, double py) const = 0;
};

// The point at `angle` degrees on the circle around centre.
CDoublePoint PointOnCircle(CDoublePoint centre, double radius, double angleDegrees);
// An angle brought into [0, 360).
double NormaliseAngle(double degrees);

// Puts a quarter arc of radius r of the given kind after element a - 1,
// continuing it tangentially; on an empty path from emptyStart. Index 0 on
// a non-empty path (and an index beyond the list) does nothing. Returns
// whether an arc was inserted.
bool AppendQuarterArc(DrawObjList& objects, int kind, int a, CDoublePoint emptyStart, double r);

// The hit region of an element in pixels: a box for a line (widened to 5
// pixels when flat), the arc's sector as a seven-point polygon otherwise.
struct HitRegion {
  bool polygon = false;
  QRect box;
  QPolygon points;
  bool Contains(QPoint p) const;
  QRect Bounds() const { return polygon ? points.boundingRect() : box; }
};
HitRegion MakeHitRegion(const CDrawObj& object, const PixelMapper& map);

// The selection cycle: the elements under a click and the hit cursor kept
// from one click to the next.
struct HitList {
  std::vector<int> hits;
  std::vector<HitRegion> regions;
};
HitList HitTest(const DrawObjList& objects, const PixelMapper& map, QPoint pointer);
// Picks the element to show from a click's hits and advances the cursor
// (repeated clicks walk through overlapping elements in path order); -1
// without hits. `slot` receives the position in the hit list.
int SelectFromHits(const HitList& hits, int& hitCursor, int* slot = nullptr);
// The selected element of the last selecting click, or -1 when the list no
// longer holds it.
int SelectedIndex(const std::vector<int>& hits, int hitCursor, const DrawObjList& objects);

// The angle of D seen from the centre as the grips measure it: 0 < f <= 360.
double GripAngle(CDoublePoint centre, CDoublePoint d);
// Keeps a type 2 sweep in [-360, 0] and any other arc's in [0, 360].
float NormaliseSweep(int type, float sweep);

// Drags a grip of element k to the world point d. A line's grabbed point
// moves only when moveGrabbedPoint is set; neighbouring lines follow, a
// line's end next to an arc stays. Arcs change their start or sweep around
// their centre (start and end grips) or move (centre grip, radius with
// shift); the path is reconnected. arcMid keeps the arc's middle for the
// radius drag.
void DragGrip(DrawObjList& objects, int k, Grip grip, CDoublePoint d, bool shift, bool moveGrabbedPoint,
              CDoublePoint& arcMid);

// The arc's middle point, offsets truncated to whole world units (the
// anchor of a radius drag started with Shift).
CDoublePoint ArcMidpointTruncated(const CDrawObj& arc);

// Moves arc k to centre p (without shift) or changes its radius with the
// centre following p along the bisector (shift), then reconnects the path.
void ReshapeArc(DrawObjList& objects, int k, bool shift, CDoublePoint p, CDoublePoint& arcMid);
// Stretches the lines next to element k and translates the arcs beyond it
// so that the path continues through element k, both ways up to the first
// line.
void Reconnect(DrawObjList& objects, int k);

// Splits line k at the click when the click lies on it (tested in pixels
// against the line's hit box); the first half stays element k.
bool SplitLine(DrawObjList& objects, int k, QPointF click, QPointF startPixel, QRect box, const PixelMapper& map);

// The insert tools at a grip of element k: a quarter arc (kind 7 or 8)
// before it (start grip) or after it (end grip), the rest of the path
// reconnected. Returns the index to show as selected, or -1 for nothing done.
int InsertArcAtGrip(DrawObjList& objects, int kind, int k, Grip grip, double r);
// A line of length zero between arc k and a neighbouring arc at the grip.
// Returns the arc's new index, or -1 when nothing was inserted.
int InsertZeroLineAtGrip(DrawObjList& objects, int k, Grip grip);

// Deletes element k, keeping the path connected. False for an index
// outside the list.
bool DeleteElement(DrawObjList& objects, int k);

// Whether each element starts where the previous ends and each arc's points
// agree with its centre, radius and angles, within tolerance (relative to
// the coordinates' size).
bool PathIsConnected(const DrawObjList& objects, double tolerance = 1e-6);

// The smallest box around every element (an arc with the points where it
// crosses an axis direction); false for an empty path.
bool PathBounds(const DrawObjList& objects, CDoublePoint& low, CDoublePoint& high);
// The box around the drawing itself: the drawn elements only, without the
// pen-up moves and connecting lines that lead to it (from the axes'
// position, back to the plotter's origin). A path with nothing drawn gives
// the box of all of it.
bool DrawingBounds(const DrawObjList& objects, CDoublePoint& low, CDoublePoint& high);
bool ArcIsConsistent(const CDrawObj& arc, double tolerance = 1e-6);

}  // namespace motiondesigner
