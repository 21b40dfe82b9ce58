/*
 * Drives a tracker through its calls with plain points, without a widget or mouse events. A drag
 * starts with BeginTrack or BeginRubberBand, goes on with TrackTo and ends with EndTrack, or with
 * CancelTrack to undo it; the result is read from m_rect. Hit testing, the handle mask, the
 * AdjustRect hook and the drawing are checked on their own.
 */
#include "platform/RectTracker.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using platform::RectTracker;
using platform::TrackRect;

namespace {

// The rectangle is given as left, top, right, bottom; from and to are the points where the mouse
// goes down and up.
struct Drag {
  int handle;
  QPoint from;
  QPoint to;
  TrackRect expected;
};

class RectTrackerDrag : public ::testing::TestWithParam<Drag> {};

TEST_P(RectTrackerDrag, MovesTheEdgesOfTheHandle) {
  RectTracker tracker({10, 10, 60, 40}, RectTracker::solidLine | RectTracker::resizeInside);
  const Drag& drag = GetParam();
  ASSERT_TRUE(tracker.BeginTrack(drag.from, drag.handle));
  // The step before the last overshoots by 3 pixels each way. The end point alone must decide: a
  // drag to (80,50) passes (83,53) and still ends at right 80, bottom 50.
  tracker.TrackTo(drag.to + QPoint(3, 3));
  EXPECT_TRUE(tracker.EndTrack(drag.to));
  EXPECT_EQ(tracker.m_rect, drag.expected);
  EXPECT_FALSE(tracker.IsTracking());
}

// An edge handle ignores the other axis: the top handle goes from x 35 to 99, yet only the top
// edge moves. The middle moves all four edges by the same distance, here (5,-10), so 10,10,60,40
// becomes 15,0,65,30.
INSTANTIATE_TEST_SUITE_P(
    Handles, RectTrackerDrag,
    ::testing::Values(Drag{RectTracker::hitBottomRight, {60, 40}, {80, 50}, {10, 10, 80, 50}},
                      Drag{RectTracker::hitTopLeft, {10, 10}, {0, 5}, {0, 5, 60, 40}},
                      Drag{RectTracker::hitTop, {35, 10}, {99, 0}, {10, 0, 60, 40}},
                      Drag{RectTracker::hitLeft, {10, 25}, {20, 99}, {20, 10, 60, 40}},
                      Drag{RectTracker::hitMiddle, {30, 30}, {35, 20}, {15, 0, 65, 30}},
                      // Across the opposite corner: the edges keep their order as dragged.
                      Drag{RectTracker::hitBottomRight, {60, 40}, {0, 0}, {10, 10, 0, 0}}));

TEST(RectTracker, HitTestFindsHandlesInsideAndNothingOutside) {
  RectTracker tracker({10, 10, 110, 60}, RectTracker::resizeInside);
  tracker.m_nHandleSize = 6;
  EXPECT_EQ(tracker.HitTest({11, 11}), RectTracker::hitTopLeft);
  EXPECT_EQ(tracker.HitTest({108, 58}), RectTracker::hitBottomRight);
  EXPECT_EQ(tracker.HitTest({60, 11}), RectTracker::hitTop);
  EXPECT_EQ(tracker.HitTest({50, 30}), RectTracker::hitMiddle);
  EXPECT_EQ(tracker.HitTest({5, 5}), RectTracker::hitNothing);
  EXPECT_EQ(RectTracker::CursorFor(RectTracker::hitTopLeft), Qt::SizeFDiagCursor);
  EXPECT_EQ(RectTracker::CursorFor(RectTracker::hitLeft), Qt::SizeHorCursor);
  EXPECT_EQ(RectTracker::CursorFor(RectTracker::hitNothing), Qt::ArrowCursor);
}

TEST(RectTracker, SmallRectangleHasOnlyCornerHandles) {
  RectTracker tracker({0, 0, 10, 10}, RectTracker::resizeInside);
  tracker.m_nHandleSize = 4;
  // The mask has one bit for each handle; the corners are the four lowest.
  EXPECT_EQ(tracker.GetHandleMask(), 0x0Fu);
}

TEST(RectTracker, CancelRestoresTheRectangleAndUnchangedEndSaysSo) {
  RectTracker tracker({10, 10, 60, 40}, RectTracker::solidLine);
  tracker.BeginTrack({60, 40}, RectTracker::hitBottomRight);
  tracker.TrackTo({90, 90});
  tracker.CancelTrack();
  EXPECT_EQ(tracker.m_rect, (TrackRect{10, 10, 60, 40}));
  tracker.BeginTrack({60, 40}, RectTracker::hitBottomRight);
  // EndTrack reports whether the rectangle changed, so a release at the starting point gives
  // false.
  EXPECT_FALSE(tracker.EndTrack({60, 40}));
  EXPECT_FALSE(tracker.BeginTrack({0, 0}, RectTracker::hitNothing));
}

// The hook sees every step and can shape the rectangle.
class HalfHeightTracker : public RectTracker {
 public:
  // The height follows from the width, whatever the mouse's y: at x 50 the width is 40, so the
  // bottom is 10 + 20 = 30; at x 70 it is 10 + 30 = 40.
  void AdjustRect(int handle, TrackRect* rect) override {
    lastHandle = handle;
    rect->bottom = rect->top + rect->Width() / 2;
  }
  void OnChangedRect(const TrackRect&) override { ++changes; }
  int lastHandle = hitNothing;
  int changes = 0;
};

TEST(RectTracker, AdjustRectShapesEveryStep) {
  HalfHeightTracker tracker;
  tracker.BeginRubberBand({10, 10});
  tracker.TrackTo({50, 90});
  EXPECT_EQ(tracker.m_rect, (TrackRect{10, 10, 50, 30}));
  tracker.EndTrack({70, 0});
  EXPECT_EQ(tracker.m_rect, (TrackRect{10, 10, 70, 40}));
  EXPECT_EQ(tracker.lastHandle, RectTracker::hitBottomRight);
  // One change comes from TrackTo and one from EndTrack, which is a step of its own.
  EXPECT_EQ(tracker.changes, 2);
}

TEST(RectTracker, DrawsADottedFrameAndHandles) {
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  RectTracker tracker({10, 10, 90, 90}, RectTracker::dottedLine | RectTracker::resizeInside);
  tracker.m_nHandleSize = 5;
  {
    QPainter painter(&image);
    tracker.Draw(painter);
  }
  EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::black));  // a corner handle
  EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));  // the inside stays
  // The 60 pixels counted lie clear of the corner handles. A handle 5 pixels wide on this edge
  // could not reach the lower bound alone, so the line itself must be there.
  int framePixels = 0;
  for (int x = 20; x < 80; ++x) framePixels += image.pixelColor(x, 10) == QColor(Qt::black);
  EXPECT_GT(framePixels, 10);
  EXPECT_LT(framePixels, 60);  // dotted, not solid
}

}  // namespace
