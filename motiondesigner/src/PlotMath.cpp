/*
 * Converts between world coordinates and pixels, places grid labels and picks zoom steps, from its
 * arguments alone and without stored state. A frame goes through ComputeScale first, and the
 * conversions then need that same frame together with its scale. Values that are not finite, are
 * zero where a divisor is needed or lie beyond the pixel limit are replaced or clamped before they
 * reach an integer cast.
 */
#include "motiondesigner/PlotMath.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace motiondesigner {

int SaturatePixel(double value) {
  // NaN would pass through clamp and make the cast undefined, so it becomes 0 first. Infinities
  // end at the limit, and -3.7 becomes -3.
  if (std::isnan(value)) return 0;
  const double clamped = std::clamp(std::trunc(value), -double(kPixelLimit), double(kPixelLimit));
  return static_cast<int>(clamped);
}

double ClampStep(double step) {
  if (std::isnan(step)) return kMinStep;
  return std::clamp(step, kMinStep, kMaxStep);
}

// Guards a divisor: zero, NaN and infinity count as 1. A negative unit is kept and reverses the
// axis.
double UsableUnit(double unit) {
  if (unit == 0.0 || !std::isfinite(unit)) return 1.0;
  return unit;
}

PlotScale ComputeScale(const PlotFrame& frame) {
  PlotScale scale;
  // Only whole cells count, but at least one, so a plot of size zero still gives usable counts.
  scale.cols = std::max(1, frame.plot.width() / kCellWidth);
  scale.rows = std::max(1, frame.plot.height() / kCellHeight);
  scale.worldPerPixelX = ClampStep(frame.stepX) / kCellWidth;
  scale.worldPerPixelY = ClampStep(frame.stepY) / kCellHeight;
  return scale;
}

namespace {

// Sums of pixel terms in 64 bits, then saturated.
int SaturatedSum(std::int64_t a, std::int64_t b) {
  return SaturatePixel(static_cast<double>(a + b));
}

// The axis lies axisCol + 1 cells after the offset, so column -1 puts it at the offset itself.
// Widening to 64 bits before multiplying keeps large columns from overflowing.
std::int64_t AxisOffsetX(const PlotFrame& frame) {
  return std::int64_t(frame.plot.left()) + frame.offsetX + std::int64_t(kCellWidth) * (std::int64_t(frame.axisCol) + 1);
}

std::int64_t AxisOffsetY(const PlotFrame& frame) {
  return std::int64_t(frame.plot.top()) + frame.offsetY + std::int64_t(kCellHeight) * (std::int64_t(frame.axisRow) + 1);
}

}  // namespace

int AxisPixelX(const PlotFrame& frame) { return SaturatedSum(AxisOffsetX(frame), 0); }
int AxisPixelY(const PlotFrame& frame) { return SaturatedSum(AxisOffsetY(frame), 0); }

// The distance from the axis is cut toward zero: world 100 at 4 units per pixel gives 25. Y is
// subtracted because screen rows grow downwards.
QPoint WorldToPixel(const PlotFrame& frame, const PlotScale& scale, CDoublePoint world) {
  const int dx = SaturatePixel(world.x / UsableUnit(frame.unitX) / scale.worldPerPixelX);
  const int dy = SaturatePixel(world.y / UsableUnit(frame.unitY) / scale.worldPerPixelY);
  return {SaturatedSum(AxisOffsetX(frame), dx), SaturatedSum(AxisOffsetY(frame), -std::int64_t(dy))};
}

CDoublePoint PixelToWorld(const PlotFrame& frame, const PlotScale& scale, double px, double py) {
  // Pixels count from the plot's left and top edges here, whereas WorldToPixel adds those edges.
  // The two match for a plot at 0, 0, where the designer puts it.
  const double x0 = frame.offsetX + double(kCellWidth) * (double(frame.axisCol) + 1);
  const double y0 = frame.offsetY + double(kCellHeight) * (double(frame.axisRow) + 1);
  return {(px - x0) * scale.worldPerPixelX * UsableUnit(frame.unitX),
          -(py - y0) * scale.worldPerPixelY * UsableUnit(frame.unitY)};
}

