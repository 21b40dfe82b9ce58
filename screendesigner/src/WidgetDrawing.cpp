#include "screendesigner/WidgetDrawing.h"

#include "screendesigner/SnapRules.h"

#include "screendesigner/HMIDesignerDoc.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace screendesigner {
namespace {

constexpr QRgb kOpaqueBlack = 0xFF000000;
constexpr QRgb kGreyText = 0xFFD0D0D0;
constexpr QRgb kFieldFill = 0x8CFFFFFF;
constexpr qreal kMaxFontPixels = 2000;

QRgb withAlpha(std::uint32_t colour, std::uint32_t alpha) { return (alpha << 24) | (colour & 0xFFFFFF); }

// A widget's rectangle in view pixels, in single precision as the records
// are drawn; zx and zy scale the fixed offsets marked "·z".
struct Box {
  float x, y, w, h, zx, zy;
  QRectF rect() const { return QRectF(x, y, w, h); }
};

// Width and height in 64 bits: a rectangle read from a damaged file may span
// more than an int.
Box boxOf(const CRect& r, float zoom) {
  const auto width = static_cast<float>(std::int64_t{r.right} - r.left);
  const auto height = static_cast<float>(std::int64_t{r.bottom} - r.top);
  return {static_cast<float>(r.left) * zoom, static_cast<float>(r.top) * zoom, width * zoom, height * zoom, zoom,
          zoom};
}

QRgb stateTextColour(int state) { return state == kStateEnabled ? kOpaqueBlack : kGreyText; }

TextAlign alignOf(std::uint8_t align) {
  switch (align) {
    case kAlignLeft: return TextAlign::Left;
    case kAlignRight: return TextAlign::Right;
    default: return TextAlign::Centre;
  }
}

DrawStep fill(const QRectF& rect, QRgb colour) {
  DrawStep step;
  step.op = DrawStep::Op::Fill;
  step.rect = rect;
  step.colour = colour;
  return step;
}

// A gradient running down the widget from its top (x, y) to its bottom.
DrawStep verticalGradient(const QRectF& rect, const Box& box, QRgb top, QRgb bottom) {
  DrawStep step;
  step.op = DrawStep::Op::Gradient;
  step.rect = rect;
  step.from = QPointF(box.x, box.y);
  step.to = QPointF(box.x, box.y + box.h);
  step.colour = top;
  step.colour2 = bottom;
  return step;
}

DrawStep ellipse(const QRectF& rect, QRgb colour) {
  DrawStep step = fill(rect, colour);
  step.op = DrawStep::Op::Ellipse;
  return step;
}

DrawStep polyline(const QPolygonF& points, qreal width, QRgb colour) {
  DrawStep step;
  step.op = DrawStep::Op::Polyline;
  step.points = points;
  step.penWidth = width;
  step.colour = colour;
  return step;
}

// The text of a widget in its box; nothing for a font size of 0.
void addText(DrawPlan& plan, const QString& text, std::uint32_t fontSize, const Box& box,
             const QRectF& area, TextAlign align, QRgb colour) {
  if (fontSize == 0 || text.isEmpty()) return;
  DrawStep step;
  step.op = DrawStep::Op::Text;
  step.rect = area;
  step.text = text;
  step.align = align;
  step.colour = colour;
  step.fontPixels = static_cast<float>(fontSize) * 0.9f * box.zx;
  plan.push_back(step);
}

// The bar of a progress bar or slider: value / maximum of the width, empty
// for a maximum of 0; a value above the maximum runs past the right edge.
float barWidth(float width, std::uint32_t value, std::uint32_t maximum) {
  if (maximum == 0) return 0.0f;
  return width / static_cast<float>(maximum) * static_cast<float>(value);
}

// Alpha of the three states, and of every other state value.
std::uint32_t alphaByState(int state, std::uint32_t invisible, std::uint32_t disabled,
                           std::uint32_t enabled) {
  if (state == kStateInvisible) return invisible;
  if (state == kStateDisabled) return disabled;
  return enabled;
}

QImage makeLedIcon(int index) {
  // Green, yellow, red; the "off" picture of each is a dark lamp.
  static constexpr std::array<QRgb, 3> kLit = {0xFF2FD12F, 0xFFFFD21F, 0xFFFF2B2B};
  static constexpr std::array<QRgb, 3> kDark = {0xFF145214, 0xFF6B5A0C, 0xFF661111};
  const auto colour = static_cast<size_t>(index / 2);
  const bool lit = index % 2 == 1;
  QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient glow(QPointF(26, 24), 30);
  glow.setColorAt(0.0, lit ? QColor(Qt::white) : QColor::fromRgba(kLit[colour]).darker(180));
  glow.setColorAt(0.45, QColor::fromRgba(lit ? kLit[colour] : kDark[colour]));
  glow.setColorAt(1.0, QColor::fromRgba(kDark[colour]).darker(lit ? 120 : 160));
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 3));
  painter.setBrush(glow);
  painter.drawEllipse(QRectF(4, 4, 56, 56));
  return icon;
}

}  // namespace

