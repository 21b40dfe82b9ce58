/*
 * Edits a path held as an ordered list of lines and arcs, each meant to start where the one before
 * it ends. An arc stores its end points as well as its centre, radius and angles, so an edit to
 * one side must refresh the other. Arc edits go through ReshapeArc and then Reconnect, which
 * carries the change to the neighbours; line edits set shared end points directly. Hit testing
 * works in pixels through a PixelMapper.
 */
#include "motiondesigner/PathEdit.h"

#include <algorithm>
#include <cmath>

namespace motiondesigner {
namespace {

double Radians(double degrees) { return degrees / kDegreesPerRadian; }
double Degrees(double radians) { return radians * kDegreesPerRadian; }

bool InRange(const DrawObjList& objects, int k) { return k >= 0 && k < int(objects.size()); }
bool IsLineAt(const DrawObjList& objects, int k) { return InRange(objects, k) && objects[k]->m_nType == DRAWOBJ_LINE; }
bool IsArcAt(const DrawObjList& objects, int k) { return InRange(objects, k) && objects[k]->IsArc(); }

std::unique_ptr<CDrawObj> MakeArc(int type, CDoublePoint centre, double r, double start, double sweep) {
  auto arc = std::make_unique<CDrawObj>(PointOnCircle(centre, r, start), PointOnCircle(centre, r, start + sweep));
  arc->m_nType = type;
  arc->m_ptCentre = centre;
  arc->m_dRadius = r;
  arc->m_fStartAngle = float(start);
  arc->m_fSweep = float(sweep);
  return arc;
}

// Recomputes an arc's points from centre, radius and angles.
void PlacePoints(CDrawObj& arc) {
  arc.m_ptStart = PointOnCircle(arc.m_ptCentre, arc.m_dRadius, arc.m_fStartAngle);
  arc.m_ptEnd = PointOnCircle(arc.m_ptCentre, arc.m_dRadius, double(arc.m_fStartAngle) + double(arc.m_fSweep));
}

// Translates an arc so that its end lies on j.
void MoveArcEndTo(CDrawObj& arc, CDoublePoint j) {
  const double a = double(arc.m_fStartAngle) + double(arc.m_fSweep);
  // The centre is j less the radius vector at the end angle; radius and angles stay, so the arc
  // keeps its shape. m_ptEnd takes j itself, which makes the junction match exactly.
  arc.m_ptCentre = j - PointOnCircle(CDoublePoint(), arc.m_dRadius, a);
  arc.m_ptStart = PointOnCircle(arc.m_ptCentre, arc.m_dRadius, arc.m_fStartAngle);
  arc.m_ptEnd = j;
}

// Translates an arc so that its start lies on j.
void MoveArcStartTo(CDrawObj& arc, CDoublePoint j) {
  arc.m_ptCentre = j - PointOnCircle(CDoublePoint(), arc.m_dRadius, arc.m_fStartAngle);
  arc.m_ptStart = j;
  arc.m_ptEnd = PointOnCircle(arc.m_ptCentre, arc.m_dRadius, double(arc.m_fStartAngle) + double(arc.m_fSweep));
}

bool Near(CDoublePoint a, CDoublePoint b, double tolerance) {
  const double scale = std::max({1.0, std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)});
  return std::abs(a.x - b.x) <= tolerance * scale && std::abs(a.y - b.y) <= tolerance * scale;
}

}  // namespace

CDoublePoint PointOnCircle(CDoublePoint centre, double radius, double angleDegrees) {
  const double a = Radians(angleDegrees);
  return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

// Brings an angle into the range from 0 up to but not including 360: -90 gives 270 and 720 gives
// 0. A tiny negative angle plus 360 can round to 360 itself, which the last test turns into 0.
double NormaliseAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  double a = std::fmod(degrees, 360.0);
  if (a < 0.0) a += 360.0;
  return a >= 360.0 ? 0.0 : a;
}