CDoublePoint PixelToWorld(const PlotFrame& frame, const PlotScale& scale, int px, int py) {
  const std::int64_t x0 = frame.offsetX + std::int64_t(kCellWidth) * (std::int64_t(frame.axisCol) + 1);
  const std::int64_t y0 = frame.offsetY + std::int64_t(kCellHeight) * (std::int64_t(frame.axisRow) + 1);
  return {double(px - x0) * scale.worldPerPixelX * UsableUnit(frame.unitX),
          -double(py - y0) * scale.worldPerPixelY * UsableUnit(frame.unitY)};
}

namespace {

int FirstLabel(int offset, int cell, int atLeast) {
  // % keeps the sign of a negative offset, so the cell is added once: offset -20 with a cell of 50
  // gives 30, and a minimum of 50 raises that to 80.
  int value = ((offset % cell) + cell) % cell;
  while (value < atLeast) value += cell;
  return value;
}

}  // namespace

int FirstLabelColumn(int offsetX) { return FirstLabel(offsetX, kCellWidth, offsetX > 0 ? 51 : 50); }

int FirstLabelRow(int offsetY) { return FirstLabel(offsetY, kCellHeight, offsetY > 0 ? 26 : 1); }

std::vector<bool> ColumnLabelsDrawn(const std::vector<int>& centres, const std::vector<int>& widths) {
  std::vector<bool> drawn(centres.size(), false);
  bool any = false;
  int end = 0;  // right end of the last label drawn
  for (std::size_t i = 0; i < centres.size() && i < widths.size(); ++i) {
    const int half = (widths[i] + 1) / 2;
    // Compares with the last label drawn, not the last one tried. Centres 100, 150, 200 with
    // widths of 60: the first ends at 130, the second would start at 120 and is dropped, the third
    // starts at 170.
    if (any && centres[i] - half < end + kLabelGap) continue;
    drawn[i] = true;
    any = true;
    end = centres[i] + half;
  }
  return drawn;
}

int RowLabelBand(const std::vector<int>& widths) {
  int band = 41;
  for (const int width : widths) band = std::max(band, width + 2);
  return band;
}

double ColumnLabelValue(const PlotFrame& frame, int column) {
  // The plot's left edge is part of the axis offset and cancels out, so the axis column gives 0
  // and the next cell one step times the unit.
  const double fromAxis = double(frame.plot.left()) + column - double(AxisOffsetX(frame));
  return frame.unitX * frame.stepX * fromAxis / kCellWidth;
}

double RowLabelValue(const PlotFrame& frame, int row) {
  const double fromAxis = double(AxisOffsetY(frame)) - frame.plot.top() - row;
  return frame.unitY * frame.stepY * fromAxis / kCellHeight;
}

double WheelZoomStep(double stepX, double factor, bool zoomOut) {
  constexpr double kLow = 1.0;
  constexpr double kHigh = 5000.0;
  // Compared with a tolerance, so steps reached through sums of fractions
  // still meet the thresholds.
  constexpr double kTolerance = 1e-9;
  // The ladder works in display units: step 2000 with factor 0.1 is 200, zooming out gives 250,
  // and dividing back returns 2500. From 50, out leads to 100 and in to 40.
  const double e = UsableUnit(std::abs(factor));
  double d = std::clamp(std::isnan(stepX) ? kLow : stepX * e, kLow, kHigh);
  if (zoomOut) {
    if (d >= 50.0 - kTolerance) d += 50.0;
    else if (d >= 10.0 - kTolerance) d += 10.0;
    else d += 1.0;
  } else {
    if (d > 50.0 + kTolerance) d -= 50.0;
    else if (d > 10.0 + kTolerance) d -= 10.0;
    else if (d > 1.0 + kTolerance) d -= 1.0;
  }
  d = std::clamp(d, kLow, kHigh);
  return d / e;
}

