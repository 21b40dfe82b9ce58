// Sorting the non-fixed rows by one column.
#include "grid/GridCore.h"

#include <algorithm>
#include <numeric>

namespace grid {

int GridCore::CompareCellText(const CGridCellBase* first, const CGridCellBase* second, LPARAM /*data*/) {
  if (first == nullptr || second == nullptr) return 0;
  // By 16-bit character codes: no case folding, no locale.
  const int result = QString::compare(first->GetText(), second->GetText(), Qt::CaseSensitive);
  return (result > 0) - (result < 0);
}

bool GridCore::SortItems(int col, bool ascending, LPARAM data) {
  return SortItems(m_pfnSortCompare != nullptr ? m_pfnSortCompare : &GridCore::CompareCellText, col, ascending, data);
}

bool GridCore::SortItems(PFNLVCOMPARE compare, int col, bool ascending, LPARAM data) {
  SetSortColumn(col);
  m_bSortAscending = ascending;
  ClearSelectionAndFocus();
  return SortItems(compare != nullptr ? compare : &GridCore::CompareCellText, col, ascending, data, m_nFixedRows, -1);
}

bool GridCore::SortItems(PFNLVCOMPARE compare, int col, bool ascending, LPARAM data, int low, int high) {
  if (compare == nullptr || col < 0 || col >= m_nCols || m_bVirtual) return false;
  if (high == -1) high = m_nRows - 1;
  if (low < 0 || high >= m_nRows || low >= high) return false;

  // A stable sort: rows with equal keys keep their order.
  std::vector<int> order(static_cast<size_t>(high - low + 1));
  std::iota(order.begin(), order.end(), low);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int result = compare(GetCell(a, col), GetCell(b, col), data);
    return ascending ? result < 0 : result > 0;
  });

  std::vector<std::unique_ptr<GridRow>> rows;
  std::vector<int> heights;
  rows.reserve(order.size());
  heights.reserve(order.size());
  for (const int from : order) {
    rows.push_back(std::move(m_rows[static_cast<size_t>(from)]));
    heights.push_back(GetRowHeight(from));
  }
  CCellID focus = m_cellFocus;
  for (size_t i = 0; i < order.size(); ++i) {
    const int row = low + static_cast<int>(i);
    if (m_cellFocus.row == order[i]) focus.row = row;
    m_rows[static_cast<size_t>(row)] = std::move(rows[i]);
    m_anRowHeight.SetSize(row, heights[i]);
    for (int c = 0; c < m_nCols; ++c) {
      if (CGridCellBase* cell = GetCell(row, c)) cell->SetCoords(row, c);
    }
  }
  m_cellFocus = focus;
  // Selected cells moved with their rows: their keys follow.
  std::erase_if(m_selection, [&](const auto& entry) { return entry.second.row >= low && entry.second.row <= high; });
  for (int row = low; row <= high; ++row) {
    for (int c = 0; c < m_nCols; ++c) {
      if (const CGridCellBase* cell = GetCell(row, c); cell != nullptr && cell->IsSelected())
        m_selection[SelectionKey(row, c)] = CCellID(row, c);
    }
  }
  m_cellTopLeft = CCellID();
  Refresh();
  return true;
}

void GridCore::SortByHeading(int col) {
  BeginWaitCursor();
  const bool ascending = !(col == GetSortColumn() && GetSortAscending());
  SortItems(col, ascending);
  EndWaitCursor();
  Refresh();
}

}  // namespace grid
