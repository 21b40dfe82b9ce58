/*
 * A cell that shows a drop-down button when it may be edited and opens a list in place. Draw sets
 * aside the button's square at the right, lets CGridCell draw the rest and then paints the button;
 * GetCellExtent reserves the same scroll-bar width, so an auto-sized cell has room for it. Edit
 * builds the list editor from the cell's strings and style.
 */
#include "grid/GridCellCombo.h"

#include "Gdi.h"
#include "grid/GridCore.h"
#include "grid/InPlaceEdit.h"

namespace grid {

const GridCellClass& CGridCellCombo::Class() {
  static const GridCellClass cls{
      "CGridCellCombo", []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<CGridCellCombo>(); },
      &CGridCell::Class()};
  return cls;
}

bool CGridCellCombo::Draw(QPainter* dc, int row, int col, CRect rect, bool eraseBkgnd) {
  GridCore* grid = GetGrid();
  CRect button;
  bool hasButton = false;
  if (grid != nullptr && dc != nullptr && grid->IsCellEditable(row, col) && !IsEditing()) {
    const int barWidth = gdi::SystemScrollBarExtent();
    const int barHeight = barWidth;
    // A cell not larger than the button both ways shows none and gives its whole width to the
    // text.
    if (barHeight < rect.Width() && barHeight < rect.Height()) {
      button = {rect.right - barWidth, rect.top, rect.right, rect.top + barHeight};
      DrawClassicDropDownButton(dc, button);
      rect.right = button.left;
      hasButton = true;
    }
  }

  // While the editor is open the cell shows no text of its own.
  const QString text = GetText();
  if (IsEditing()) SetText(QString());
  const bool drawn = CGridCell::Draw(dc, row, col, rect, eraseBkgnd);
  // Puts back the text taken out for drawing, which the editor and the grid still rely on.
  if (IsEditing()) SetText(text);

  if (hasButton) {
    bool themed = false;
    if (m_themeHelper.IsAppThemed()) {
      if (HTHEME theme = m_themeHelper.OpenThemeData(grid->GetWindow(), QStringLiteral("Combobox"))) {
        themed = m_themeHelper.DrawThemeBackground(theme, dc, CP_DROPDOWNBUTTON, CBXS_HOT, button, nullptr) == S_OK;
        m_themeHelper.CloseThemeData(theme);
      }
    }
    // The plain button is used where themes are off, no theme opens or its drawing fails.
    if (!themed) DrawClassicDropDownButton(dc, button);
  }
  return drawn;
}

bool CGridCellCombo::Edit(int row, int col, CRect rect, QPoint /*point*/, unsigned id, unsigned ch) {
  // A second call reports success and leaves the open list as it is; the typed key is not passed
  // on.
  if (IsEditing()) return true;
  GridCore* grid = GetGrid();
  if (grid == nullptr || grid->GetClientWindow() == nullptr) return false;
  BeginEditing();
  SetEditWnd(new CInPlaceList(grid, rect, m_dwStyle, static_cast<int>(id), row, col, m_Strings, GetText(), ch));
  return true;
}

// Null unless the list accepts typed text, since only then does it contain a line edit.
QWidget* CGridCellCombo::GetEditWnd() const {
  auto* list = qobject_cast<QComboBox*>(EditWnd());
  return list != nullptr && list->isEditable() ? list->lineEdit() : nullptr;
}

QSize CGridCellCombo::GetCellExtent(QPainter* dc) {
  QSize size = CGridCell::GetCellExtent(dc);
  const int bar = gdi::SystemScrollBarExtent();
  size.rwidth() += bar;
  // The height must hold the square button even where the text is lower.
  size.setHeight(std::max(size.height(), bar));
  return size;
}

}  // namespace grid
