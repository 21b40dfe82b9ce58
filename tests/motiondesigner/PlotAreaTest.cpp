// The plot surface: label positions, conversions, saturation, zoom steps,
// the square tracker and renders checked on an image.

#include "motiondesigner/MyTracker.h"
#include "motiondesigner/PlotArea.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace motiondesigner;

namespace {

// Only the rectangle is set; step, offset, unit and axis column keep the defaults of PlotFrame.
// Expected numbers below rest on those defaults: steps of 2000 and 1000 per cell, cells of 50 by
// 25 pixels, so 40 world units per pixel both ways, and the axes crossing at pixel (133, 50). A
// changed default shifts them all.
PlotFrame Frame(int width = 600, int height = 300) {
  PlotFrame frame;
  frame.plot = QRect(0, 0, width, height);
  return frame;
}

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

}  // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QColor, which the Qt macros open when Qt is built inside one. A failed colour comparison then
// prints a name like #ffff00.
QT_BEGIN_NAMESPACE
void PrintTo(const QColor& colour, std::ostream* out) { *out << colour.name().toStdString(); }
QT_END_NAMESPACE

namespace {

}  // namespace

// A column starts one 50-pixel cell after the offset: 33 gives 83. For -10 that sum would be 40,
// and the expected column lies one cell further, at 90. Rows add 25 and take no such extra step:
// -5 gives 20.
TEST(PlotMath, FirstLabelColumnAndRow) {
  EXPECT_EQ(FirstLabelColumn(33), 83);
  EXPECT_EQ(FirstLabelColumn(0), 50);
  EXPECT_EQ(FirstLabelColumn(50), 100);
  EXPECT_EQ(FirstLabelColumn(-10), 90);
  EXPECT_EQ(FirstLabelRow(0), 25);
  EXPECT_EQ(FirstLabelRow(10), 35);
  EXPECT_EQ(FirstLabelRow(25), 50);
  EXPECT_EQ(FirstLabelRow(-5), 20);
}

// Column labels 50 pixels apart: short ones are all drawn, long ones every
// second or third, never two that touch.
TEST(PlotMath, ColumnLabelsThatWouldTouchAreLeftOut) {
  // Centres lie at 100, 150, 200 and so on. Width 46 reaches 23 to each side, leaving 127 - 123 =
  // 4 pixels between neighbours, which is enough; width 47 rounds up to 24 and leaves 2, so the
  // second label goes. In the row 20, 90, 20, 20 the wide label is left out and must not block the
  // third: only drawn labels count.
  struct Case {
    std::vector<int> widths;
    std::vector<bool> drawn;
  } cases[] = {
      {{30, 30, 30, 30}, {true, true, true, true}},
      {{46, 46, 46}, {true, true, true}},
      {{47, 47, 47}, {true, false, true}},
      {{60, 60, 60, 60, 60}, {true, false, true, false, true}},
      {{110, 110, 110, 110}, {true, false, false, true}},
      {{20, 90, 20, 20}, {true, false, true, true}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> centres;
    for (std::size_t i = 0; i < c.widths.size(); ++i) centres.push_back(100 + 50 * int(i));
    const std::vector<bool> drawn = ColumnLabelsDrawn(centres, c.widths);
    EXPECT_EQ(drawn, c.drawn) << c.widths.size();
    // Starts far to the left so that the first drawn label passes wherever it lies. After that the
    // end moves on with drawn labels only, which checks the gap independently of the table.
    int end = std::numeric_limits<int>::min() / 2;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (!drawn[i]) continue;
      EXPECT_GE(centres[i] - (c.widths[i] + 1) / 2, end + kLabelGap) << i;
      end = centres[i] + (c.widths[i] + 1) / 2;
    }
  }
}

// The band is the widest label plus 2 pixels, but at least 41, also without labels: 39 still gives
// 41, 40 gives 42.
TEST(PlotMath, RowLabelBandHoldsTheWidestLabel) {
  EXPECT_EQ(RowLabelBand({}), 41);
  EXPECT_EQ(RowLabelBand({20, 39}), 41);
  EXPECT_EQ(RowLabelBand({20, 40}), 42);
  EXPECT_EQ(RowLabelBand({55, 20}), 57);
}

