// The path editing geometry: quarter arcs, hit regions and the selection
// cycle, grips, arc moves and radius drags, splitting, inserting and
// deleting, and the property that every operation keeps the path connected.

#include "motiondesigner/PathEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace motiondesigner;

namespace {

// Ten world units per pixel, world origin at pixel (100, 500), y upwards.
class TestMapper : public PixelMapper {
 public:
  // Pixel y grows downwards, hence the subtraction: world (500, 0) becomes pixel (150, 500).
  // Rounding to whole pixels means that only multiples of ten come back from ToWorld unchanged.
  QPoint ToPixel(CDoublePoint w) const override {
    return {int(std::lround(w.x / 10.0)) + 100, 500 - int(std::lround(w.y / 10.0))};
  }
  CDoublePoint ToWorld(double px, double py) const override { return {(px - 100.0) * 10.0, (500.0 - py) * 10.0}; }
};

// The default tolerance absorbs the rounding of float angles and of the degree conversion.
void ExpectNear(CDoublePoint actual, CDoublePoint expected, double tolerance = 1e-3) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Joins the points in turn, so n points give n - 1 lines and a single point gives none. Two equal
// neighbours make a zero-length line, which some tests need.
DrawObjList Lines(std::initializer_list<CDoublePoint> points) {
  DrawObjList list;
  // Points into the initializer list, whose elements live until the call is over.
  const CDoublePoint* previous = nullptr;
  for (const CDoublePoint& p : points) {
    if (previous) list.push_back(MakeLine(*previous, p));
    previous = &p;
  }
  return list;
}

}  // namespace

TEST(PathEdit, QuarterArcsOnEmptyPathAndAfterArcs) {
  DrawObjList path;
  // On an empty path the start comes from the argument. The clockwise arc begins at 180 degrees
  // around (1000, 0) and turns by -90, so it ends above its centre at (1000, 1000).
  ASSERT_TRUE(AppendQuarterArc(path, KIND_ARC_CW, 0, {0, 0}, 1000));
  const CDrawObj& cw = *path[0];
  EXPECT_EQ(cw.m_nType, DRAWOBJ_ARC_CW);
  ExpectNear(cw.m_ptCentre, {1000, 0});
  ExpectNear(cw.m_ptEnd, {1000, 1000});
  EXPECT_FLOAT_EQ(cw.m_fStartAngle, 180.0f);
  EXPECT_FLOAT_EQ(cw.m_fSweep, -90.0f);

  // After an element the arc starts at that element's end, here (1000, 1000), and the point passed
  // in plays no part. The first arc arrives heading along +X, so the counter-clockwise centre lies
  // above the junction at (1000, 2000).
  ASSERT_TRUE(AppendQuarterArc(path, KIND_ARC_CCW, 1, {}, 1000));
  const CDrawObj& ccw = *path[1];
  EXPECT_EQ(ccw.m_nType, DRAWOBJ_ARC_CCW);
  ExpectNear(ccw.m_ptCentre, {1000, 2000});
  EXPECT_FLOAT_EQ(ccw.m_fStartAngle, 270.0f);
  EXPECT_FLOAT_EQ(ccw.m_fSweep, 90.0f);
  ExpectNear(ccw.m_ptEnd, {2000, 2000});
  EXPECT_TRUE(PathIsConnected(path));

  DrawObjList empty;
  ASSERT_TRUE(AppendQuarterArc(empty, KIND_ARC_CCW, 0, {0, 0}, 1000));
  ExpectNear(empty[0]->m_ptCentre, {-1000, 0});
  ExpectNear(empty[0]->m_ptEnd, {-1000, 1000});
  // The start argument is for an empty path only; the refused call must leave the one arc alone.
  EXPECT_FALSE(AppendQuarterArc(empty, KIND_ARC_CW, 0, {}, 1000));  // index 0 on a non-empty path
  EXPECT_EQ(empty.size(), 1u);
}