// Inserts a 90 degree arc at index a, tangent to element a - 1, and leaves later elements for the
// caller to reconnect. In an empty list, a clockwise arc from (0, 0) with r 10 has its centre at
// (10, 0) and ends at (10, 10).
bool AppendQuarterArc(DrawObjList& objects, int kind, int a, CDoublePoint emptyStart, double r) {
  const bool clockwise = kind == KIND_ARC_CW;
  const int type = clockwise ? DRAWOBJ_ARC_CW : DRAWOBJ_ARC_CCW;
  const double sweep = clockwise ? -90.0 : 90.0;
  if (objects.empty()) {
    const CDoublePoint centre = clockwise ? CDoublePoint(emptyStart.x + r, emptyStart.y)
                                          : CDoublePoint(emptyStart.x - r, emptyStart.y);
    objects.push_back(MakeArc(type, centre, r, clockwise ? 180.0 : 0.0, sweep));
    return true;
  }
  if (a <= 0 || a > int(objects.size())) return false;
  const CDrawObj& previous = *objects[a - 1];
  const CDoublePoint p = previous.m_ptEnd;
  double startAngle = 0.0;
  if (previous.m_nType == DRAWOBJ_LINE) {
    const CDoublePoint d = previous.m_ptEnd - previous.m_ptStart;
    // Swapping the atan2 arguments measures from +Y, and 90 minus that is the direction from +X. A
    // line running along +X gives t = 0, so a clockwise arc starts at 90 degrees with its centre
    // at p.y - r.
    double t = 90.0 - Degrees(std::atan2(d.x, d.y));
    if (t < 0.0) t += 360.0;
    startAngle = clockwise ? t + 90.0 : t - 90.0;
  } else {
    // The junction seen from the new centre: the previous arc's end angle,
    // turned half round when the arcs run opposite ways (tangent for any
    // sweep of the previous arc).
    const bool sameWay = (previous.m_nType == DRAWOBJ_ARC_CW) == clockwise;
    const double end = double(previous.m_fStartAngle) + double(previous.m_fSweep);
    startAngle = NormaliseAngle(sameWay ? end : end + 180.0);
  }
  if (startAngle > 360.0) startAngle -= 360.0;
  const CDoublePoint centre = p - PointOnCircle(CDoublePoint(), r, startAngle);
  auto arc = MakeArc(type, centre, r, startAngle, sweep);
  arc->m_ptStart = p;
  objects.insert(objects.begin() + a, std::move(arc));
  return true;
}

bool HitRegion::Contains(QPoint p) const {
  return polygon ? points.containsPoint(p, Qt::WindingFill) : box.contains(p);
}

HitRegion MakeHitRegion(const CDrawObj& object, const PixelMapper& map) {
  HitRegion region;
  if (object.m_nType == DRAWOBJ_LINE) {
    QPoint s = map.ToPixel(object.m_ptStart);
    QPoint e = map.ToPixel(object.m_ptEnd);
    if (s.x() == e.x()) { s.rx() -= 2; e.rx() += 2; }
    if (s.y() == e.y()) { s.ry() -= 2; e.ry() += 2; }
    region.box = QRect(QPoint(std::min(s.x(), e.x()), std::min(s.y(), e.y())),
                       QPoint(std::max(s.x(), e.x()), std::max(s.y(), e.y())));
    return region;
  }
  if (object.IsArc()) {
    region.polygon = true;
    // Six points along the arc plus the centre form a pie slice with straight edges. For a 90
    // degree sweep the outline lies at most about 1.2 percent of the radius inside the arc.
    for (int k = 0; k <= 5; ++k) {
      const double phi = double(object.m_fStartAngle) + k * (double(object.m_fSweep) / 5.0);
      region.points << map.ToPixel(PointOnCircle(object.m_ptCentre, object.m_dRadius, phi));
    }
    region.points << map.ToPixel(object.m_ptCentre);
  }
  return region;
}