// Column 83 is one cell left of the axis at 133, hence minus one step, -2000. Row 25 is one cell
// above the axis at 50, hence plus 1000: world y grows upwards while pixels grow downwards.
TEST(PlotMath, InitialFrameLabelsAndAxis) {
  const PlotFrame frame = Frame();
  EXPECT_EQ(AxisPixelX(frame), 133);
  EXPECT_DOUBLE_EQ(ColumnLabelValue(frame, 83), -2000.0);
  EXPECT_DOUBLE_EQ(ColumnLabelValue(frame, 133), 0.0);
  EXPECT_EQ(AxisPixelY(frame), 50);
  EXPECT_DOUBLE_EQ(RowLabelValue(frame, 25), 1000.0);
}

// Only whole cells count: 620 / 50 gives 12 and 260 / 25 gives 10. The scale stays 2000 / 50 = 40,
// so the 20 pixels left over do not stretch it. A plot smaller than one cell still counts one
// column and one row.
TEST(PlotMath, ScaleCountsCellsAndStaysFiniteForTinyPlots) {
  PlotScale scale = ComputeScale(Frame(620, 260));
  EXPECT_EQ(scale.cols, 12);
  EXPECT_EQ(scale.rows, 10);
  EXPECT_DOUBLE_EQ(scale.worldPerPixelX, 40.0);
  EXPECT_DOUBLE_EQ(scale.worldPerPixelY, 40.0);
  scale = ComputeScale(Frame(30, 10));
  EXPECT_EQ(scale.cols, 1);
  EXPECT_EQ(scale.rows, 1);
  EXPECT_TRUE(std::isfinite(scale.worldPerPixelX));
  // Wide plots beyond 127 columns count as they are.
  EXPECT_EQ(ComputeScale(Frame(10000, 5000)).cols, 200);
}

// Uneven steps, offsets of both signs and different units on x and y would show a mixed-up axis or
// a factor applied in one direction only. The strides 37 and 41 share no divisor with the cell
// sizes, so the samples fall at changing places in a cell, also outside the plot. One pixel of
// tolerance covers the rounding to whole pixels.
TEST(PlotMath, RoundTripWithinOnePixel) {
  PlotFrame frame = Frame();
  frame.stepX = 137.0;
  frame.stepY = 68.5;
  frame.offsetX = -17;
  frame.offsetY = 9;
  frame.unitX = 0.01;
  frame.unitY = 2.0;
  const PlotScale scale = ComputeScale(frame);
  for (int px = -300; px < 900; px += 37) {
    for (int py = -200; py < 500; py += 41) {
      const QPoint back = WorldToPixel(frame, scale, PixelToWorld(frame, scale, px, py));
      EXPECT_LE(std::abs(back.x() - px), 1) << px << "," << py;
      EXPECT_LE(std::abs(back.y() - py), 1) << px << "," << py;
    }
  }
  // World (0, 0) falls on the crossing of the axes.
  EXPECT_EQ(WorldToPixel(frame, scale, {0.0, 0.0}), QPoint(AxisPixelX(frame), AxisPixelY(frame)));
}

// The distance from the axis is saturated first, then the axis pixel is added and the sum limited
// again. That is why the two ends differ: -1e300 gives 133 - kPixelLimit, which is still within
// the limit, while +inf would give 133 + kPixelLimit and is cut to kPixelLimit. NaN counts as no
// distance and falls on the axis.
TEST(PlotMath, ConversionsSaturate) {
  PlotFrame frame = Frame();
  PlotScale scale = ComputeScale(frame);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(WorldToPixel(frame, scale, {nan, nan}), QPoint(AxisPixelX(frame), AxisPixelY(frame)));
  EXPECT_EQ(WorldToPixel(frame, scale, {inf, -inf}).x(), kPixelLimit);
  EXPECT_EQ(WorldToPixel(frame, scale, {inf, -inf}).y(), kPixelLimit);
  EXPECT_EQ(WorldToPixel(frame, scale, {-1e300, 1e300}), QPoint(133 - kPixelLimit, 50 - kPixelLimit));
  frame.unitX = 0.0;  // a factor of 0 counts as 1
  frame.stepX = 0.0;  // a step of 0 is raised to the smallest step
  scale = ComputeScale(frame);
  EXPECT_GT(scale.worldPerPixelX, 0.0);
  EXPECT_EQ(WorldToPixel(frame, scale, {1.0, 0.0}).x(), AxisPixelX(frame) + SaturatePixel(1.0 / scale.worldPerPixelX));
  // This column number times 50 pixels does not fit an int; the result has to be the limit, not a
  // wrapped value.
  frame.axisCol = std::numeric_limits<int>::max();
  EXPECT_EQ(AxisPixelX(frame), kPixelLimit);
}