ZoomBand ZoomBandDivider(CDoublePoint p1, CDoublePoint p2, int rows) {
  ZoomBand band;
  const double width = std::abs(p2.x - p1.x);
  // Twice the band's width is spread over the rows: width 330 over 10 rows gives 66, shown as 70.
  // From 10 upwards u itself stays unrounded.
  double u = 2.0 * width / std::max(1, rows);
  if (!std::isfinite(u)) u = 1.0;
  if (u < 10.0) {
    u = std::max(1.0, u);
    band.dividerText = QString::asprintf("%0.0f", u);
  } else {
    // The cap keeps the cast to long long defined.
    const double tens = std::min(std::trunc(u + 5.0), 1e15);
    band.dividerText = QString::number(static_cast<long long>(tens) / 10 * 10);
  }
  band.u = u;
  return band;
}

namespace {

// The smallest display step of the wheel's ladder that is at least needed.
double LadderStep(double needed) {
  constexpr double kTolerance = 1e-9;
  // Written as a negation so that NaN also yields 1. Above that 7.2 becomes 8, 12 becomes 20 and
  // 60 becomes 100.
  if (!(needed > 1.0)) return 1.0;
  if (needed <= 10.0) return std::ceil(needed - kTolerance);
  if (needed <= 50.0) return 10.0 * std::ceil(needed / 10.0 - kTolerance);
  return 50.0 * std::ceil(std::min(needed, kMaxStep) / 50.0 - kTolerance);
}

int SaturatedCell(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), -double(kPixelLimit), double(kPixelLimit)));
}

// The axis column and row that put a world box's middle into the plot's
// middle at the frame's steps and the offsets 33 and 0 (stepX is the
// frame's).
FittedView CentreBox(const PlotFrame& frame, CDoublePoint low, CDoublePoint high) {
  const double midX = (low.x + high.x) / 2.0 / UsableUnit(frame.unitX);
  const double midY = (low.y + high.y) / 2.0 / UsableUnit(frame.unitY);
  const double axisX = frame.plot.width() / 2.0 - midX * kCellWidth / ClampStep(frame.stepX);
  const double axisY = frame.plot.height() / 2.0 + midY * kCellHeight / ClampStep(frame.stepY);
  FittedView view;
  view.stepX = frame.stepX;
  // Rounding to whole cells leaves the middle up to half a cell off; the -1 undoes the + 1 in
  // AxisOffsetX.
  view.axisCol = SaturatedCell((axisX - 33.0) / kCellWidth) - 1;
  view.axisRow = SaturatedCell(axisY / kCellHeight) - 1;
  return view;
}

}  // namespace

FittedView FitBox(const PlotFrame& frame, double factor, CDoublePoint low, CDoublePoint high) {
  const PlotScale scale = ComputeScale(frame);
  // Two cells are held back for that shift. With 10 usable columns and 6 usable rows, a box of 400
  // by 300 needs max(40, 100) = 100.
  const int usableCols = std::max(1, scale.cols - 2);
  const int usableRows = std::max(1, scale.rows - 2);
  const double unitX = UsableUnit(frame.unitX);
  const double unitY = UsableUnit(frame.unitY);
  const double width = std::abs(high.x - low.x) / std::abs(unitX);
  const double height = std::abs(high.y - low.y) / std::abs(unitY);
  // One column holds the X step, one row the Y step, which is half of it.
  const double neededStepX = std::max(width / usableCols, 2.0 * height / usableRows);
  const double e = UsableUnit(std::abs(factor));
  PlotFrame fitted = frame;
  fitted.stepX = ClampStep(LadderStep(neededStepX * e) / e);
  fitted.stepY = fitted.stepX / 2.0;  // the same pixels per world unit both ways
  FittedView view = CentreBox(fitted, low, high);
  view.stepX = fitted.stepX;
  return view;
}

}  // namespace motiondesigner