TEST(PathEdit, QuarterArcAfterLinesTable) {
  struct Case {
    CDoublePoint lineEnd;
    int kind;
    float startAngle;
    CDoublePoint centre;
    CDoublePoint end;
  };
  // A clockwise centre lies to the right of the travel direction, a counter-clockwise one to the
  // left. Along +X to (1000, 0), clockwise gives centre (1000, -1000) and start angle 90, and a
  // quarter turn later the arc ends at (2000, -1000).
  const Case cases[] = {
      {{1000, 0}, KIND_ARC_CW, 90.0f, {1000, -1000}, {2000, -1000}},    // along +X
      {{0, -1000}, KIND_ARC_CW, 360.0f, {-1000, -1000}, {-1000, -2000}},  // along -Y
      {{1000, 0}, KIND_ARC_CCW, -90.0f, {1000, 1000}, {2000, 1000}},
      {{0, 0}, KIND_ARC_CW, 180.0f, {1000, 0}, {1000, 1000}},  // zero length: t = 90
  };
  for (const Case& c : cases) {
    // The last case repeats the origin and so builds a line without a direction, for which the arc
    // sets off along +Y.
    DrawObjList path = Lines({{0, 0}, c.lineEnd});
    ASSERT_TRUE(AppendQuarterArc(path, c.kind, 1, {}, 1000));
    // 360 and a hair above 0 are the same direction (degrees convert with 57.29577951).
    EXPECT_NEAR(std::remainder(double(path[1]->m_fStartAngle) - c.startAngle, 360.0), 0.0, 1e-4);
    ExpectNear(path[1]->m_ptCentre, c.centre);
    ExpectNear(path[1]->m_ptEnd, c.end);
    EXPECT_TRUE(PathIsConnected(path));
  }
}

TEST(PathEdit, JunctionAfterOppositeArcIsTangentForAnySweep) {
  DrawObjList path;
  AppendQuarterArc(path, KIND_ARC_CW, 0, {0, 0}, 1000);
  path[0]->m_fSweep = -45.0f;  // an eighth circle
  // The sweep was changed by hand, so the end has to follow, 180 - 45 = 135 degrees; otherwise the
  // next arc would start from the old quarter-circle end.
  path[0]->m_ptEnd = PointOnCircle(path[0]->m_ptCentre, 1000, 135.0);
  ASSERT_TRUE(AppendQuarterArc(path, KIND_ARC_CCW, 1, {}, 1000));
  // Tangent: both centres lie on one line through the junction.
  const CDoublePoint j = path[1]->m_ptStart;
  const CDoublePoint a = path[0]->m_ptCentre - j, b = path[1]->m_ptCentre - j;
  // The cross product of the two centre offsets vanishes when both lie on one line through the
  // junction.
  EXPECT_NEAR(a.x * b.y - a.y * b.x, 0.0, 1e-3);
  EXPECT_TRUE(PathIsConnected(path));
}