HitList HitTest(const DrawObjList& objects, const PixelMapper& map, QPoint pointer) {
  HitList list;
  for (int i = 0; i < int(objects.size()); ++i) {
    HitRegion region = MakeHitRegion(*objects[i], map);
    if (!region.Contains(pointer)) continue;
    list.hits.push_back(i);
    list.regions.push_back(std::move(region));
  }
  return list;
}

// Leaves hitCursor one past the chosen slot, so repeated calls step through overlapping elements:
// three hits give slots 0, 1, 2 and then 0 again. No hits return -1 and leave the cursor alone.
int SelectFromHits(const HitList& hits, int& hitCursor, int* slot) {
  const int count = int(hits.hits.size());
  if (count == 0) return -1;
  int chosen = 0;
  if (count == 1) {
    hitCursor = 0;
  } else {
    if (hitCursor >= count || hitCursor < 0) hitCursor = 0;
    chosen = hitCursor;
    ++hitCursor;
  }
  if (slot) *slot = chosen;
  return hits.hits[chosen];
}

int SelectedIndex(const std::vector<int>& hits, int hitCursor, const DrawObjList& objects) {
  // Undoes the one-past cursor left by SelectFromHits; 0 stands for the first slot, which is also
  // where a single hit leaves it.
  const int slot = hitCursor > 0 ? hitCursor - 1 : 0;
  if (slot >= int(hits.size())) return -1;
  const int k = hits[slot];
  return InRange(objects, k) ? k : -1;
}

// Gives the polar angle of d about the centre, in the range above 0 up to 360: a point straight
// along +X returns 360, one along +Y returns 90.
double GripAngle(CDoublePoint centre, CDoublePoint d) {
  double g = Degrees(std::atan2(centre.x - d.x, centre.y - d.y)) + 90.0;
  if (g < 0.0) g += 360.0;
  return 360.0 - g;
}

// Adds or takes away one full turn so that the sign fits the arc type: a clockwise 10 becomes
// -350, a counter-clockwise -30 becomes 330.
float NormaliseSweep(int type, float sweep) {
  if (type == DRAWOBJ_ARC_CW) {
    if (sweep > 0.0f) sweep -= 360.0f;
    if (sweep < -360.0f) sweep += 360.0f;
  } else {
    if (sweep > 360.0f) sweep -= 360.0f;
    if (sweep < 0.0f) sweep += 360.0f;
  }
  return sweep;
}

CDoublePoint ArcMidpointTruncated(const CDrawObj& arc) {
  const double m = Radians(double(arc.m_fStartAngle) + double(arc.m_fSweep) * 0.5);
  return arc.m_ptCentre + CDoublePoint(std::trunc(std::cos(m) * arc.m_dRadius), std::trunc(std::sin(m) * arc.m_dRadius));
}

void DragGrip(DrawObjList& objects, int k, Grip grip, CDoublePoint d, bool shift, bool moveGrabbedPoint,
              CDoublePoint& arcMid) {
  if (!InRange(objects, k)) return;
  CDrawObj& object = *objects[k];
  const int last = int(objects.size()) - 1;
  if (object.m_nType == DRAWOBJ_LINE) {
    if (grip == Grip::Start) {
      // An arc neighbour holds the shared point in place; a line neighbour follows d, even when
      // moveGrabbedPoint is false.
      if ((k == 0 || IsLineAt(objects, k - 1)) && moveGrabbedPoint) object.m_ptStart = d;
      if (IsLineAt(objects, k - 1)) objects[k - 1]->m_ptEnd = d;
    } else if (grip == Grip::End) {
      if ((k == last || IsLineAt(objects, k + 1)) && moveGrabbedPoint) object.m_ptEnd = d;
      if (IsLineAt(objects, k + 1)) objects[k + 1]->m_ptStart = d;
    }
    return;
  }
  if (!object.IsArc()) return;
  if (grip == Grip::Start || grip == Grip::End) {
    const double f = GripAngle(object.m_ptCentre, d);
    if (grip == Grip::Start) {
      // The sweep takes up the change so the other end stays put: with start 0 and sweep 90,
      // dragging the start to 350 gives -260, which NormaliseSweep turns into 100, and 350 + 100
      // is again 90 degrees.
      object.m_fSweep = float(double(object.m_fSweep) - (f - double(object.m_fStartAngle)));
      object.m_fStartAngle = float(f);
    } else {
      const double e = double(object.m_fStartAngle) + double(object.m_fSweep);
      object.m_fSweep = float(double(object.m_fSweep) + (f - e));
    }
    object.m_fSweep = NormaliseSweep(object.m_nType, object.m_fSweep);
    PlacePoints(object);
    ReshapeArc(objects, k, false, object.m_ptCentre, arcMid);
  } else if (grip == Grip::Centre) {
    ReshapeArc(objects, k, shift, d, arcMid);
  }
}

