/*
 * Paints a control that shows, depending on m_nMode, a sample plot, a dial with an arc or a screen
 * of widgets. Free functions turn sizes and values into plain geometry, and the engine's Draw
 * methods put it on the painter they are given. For the control, paintEvent() has Render() paint
 * into an image, copies that over and then lets the data source add its selection frame. Attach()
 * must have named the control as target first, or nothing is drawn.
 */
#include "shell/DisplayView.h"

#include "shell/TavriloCommApp.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace shell {

namespace {

constexpr int kGridLines = 20;  // 19 lines between the edges
constexpr double kAxisX = 30.0;
constexpr double kPlotLeft = 32.0;

const QColor kGridColour(100, 100, 100, 200);
const QColor kSampleColour(143, 255, 93);
const QColor kCrossColour(180, 180, 180);
const QColor kCircleColour(220, 220, 220);
const QColor kLabelColour(70, 190, 80);
const QColor kArcColour(0, 0, 255);

constexpr int kCrossWidth = 3;
constexpr int kCircleWidth = 2;
constexpr int kArcWidth = 4;
constexpr double kLabelPoints = 10.0;

// The platform's thinnest line: one device pixel whatever the transform.
QPen thinPen(const QColor& colour) {
  QPen pen(colour);
  pen.setCosmetic(true);
  pen.setWidth(0);
  return pen;
}

// Angles run counter-clockwise from three o'clock, as for QPainter::drawArc(), while screen y
// grows downwards, hence the subtraction: 90 degrees gives the topmost point.
QPointF pointOnCircle(const QRectF& circle, double degrees) {
  const double radians = qDegreesToRadians(degrees);
  return {circle.center().x() + circle.width() / 2 * std::cos(radians),
          circle.center().y() - circle.height() / 2 * std::sin(radians)};
}

}  // namespace

SamplePlotGeometry SamplePlotOf(const QList<qint32>& samples, int fullScale, int w, int h) {
  SamplePlotGeometry plot;
  if (h < 2) return plot;
  for (int i = 1; i < kGridLines; ++i) {
    const double y = i * double(h) / kGridLines;
    plot.grid.append(QLineF(0, y, w, y));
  }
  plot.centreLine = QLineF(0, h / 2, w, h / 2);
  plot.verticalAxis = QLineF(kAxisX, 0, kAxisX, h);
  // The grid and axes are still returned without samples or a usable scale; leaving here also
  // keeps the divisions below from dividing by zero.
  if (samples.isEmpty() || fullScale < 1) return plot;
  const double pixelsPerUnit = (h / 2) / double(fullScale);
  // With w 352 and 10 samples the step is 32: points lie at 32, 64 and on to 320, one step short
  // of the right edge. The first segment starts at the first sample's own height, so it is a flat
  // lead-in from 0 to 32.
  const double step = (w - kPlotLeft) / samples.size();
  double previous = samples.first() * pixelsPerUnit;
  for (qsizetype i = 0; i < samples.size(); ++i) {
    const double y = samples[i] * pixelsPerUnit;
    const double x = kPlotLeft + double(i) * step;
    plot.segments.append(QLineF(x - step, previous, x, y));
    previous = y;
  }
  return plot;
}

// Only the size of sweep counts and clockwise sets the sign, so applying it twice changes nothing:
// -90 clockwise gives 90, and 90 gives 90 again.
double ForcedSweep(double sweep, bool clockwise) {
  const double size = std::abs(sweep);
  return clockwise ? size : -size;
}

