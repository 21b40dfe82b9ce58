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

std::vector<int> GridCore::SortedOrder(PFNLVCOMPARE compare, int col, bool ascending, LPARAM data, int low,
                                       int high) const {
  std::vector<int> order(static_cast<size_t>(high - low + 1));
  if (compare == &GridCore::CompareCellText) {
    // The default order: the key texts pulled out once and sorted with
    // their rows, without a cell call per comparison. Cells that keep their
    // text lend it; the few that make it up are copied aside.
    std::vector<std::pair<QStringView, int>> keys;
    std::vector<QString> madeUp;
    keys.reserve(order.size());
    for (int row = low; row <= high; ++row) {
      PrefetchRowTexts(row, std::span<const int>(&col, 1));
      const CellSlot* slot = ReadSlotAt(row, col);
      const bool hasCell = slot != nullptr && slot->HasCell();
      const QString* text = hasCell && !InTail(row, col) ? slot->StoredText() : nullptr;
      const CGridCellBase* virtualCell = m_bVirtual ? CellView(row, col) : nullptr;
      if (text == nullptr && (hasCell || virtualCell != nullptr)) {
        if (madeUp.empty()) madeUp.reserve(order.size());
        madeUp.push_back(hasCell ? SlotText(row, col, *slot) : virtualCell->GetText());
        text = &madeUp.back();
      }
      keys.emplace_back(text != nullptr ? QStringView(*text) : QStringView(), row);
    }
    const auto before = [ascending](const std::pair<QStringView, int>& a, const std::pair<QStringView, int>& b) {
      const int result = a.first.compare(b.first, Qt::CaseSensitive);
      return ascending ? result < 0 : result > 0;
    };
    std::stable_sort(keys.begin(), keys.end(), before);
    for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].second;
    return order;
  }
  // A stable sort: rows with equal keys keep their order.
  std::iota(order.begin(), order.end(), low);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int result = compare(CellView(a, col, 0), CellView(b, col, 1), data);
    return ascending ? result < 0 : result > 0;
  });
  return order;
}

bool GridCore::SortItems(PFNLVCOMPARE compare, int col, bool ascending, LPARAM data, int low, int high) {
  if (compare == nullptr || col < 0 || col >= m_nCols || m_bVirtual) return false;
  if (high == -1) high = m_nRows - 1;
  if (low < 0 || high >= m_nRows || low >= high) return false;

  const std::vector<int> order = SortedOrder(compare, col, ascending, data, low, high);
  // Selected cells move with their rows: a selected range over the sorted
  // rows becomes single cells first.
  const bool selectionMoves = SelectionTouchesRows(low, high);
  if (selectionMoves) MaterializeSelectedRange();

  ExpandTails();
  std::vector<int> heights;
  heights.reserve(order.size());
  for (const int from : order) heights.push_back(GetRowHeight(from));
  std::vector<CellSlot> moved(order.size());
  for (std::vector<CellSlot>& column : m_cells) {
    for (size_t i = 0; i < order.size(); ++i) moved[i] = std::move(column[static_cast<size_t>(order[i])]);
    // The cells learn their new coordinates when they are next drawn.
    std::move(moved.begin(), moved.end(), column.begin() + low);
  }
  CCellID focus = m_cellFocus;
  for (size_t i = 0; i < order.size(); ++i) {
    if (m_cellFocus.row == order[i]) focus.row = low + static_cast<int>(i);
  }
  m_anRowHeight.SetSizes(low, heights);
  m_cellFocus = focus;
  if (selectionMoves) {
    // Their keys follow the cells.
    std::erase_if(m_selection, [&](const auto& entry) { return entry.second.row >= low && entry.second.row <= high; });
    for (int row = low; row <= high; ++row) {
      for (int c = 0; c < m_nCols; ++c) {
        if ((StoredState(row, c) & GVIS_SELECTED) != 0)
          m_selection[SelectionKey(row, c)] = CCellID(row, c);
      }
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