TEST(PathEdit, HitRegionsAndCycling) {
  TestMapper map;
  // Three lines lie on top of each other, so one point hits all of them, listed in path order.
  DrawObjList path = Lines({{0, 0}, {1000, 0}, {0, 0}, {1000, 0}});
  HitList hits = HitTest(path, map, map.ToPixel({500, 0}));
  ASSERT_EQ(hits.hits, (std::vector<int>{0, 1, 2}));
  int cursor = 0;
  std::vector<int> picked;
  // Each call moves the cursor on, and the fourth click wraps back to the first hit.
  for (int click = 0; click < 4; ++click) picked.push_back(SelectFromHits(hits, cursor));
  EXPECT_EQ(picked, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(SelectedIndex(hits.hits, cursor, path), 0);
  // A flat line's box is widened by two pixels.
  EXPECT_TRUE(HitTest(path, map, map.ToPixel({500, 0}) + QPoint(0, 2)).hits.size() == 3);
  EXPECT_TRUE(HitTest(path, map, map.ToPixel({500, 0}) + QPoint(0, 3)).hits.empty());
  // A stale index is no selection.
  path.resize(1);
  // The path has just been cut to one element, so index 2 from an older hit list no longer exists.
  EXPECT_EQ(SelectedIndex({2}, 1, path), -1);

  DrawObjList arcs;
  AppendQuarterArc(arcs, KIND_ARC_CW, 0, {0, 0}, 1000);
  // The sector spans 180 to 90 degrees around (1000, 0). The point lies up and to the left of the
  // centre, about 424 away, well within the radius of 1000.
  EXPECT_EQ(HitTest(arcs, map, map.ToPixel({700, 300})).hits.size(), 1u);   // inside the sector
  EXPECT_TRUE(HitTest(arcs, map, map.ToPixel({1500, 300})).hits.empty());  // beyond the centre
  // A cursor beyond a list of one must still give that hit, and is put back to 0.
  int one = 5;
  EXPECT_EQ(SelectFromHits(HitTest(arcs, map, map.ToPixel({700, 300})), one), 0);
  EXPECT_EQ(one, 0);
}

TEST(PathEdit, GripAnglesAndSweepNormalisation) {
  EXPECT_NEAR(GripAngle({0, 0}, {0, 10}), 90.0, 1e-6);
  // The direction along +X comes out as 360, not 0.
  EXPECT_NEAR(GripAngle({0, 0}, {10, 0}), 360.0, 1e-6);
  EXPECT_NEAR(GripAngle({0, 0}, {-10, 0}), 180.0, 1e-6);
  EXPECT_NEAR(GripAngle({0, 0}, {0, -10}), 270.0, 1e-6);
  // A whole turn is added or taken away until the sign suits the type: clockwise turns 30 into 30
  // - 360 = -330 and -400 into -40, while counter-clockwise turns -30 into 330.
  EXPECT_FLOAT_EQ(NormaliseSweep(DRAWOBJ_ARC_CW, 30.0f), -330.0f);
  EXPECT_FLOAT_EQ(NormaliseSweep(DRAWOBJ_ARC_CW, -400.0f), -40.0f);
  EXPECT_FLOAT_EQ(NormaliseSweep(DRAWOBJ_ARC_CCW, -30.0f), 330.0f);
  EXPECT_FLOAT_EQ(NormaliseSweep(DRAWOBJ_ARC_CCW, 400.0f), 40.0f);
}

TEST(PathEdit, ArcStartGripDrag) {
  DrawObjList path;
  AppendQuarterArc(path, KIND_ARC_CW, 0, {0, 0}, 1000);  // 180 .. 90 around (1000, 0)
  const CDoublePoint end = path[0]->m_ptEnd;
  CDoublePoint mid;
  // Dragging the start changes the start angle and the sweep while the end stays: from 150 down to
  // 90 is -60.
  DragGrip(path, 0, Grip::Start, PointOnCircle({1000, 0}, 1000, 150.0), false, true, mid);
  EXPECT_NEAR(path[0]->m_fSweep, -60.0f, 1e-4);
  ExpectNear(path[0]->m_ptEnd, end);
  // The start is now at 80, past the end at 90. Clockwise can only reach it the long way round,
  // hence -350.
  DragGrip(path, 0, Grip::Start, PointOnCircle({1000, 0}, 1000, 80.0), false, true, mid);
  EXPECT_NEAR(path[0]->m_fSweep, -350.0f, 1e-4);  // past the end: nearly the full circle
  ExpectNear(path[0]->m_ptEnd, end);
}

TEST(PathEdit, LineGripsMoveSharedPointsOnlyBetweenLines) {
  CDoublePoint mid;
  DrawObjList lines = Lines({{0, 0}, {1000, 0}, {1000, 1000}});
  // Each line stores its own copy of the shared point, so the drag has to change both for the path
  // to stay connected.
  DragGrip(lines, 0, Grip::End, {1200, 100}, false, true, mid);
  ExpectNear(lines[0]->m_ptEnd, {1200, 100});
  ExpectNear(lines[1]->m_ptStart, {1200, 100});

  DrawObjList mixed = Lines({{0, 0}, {1000, 0}});
  AppendQuarterArc(mixed, KIND_ARC_CW, 1, {}, 1000);
  // The dragged point is also the start of an arc, which a line grip may not move, so the drag has
  // no effect.
  DragGrip(mixed, 0, Grip::End, {1200, 100}, false, true, mid);
  ExpectNear(mixed[0]->m_ptEnd, {1000, 0});
  EXPECT_TRUE(PathIsConnected(mixed));
}

TEST(PathEdit, MovingMiddleArcStretchesLinesAndTranslatesArc) {
  DrawObjList path = Lines({{0, 0}, {1000, 0}});
  AppendQuarterArc(path, KIND_ARC_CW, 1, {}, 1000);
  AppendQuarterArc(path, KIND_ARC_CCW, 2, {}, 1000);
  path.push_back(MakeLine(path[2]->m_ptEnd, path[2]->m_ptEnd + CDoublePoint(0, -1000)));
  const CDoublePoint lastEnd = path[3]->m_ptEnd;
  const double secondRadius = path[2]->m_dRadius;
  CDoublePoint mid;
  // The shift passes along the path: the line before stretches to the arc's new start, the next
  // arc is translated without a change of radius, and the last line takes up the difference at its
  // start while its far end stays put.
  DragGrip(path, 1, Grip::Centre, path[1]->m_ptCentre + CDoublePoint(300, 200), false, true, mid);
  ExpectNear(path[0]->m_ptEnd, path[1]->m_ptStart);
  EXPECT_DOUBLE_EQ(path[2]->m_dRadius, secondRadius);
  ExpectNear(path[3]->m_ptEnd, lastEnd);
  EXPECT_TRUE(PathIsConnected(path));
}

TEST(PathEdit, RadiusDragAtFortyFiveDegreesFollowsTheDiagonal) {
  DrawObjList path;
  AppendQuarterArc(path, KIND_ARC_CCW, 0, {1000, 0}, 1000);  // 0 .. 90 around (0, 0): middle at 45
  // Must be taken before the drag, which works from this point. The exact middle is 707.107 in
  // both coordinates and is cut to 707.
  CDoublePoint mid = ArcMidpointTruncated(*path[0]);
  ExpectNear(mid, {707, 707});
  DragGrip(path, 0, Grip::Centre, {0, 200}, true, true, mid);
  // s = 45: S = 0.5, U = -0.5; both coordinates move by half the vertical offset.
  ExpectNear(path[0]->m_ptCentre, {100, 100});
  // The radius is based on the truncated middle, 999.849 + 0.5 = 1000.349, not on the original
  // 1000.
  EXPECT_NEAR(path[0]->m_dRadius, std::hypot(707.0, 707.0) + 0.5, 1e-9);
  EXPECT_TRUE(ArcIsConsistent(*path[0]));
}

TEST(PathEdit, SplitLine) {
  TestMapper map;
  DrawObjList path = Lines({{0, 0}, {1000, 0}});
  const QRect box = MakeHitRegion(*path[0], map).Bounds();
  const QPoint at = map.ToPixel({400, 0});
  // The click, the start and the box are in pixels, while the new point is stored in world units.
  // Pixel (140, 500) maps back to exactly (400, 0).
  ASSERT_TRUE(SplitLine(path, 0, QPointF(at), QPointF(map.ToPixel(path[0]->m_ptStart)), box, map));
  ASSERT_EQ(path.size(), 2u);
  ExpectNear(path[0]->m_ptEnd, {400, 0});
  ExpectNear(path[1]->m_ptStart, {400, 0});
  ExpectNear(path[1]->m_ptEnd, {1000, 0});

  // A diagonal: on the line, off it, and on the bottom row (no division by zero).
  DrawObjList diagonal = Lines({{0, 0}, {1000, 1000}});
  const QRect dbox = MakeHitRegion(*diagonal[0], map).Bounds();
  const QPointF start(map.ToPixel({0, 0}));
  EXPECT_FALSE(SplitLine(diagonal, 0, QPointF(map.ToPixel({800, 100})), start, dbox, map));
  EXPECT_FALSE(SplitLine(diagonal, 0, QPointF(map.ToPixel({800, 0})), start, dbox, map));
  // The box was taken from the uncut diagonal. It still fits here because the two calls before
  // were refused and changed nothing.
  EXPECT_TRUE(SplitLine(diagonal, 0, QPointF(map.ToPixel({500, 500})), start, dbox, map));
  EXPECT_TRUE(PathIsConnected(diagonal));
  // The path has two elements by now, so index 7 is refused.
  EXPECT_FALSE(SplitLine(diagonal, 7, QPointF(0, 0), start, dbox, map));
}

TEST(PathEdit, InsertArcAtEndGripOfCollinearLines) {
  DrawObjList path = Lines({{0, 0}, {1000, 0}, {2000, 0}});
  // The arc goes in at index 1, starting at (1000, 0), and the following line is pulled to its end
  // while keeping its own. The result is the index at which the gripped element now stands: still
  // 0, since the arc came after it.
  EXPECT_EQ(InsertArcAtGrip(path, KIND_ARC_CW, 0, Grip::End, 1000), 0);
  ASSERT_EQ(path.size(), 3u);
  ExpectNear(path[1]->m_ptEnd, {2000, -1000});
  ExpectNear(path[2]->m_ptStart, {2000, -1000});
  ExpectNear(path[2]->m_ptEnd, {2000, 0});
  EXPECT_TRUE(PathIsConnected(path));
  EXPECT_EQ(InsertArcAtGrip(path, KIND_ARC_CW, 0, Grip::Start, 1000), -1);  // nothing before element 0
}

TEST(PathEdit, ZeroLineBetweenArcs) {
  DrawObjList path;
  AppendQuarterArc(path, KIND_ARC_CW, 0, {0, 0}, 1000);
  AppendQuarterArc(path, KIND_ARC_CW, 1, {}, 1000);
  // Inserted before the gripped arc, the line takes index 1 and the arc moves to 2, which is the
  // index returned.
  EXPECT_EQ(InsertZeroLineAtGrip(path, 1, Grip::Start), 2);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[1]->m_nType, DRAWOBJ_LINE);
  EXPECT_EQ(path[1]->m_ptStart, path[1]->m_ptEnd);
  // There is no neighbour beyond the last element to put a line against.
  EXPECT_EQ(InsertZeroLineAtGrip(path, 2, Grip::End), -1);  // the last element
  EXPECT_TRUE(PathIsConnected(path));
}