QRectF PlaceText(const QRectF& box, const QSizeF& textSize, TextAlign align) {
  qreal x = box.x() + box.width() / 2 - textSize.width() / 2;
  if (align == TextAlign::Left) x = box.x();
  else if (align == TextAlign::Right) x = box.x() + box.width() - textSize.width();
  qreal y = box.y() + box.height() / 2 - textSize.height() / 2;
  x = std::max(x, box.x());
  y = std::max(y, box.y());
  const qreal width = x + textSize.width() > box.x() + box.width() ? box.width() : textSize.width();
  const qreal height = y + textSize.height() > box.y() + box.height() ? box.height() : textSize.height();
  return QRectF(x, y, width, height);
}

QFont WidgetFont(qreal pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("sans-serif")});
  font.setStyleHint(QFont::SansSerif);
  // A damaged file can hold any size; beyond a few screens' height a font
  // shows nothing more but costs memory and time.
  font.setPixelSize(static_cast<int>(std::lround(std::clamp(pixels, 1.0, kMaxFontPixels))));
  return font;
}

const QImage& LedIcon(int index) {
  static const std::array<QImage, kLedCount> icons = [] {
    std::array<QImage, kLedCount> made;
    for (int i = 0; i < kLedCount; ++i) made[static_cast<size_t>(i)] = makeLedIcon(i);
    return made;
  }();
  static const QImage none;
  return index >= 0 && index < kLedCount ? icons[static_cast<size_t>(index)] : none;
}

DrawPlan PlanOf(const CWdgButton& widget, float zoom) {
  DrawPlan plan;
  if (widget.m_nId == -1) return plan;
  const Box box = boxOf(widget.m_rect, zoom);
  // The inset of 2 (4) view pixels does not scale with the zoom.
  const QRectF inset(box.x + 2, box.y + 2, box.w - 4, box.h - 4);
  const QRgb colour = widget.m_nState == kStateInvisible ? 0xFFFFFFFF
                      : widget.m_nState == kStateDisabled ? withAlpha(widget.m_clrBack, 0x30)
                                                          : withAlpha(widget.m_clrBack, 0x8C);
  plan.push_back(fill(inset, colour));
  addText(plan, widget.m_strText, widget.m_nFontSize, box, inset, TextAlign::Centre,
          stateTextColour(widget.m_nState));
  return plan;
}

DrawPlan PlanOf(const CWdgTgButton& widget, float zoom) {
  DrawPlan plan;
  if (widget.m_nId == -1) return plan;
  const Box box = boxOf(widget.m_rect, zoom);
  const size_t side = widget.m_bOn ? 1 : 0;
  const std::uint32_t alpha = alphaByState(widget.m_nState, 0x00, 0x30, 0x8C);
  plan.push_back(fill(QRectF(box.x + 2 * box.zx, box.y + 2 * box.zy, box.w - 4 * box.zx,
                             box.h - 4 * box.zy),
                      withAlpha(widget.m_aclrBack[side], alpha)));
  plan.push_back(fill(QRectF(box.x + box.w / 4, box.y + box.h - 7 * box.zy, box.w / 2, 3 * box.zy),
                      widget.m_bOn ? 0x8C4DBAE3 : 0x8C7F7F7F));
  addText(plan, widget.m_astrText[side], widget.m_nFontSize, box, box.rect(), TextAlign::Centre,
          stateTextColour(widget.m_nState));
  return plan;
}

DrawPlan PlanOf(const CWdgLabel& widget, float zoom) {
  DrawPlan plan;
  if (widget.m_nId == -1) return plan;
  const Box box = boxOf(widget.m_rect, zoom);
  plan.push_back(fill(box.rect(), withAlpha(widget.m_clrBack, 0x8C)));
  addText(plan, widget.m_strText, widget.m_nFontSize, box, box.rect(), alignOf(widget.m_nAlign),
          withAlpha(widget.m_clrText, 0xFF));
  return plan;
}

