/*
 * Turns a plot's rectangle, pan offsets, axis cell and steps into a grid with either curves or
 * path elements drawn on it, and lets mouse input change those values. Draw recomputes the cached
 * scale and origin pixel and asks the owner widget for a repaint; the drawing itself happens when
 * the owner calls Paint. The point conversions build a fresh frame and scale from the current
 * fields, so they hold between a field change and the next Draw, while m_ptOriginPx and the cell
 * counts wait for updateScale.
 */
#include "motiondesigner/PlotArea.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace motiondesigner {

namespace {

constexpr platform::COLORREF kAxisGrey = 0xB4B4B4;
constexpr platform::COLORREF kGridGrey = 0x505050;
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

QColor Colour(platform::COLORREF colour) { return platform::fromColorRef(colour); }

// The 5 x 5 pixel square around a point that marks it.
QRect MarkAround(QPoint point) { return QRect(point.x() - 2, point.y() - 2, 5, 5); }

// QPainter outlines a rectangle one pixel beyond its width and height, so one is taken off: a mark
// at 8 with size 5 covers pixels 8 to 12. The green pen stays set afterwards.
void FrameMark(QPainter& painter, const QRect& mark) {
  painter.setPen(kGreen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(mark.adjusted(0, 0, -1, -1));
}

void DrawCross(QPainter& painter, QPoint p, const QColor& colour) {
  painter.setPen(colour);
  painter.drawLine(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3);
  painter.drawLine(p.x() - 3, p.y() + 3, p.x() + 3, p.y() - 3);
}

}  // namespace

// Qt leaves the released button out of buttons(), so flags built from a release event lack
// MK_LBUTTON for the button just let go.
unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  unsigned flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

CPlotArea::CPlotArea() { m_crCurve.fill(0xFFFFFF); }

// Negative sizes become 0, and the owner is only pointed to. The scale and, outside curve mode,
// the origin pixel are valid on return because Draw runs last.
bool CPlotArea::Create(int left, int top, int width, int height, QWidget* owner, PlotOwnerKind kind) {
  m_rcPlot = QRect(left, top, std::max(0, width), std::max(0, height));
  m_pOwner = owner;
  m_ownerKind = kind;
  m_bCreated = true;
  Draw(false);
  return true;
}

// Takes edges where Create takes a size, and refuses before Create. Nothing is recomputed here, so
// the caller has to follow with Draw.
bool CPlotArea::SetArea(int left, int top, int right, int bottom) {
  if (!m_bCreated) return false;
  m_rcPlot = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
  return true;
}

PlotFrame CPlotArea::Frame() const {
  PlotFrame frame;
  frame.plot = m_rcPlot;
  frame.offsetX = m_nOffsetX;
  frame.offsetY = m_nOffsetY;
  frame.axisCol = m_nAxisCol;
  frame.axisRow = m_nAxisRow;
  frame.stepX = m_dStepX;
  frame.stepY = m_dStepY;
  frame.unitX = m_dUnitX;
  frame.unitY = m_dUnitY;
  return frame;
}

// Hands out the values cached by the last updateScale. Paint refreshes them first, which lets
// paintCurves use them for its points.
PlotScale CPlotArea::Scale() const {
  PlotScale scale;
  scale.cols = m_nCols;
  scale.rows = m_nRows;
  scale.worldPerPixelX = m_dWorldPerPixelX;
  scale.worldPerPixelY = m_dWorldPerPixelY;
  return scale;
}

// The steps are clamped in the fields themselves, before the scale is derived, since other code
// writes them directly. In curve mode the origin pixel keeps its last value.
void CPlotArea::updateScale() {
  m_dStepX = ClampStep(m_dStepX);
  m_dStepY = ClampStep(m_dStepY);
  const PlotScale scale = ComputeScale(Frame());
  m_nCols = scale.cols;
  m_nRows = scale.rows;
  m_dWorldPerPixelX = scale.worldPerPixelX;
  m_dWorldPerPixelY = scale.worldPerPixelY;
  if (!m_bCurveMode) m_ptOriginPx = WorldToPixel(m_ptOrigin.x(), m_ptOrigin.y());
}

void CPlotArea::Draw(bool scaleOnly) {
  updateScale();
  if (!scaleOnly) repaintOwner();
}

// QWidget::update only queues a paint, so several Draw calls in one handler end in one repaint.
void CPlotArea::repaintOwner() {
  if (m_pOwner) m_pOwner->update(m_rcPlot);
}

CDoublePoint CPlotArea::PixelToWorld(double px, double py) const {
  // The namespace is spelled out because the member of the same name hides the free function.
  return motiondesigner::PixelToWorld(Frame(), ComputeScale(Frame()), px, py);
}

CDoublePoint CPlotArea::PixelToWorld(int px, int py) const {
  return motiondesigner::PixelToWorld(Frame(), ComputeScale(Frame()), px, py);
}

QPoint CPlotArea::WorldToPixel(double x, double y) const {
  return motiondesigner::WorldToPixel(Frame(), ComputeScale(Frame()), {x, y});
}

QPoint CPlotArea::PathEndPixel() const {
  if (m_pObjects && !m_pObjects->empty()) return WorldToPixel(m_pObjects->back()->m_ptEnd);
  return m_ptOriginPx;
}

// Measures where the world point under the pointer lands before and after the step change, then
// shifts the offsets by the difference: before 300 and after 250 adds 50. The offsets change after
// the last updateScale, so the caller must call Draw to refresh the origin pixel.
void CPlotArea::ZoomKeeping(QPoint pointer, double stepX, double stepY) {
  const CDoublePoint world = PixelToWorld(pointer.x(), pointer.y());
  const QPoint before = WorldToPixel(world);
  m_dStepX = ClampStep(stepX);
  m_dStepY = ClampStep(stepY);
  Draw(true);
  const QPoint after = WorldToPixel(world);
  m_nOffsetX += before.x() - after.x();
  m_nOffsetY += before.y() - after.y();
}

// ---- Painting ----

void CPlotArea::Paint(QPainter& painter) {
  // The view also changes axis cells and offsets directly, so the cached scale is brought up to
  // date before anything is painted from it.
  updateScale();
  painter.save();
  painter.setClipRect(m_rcPlot);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(m_rcPlot, Qt::black);
  // The blue frame, two pixels wide, inside the plot.
  const QRect r = m_rcPlot;
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), kBlue);
  painter.fillRect(QRect(r.left(), r.top() + r.height() - 2, r.width(), 2), kBlue);
  painter.fillRect(QRect(r.left(), r.top(), 2, r.height()), kBlue);
  painter.fillRect(QRect(r.left() + r.width() - 2, r.top(), 2, r.height()), kBlue);
  paintGrid(painter);
  if (m_bCurveMode) paintCurves(painter);
  else paintObjects(painter);
  painter.restore();
}

