/*
 * Checks drawing in two steps. The geometry functions are compared number by number without
 * painting, then a CDisplayEngine renders an image whose pixels are probed at places worked out
 * from that geometry. Tests set the engine's public fields directly, and m_nMode picks the
 * picture: untouched it gives the sample plot, 1 the dial, 2 the operator screen, and 7 plain
 * black. The operator screen is drawn by an attached ScreenSource, here FakeScreen, which is
 * reached through a view's paint run by grab().
 */
#include "shell/DisplayView.h"

#include <QImage>
#include <QPainter>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Limits instead of one exact colour, so a pixel slightly blended at a line's edge still counts.
// White fails because its red is 255.
bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 80 && qGreen(pixel) < 80; }
// Red must exceed 100, so pure green does not count, and white fails on its blue.
bool isPlotGreen(QRgb pixel) { return qGreen(pixel) > 200 && qBlue(pixel) < 150 && qRed(pixel) > 100; }

// Stops at the first pixel that differs. An image without pixels counts as matching.
bool allPixels(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != colour) return false;
  return true;
}

// The colour at an angle (counter-clockwise from the right) on the dial's circle.
QRgb onCircle(const QImage& image, const QRectF& circle, double degrees) {
  const double radians = qDegreesToRadians(degrees);
  // Image y grows downwards, so the sine is subtracted. On a circle centred at (149, 99) with
  // radius 90, 90 degrees gives (149, 9), the top, and 135 degrees gives about (85.4, 35.4),
  // probed at (85, 35).
  const QPointF point(circle.center().x() + circle.width() / 2 * std::cos(radians),
                      circle.center().y() - circle.height() / 2 * std::sin(radians));
  return image.pixel(point.toPoint());
}

}  // namespace

TEST(SamplePlotTest, HundredSamplesInFourHundredThirtyTwoPixelsStartAt32FourApart) {
  // Samples end at x = 32 + 4 * i, so the hundredth ends at 428 and still fits into 432 pixels.
  const QList<qint32> samples(100, 500);
  const shell::SamplePlotGeometry plot = shell::SamplePlotOf(samples, 1000, 432, 200);
  ASSERT_EQ(plot.segments.size(), 100);
  for (int i = 0; i < 100; ++i) EXPECT_DOUBLE_EQ(plot.segments[i].x2(), 32.0 + 4.0 * i) << i;
  // The first segment is a flat stub left of the origin.
  EXPECT_DOUBLE_EQ(plot.segments[0].x1(), 28.0);
  // The first sample has no predecessor to be joined to, so its own y serves for both ends.
  EXPECT_DOUBLE_EQ(plot.segments[0].y1(), plot.segments[0].y2());
  EXPECT_EQ(plot.grid.size(), 19);
  EXPECT_DOUBLE_EQ(plot.grid[0].y1(), 10.0);
  EXPECT_EQ(plot.centreLine, QLineF(0, 100, 432, 100));
  EXPECT_EQ(plot.verticalAxis, QLineF(30, 0, 30, 200));
}

// The expected y is sample * (height / 2) / fullScale, counted from the top, with height / 2 in
// whole numbers. For 201 pixels the half is 100, so 4096 * 100 / 8192 = 50. Zero lies on the top
// edge, full scale in the middle and twice full scale at the bottom.
TEST(SamplePlotTest, ScalesInFloatingPointAlsoBelowHalfThePlotHeight) {
  struct Case {
    int fullScale, height;
    qint32 sample;
    double y;
  };
  // A full scale of 10 on a 100-pixel plot used to divide by zero.
  const Case cases[] = {{10, 100, 0, 0.0},     {10, 100, 10, 50.0},   {10, 100, 20, 100.0},
                        {10, 100, 3, 15.0},    {1000, 100, 1000, 50.0}, {8192, 201, 4096, 50.0},
                        {1, 2, 1, 1.0}};
  for (const Case& c : cases) {
    const shell::SamplePlotGeometry plot = shell::SamplePlotOf({c.sample}, c.fullScale, 432, c.height);
    ASSERT_EQ(plot.segments.size(), 1);
    EXPECT_DOUBLE_EQ(plot.segments[0].y2(), c.y) << c.fullScale << " " << c.height << " " << c.sample;
  }
}