DrawPlan PlanOf(const CWdgEdit& widget, float zoom) {
  DrawPlan plan;
  if (widget.m_nId == -1) return plan;
  const Box box = boxOf(widget.m_rect, zoom);
  plan.push_back(fill(box.rect(), kFieldFill));
  addText(plan, widget.m_strText, widget.m_nFontSize, box, box.rect(), alignOf(widget.m_nAlign),
          stateTextColour(widget.m_nState));
  const float bottom = box.y + box.h;
  const float left = box.x + 3 * box.zx;
  const float right = box.x + box.w - 3 * box.zx;
  const QPolygonF underline = {QPointF(left, bottom - 10 * box.zy), QPointF(left, bottom - 6 * box.zy),
                               QPointF(right, bottom - 6 * box.zy), QPointF(right, bottom - 10 * box.zy)};
  plan.push_back(polyline(underline, 3 * box.zx,
                          widget.m_nState == kStateEnabled ? 0x8CC1C1C1 : 0x40858585));
  return plan;
}

DrawPlan PlanOf(const CWdgCombo& widget, float zoom) {
  DrawPlan plan;
  if (widget.m_nId == -1) return plan;
  const Box box = boxOf(widget.m_rect, zoom);
  plan.push_back(fill(box.rect(), kFieldFill));
  // Only the first item of the list shows.
  addText(plan, widget.m_strText.section(QLatin1Char(';'), 0, 0), widget.m_nFontSize, box, box.rect(),
          alignOf(widget.m_nAlign), stateTextColour(widget.m_nState));
  const QRgb colour = widget.m_nState == kStateEnabled ? 0x8C858585 : 0x40858585;
  const float right = box.x + box.w;
  const float bottom = box.y + box.h;
  // The arrow's corners are whole pixels (truncated toward zero; far beyond
  // any int for a damaged rectangle).
  auto whole = [](float v) { return static_cast<qreal>(std::trunc(v)); };
  DrawStep arrow;
  arrow.op = DrawStep::Op::Polygon;
  arrow.colour = colour;
  arrow.points = {QPointF(whole(right - 13 * box.zx), whole(bottom - 6 * box.zy)),
                  QPointF(whole(right - 3 * box.zx), whole(bottom - 6 * box.zy)),
                  QPointF(whole(right - 3 * box.zx), whole(bottom - 16 * box.zy))};
  plan.push_back(arrow);
  // The line starts 3 pixels left of the box; its pen does not scale.
  plan.push_back(polyline({QPointF(box.x - 3 * box.zx, bottom - 6 * box.zy),
                           QPointF(right - 3 * box.zx, bottom - 6 * box.zy)},
                          2, colour));
  return plan;
}

DrawPlan PlanOf(const CWdgProgress& widget, float zoom) {
  DrawPlan plan;
  if (widget.m_nId == -1) return plan;
  const Box box = boxOf(widget.m_rect, zoom);
  plan.push_back(verticalGradient(box.rect(), box, 0xFF000001, 0xFF0060BB));
  const float bar = barWidth(box.w, widget.m_nValue, widget.m_nMax);
  plan.push_back(verticalGradient(QRectF(box.x, box.y, bar, box.h), box, 0xFF5BB3FD, 0xFF1F477E));
  return plan;
}

DrawPlan PlanOf(const CWdgSlider& widget, float zoom) {
  DrawPlan plan;
  if (widget.m_nId == -1) return plan;
  const Box box = boxOf(widget.m_rect, zoom);
  const std::uint32_t a1 = alphaByState(widget.m_nState, 0x10, 0x30, 0xFF);
  const std::uint32_t a2 = alphaByState(widget.m_nState, 0x10, 0x30, 0x96);
  const QRectF halo = SliderThumb(box.rect(), box.zy, widget.m_nValue, widget.m_nMax);
  // The bar runs to the thumb's centre; a value above the maximum still
  // draws it past the right edge, so the fault shows, and a maximum of 0
  // leaves it empty.
  const bool outOfRange = widget.m_nMax == 0 || widget.m_nValue > widget.m_nMax;
  const float bar = outOfRange ? barWidth(box.w, widget.m_nValue, widget.m_nMax)
                               : static_cast<float>(halo.center().x()) - box.x;
  const float trackTop = box.y + 6 * box.zy;
  const float trackHeight = box.h - 12 * box.zy;
  plan.push_back(verticalGradient(QRectF(box.x, trackTop, box.w, trackHeight), box,
                                  withAlpha(0x000001, a1), withAlpha(0x0060BB, a1)));
  plan.push_back(verticalGradient(QRectF(box.x, trackTop, bar, trackHeight), box,
                                  withAlpha(0x5BB3FD, a1), withAlpha(0x1F477E, a1)));
  // The knob, a third of the halo, and the halo drawn over it.
  const QSizeF knob = halo.size() / 3;
  plan.push_back(ellipse(QRectF(halo.center() - QPointF(knob.width(), knob.height()) / 2, knob),
                         withAlpha(0x33B5E5, a1)));
  plan.push_back(ellipse(halo, withAlpha(0x33B5E5, a2)));
  return plan;
}