void CPlotArea::paintGrid(QPainter& painter) {
  const PlotFrame frame = Frame();
  const int left = m_rcPlot.left();
  const int top = m_rcPlot.top();
  const int right = left + m_rcPlot.width();
  const int bottom = top + m_rcPlot.height();
  const int xAxis = AxisPixelX(frame);
  const int yAxis = AxisPixelY(frame);

  painter.setPen(Colour(kAxisGrey));
  // Starts and ends two pixels inside the plot, so the blue frame stays whole.
  painter.drawLine(left + 2, yAxis, right - 2, yAxis);
  painter.drawLine(xAxis, top + 2, xAxis, bottom - 2);

  QFont font(QStringLiteral("Arial"));
  // The size is cut to tenths of a point: a scale of 1.25 gives 70 / 1.25 = 56 and so 5.6 points.
  // A scale of zero or less counts as 1.
  font.setPointSizeF(std::trunc(70.0 / (m_dFontScale > 0 ? m_dFontScale : 1.0)) / 10.0);
  painter.setFont(font);
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::black);
  const QColor text = Colour(kAxisGrey);
  const QColor grid = Colour(kGridGrey);

  const QFontMetrics metrics(font);
  // Long values would run into each other: a column label without room
  // beside the one before it is left out (its grid line stays), and the row
  // labels' band widens to its widest label, so no label is cut.
  const int c0 = FirstLabelColumn(m_nOffsetX);
  // Texts and widths are collected in a first pass, because the choice of labels needs the centres
  // and widths of the whole row.
  std::vector<QString> columnLabels;
  std::vector<int> centres, columnWidths;
  for (int i = 0; i < m_nCols; ++i) {
    const int c = c0 + i * kCellWidth;
    columnLabels.push_back(QString::asprintf("%0.2f", ColumnLabelValue(frame, c)));
    centres.push_back(left + c + 1);
    columnWidths.push_back(metrics.horizontalAdvance(columnLabels.back()));
  }
  const std::vector<bool> drawn = ColumnLabelsDrawn(centres, columnWidths);
  for (int i = 0; i < m_nCols; ++i) {
    const std::size_t k = std::size_t(i);
    const int c = c0 + i * kCellWidth;
    if (drawn[k]) {
      // The text box is at least 80 pixels wide and grows with the label: a width of 91 gives a
      // half of 46 and a box of 92.
      const int half = std::max(40, (columnWidths[k] + 1) / 2);
      painter.setPen(text);
      painter.drawText(QRect(centres[k] - half, bottom - 13, 2 * half, 13), Qt::AlignHCenter | Qt::AlignTop,
                       columnLabels[k]);
    }
    // A grid line on the axis column would paint over the brighter axis, so it is left out. The
    // others stop above the label strip.
    if (left + c != xAxis) {
      painter.setPen(grid);
      painter.drawLine(left + c, top + 2, left + c, bottom - 15);
    }
  }
  const int r0 = FirstLabelRow(m_nOffsetY);
  std::vector<QString> rowLabels;
  std::vector<int> rowWidths;
  for (int i = 0; i < m_nRows; ++i) {
    rowLabels.push_back(QString::asprintf("%0.2f", RowLabelValue(frame, r0 + i * kCellHeight)));
    rowWidths.push_back(metrics.horizontalAdvance(rowLabels.back()));
  }
  const int band = RowLabelBand(rowWidths);
  for (int i = 0; i < m_nRows; ++i) {
    const int r = r0 + i * kCellHeight;
    painter.setPen(text);
    // Row labels follow the column lines, so their opaque background covers any line running
    // beneath the text.
    painter.drawText(QRect(left + 2, top + r - 5, band, 13), Qt::AlignHCenter | Qt::AlignTop,
                     rowLabels[std::size_t(i)]);
    if (r >= kCellHeight && top + r != yAxis) {
      painter.setPen(grid);
      painter.drawLine(left + band + 1, top + r, right - 2, top + r);
    }
  }
  // Curves and elements use this painter before Paint restores it, and opaque mode would also fill
  // the gaps of dotted lines.
  painter.setBackgroundMode(Qt::TransparentMode);
}