TEST(SamplePlotTest, NoScaleOrNoRoomDrawsNoSamples) {
  EXPECT_TRUE(shell::SamplePlotOf({1, 2}, 0, 432, 200).segments.isEmpty());
  EXPECT_TRUE(shell::SamplePlotOf({1, 2}, -5, 432, 200).segments.isEmpty());
  EXPECT_TRUE(shell::SamplePlotOf({}, 100, 432, 200).segments.isEmpty());
  // Half of a height of 1 is 0 in whole numbers, so there is no room for grid or samples.
  const shell::SamplePlotGeometry flat = shell::SamplePlotOf({1, 2}, 100, 432, 1);
  EXPECT_TRUE(flat.grid.isEmpty());
  EXPECT_TRUE(flat.segments.isEmpty());
}

TEST(DisplayEngineTest, PlotIsDrawnOnBlackAndAFlatPlotStaysBlack) {
  CDisplayEngine engine;
  engine.m_aSamples = QList<qint32>(100, 1000);
  engine.m_nFullScale = 1000;
  const QImage image = engine.Render(QSize(432, 200));
  // The curve lies at 1000 * 100 / 1000 = 100, and x = 232 is where segment 50 ends.
  EXPECT_TRUE(isPlotGreen(image.pixel(32 + 4 * 50, 100)));
  // This point is above the first grid line at y = 10 and far from the curve, so the background
  // must show.
  EXPECT_EQ(image.pixel(400, 3), qRgb(0, 0, 0));
  engine.m_nFullScale = 3;  // below half the height
  EXPECT_FALSE(engine.Render(QSize(432, 200)).isNull());
  EXPECT_TRUE(allPixels(engine.Render(QSize(432, 1)), qRgb(0, 0, 0)));
}

// The sweep's sign is ignored and the direction alone decides the span's sign: -45 gives 45
// counter-clockwise and -45 clockwise. The start angle passes through unchanged.
TEST(DialGeometryTest, ArcFollowsStartSweepAndDirection) {
  struct Case {
    double start, sweep;
    bool clockwise;
    double arcStart, arcSpan;
  };
  const Case cases[] = {{90, 90, false, 90, 90}, {90, 90, true, 90, -90}, {0, -45, false, 0, 45},
                        {30, -45, true, 30, -45}, {0, 0, true, 0, 0}};
  for (const Case& c : cases) {
    const shell::DialGeometry dial = shell::DialGeometryOf(300, 200, 1, 1, {}, c.start, c.sweep, c.clockwise);
    EXPECT_DOUBLE_EQ(dial.arcStart, c.arcStart);
    EXPECT_DOUBLE_EQ(dial.arcSpan, c.arcSpan) << c.start << " " << c.sweep << " " << c.clockwise;
  }
  const shell::DialGeometry dial = shell::DialGeometryOf(300, 200, 1, 1, {}, 0, 90, false);
  // The circle's centre is 59 + 90 = 149 across and 9 + 90 = 99 down, where the two axis lines
  // cross.
  EXPECT_EQ(dial.circle, QRectF(59, 9, 180, 180));
  EXPECT_EQ(dial.horizontal, QLineF(0, 99, 300, 99));
  EXPECT_EQ(dial.vertical, QLineF(149, 0, 149, 200));
}

// Odd sizes show that the middle is halved in whole numbers: 301 and 201 give 150 and 100.
TEST(DialGeometryTest, LabelsSitByTheirMeasuredSizes) {
  const shell::DialLabelSizes sizes{{20, 10}, {30, 10}, {50, 12}, {40, 14}};
  const shell::DialGeometry dial = shell::DialGeometryOf(301, 201, 2, 1.5, sizes, 0, 0, false);
  EXPECT_EQ(dial.label90, QPointF(150 - 24, 22.5));
  EXPECT_EQ(dial.label180, QPointF(50 + 30, 100 - 5));
  EXPECT_EQ(dial.label0, QPointF(50 + 150 - 12, 100 - 6));
  EXPECT_EQ(dial.label270, QPointF(150 - 30, 201 - 40 + 7.5));
}