struct WheelCase {
  double step;
  double factor;
  bool zoomOut;
  double expected;
};

class WheelSteps : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelSteps, NextStep) {
  const WheelCase& c = GetParam();
  EXPECT_NEAR(WheelZoomStep(c.step, c.factor, c.zoomOut), c.expected, 1e-9);
}

// The product of step and factor is what moves, by 1, 10 or 50 depending on its size, within 1 to
// 5000, and is then divided by the factor again. So 100 with factor 2 is 200, plus 50 is 250, and
// the new step is 125; 0.1 with factor 3 is raised to 1 and gives 1/3. On a boundary the direction
// decides: 10 goes in to 9 but out to 20. A factor of 0 counts as 1.
INSTANTIATE_TEST_SUITE_P(Table, WheelSteps,
                         ::testing::Values(WheelCase{60, 1, false, 10}, WheelCase{10, 1, false, 9},
                                           WheelCase{2, 1, false, 1}, WheelCase{1, 1, false, 1},
                                           WheelCase{1.5, 1, false, 1},  // clamped, not 0.5
                                           WheelCase{0.5, 1, true, 2},   // below the range: no longer stuck
                                           WheelCase{5000, 1, true, 5000}, WheelCase{4990, 1, true, 5000},
                                           WheelCase{100, 2, true, 125}, WheelCase{100, 2, false, 75},
                                           WheelCase{0.1, 3, false, 1.0 / 3}, WheelCase{9, 1, true, 10},
                                           WheelCase{10, 1, true, 20}, WheelCase{50, 1, true, 100},
                                           WheelCase{100, 0, true, 150}));

// The first call goes from 60 to 10 and nine more reach 1, so the remaining ten calls check that
// the step rests there.
TEST(PlotMath, WheelStepsDownFromSixtyToOneAndStops) {
  double step = 60;
  QList<double> seen;
  for (int i = 0; i < 20; ++i) seen << (step = WheelZoomStep(step, 1.0, false));
  EXPECT_EQ(seen.first(), 10);
  EXPECT_EQ(seen[1], 9);
  EXPECT_EQ(seen.last(), 1);
}

// The divider is a tenth of the drag, taken without its sign: 300 gives 30 in either direction. A
// drag of 7 would give 0.7 and is raised to 1. The text is rounded more coarsely than the value:
// 123.4 reads "120".
TEST(PlotMath, ZoomBandDividers) {
  ZoomBand band = ZoomBandDivider({0.0, 100.0}, {300.0, -200.0}, 20);
  EXPECT_DOUBLE_EQ(band.u, 30.0);
  EXPECT_EQ(band.dividerText, "30");
  band = ZoomBandDivider({0.0, 0.0}, {7.0, -7.0}, 20);
  EXPECT_DOUBLE_EQ(band.u, 1.0);
  EXPECT_EQ(band.dividerText, "1");
  band = ZoomBandDivider({300.0, 0.0}, {0.0, 0.0}, 20);  // dragged up-left
  EXPECT_EQ(band.dividerText, "30");
  band = ZoomBandDivider({0.0, 0.0}, {1234.0, 0.0}, 20);
  EXPECT_EQ(band.dividerText, "120");
}

// The first drag makes the rectangle 50 wide and 20 high, and both sides become 50. The second
// starts from that result and gives -10 and -5, and both become -10: the fixed corner stays at
// (10, 10) and the rectangle turns inside out instead of being normalised.
TEST(MyTracker, StaysSquare) {
  CMyTracker tracker;
  tracker.m_rect = {10, 10, 12, 12};
  tracker.BeginTrack({12, 12}, platform::RectTracker::hitBottomRight);
  tracker.EndTrack({60, 30});
  EXPECT_EQ(tracker.m_rect, (platform::TrackRect{10, 10, 60, 60}));
  tracker.BeginTrack({60, 60}, platform::RectTracker::hitBottomRight);
  tracker.EndTrack({0, 5});
  EXPECT_EQ(tracker.m_rect, (platform::TrackRect{10, 10, 0, 0}));  // negative width and height
}