// Without shift the arc is translated to centre p, and arcMid records its middle from before the
// move. With shift the radius is derived from that stored arcMid, so the caller must keep it
// between the calls of a drag.
void ReshapeArc(DrawObjList& objects, int k, bool shift, CDoublePoint p, CDoublePoint& arcMid) {
  if (!IsArcAt(objects, k)) return;
  CDrawObj& arc = *objects[k];
  const double middle = double(arc.m_fStartAngle) + double(arc.m_fSweep) * 0.5;
  if (!shift) {
    arcMid = PointOnCircle(arc.m_ptCentre, arc.m_dRadius, middle);
    const CDoublePoint shiftBy = p - arc.m_ptCentre;
    arc.m_ptCentre = p;
    arc.m_ptStart = arc.m_ptStart + shiftBy;
    arc.m_ptEnd = arc.m_ptEnd + shiftBy;
  } else {
    const CDoublePoint c = arc.m_ptCentre;
    const CDoublePoint toMid = c - arcMid;
    const double radius = std::hypot(toMid.x, toMid.y) + 0.5;
    const double m = NormaliseAngle(middle);
    // s is the angle from m up to the next quarter turn, so S and -U add up to 1. For m = 30, S =
    // 2/3 and U = -1/3, and the centre moves by (dx * 2/3, dx * 1/3), roughly along the arc's
    // bisector.
    const double s = m >= 270.0 ? 360.0 - m : m >= 180.0 ? 270.0 - m : m >= 90.0 ? 180.0 - m : 90.0 - m;
    const double S = s / 90.0;
    const double U = (s - 90.0) / 90.0;
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    CDoublePoint centre = p;
    // Near the X axis dx drives the move, near the Y axis dy does. The order matters: the wider
    // ranges below would otherwise catch these angles first.
    if ((m > 315.0 && m <= 360.0) || (m > 135.0 && m < 180.0)) {
      centre = {c.x - dx * U, c.y - dx * S};
    } else if ((m >= 270.0 && m <= 360.0) || (m >= 90.0 && m < 180.0)) {
      centre = {c.x + dy * U, c.y + dy * S};
    } else if ((m >= 180.0 && m < 225.0) || (m >= 0.0 && m < 45.0)) {
      centre = {c.x + dx * S, c.y - dx * U};
    } else if ((m >= 180.0 && m < 270.0) || (m >= 0.0 && m < 90.0)) {
      centre = {c.x + dy * S, c.y - dy * U};
    }
    arc.m_ptCentre = centre;
    arc.m_dRadius = radius;
    PlacePoints(arc);
  }
  Reconnect(objects, k);
}

