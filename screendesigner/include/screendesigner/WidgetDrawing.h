#pragma once
// How a widget record is drawn, as a plan of simple steps in view pixels
// (design coordinates times the document's zoom). The plan holds every
// drawing rule (fill colour and alpha by kind and state, where text goes,
// the drop-down's shown item, the bar widths), so it can be checked without
// pixels; PaintPlan puts it on a QPainter. Colours are 0xAARRGGBB.

#include "screendesigner/Widgets.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGui/qrgb.h>

#include <vector>

class QFont;

namespace screendesigner {

enum class TextAlign { Centre, Left, Right };

struct DrawStep {
  enum class Op {
    Fill,      // rect in colour
    Gradient,  // rect with a tiled linear gradient from `from` (colour) to `to` (colour2)
    Text,      // text placed in the box rect by align, font of fontPixels, colour
    Polyline,  // points with a pen of penWidth in colour
    Polygon,   // filled points in colour
    Ellipse,   // filled ellipse in rect, colour
    Image,     // LED icon `image` stretched into rect
  };
  Op op = Op::Fill;
  QRectF rect;
  QRgb colour = 0;
  QRgb colour2 = 0;
  QPointF from;
  QPointF to;
  QPolygonF points;
  qreal penWidth = 0;
  QString text;
  TextAlign align = TextAlign::Centre;
  qreal fontPixels = 0;
  int image = -1;
};
using DrawPlan = std::vector<DrawStep>;

// The plans of the eight kinds at a zoom; empty for a free record. A font
// size of 0 leaves out the text; an LED index outside 0-5 leaves out the
// picture; a maximum of 0 gives an empty bar.
DrawPlan PlanOf(const CWdgButton& widget, float zoom);
DrawPlan PlanOf(const CWdgTgButton& widget, float zoom);
DrawPlan PlanOf(const CWdgLabel& widget, float zoom);
DrawPlan PlanOf(const CWdgEdit& widget, float zoom);
DrawPlan PlanOf(const CWdgCombo& widget, float zoom);
DrawPlan PlanOf(const CWdgProgress& widget, float zoom);
DrawPlan PlanOf(const CWdgSlider& widget, float zoom);
// The slider's thumb (its halo) in a widget drawn at widget (view pixels):
// whole inside it at every position, centred on the track's middle.
QRectF SliderThumb(const QRectF& widget, float zoom, std::uint32_t value, std::uint32_t maximum);
DrawPlan PlanOf(const CWdgImage& widget, float zoom);

// Where a text of the measured size goes in its box: centred, at the left
// or at the right edge, vertically centred; never left of or above the box;
// as wide (high) as the box when it would run past the box's right (bottom).
QRectF PlaceText(const QRectF& box, const QSizeF& textSize, TextAlign align);

// The widgets' font: "Roboto" at the given em size in pixels (whole pixels,
// 1 to 2000), the generic sans-serif family where Roboto is missing.
QFont WidgetFont(qreal pixels);

// Paints a plan; each step sets up and drops its own brush, pen and font.
void PaintPlan(const DrawPlan& plan, QPainter& painter);

// The six LED icons (64 x 64), made once and shared by every record.
const QImage& LedIcon(int index);

// The screen as the designer's surface shows it: for each slot 0-49 the
// label, edit field, drop-down, progress bar, slider and LED image, and for
// slots below 32 then the button and toggle button, so later slots lie above
// earlier ones and buttons above the other kinds.
void DrawScreen(const CHMIDesignerDoc& document, QPainter& painter);

}  // namespace screendesigner