void CPlotArea::paintCurves(QPainter& painter) {
  const PlotFrame frame = Frame();
  const PlotScale scale = Scale();
  QPolygon polygon;
  for (int k = 0; k < kCurveCount; ++k) {
    const QVector<CDoublePoint>& curve = m_aCurve[k];
    // An empty curve has no last point to mark, so it is passed over. After the loop m_rcMark
    // belongs to the last curve that had points.
    if (curve.isEmpty()) continue;
    polygon.resize(curve.size());
    for (qsizetype i = 0; i < curve.size(); ++i) polygon[i] = motiondesigner::WorldToPixel(frame, scale, curve[i]);
    painter.setPen(Colour(m_crCurve[k]));
    painter.drawPolyline(polygon);
    m_rcMark = MarkAround(polygon.last());
    FrameMark(painter, m_rcMark);
  }
}

void CPlotArea::paintObjects(QPainter& painter) {
  const QColor pen0 = Colour(m_crCurve[0]);
  if (!m_pObjects) return;
  m_rcMark = MarkAround(m_ptOriginPx);
  FrameMark(painter, m_rcMark);
  const DrawObjList& objects = *m_pObjects;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    CDrawObj& object = *objects[i];
    // The element is told its plot before it draws, as MakeLine creates elements without naming
    // one.
    object.m_pPlot = this;
    object.Draw(&painter);
    // The first element's start gets a green cross and the last element's end a red one, so a path
    // of one element gets both.
    if (i == 0) DrawCross(painter, WorldToPixel(object.m_ptStart), kGreen);
    if (i + 1 == objects.size()) DrawCross(painter, WorldToPixel(object.m_ptEnd), kRed);
  }
  painter.setPen(pen0);
  if (m_bShowSelection) paintSelection(painter);
  if (m_bRubberBand) {
    painter.setPen(pen0);
    // With a path present the line starts at its end, converted anew, so it follows panning and
    // zooming. The stored pixel serves only an empty path.
    const QPoint from = objects.empty() ? m_ptRubberStart : WorldToPixel(objects.back()->m_ptEnd);
    painter.drawLine(from, m_ptRubberEnd);
  }
}

void CPlotArea::paintSelection(QPainter& painter) {
  const QColor pen0 = Colour(m_crCurve[0]);
  auto filled = [&](const QRect& rect, const QColor& fill) {
    painter.setPen(pen0);
    painter.setBrush(fill);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  };
  // These squares are stored in pixels, so whoever moves or zooms the view with a selection
  // showing must run ShowSelection again, as WheelZoom does.
  filled(m_sel.rcStart, kGreen);
  filled(m_sel.rcEnd, kRed);
  if (m_sel.bArc) {
    const QPoint centre = WorldToPixel(m_sel.ptCentre);
    const double r = SaturatePixel(m_sel.dRadius / UsableUnit(m_dUnitY) / m_dWorldPerPixelY);
    // The arrow points to the middle of the arc: a start of 30 degrees and a sweep of 90 give 75.
    const double a = (double(m_sel.fStartAngle) + double(m_sel.fSweep) * 0.5) / kDegreesPerRadian;
    // Screen y grows downwards: the point at angle a lies above the centre
    // for a positive sine, as the arc itself is drawn.
    auto onCircle = [&](double radius, double angle) {
      return QPointF(centre.x() + std::cos(angle) * radius, centre.y() - std::sin(angle) * radius);
    };
    const QPointF tip = onCircle(r, a);
    painter.setPen(QPen(kRed, 1, Qt::DotLine));
    painter.drawLine(QPointF(centre), tip);
    painter.setPen(QPen(kRed, 1, Qt::SolidLine));
    const double barb = 4.0 / kDegreesPerRadian;
    // Each barb runs from nine tenths of the radius, 4 degrees to one side, up to the tip; with a
    // radius of 100 it starts 90 pixels out.
    painter.drawLine(onCircle(r - r / 10.0, a - barb), tip);
    painter.drawLine(onCircle(r - r / 10.0, a + barb), tip);
    filled(m_sel.rcCentre, kBlue);
  }
  painter.setBrush(Qt::NoBrush);
}