QRectF SliderThumb(const QRectF& widget, float zoom, std::uint32_t value, std::uint32_t maximum) {
  // 24·z across, but never more than the widget is high or wide, so it is
  // drawn whole; its centre travels from one end of the widget to the other.
  const qreal size = std::max<qreal>(0, std::min({qreal{24} * zoom, widget.height(), widget.width()}));
  const qreal travel = widget.width() - size;
  const qreal share = maximum == 0 ? 0 : std::min<qreal>(1, static_cast<qreal>(value) / maximum);
  return QRectF(widget.x() + travel * share, widget.center().y() - size / 2, size, size);
}

DrawPlan PlanOf(const CWdgImage& widget, float zoom) {
  DrawPlan plan;
  if (widget.m_nId == -1 || widget.m_nImage >= kLedCount) return plan;
  DrawStep step;
  step.op = DrawStep::Op::Image;
  step.rect = boxOf(widget.m_rect, zoom).rect();
  step.image = widget.m_nImage;
  plan.push_back(step);
  return plan;
}

void PaintPlan(const DrawPlan& plan, QPainter& painter) {
  for (const DrawStep& step : plan) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(step.colour);
    switch (step.op) {
      case DrawStep::Op::Fill: painter.fillRect(step.rect, colour); break;
      case DrawStep::Op::Gradient: {
        QLinearGradient gradient(step.from, step.to);
        gradient.setColorAt(0, colour);
        gradient.setColorAt(1, QColor::fromRgba(step.colour2));
        gradient.setSpread(QGradient::RepeatSpread);
        painter.fillRect(step.rect, QBrush(gradient));
        break;
      }
      case DrawStep::Op::Text: {
        const QFont font = WidgetFont(step.fontPixels);
        const QFontMetricsF metrics(font, painter.device());
        const QRectF placed = PlaceText(step.rect, metrics.size(0, step.text), step.align);
        painter.setFont(font);
        painter.setPen(colour);
        painter.setClipRect(placed, Qt::IntersectClip);
        painter.drawText(placed, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, step.text);
        break;
      }
      case DrawStep::Op::Polyline:
        painter.setPen(QPen(colour, step.penWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(step.points);
        break;
      case DrawStep::Op::Polygon:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(step.points);
        break;
      case DrawStep::Op::Ellipse:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(step.rect);
        break;
      case DrawStep::Op::Image:
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(step.rect, LedIcon(step.image));
        break;
    }
    painter.restore();
  }
}

void DrawScreen(const CHMIDesignerDoc& document, QPainter& painter) {
  // With a clip (a repaint of part of the surface) the widgets wholly
  // outside it are not drawn at all.
  const bool culled = painter.hasClipping();
  const QRectF clip = culled ? painter.clipBoundingRect() : QRectF();
  const float zoom = document.m_fZoomX;
  auto draw = [&](const auto& record) {
    if (culled && record.m_nId != -1) {
      const QRect area = DesignToSurface(record.m_rect, zoom).toQRect().normalized().adjusted(-2, -2, 2, 2);
      if (!clip.intersects(QRectF(area))) return;
    }
    record.Draw(painter);
  };
  for (size_t i = 0; i < kMaxSlots; ++i) {
    draw(document.m_aLabels[i]);
    draw(document.m_aEdits[i]);
    draw(document.m_aCombos[i]);
    draw(document.m_aProgress[i]);
    draw(document.m_aSliders[i]);
    draw(document.m_aImages[i]);
    if (i < document.m_aButtons.size()) {
      draw(document.m_aButtons[i]);
      draw(document.m_aTgButtons[i]);
    }
  }
}

}  // namespace screendesigner