// Walks outward from k both ways. Arcs are shifted whole and pass the gap on; the first line met
// absorbs it by moving its near end, and nothing beyond that line changes.
void Reconnect(DrawObjList& objects, int k) {
  if (!InRange(objects, k)) return;
  for (int i = k - 1; i >= 0; --i) {
    const CDoublePoint junction = objects[i + 1]->m_ptStart;
    CDrawObj& previous = *objects[i];
    if (previous.IsArc()) {
      MoveArcEndTo(previous, junction);
      continue;
    }
    previous.m_ptEnd = junction;
    break;
  }
  for (int i = k + 1; i < int(objects.size()); ++i) {
    const CDoublePoint junction = objects[i - 1]->m_ptEnd;
    CDrawObj& next = *objects[i];
    if (next.IsArc()) {
      MoveArcStartTo(next, junction);
      continue;
    }
    next.m_ptStart = junction;
    break;
  }
}

bool SplitLine(DrawObjList& objects, int k, QPointF click, QPointF startPixel, QRect box, const PixelMapper& map) {
  if (!IsLineAt(objects, k)) return false;
  const double left = box.left(), top = box.top();
  const double right = box.left() + box.width() - 1, bottom = box.top() + box.height() - 1;
  const double w = right - left, h = bottom - top;
  const double below = bottom - click.y();
  bool onLine = false;
  // The ratio tests need a box with height and a click above its bottom row;
  // flat or steep lines (thin boxes) are accepted anywhere in their box.
  if (h != 0.0 && below != 0.0) {
    const bool rising = (startPixel == QPointF(left, bottom)) || (startPixel == QPointF(right, top));
    // A point on the diagonal has the box's width to height ratio. With w = 100, h = 50 and a
    // rising line, a click 40 from the left and 20 above the bottom gives 2 - 40 / 20 = 0, a hit;
    // 25 above gives 0.4, a miss.
    const double diff = rising ? w / h - (click.x() - left) / below : w / h - (right - click.x()) / below;
    const double tolerance = rising ? 0.25 : 0.27;
    onLine = diff > -tolerance && diff < tolerance;
  }
  if (!onLine && (w < 5.0 || h < 5.0)) onLine = true;
  if (!onLine) return false;
  CDrawObj& line = *objects[k];
  const CDoublePoint a = line.m_ptEnd;
  const CDoublePoint b = map.ToWorld(click.x(), click.y());
  line.m_ptEnd = b;
  objects.insert(objects.begin() + k + 1, MakeLine(b, a));
  return true;
}

int InsertArcAtGrip(DrawObjList& objects, int kind, int k, Grip grip, double r) {
  if (!InRange(objects, k) || (grip != Grip::Start && grip != Grip::End)) return -1;
  const int at = grip == Grip::Start ? k : k + 1;
  if (!AppendQuarterArc(objects, kind, at, CDoublePoint(), r)) return -1;
  CDoublePoint arcMid;
  // With the start grip, objects[k] is now the new arc. The reshape keeps the centre where it is
  // and serves to reconnect the elements after the insertion.
  if (objects[k]->IsArc()) {
    ReshapeArc(objects, k, false, objects[k]->m_ptCentre, arcMid);
  } else if (grip == Grip::End) {
    ReshapeArc(objects, k + 1, false, objects[k + 1]->m_ptCentre, arcMid);
  }
  return k;
}

// Puts a zero-length line between two arcs, which Reconnect can then stretch instead of shifting
// the next arc. Returns the grabbed arc's new index, k + 1 for the start grip.
int InsertZeroLineAtGrip(DrawObjList& objects, int k, Grip grip) {
  if (!IsArcAt(objects, k)) return -1;
  if (grip == Grip::Start && IsArcAt(objects, k - 1)) {
    const CDoublePoint p = objects[k]->m_ptStart;
    objects.insert(objects.begin() + k, MakeLine(p, p));
    return k + 1;
  }
  if (grip == Grip::End && IsArcAt(objects, k + 1)) {
    const CDoublePoint p = objects[k]->m_ptEnd;
    objects.insert(objects.begin() + k + 1, MakeLine(p, p));
    return k;
  }
  return -1;
}