TEST(PathEdit, DeleteTable) {
  // The middle of three lines: the third line's start moves.
  DrawObjList lines = Lines({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  // Removing the line that led from (1000, 0) to (1000, 1000) leaves a gap, closed by moving the
  // next line's start back to (1000, 0).
  ASSERT_TRUE(DeleteElement(lines, 1));
  ExpectNear(lines[1]->m_ptStart, {1000, 0});
  ExpectNear(lines[1]->m_ptEnd, {0, 1000});
  // The first element: the second keeps its start.
  DrawObjList first = Lines({{0, 0}, {1000, 0}, {1000, 1000}});
  ASSERT_TRUE(DeleteElement(first, 0));
  ExpectNear(first[0]->m_ptStart, {1000, 0});
  // Between two arcs: the following arcs are translated up to the next line.
  DrawObjList arcs;
  AppendQuarterArc(arcs, KIND_ARC_CW, 0, {0, 0}, 1000);
  arcs.push_back(MakeLine(arcs[0]->m_ptEnd, arcs[0]->m_ptEnd + CDoublePoint(500, 0)));
  AppendQuarterArc(arcs, KIND_ARC_CW, 2, {}, 1000);
  AppendQuarterArc(arcs, KIND_ARC_CCW, 3, {}, 1000);
  arcs.push_back(MakeLine(arcs[3]->m_ptEnd, {9000, 9000}));
  // An arc cannot be stretched to close the gap, so both later arcs shift by (-500, 0) and the
  // final line absorbs this at its start.
  ASSERT_TRUE(DeleteElement(arcs, 1));
  EXPECT_TRUE(PathIsConnected(arcs));
  ExpectNear(arcs[3]->m_ptEnd, {9000, 9000});
  // Four elements remain, so 4 is the first index past the end.
  EXPECT_FALSE(DeleteElement(arcs, 4));
  EXPECT_FALSE(DeleteElement(arcs, -1));
}

// Random sequences of the tool operations: after each one every element
// starts where the previous ends and every arc agrees with its own centre,
// radius and angles.
TEST(PathEdit, EveryOperationKeepsThePathConnected) {
  TestMapper map;
  // A fixed seed repeats the same sequence on every run of a build, so the run and step in a
  // failure message lead back to it.
  std::mt19937 random(24);
  for (int run = 0; run < 200; ++run) {
    DrawObjList path;
    CDoublePoint mid;
    for (int step = 0; step < 30; ++step) {
      const int n = int(path.size());
      // Avoids a modulo by zero. With an empty path the operations are still called with index 0
      // and have to cope with it.
      const int k = n ? int(random() % n) : 0;
      // Gives coordinates from -4000 to 3999; the cast to int comes first because the generator's
      // values are unsigned.
      const CDoublePoint d(double(int(random() % 8000)) - 4000.0, double(int(random() % 8000)) - 4000.0);
      const Grip grip = random() % 2 ? Grip::Start : Grip::End;
      const int kind = random() % 2 ? KIND_ARC_CW : KIND_ARC_CCW;
      switch (random() % 8) {
        case 0:
          path.push_back(MakeLine(n ? path.back()->m_ptEnd : CDoublePoint(), d));
          break;
        case 1:
          AppendQuarterArc(path, kind, n, {}, 500 + double(random() % 1000));
          break;
        case 2:
          DragGrip(path, k, grip, d, false, true, mid);
          break;
        case 3:
          // A radius drag needs the middle of the arc as it stands now, so it is refreshed before
          // each centre drag of an arc.
          if (n && path[k]->IsArc()) mid = ArcMidpointTruncated(*path[k]);
          DragGrip(path, k, Grip::Centre, d, random() % 2, true, mid);
          break;
        case 4:
          if (n && path[k]->m_nType == DRAWOBJ_LINE) {
            const CDoublePoint half = path[k]->m_ptStart + (path[k]->m_ptEnd - path[k]->m_ptStart) * 0.5;
            // Results are ignored here as in the other cases: an operation may refuse, but it must
            // not break the path.
            SplitLine(path, k, QPointF(map.ToPixel(half)), QPointF(map.ToPixel(path[k]->m_ptStart)),
                      MakeHitRegion(*path[k], map).Bounds(), map);
          }
          break;
        case 5:
          InsertArcAtGrip(path, kind, k, grip, 700);
          break;
        case 6:
          InsertZeroLineAtGrip(path, k, grip);
          break;
        default:
          DeleteElement(path, k);
      }
      // Fatal, since later steps would only build on a broken path. An empty path has to pass too,
      // as deleting can leave one.
      ASSERT_TRUE(PathIsConnected(path, 1e-5)) << "run " << run << " step " << step;
    }
  }
}

// The drawing's box leaves out the moves that lead to it and away from it.
TEST(PathEdit, DrawingBoundsLeaveOutMoves) {
  const struct {
    const char* name;
    std::vector<std::pair<CDoublePoint, int>> ends;  // from the origin, with the attribute
    CDoublePoint low, high;
  } cases[] = {
      {"connect, drawn, pen up home",
       {{{1000, 500}, DRAWATTR_CONNECT}, {{1040, 500}, DRAWATTR_DRAWN}, {{1040, 520}, DRAWATTR_DRAWN},
        {{0, 0}, DRAWATTR_PENUP}},
       {1000, 500}, {1040, 520}},
      {"pen-up moves between drawn pieces",
       {{{10, 10}, DRAWATTR_PENUP}, {{20, 10}, DRAWATTR_DRAWN}, {{90, 90}, DRAWATTR_PENUP}, {{95, 80}, DRAWATTR_DRAWN}},
       {10, 10}, {95, 90}},
      {"nothing drawn", {{{10, 10}, DRAWATTR_PENUP}, {{30, -5}, DRAWATTR_CONNECT}}, {0, -5}, {30, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawObjList objects;
    CDoublePoint at(0, 0);
    // Each line starts where the last one ended, so the table needs only end points.
    for (const auto& [end, attribute] : c.ends) {
      objects.push_back(MakeLine(at, end, attribute));
      at = end;
    }
    CDoublePoint low;
    CDoublePoint high;
    ASSERT_TRUE(DrawingBounds(objects, low, high));
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
  CDoublePoint low;
  CDoublePoint high;
  // Without objects there is no box, and the result says so.
  EXPECT_FALSE(DrawingBounds({}, low, high));
}
