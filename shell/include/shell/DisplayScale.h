#pragma once
// The display scale: how much larger than the design size the controls come
// out with the user's dialog font. A reference control of 96 by 24 dialog
// units measures 144 by 39 pixels with the design font; the scale is its
// measured size divided by those.

#include <QSizeF>

class QFont;

namespace shell {

// Dialog base units of a font: the average width of the letters A-Z and a-z
// (rounded) and the font's height in pixels.
struct DialogBaseUnits {
  int x = 0;
  int y = 0;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);

// The reference control's size in pixels for those base units.
QSize ReferenceControlSize(DialogBaseUnits units);

// m_dScaleX and m_dScaleY for those base units (1.0 for 6 by 13).
QSizeF DisplayScaleOf(DialogBaseUnits units);

// The scale with the program's dialog font.
QSizeF MeasureDisplayScale();

}  // namespace shell