DialGeometry DialGeometryOf(int w, int h, double sx, double sy, const DialLabelSizes& labels,
                            double start, double sweep, bool clockwise) {
  DialGeometry dial;
  const int halfW = w / 2;
  const int halfH = h / 2;
  const int inset = (w - h) / 2;
  dial.horizontal = QLineF(0, halfH - 1, w, halfH - 1);
  dial.vertical = QLineF(halfW - 1, 0, halfW - 1, h);
  dial.frame = QRectF(0, 0, w - 1, h - 1);
  dial.label90 = QPointF(halfW - 12 * sx, 15 * sy);
  dial.label180 = QPointF(inset + 15 * sx, halfH - labels.deg180.height() / 2);
  dial.label0 = QPointF(inset + halfW - 6 * sx, halfH - labels.deg0.height() / 2);
  // The bottom label's offset is its width, as the dial has always drawn it.
  dial.label270 = QPointF(halfW - 15 * sx, h - labels.deg270.width() + 5 * sy);
  // The diameter comes from the height alone, and inset centres the square. With w 300, h 200 and
  // both scales 1, inset is 50 and the circle starts at (59, 9) with a diameter of 180, so its
  // centre (149, 99) is where the cross lines meet.
  dial.circle = QRectF(inset + 9 * sx, 9 * sy, h - 20 * sy, h - 20 * sy);
  dial.arcStart = start;
  // Screen angles run the other way round: a clockwise arc has a negative
  // span here.
  dial.arcSpan = -ForcedSweep(sweep, clockwise);
  return dial;
}

}  // namespace shell

// ---------------------------------------------------------------------------
// Engine

bool CDisplayEngine::Attach(QWidget* target, shell::ScreenSource* data) {
  // A null target is refused and leaves the earlier attachment as it was. Null data is accepted;
  // DrawScreen() and paintEvent() check for it.
  if (!target) return false;
  m_pTarget = target;
  m_pData = data;
  return true;
}

QImage CDisplayEngine::Render(const QSize& size) {
  if (size.isEmpty()) return {};
  // A new QImage has undefined pixels. Each case in Paint() fills the whole area first, and a new
  // mode has to do the same.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QPainter graphics(&image);
  graphics.setRenderHint(QPainter::Antialiasing);
  Paint(graphics, 0, 0, size.width(), size.height());
  return image;
}

bool CDisplayEngine::Paint(QPainter& graphics, int left, int top, int right, int bottom) {
  // The right and bottom edges lie just outside the area. QRect's two-point constructor would
  // count them in, making 0 to 100 a width of 101, so a point and a size are used.
  const QRect client(QPoint(left, top), QSize(right - left, bottom - top));
  switch (m_nMode) {
    case 0:
      graphics.fillRect(client, Qt::black);
      return DrawSamples(graphics, left, top, right, bottom);
    case 1:
      graphics.fillRect(client, Qt::white);
      return DrawDial(graphics, left, top, right, bottom);
    case 2:
      graphics.fillRect(client, Qt::white);
      return DrawScreen(graphics, left, top, right, bottom);
    default:
      graphics.fillRect(client, Qt::black);
      return true;
  }
}

bool CDisplayEngine::DrawSamples(QPainter& graphics, int left, int top, int right, int bottom) {
  const shell::SamplePlotGeometry plot =
      shell::SamplePlotOf(m_aSamples, m_nFullScale, right - left, bottom - top);
  if (plot.grid.isEmpty()) return true;
  graphics.save();
  graphics.translate(left, top);
  graphics.setPen(shell::thinPen(shell::kGridColour));
  graphics.drawLines(plot.grid);
  graphics.setPen(shell::thinPen(Qt::white));
  graphics.drawLine(plot.centreLine);
  graphics.drawLine(plot.verticalAxis);
  graphics.setPen(shell::thinPen(shell::kSampleColour));
  graphics.drawLines(plot.segments);
  graphics.restore();
  return true;
}

