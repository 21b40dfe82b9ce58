/*
 * Bridges the grid's COLORREF values and Qt colours. The two converters pass on red, green and
 * blue only, so the alpha of a QColor is dropped. GetSysColor picks a palette role for a system
 * colour index and returns it through fromQColor.
 */
#include "grid/GridTypes.h"

#include <QGuiApplication>
#include <QPalette>

namespace grid {

QColor toQColor(COLORREF colour) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF fromQColor(const QColor& colour) {
  return RGB(colour.red(), colour.green(), colour.blue());
}

COLORREF GetSysColor(SysColour index) {
  // Without an application object there is no application palette to ask, so a default-constructed
  // one supplies the roles.
  const QPalette palette = QGuiApplication::instance() != nullptr ? QGuiApplication::palette() : QPalette();
  switch (index) {
    // The Active group is read in each case, so the colours stay the same while the window is
    // inactive.
    case COLOR_WINDOW: return fromQColor(palette.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT: return fromQColor(palette.color(QPalette::Active, QPalette::Text));
    case COLOR_BTNFACE: return fromQColor(palette.color(QPalette::Active, QPalette::Button));
    case COLOR_BTNSHADOW: return fromQColor(palette.color(QPalette::Active, QPalette::Dark));
    case COLOR_3DHIGHLIGHT: return fromQColor(palette.color(QPalette::Active, QPalette::Light));
    case COLOR_3DDKSHADOW: return fromQColor(palette.color(QPalette::Active, QPalette::Shadow));
    case COLOR_3DLIGHT: return fromQColor(palette.color(QPalette::Active, QPalette::Midlight));
    case COLOR_HIGHLIGHT: return fromQColor(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return fromQColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_INFOBK: return fromQColor(palette.color(QPalette::Active, QPalette::ToolTipBase));
    case COLOR_INFOTEXT: return fromQColor(palette.color(QPalette::Active, QPalette::ToolTipText));
  }
  // An index outside the cases gives 0, which is black.
  return 0;
}

}  // namespace grid