class PlotRender : public ::testing::Test {
 protected:
  // Paints straight into an image, without showing a window. The white fill makes a pixel that
  // Paint leaves out differ from the black background. The painter is declared after the image and
  // so is destroyed first, as QPainter requires of its device.
  QImage render(CPlotArea& plot, int width = 400, int height = 250) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    plot.Paint(painter);
    return image;
  }
  QWidget owner;
};

// The sampled points avoid crossings: columns lie at 133 plus or minus multiples of 50 and rows at
// multiples of 25, so y = 160 on the axis or x = 300 on a row meets one line only.
TEST_F(PlotRender, GridAxesAndLabels) {
  CPlotArea plot;
  plot.Create(0, 0, 400, 250, &owner, PlotOwnerKind::PositionPlot);
  const QImage image = render(plot);
  EXPECT_EQ(At(image, 0, 0), QColor(0, 0, 255));      // blue frame
  EXPECT_EQ(At(image, 1, 100), QColor(0, 0, 255));
  EXPECT_EQ(At(image, 2, 112), QColor(Qt::black));
  EXPECT_EQ(At(image, 133, 160), QColor(180, 180, 180));  // y axis
  EXPECT_EQ(At(image, 300, 50), QColor(180, 180, 180));   // x axis
  EXPECT_EQ(At(image, 183, 110), QColor(80, 80, 80));     // a grid line
  EXPECT_EQ(At(image, 300, 75), QColor(80, 80, 80));      // a grid row
  EXPECT_EQ(plot.m_nCols, 8);
  EXPECT_EQ(plot.m_nRows, 10);
  // Labels: some light pixels along the bottom under the first column.
  int light = 0;
  // The window surrounds the label centred on column 83. Red above 100 rules out the grid grey of
  // 80 and the blue frame. Light pixels are counted rather than compared one by one because glyph
  // shapes depend on the installed font.
  for (int x = 60; x < 106; ++x)
    for (int y = 237; y < 249; ++y) light += At(image, x, y).red() > 100 && At(image, x, y).blue() < 200;
  EXPECT_GT(light, 3);
}

TEST_F(PlotRender, CurveAndItsMark) {
  CPlotArea plot;
  // The value is in COLORREF order, blue-green-red from the high byte down, so the low two bytes
  // set are green and red.
  plot.m_crCurve[0] = 0x00FFFF;  // yellow
  plot.Create(0, 0, 400, 250, &owner, PlotOwnerKind::PositionPlot);
  plot.m_aCurve[0] = {{0.0, 0.0}, {4000.0, 0.0}, {4000.0, -2000.0}};
  const QImage image = render(plot);
  EXPECT_EQ(At(image, 183, 50), QColor(255, 255, 0));   // along the first segment
  EXPECT_EQ(At(image, 233, 75), QColor(255, 255, 0));   // along the second
  // The last point (4000, -2000) lies 100 pixels right of and 50 below the axes, at (233, 100);
  // the mark is 5 pixels wide and centred on it.
  EXPECT_EQ(plot.m_rcMark, QRect(231, 98, 5, 5));
  EXPECT_EQ(At(image, 231, 98), QColor(0, 255, 0));     // the green mark
}

TEST_F(PlotRender, SinglePointCurveDrawsOnlyItsMark) {
  CPlotArea plot;
  plot.Create(0, 0, 400, 250, &owner, PlotOwnerKind::PositionPlot);
  plot.m_aCurve[0] = {{2000.0, -1000.0}};
  const QImage image = render(plot);
  EXPECT_EQ(plot.m_rcMark, QRect(181, 73, 5, 5));
  EXPECT_EQ(At(image, 181, 73), QColor(0, 255, 0));
}

