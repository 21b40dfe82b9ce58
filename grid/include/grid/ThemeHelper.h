#pragma once
// Drawing in the current visual style: the application's QStyle draws the
// combo-box drop-down button. Every call falls back (no theme, E_FAIL) when no
// style can be had, so callers draw the plain button instead.

#include "grid/GridTypes.h"

class QPainter;
class QStyle;

namespace grid {

using HRESULT = long;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005L);

// Theme parts and states the grid draws.
inline constexpr int CP_DROPDOWNBUTTON = 1;
inline constexpr int CBXS_NORMAL = 1;
inline constexpr int CBXS_HOT = 2;

// An open theme: the style that draws it and the window it draws for.
struct ThemeData {
  const QStyle* style = nullptr;
  const QWidget* window = nullptr;
};
using HTHEME = const ThemeData*;

class CThemeHelper {
 public:
  CThemeHelper();
  // A helper over a given style; null gives the fallbacks.
  explicit CThemeHelper(const QStyle* style);

  bool IsAppThemed() const { return m_style != nullptr; }
  // Theme of a class list ("Combobox") for a window; null when there is none.
  HTHEME OpenThemeData(const QWidget* window, const QString& classList);
  HRESULT DrawThemeBackground(HTHEME theme, QPainter* dc, int partId, int stateId, const CRect& rect,
                              const CRect* clipRect);
  HRESULT CloseThemeData(HTHEME theme);

 private:
  const QStyle* m_style;
  ThemeData m_open;  // the one theme a combo cell opens at a time
  bool m_isOpen = false;
};

// The classic drop-down button of a combo cell: a raised square with a down
// arrow.
void DrawClassicDropDownButton(QPainter* dc, const CRect& rect);

}  // namespace grid