bool CDisplayEngine::DrawDial(QPainter& graphics, int left, int top, int right, int bottom) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  const double sx = app ? app->m_dScaleX : 1.0;
  const double sy = app ? app->m_dScaleY : 1.0;
  QFont font(QStringLiteral("Courier New"));
  font.setPointSizeF(shell::kLabelPoints * sx);
  const QFontMetricsF metrics(font, graphics.device());
  const QString texts[] = {QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("0/360°"),
                           QStringLiteral("270°")};
  auto sizeOf = [&metrics](const QString& text) {
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
  };
  const shell::DialLabelSizes sizes{sizeOf(texts[0]), sizeOf(texts[1]), sizeOf(texts[2]),
                                    sizeOf(texts[3])};
  // The signed angle is written back to the member, so painting changes engine state.
  // DialGeometryOf() forces the sign once more, which leaves the value as it is.
  m_fSweepAngle = float(shell::ForcedSweep(m_fSweepAngle, m_bClockwise));
  const shell::DialGeometry dial = shell::DialGeometryOf(
      right - left, bottom - top, sx, sy, sizes, m_fStartAngle, m_fSweepAngle, m_bClockwise);

  graphics.save();
  graphics.translate(left, top);
  graphics.setPen(QPen(shell::kCrossColour, shell::kCrossWidth));
  graphics.drawLine(dial.horizontal);
  graphics.drawLine(dial.vertical);
  graphics.setPen(shell::thinPen(Qt::black));
  graphics.setBrush(Qt::NoBrush);
  graphics.drawRect(dial.frame);

  graphics.setFont(font);
  // These arrays and texts share one index, so all three must keep the order 90, 180, 0, 270.
  const QPointF corners[] = {dial.label90, dial.label180, dial.label0, dial.label270};
  const QSizeF boxes[] = {sizes.deg90, sizes.deg180, sizes.deg0, sizes.deg270};
  graphics.setPen(shell::kLabelColour);
  for (int i = 0; i < 4; ++i) {
    const QRectF box(corners[i], boxes[i]);
    // The white box clears the cross lines behind the label; the circle is drawn later and is not
    // cut.
    graphics.fillRect(box, Qt::white);
    graphics.drawText(box, Qt::AlignLeft | Qt::AlignTop, texts[i]);
  }

  graphics.setPen(QPen(shell::kCircleColour, shell::kCircleWidth));
  graphics.drawEllipse(dial.circle);

  // The arc with a round dot at its start and an arrow head at its end.
  QPen arcPen(shell::kArcColour, shell::kArcWidth);
  // The default square cap would carry the arc 2 pixels past each end.
  arcPen.setCapStyle(Qt::FlatCap);
  graphics.setPen(arcPen);
  graphics.drawArc(dial.circle, qRound(dial.arcStart * 16), qRound(dial.arcSpan * 16));
  graphics.setPen(Qt::NoPen);
  graphics.setBrush(shell::kArcColour);
  const QPointF startPoint = shell::pointOnCircle(dial.circle, dial.arcStart);
  graphics.drawEllipse(startPoint, shell::kArcWidth, shell::kArcWidth);
  if (dial.arcSpan != 0.0) {
    const double endAngle = dial.arcStart + dial.arcSpan;
    const QPointF tip = shell::pointOnCircle(dial.circle, endAngle);
    // The tangent in the direction of travel, in screen coordinates.
    const double direction = dial.arcSpan > 0 ? 1.0 : -1.0;
    const double radians = qDegreesToRadians(endAngle);
    // An arc from 90 degrees going 90 clockwise ends at 0 with direction -1, giving the tangent
    // (0, 1): down the screen, as a clock hand moves at three o'clock.
    const QPointF tangent(-std::sin(radians) * direction, -std::cos(radians) * direction);
    const QPointF normal(-tangent.y(), tangent.x());
    const double length = 3.0 * shell::kArcWidth;
    const double half = 1.5 * shell::kArcWidth;
    QPainterPath head;
    // The head straddles the arc's end: its point lies 6 pixels ahead, its base 6 behind and 12
    // wide.
    head.moveTo(tip + tangent * (length / 2));
    head.lineTo(tip - tangent * (length / 2) + normal * half);
    head.lineTo(tip - tangent * (length / 2) - normal * half);
    head.closeSubpath();
    graphics.drawPath(head);
  }
  graphics.restore();
  return true;
}

bool CDisplayEngine::DrawScreen(QPainter& graphics, int left, int top, int right, int bottom) {
  if (!m_pData) return true;
  m_pData->DrawWidgets(graphics, QRect(QPoint(left, top), QSize(right - left, bottom - top)));
  return true;
}

// ---------------------------------------------------------------------------
// View

CDisplayView::CDisplayView(QWidget* parent) : QLabel(parent) {}

// QLabel's own painting is not called, so a text or pixmap set on the label does not show.
void CDisplayView::paintEvent(QPaintEvent*) {
  // Only the control itself can be painted from its own paint cycle.
  if (m_engine.m_pTarget != this) return;
  const QImage picture = m_engine.Render(size());
  if (picture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, picture);
  // Drawn last and straight on the control, so the frame lies above the picture, whatever the
  // mode.
  if (m_engine.m_pData) m_engine.m_pData->DrawSelectionFrame(painter);
}
