#pragma once
// The arithmetic of the plot surface, as plain functions: the grid of
// 50 x 25 pixel cells, the scale, the conversion between world units and
// pixels, the label positions, and the zoom steps of the wheel, the zoom
// band and the Ctrl drag.
//
// Every conversion saturates: NaN, infinite or huge world values, a unit
// factor of 0 and plots smaller than one cell give pixels within
// +-kPixelLimit, never an overflow; steps stay within [kMinStep, kMaxStep].

#include "motiondesigner/DoublePoint.h"

#include <QPoint>
#include <QRect>

#include <vector>

namespace motiondesigner {

inline constexpr int kCellWidth = 50;   // pixels per grid column
inline constexpr int kCellHeight = 25;  // pixels per grid row
inline constexpr int kPixelLimit = 1 << 22;
inline constexpr double kMinStep = 1e-3;
inline constexpr double kMaxStep = 1e12;

// The value rounded toward zero and clamped to +-kPixelLimit; NaN gives 0.
int SaturatePixel(double value);
// A step clamped to [kMinStep, kMaxStep]; NaN gives kMinStep.
double ClampStep(double step);
// A unit factor usable as a divisor: 0, NaN and infinities give 1.
double UsableUnit(double unit);

// The plot's frame: everything the conversions read.
struct PlotFrame {
  QRect plot;  // left, top, width, height in the owner's pixels
  int offsetX = 33;
  int offsetY = 0;
  int axisCol = 1;
  int axisRow = 1;
  double stepX = 2000.0;
  double stepY = 1000.0;
  double unitX = 1.0;
  double unitY = 1.0;
};

struct PlotScale {
  int cols = 1;
  int rows = 1;
  double worldPerPixelX = 0.0;
  double worldPerPixelY = 0.0;
};

// Whole cells in the plot, at least one each way; world units per pixel
// (the step over the cell size, finite also for plots under one cell).
PlotScale ComputeScale(const PlotFrame& frame);

// Pixel positions of the axes: the y axis's column and the x axis's row.
int AxisPixelX(const PlotFrame& frame);
int AxisPixelY(const PlotFrame& frame);

QPoint WorldToPixel(const PlotFrame& frame, const PlotScale& scale, CDoublePoint world);
// The world point under a pixel; relative to the plot's origin as the
// owners place it (left = top = 0). The integer form takes integer
// differences first.
CDoublePoint PixelToWorld(const PlotFrame& frame, const PlotScale& scale, double px, double py);
CDoublePoint PixelToWorld(const PlotFrame& frame, const PlotScale& scale, int px, int py);

// The first label column (pixels from the plot's left edge): the smallest
// value congruent to offsetX modulo 50 that is at least 50, greater than 50
// when the offset is positive. The first label row likewise modulo 25, at
// least 1, at least 26 when the offset is positive.
int FirstLabelColumn(int offsetX);
int FirstLabelRow(int offsetY);
// Which column labels are drawn, given their centres (left to right) and
// widths in pixels: each that keeps kLabelGap pixels from the last one drawn.
inline constexpr int kLabelGap = 3;
std::vector<bool> ColumnLabelsDrawn(const std::vector<int>& centres, const std::vector<int>& widths);
// The width of the row labels' band: at least 41 pixels, and room for the
// widest label.
int RowLabelBand(const std::vector<int>& widths);
// The label values of a column or row position (pixels from left or top).
double ColumnLabelValue(const PlotFrame& frame, int column);
double RowLabelValue(const PlotFrame& frame, int row);

// One wheel notch: the new X step. The steps move by 50, 10 or 1 display
// units (world step x factor) and stay within [1, 5000] display units; a
// step outside that range is first brought into it. zoomOut for a turn
// toward the user. factor 0 counts as 1.
double WheelZoomStep(double stepX, double factor, bool zoomOut);

// The zoom tool's band from world point p1 (left-top) to p2 (right-bottom),
// normalised: u and the divider text it gives.
struct ZoomBand {
  double u = 1.0;        // the world step before rounding (for the offsets)
  QString dividerText;   // the divider field's new text
};
ZoomBand ZoomBandDivider(CDoublePoint p1, CDoublePoint p2, int rows);

// The view that shows a world box whole: the X step (the Y step is half of
// it) on the wheel's ladder of display units (1 to 10 by 1, to 50 by 10,
// then by 50, also beyond the wheel's 5000), with a cell of margin on every
// side, and the axis column and row that put the box's middle into the
// plot's middle at the offsets 33 and 0 that centring uses.
struct FittedView {
  double stepX = 2000.0;
  int axisCol = 1;
  int axisRow = 1;
};
FittedView FitBox(const PlotFrame& frame, double factor, CDoublePoint low, CDoublePoint high);

}  // namespace motiondesigner