TEST_F(PlotRender, PathWithCrossesAndPens) {
  CPlotArea plot;
  DrawObjList path;
  path.push_back(MakeLine(CDoublePoint{0.0, 0.0}, CDoublePoint{4000.0, 0.0}));
  path.push_back(MakeLine({4000.0, 0.0}, {4000.0, -4000.0}, 9));  // outside 0..2: drawn with pen 0
  plot.m_bCurveMode = false;
  plot.m_pObjects = &path;
  plot.m_crCurve[0] = 0xFFC600;
  plot.m_crCurve[1] = 0x33BA36;
  plot.Create(0, 0, 400, 250, &owner, PlotOwnerKind::MotionDesigner);
  const QImage image = render(plot);
  const QColor lightBlue = platform::fromColorRef(0xFFC600);
  EXPECT_EQ(At(image, 160, 50), lightBlue);
  EXPECT_EQ(At(image, 233, 130), lightBlue);
  // The crosses are sampled 3 pixels off their centres along the diagonal, where neither the path
  // nor a grid line runs: the start is at (133, 50), the end at (233, 150).
  EXPECT_EQ(At(image, 136, 53), QColor(0, 255, 0));  // green start cross
  EXPECT_EQ(At(image, 236, 153), QColor(255, 0, 0));  // red end cross
  EXPECT_EQ(plot.m_ptOriginPx, QPoint(133, 50));
  // Attribute 1 uses the second pen.
  path[1]->m_nAttribute = DRAWATTR_PENUP;
  // The plot holds a pointer to the list, so the changed attribute shows at the next render
  // without another Create.
  EXPECT_EQ(At(render(plot), 233, 130), platform::fromColorRef(0x33BA36));
}

TEST_F(PlotRender, ArcFollowsItsSweep) {
  CPlotArea plot;
  DrawObjList path;
  auto arc = std::make_unique<CDrawObj>();
  arc->m_nType = DRAWOBJ_ARC_CCW;
  arc->m_ptCentre = {2000.0, -2000.0};
  arc->m_dRadius = 2000.0;  // 50 pixels
  arc->m_fStartAngle = 0.0f;
  arc->m_fSweep = 90.0f;
  // Start and end have to agree with centre, radius and angles: 2000 + 2000 * cos 0 is 4000, and a
  // quarter turn further the point lies 2000 above the centre.
  arc->m_ptStart = {4000.0, -2000.0};
  arc->m_ptEnd = {2000.0, 0.0};
  path.push_back(std::move(arc));
  plot.m_bCurveMode = false;
  plot.m_pObjects = &path;
  plot.m_crCurve[0] = 0xFFC600;
  plot.Create(0, 0, 400, 250, &owner, PlotOwnerKind::MotionDesigner);
  const QImage image = render(plot);
  const QColor lightBlue = platform::fromColorRef(0xFFC600);
  // Centre pixel (183, 100): the quarter runs up and left from (233, 100).
  const int x = 183 + int(std::lround(50 * std::cos(0.7854)));
  // The middle of the quarter, at 45 degrees: 50 * 0.707 rounds to 35, giving (218, 65). The minus
  // sign turns the upward world y into the downward pixel y. The search around it allows one pixel
  // for the rasterising of the curve.
  const int y = 100 - int(std::lround(50 * std::sin(0.7854)));
  bool near = false;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) near = near || At(image, x + dx, y + dy) == lightBlue;
  EXPECT_TRUE(near);
  EXPECT_NE(At(image, 183 + 35, 100 + 35), lightBlue);  // the mirrored quarter stays empty
}

TEST_F(PlotRender, CtrlDragZoomKeepsHalfStepInObjectMode) {
  CPlotArea plot;
  plot.m_bCurveMode = false;
  plot.Create(0, 0, 400, 250, &owner, PlotOwnerKind::MotionDesigner);
  plot.SetDragOrigin(MK_LBUTTON, 200, 100);
  // Moving 50 pixels left adds 50 to the x step of 2000. In object mode y follows as half of it,
  // 1025; the 40 pixels upwards would have given 1040. In curve mode below, y moves on its own: 10
  // pixels upwards give 1010.
  plot.OnMouseMove(MK_LBUTTON | MK_CONTROL, 150, 60);
  EXPECT_DOUBLE_EQ(plot.m_dStepX, 2050.0);
  EXPECT_DOUBLE_EQ(plot.m_dStepY, 1025.0);
  plot.OnMouseMove(MK_LBUTTON | MK_CONTROL, 10000, 60);  // far right: the step stays positive
  EXPECT_GT(plot.m_dStepX, 0.0);
  CPlotArea curves;
  curves.Create(0, 0, 400, 250, &owner, PlotOwnerKind::PositionPlot);
  curves.SetDragOrigin(MK_LBUTTON, 200, 100);
  curves.OnMouseMove(MK_LBUTTON | MK_CONTROL, 150, 90);
  EXPECT_DOUBLE_EQ(curves.m_dStepX, 2050.0);
  EXPECT_DOUBLE_EQ(curves.m_dStepY, 1010.0);
}