TEST(DisplayEngineTest, DialDrawsAQuarterArcFromTheTopCounterClockwiseAndRepaintsTheSame) {
  CDisplayEngine engine;
  engine.m_nMode = 1;
  engine.m_fStartAngle = 90;
  engine.m_fSweepAngle = 90;
  const QImage first = engine.Render(QSize(300, 200));
  const QRectF circle = shell::DialGeometryOf(300, 200, 1, 1, {}, 90, 90, false).circle;
  // The arc runs from 90 to 180 degrees, so 135 and 110 lie on it, while 45, 225 and 315 do not.
  EXPECT_TRUE(isBlue(onCircle(first, circle, 135)));
  EXPECT_TRUE(isBlue(onCircle(first, circle, 110)));
  EXPECT_FALSE(isBlue(onCircle(first, circle, 45)));
  EXPECT_FALSE(isBlue(onCircle(first, circle, 225)));
  EXPECT_FALSE(isBlue(onCircle(first, circle, 315)));
  EXPECT_EQ(engine.m_fStartAngle, 90.0f);
  EXPECT_EQ(engine.m_fSweepAngle, -90.0f);  // the direction's sign is kept
  // Render has written -90 back into the sweep, so this second call starts from another value and
  // must still draw the same arc.
  EXPECT_EQ(engine.Render(QSize(300, 200)), first);

  // The stored sweep is -90 here. Clockwise from the top the arc covers 90 down to 0 degrees, and
  // the field comes back as +90.
  engine.m_bClockwise = true;
  const QImage clockwise = engine.Render(QSize(300, 200));
  EXPECT_TRUE(isBlue(onCircle(clockwise, circle, 45)));
  EXPECT_FALSE(isBlue(onCircle(clockwise, circle, 135)));
  EXPECT_EQ(engine.m_fSweepAngle, 90.0f);
}

namespace {

// Paints two patches that do not overlap, so a pixel's colour tells which of the two calls reached
// the painter.
class FakeScreen : public shell::ScreenSource {
 public:
  void DrawWidgets(QPainter& painter, const QRect& client) const override {
    ++drawn;
    painter.fillRect(QRect(10, 10, 20, 20), Qt::red);
    lastClient = client;
  }
  void DrawSelectionFrame(QPainter& painter) const override {
    ++frames;
    painter.fillRect(QRect(50, 50, 5, 5), Qt::blue);
  }
  // The interface's drawing methods are const, so the records must be mutable.
  mutable int drawn = 0;
  mutable int frames = 0;
  mutable QRect lastClient;
};

}  // namespace

TEST(DisplayEngineTest, OperatorScreenIsWhiteWithoutADocumentAndDrawsTheAttachedOne) {
  CDisplayEngine engine;
  engine.m_nMode = 2;
  EXPECT_TRUE(allPixels(engine.Render(QSize(120, 80)), qRgb(255, 255, 255)));

  CDisplayView view;
  view.resize(120, 80);
  FakeScreen screen;
  ASSERT_TRUE(view.m_engine.Attach(&view, &screen));
  view.m_engine.m_nMode = 2;
  // Pixel positions in the grabbed image equal widget coordinates at a device pixel ratio of 1.
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(shown.pixel(15, 15), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(52, 52), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(100, 70), qRgb(255, 255, 255));
  EXPECT_EQ(screen.lastClient, QRect(0, 0, 120, 80));
  // A lower bound, because a view may be painted more than once.
  EXPECT_GE(screen.frames, 1);
}

TEST(DisplayEngineTest, OtherModesAreBlackAndANullTargetIsRefused) {
  CDisplayEngine engine;
  engine.m_nMode = 7;
  EXPECT_TRUE(allPixels(engine.Render(QSize(40, 30)), qRgb(0, 0, 0)));
  EXPECT_TRUE(engine.Render(QSize(0, 30)).isNull());

  FakeScreen screen;
  EXPECT_FALSE(engine.Attach(nullptr, &screen));
  // A refused Attach must not leave the screen behind without a target.
  EXPECT_EQ(engine.m_pTarget, nullptr);
  EXPECT_EQ(engine.m_pData, nullptr);
}

TEST(DisplayViewTest, AViewWithoutTargetPaintsNothing) {
  CDisplayView view;
  view.resize(60, 40);
  view.m_engine.m_nMode = 1;
  FakeScreen screen;
  // Set by hand, this leaves m_pTarget null, a pairing that Attach refuses to make.
  view.m_engine.m_pData = &screen;  // not attached: never asked
  (void)view.grab();
  EXPECT_EQ(screen.drawn, 0);
  EXPECT_EQ(screen.frames, 0);
}