const QImage& CPlotArea::MarkerStamp(int pen) const {
  const std::array<platform::COLORREF, 4> colours{m_crCurve[0], m_crCurve[1], m_crCurve[2], 1};
  // The stamps are drawn again only when one of the three curve colours has changed. Each has its
  // own curve's outline but the first curve's fill, and a pen outside 0 to 2 gets the nearest
  // stamp.
  if (colours != m_stampColours) {
    for (int i = 0; i < 3; ++i) {
      QImage stamp(6, 6, QImage::Format_ARGB32_Premultiplied);
      stamp.fill(Qt::transparent);
      QPainter painter(&stamp);
      painter.setPen(QPen(Colour(m_crCurve[static_cast<std::size_t>(i)]), 1));
      painter.setBrush(Colour(m_crCurve[0]));
      painter.drawEllipse(QRect(0, 0, 4, 4));
      m_markerStamps[static_cast<std::size_t>(i)] = stamp;
    }
    m_stampColours = colours;
  }
  return m_markerStamps[static_cast<std::size_t>(std::clamp(pen, 0, 2))];
}

// ---- Mouse ----

void CPlotArea::SetDragOrigin(unsigned /*flags*/, int x, int y) { m_ptDragOrigin = QPoint(x, y); }

// Acts only with Shift held in object mode: the free end of the rubber line goes back to the
// path's end, or both ends to the origin when the path is empty.
void CPlotArea::OnLButtonUp(unsigned flags, int /*x*/, int /*y*/) {
  if (m_bCurveMode || !(flags & MK_SHIFT) || !m_pObjects) return;
  if (!m_pObjects->empty()) {
    m_ptRubberEnd = WorldToPixel(m_pObjects->back()->m_ptEnd);
  } else {
    m_ptRubberEnd = m_ptOriginPx;
    m_ptRubberStart = m_ptOriginPx;
  }
}

bool CPlotArea::OnMouseMove(unsigned flags, int x, int y) {
  const bool inside = Contains(QPoint(x, y));
  const bool leftDown = (flags & MK_LBUTTON) != 0;
  if (m_ownerKind == PlotOwnerKind::MotionDesigner) {
    const int tool = m_ownerTool ? m_ownerTool() : TOOL_SELECT;
    const bool objectsHere = !m_bCurveMode && inside;
    m_bHoverCross = objectsHere && tool != TOOL_SELECT;
    // 1 stands for the open hand, 2 for the closed one while the button is down, and 0 for
    // neither; OnSetCursor turns the value into a cursor.
    m_nCursor = (objectsHere && tool == TOOL_MOVE) ? (leftDown ? 2 : 1) : 0;
    if (tool == TOOL_ZOOM && leftDown) repaintOwner();
  } else if (m_ownerKind == PlotOwnerKind::PositionPlot) {
    m_nCursor = inside ? (leftDown ? 2 : 1) : 0;
  }
  if (leftDown && (flags & MK_CONTROL) && inside) {
    // Each pixel dragged changes the step by one: moving from 300 to 290 adds 10, so dragging left
    // shows more of the world. Outside curve mode Y stays at half of X.
    m_dStepX = ClampStep(m_dStepX + (m_ptDragOrigin.x() - x));
    if (m_bCurveMode) m_dStepY = ClampStep(m_dStepY + (m_ptDragOrigin.y() - y));
    else m_dStepY = m_dStepX * 0.5;
    // The origin moves along, so the next event adds only its own distance and not the whole drag
    // again.
    m_ptDragOrigin = QPoint(x, y);
    updateScale();
    repaintOwner();
  }
  return false;
}

// Returns true when no cursor was set, which tells the caller to put the default one back.
bool CPlotArea::OnSetCursor() {
  if (!m_pOwner) return true;
  if (m_nCursor == 1) m_pOwner->setCursor(Qt::OpenHandCursor);
  else if (m_nCursor == 2) m_pOwner->setCursor(Qt::ClosedHandCursor);
  else if (m_bHoverCross) m_pOwner->setCursor(Qt::CrossCursor);
  else return true;
  return false;
}

}  // namespace motiondesigner