TEST_F(PlotRender, CursorStates) {
  CPlotArea plot;
  int tool = TOOL_MOVE;
  plot.m_bCurveMode = false;
  // The tool is captured by reference, so assigning to it is enough to switch tools. OnSetCursor
  // works from what the last mouse move recorded, which is why each change is followed by
  // OnMouseMove first.
  plot.m_ownerTool = [&] { return tool; };
  plot.Create(0, 0, 400, 250, &owner, PlotOwnerKind::MotionDesigner);
  plot.OnMouseMove(0, 100, 100);
  EXPECT_EQ(plot.m_nCursor, 1);
  EXPECT_TRUE(plot.m_bHoverCross);
  EXPECT_FALSE(plot.OnSetCursor());
  EXPECT_EQ(owner.cursor().shape(), Qt::OpenHandCursor);  // the hand wins over the cross
  plot.OnMouseMove(MK_LBUTTON, 100, 100);
  plot.OnSetCursor();
  EXPECT_EQ(owner.cursor().shape(), Qt::ClosedHandCursor);
  tool = TOOL_SELECT;
  plot.OnMouseMove(0, 100, 100);
  EXPECT_TRUE(plot.OnSetCursor());
  tool = 6;
  plot.OnMouseMove(0, 100, 100);
  EXPECT_FALSE(plot.OnSetCursor());
  EXPECT_EQ(owner.cursor().shape(), Qt::CrossCursor);
  plot.OnMouseMove(0, 500, 100);  // outside
  EXPECT_TRUE(plot.OnSetCursor());
}

// Before Create the call is refused and the rectangle stays null; afterwards the new area replaces
// the one given to Create.
TEST_F(PlotRender, SetAreaNeedsCreate) {
  CPlotArea plot;
  EXPECT_FALSE(plot.SetArea(0, 0, 100, 100));
  EXPECT_EQ(plot.m_rcPlot, QRect());
  plot.Create(0, 0, 50, 50, &owner, PlotOwnerKind::PositionPlot);
  EXPECT_TRUE(plot.SetArea(0, 0, 300, 200));
  EXPECT_EQ(plot.m_rcPlot, QRect(0, 0, 300, 200));
}

// The pen-up line runs from pixel (183, 100) to (233, 100). The drawn lines before and after it
// take the start and end crosses to (83, 50) and (283, 25), clear of the pixels sampled here.
TEST_F(PlotRender, PenUpMarkersAreOutlinedInTheSecondColourAndFilledWithTheFirst) {
  CPlotArea plot;
  DrawObjList path;
  const auto add = [&](CDoublePoint a, CDoublePoint b, int attribute) { path.push_back(MakeLine(a, b, attribute)); };
  add({-2000.0, 0.0}, {-2000.0, -1000.0}, DRAWATTR_DRAWN);
  add({2000.0, -2000.0}, {4000.0, -2000.0}, DRAWATTR_PENUP);
  add({6000.0, 0.0}, {6000.0, 1000.0}, DRAWATTR_DRAWN);
  plot.m_bCurveMode = false;
  plot.m_pObjects = &path;
  plot.m_crCurve[0] = 0xFFC600;
  plot.m_crCurve[1] = 0x33BA36;
  plot.Create(0, 0, 400, 250, &owner, PlotOwnerKind::MotionDesigner);
  const QImage image = render(plot);
  // The end marker (drawn after the line): filled with the first colour,
  // outlined with the second.
  EXPECT_EQ(At(image, 233, 100), platform::fromColorRef(0xFFC600));
  EXPECT_EQ(At(image, 233, 98), platform::fromColorRef(0x33BA36));
  EXPECT_EQ(At(image, 210, 100), platform::fromColorRef(0x33BA36));  // the line itself
}
