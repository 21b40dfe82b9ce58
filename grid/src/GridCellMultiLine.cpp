/*
 * A cell edited in a multi-line editor and measured for a given column width, so that its height
 * follows from how the text wraps. GetCellExtentForWidth takes the image off the width and leaves
 * the text to GetTextExtentForWidth; the grid uses this pair for row heights in place of the
 * widthless measuring of other cells.
 */
#include "grid/GridCellMultiLine.h"

#include "Gdi.h"
#include "grid/GridCore.h"
#include "grid/InPlaceEdit.h"

namespace grid {

const GridCellClass& CGridCellMultiLine::Class() {
  static const GridCellClass cls{
      "CGridCellMultiLine",
      []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<CGridCellMultiLine>(); },
      &CGridCell::Class()};
  return cls;
}

bool CGridCellMultiLine::Edit(int row, int col, CRect rect, QPoint /*point*/, unsigned id, unsigned ch) {
  // An editor that is already open stays; the call still counts as handled.
  if (IsEditing()) return true;
  GridCore* grid = GetGrid();
  if (grid == nullptr || grid->GetClientWindow() == nullptr) return false;
  BeginEditing();
  SetEditWnd(new CInPlaceMultiLine(grid, rect, m_dwEditStyle, static_cast<int>(id), row, col, GetText(), ch));
  return true;
}

QSize CGridCellMultiLine::GetTextExtentForWidth(int width, const QString& text, QPainter* dc) {
  const CGridDefaultCell* def = GetDefaultCell();
  if (def == nullptr) return {};
  std::optional<QFontMetrics> metrics;
  if (!text.isEmpty()) metrics = MetricsFor(dc, GetFontObject());
  if (!metrics) return {def->GetWidth(), def->GetHeight()};

  const int margin = static_cast<int>(GetMargin());
  const unsigned format = GetFormat();
  QSize size;
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
    // Four margins are taken off before wrapping and added again below: a width of 100 with a
    // margin of 3 wraps at 88. A column narrower than its margins wraps at 1.
    size = gdi::CalcTextRect(*metrics, text, std::max(width - 4 * margin, 1), format);
  } else {
    size = gdi::TextExtent(*metrics, text);
  }
  size += QSize(4 * margin, 2 * margin);
  if (IsVerticalFont()) {
    // Text is measured lying down, so a vertical font swaps the sides.
    size.transpose();
    size.rheight() += 4 * margin;
  }
  return size;
}

QSize CGridCellMultiLine::GetCellExtentForWidth(int width, QPainter* dc) {
  QSize image(0, 0);
  const GridCore* grid = GetGrid();
  const CImageList* images = grid != nullptr ? grid->m_pImages : nullptr;
  // One extra pixel separates image and text; the text then wraps in what is left of the width.
  if (images != nullptr && images->Knows(GetImage())) image = images->images.at(GetImage()).size() + QSize(1, 1);
  const QSize text = GetTextExtentForWidth(width - image.width(), GetText(), dc);
  return {text.width() + image.width(), std::max(text.height(), image.height())};
}

}  // namespace grid