bool DeleteElement(DrawObjList& objects, int k) {
  if (!InRange(objects, k)) return false;
  const bool hasNext = InRange(objects, k + 1);
  // The first or last element is simply removed. Otherwise two lines join at the first one's end,
  // a line before an arc stretches to the arc's start, and a line after an arc starts where the
  // deleted element did.
  if (k > 0 && hasNext) {
    CDrawObj& previous = *objects[k - 1];
    CDrawObj& next = *objects[k + 1];
    if (previous.m_nType == DRAWOBJ_LINE) {
      if (next.m_nType == DRAWOBJ_LINE) next.m_ptStart = previous.m_ptEnd;
      else if (next.IsArc()) previous.m_ptEnd = next.m_ptStart;
    } else if (next.m_nType == DRAWOBJ_LINE) {
      next.m_ptStart = objects[k]->m_ptStart;
    } else if (next.IsArc()) {
      // The erase comes first so that Reconnect, called by ReshapeArc, sees the two arcs as
      // neighbours and shifts the second onto the first.
      objects.erase(objects.begin() + k);
      CDoublePoint arcMid;
      ReshapeArc(objects, k - 1, false, objects[k - 1]->m_ptCentre, arcMid);
      return true;
    }
  }
  objects.erase(objects.begin() + k);
  return true;
}

bool ArcIsConsistent(const CDrawObj& arc, double tolerance) {
  const double angleTolerance = std::max(tolerance, 1e-5);  // the angles are 32-bit floats
  return Near(arc.m_ptStart, PointOnCircle(arc.m_ptCentre, arc.m_dRadius, arc.m_fStartAngle), angleTolerance) &&
         Near(arc.m_ptEnd,
              PointOnCircle(arc.m_ptCentre, arc.m_dRadius, double(arc.m_fStartAngle) + double(arc.m_fSweep)),
              angleTolerance);
}

bool PathIsConnected(const DrawObjList& objects, double tolerance) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->IsArc() && !ArcIsConsistent(*objects[i], tolerance)) return false;
    if (i > 0 && !Near(objects[i - 1]->m_ptEnd, objects[i]->m_ptStart, tolerance)) return false;
  }
  return true;
}

namespace {

bool BoundsOf(const DrawObjList& objects, bool drawnOnly, CDoublePoint& low, CDoublePoint& high) {
  bool any = false;
  const auto take = [&](CDoublePoint p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // The first finite point sets both corners, so low and high need no starting values and stay
    // untouched when the result is false.
    low = any ? CDoublePoint(std::min(low.x, p.x), std::min(low.y, p.y)) : p;
    high = any ? CDoublePoint(std::max(high.x, p.x), std::max(high.y, p.y)) : p;
    any = true;
  };
  for (const auto& element : objects) {
    if (drawnOnly && element->m_nAttribute != DRAWATTR_DRAWN) continue;
    take(element->m_ptStart);
    take(element->m_ptEnd);
    if (!element->IsArc()) continue;
    // The axis directions the arc passes on its way from start to end.
    const double from = std::min(double(element->m_fStartAngle), double(element->m_fStartAngle) + element->m_fSweep);
    const double to = std::max(double(element->m_fStartAngle), double(element->m_fStartAngle) + element->m_fSweep);
    // Extremes lie at multiples of 90 degrees: an arc from 30 to 130 adds the point at 90, while
    // 180 is past its end. Four steps cover a full turn.
    const double first = std::ceil(from / 90.0) * 90.0;
    for (int quarter = 0; quarter < 4; ++quarter) {
      const double angle = first + 90.0 * quarter;
      if (angle <= to) take(PointOnCircle(element->m_ptCentre, element->m_dRadius, angle));
    }
  }
  return any;
}

}  // namespace

bool PathBounds(const DrawObjList& objects, CDoublePoint& low, CDoublePoint& high) {
  return BoundsOf(objects, false, low, high);
}

bool DrawingBounds(const DrawObjList& objects, CDoublePoint& low, CDoublePoint& high) {
  return BoundsOf(objects, true, low, high) || BoundsOf(objects, false, low, high);
}

}  // namespace motiondesigner
