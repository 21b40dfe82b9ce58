// Selection by range, rows, columns and everything, and the keyboard: moving
// the focus, extending the selection and the shortcuts.
#include "grid/GridCore.h"

#include <algorithm>

namespace grid {

// Joins the individually kept cells with the cells of the current range.
std::vector<CCellID> GridCore::GetSelectedCells() const {
  std::vector<CCellID> cells;
  cells.reserve(static_cast<size_t>(GetSelectedCount()));
  for (const auto& entry : m_selection) cells.push_back(entry.second);
  if (HasSelectedRange()) {
    for (int row = m_selRange.GetMinRow(); row <= m_selRange.GetMaxRow(); ++row)
      for (int col = m_selRange.GetMinCol(); col <= m_selRange.GetMaxCol(); ++col) cells.emplace_back(row, col);
  }
  // The two sources are not in a common order, so the result is sorted by row and then by column
  // for callers that walk it line by line.
  std::sort(cells.begin(), cells.end(),
            [](const CCellID& a, const CCellID& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
  return cells;
}

void GridCore::SelectAllCells() {
  if (!m_bSelectable) return;
  SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

// Selects the rectangle between the anchor and the cell. The anchor may lie on any side, hence the
// minimum and maximum: anchor row 5, column 4 and cell row 2, column 6 give rows 2 to 5 and
// columns 4 to 6. The anchor itself stays put, so a later call can grow or shrink the same
// selection.
void GridCore::SelectCells(CCellID cell, bool forceRepaint, bool select) {
  if (!m_bSelectable || !IsValid(cell) || cell.row < m_nFixedRows || cell.col < m_nFixedCols) return;
  SetSelectedRange(std::min(m_cellAnchor.row, cell.row), std::min(m_cellAnchor.col, cell.col),
                   std::max(m_cellAnchor.row, cell.row), std::max(m_cellAnchor.col, cell.col), forceRepaint, select);
}

// Only the column of the cell matters here; the range covers all rows below the fixed ones.
void GridCore::SelectColumns(CCellID cell, bool forceRepaint, bool select) {
  if (!m_bSelectable || cell.col < m_nFixedCols) return;
  const int first = m_bOneColumnOnly ? cell.col : std::min(m_cellAnchor.col, cell.col);
  const int last = m_bOneColumnOnly ? cell.col : std::max(m_cellAnchor.col, cell.col);
  SetSelectedRange(m_nFixedRows, first, m_nRows - 1, last, forceRepaint, select);
}

void GridCore::SelectRows(CCellID cell, bool forceRepaint, bool select) {
  if (!m_bSelectable || cell.row < m_nFixedRows) return;
  // The limit to one row applies only while whole rows are selected; with either flag off, the
  // range extends from the anchor.
  const bool oneRow = m_bWholeRows && m_bOneRowOnly;
  const int first = oneRow ? cell.row : std::min(m_cellAnchor.row, cell.row);
  const int last = oneRow ? cell.row : std::max(m_cellAnchor.row, cell.row);
  SetSelectedRange(first, m_nFixedCols, last, m_nCols - 1, forceRepaint, select);
}

// The mouse mode decides the shape of the selection. OnKeyDown uses this too, by setting a mode
// for the length of the call.
void GridCore::OnSelecting(const CCellID& cell) {
  if (!m_bSelectable) return;
  switch (m_nMouseMode) {
    case MOUSE_SELECT_ALL: SelectAllCells(); break;
    case MOUSE_SELECT_COLUMNS: SelectColumns(cell, false); break;
    case MOUSE_SELECT_ROWS: SelectRows(cell, false); break;
    case MOUSE_SELECT_CELLS: SelectCells(cell, false); break;
    default: break;
  }
}

// ====================================================================== keyboard

int GridCore::NextShownCol(int col, int step) const {
  // The search begins one step away from the given column and skips those of width 0. A caller can
  // therefore pass the index just outside the range: m_nFixedCols - 1 with step 1 finds the first
  // shown column, and m_nCols with step -1 the last. The result is -1 when none is shown that way.
  for (int c = col + step; c >= m_nFixedCols && c < m_nCols; c += step) {
    if (GetColumnWidth(c) > 0) return c;
  }
  return -1;
}

int GridCore::NextShownRow(int row, int step) const {
  for (int r = row + step; r >= m_nFixedRows && r < m_nRows; r += step) {
    if (GetRowHeight(r) > 0) return r;
  }
  return -1;
}

namespace {

constexpr unsigned kKeyA = 'A';
constexpr unsigned kKeyC = 'C';
constexpr unsigned kKeyV = 'V';
constexpr unsigned kKeyX = 'X';

}  // namespace

// Runs the shortcuts, works out the next focus cell, then updates selection, focus and scrolling
// in that order. A false result does not mean that nothing happened: Ctrl+C copies and then
// reaches the default case, which returns false.
bool GridCore::OnKeyDown(unsigned key, KeyModifiers modifiers) {
  if (!IsValid(m_cellFocus)) return false;
  if (modifiers.ctrl) {
    if (key == VK_INSERT || key == kKeyC) OnEditCopy();
    else if (key == kKeyA) OnEditSelectAll();
    else if (key == kKeyV) OnEditPaste();
    else if (key == kKeyX) OnEditCut();
  } else if (modifiers.shift && key == VK_INSERT) {
    OnEditPaste();
    return false;
  }
  if (!IsValid(m_cellFocus)) return true;  // a paste into nothing may leave no focus

  CCellID next = m_cellFocus;
  const bool tab = key == VK_TAB && !modifiers.shift;
  const bool backTab = key == VK_TAB && modifiers.shift;
  bool lineChange = false;
  bool scrolledH = false;
  bool scrolledV = false;
  // Remembered so that the paging keys can tell how many rows the view really moved.
  const int topBefore = GetTopleftNonFixedCell().row;
  switch (key) {
    case VK_RIGHT:
    case VK_TAB:
      if (!backTab) {
        // Right stops at the last shown column, while Tab goes on to the first shown column of the
        // next shown row.
        if (const int col = NextShownCol(next.col, 1); col >= 0) {
          next.col = col;
        } else if (tab && next.row < m_nRows - 1) {
          const int row = NextShownRow(next.row, 1);
          const int col = NextShownCol(m_nFixedCols - 1, 1);
          if (row >= 0 && col >= 0) {
            next = {row, col};
            lineChange = true;
          }
        }
        break;
      }
      // Shift+Tab moves like the left arrow, except that it can wrap to the last shown column of
      // the row above.
      [[fallthrough]];
    case VK_LEFT:
      if (const int col = NextShownCol(next.col, -1); col >= 0) {
        next.col = col;
      } else if (backTab && next.row > m_nFixedRows) {
        const int row = NextShownRow(next.row, -1);
        const int col = NextShownCol(m_nCols, -1);
        if (row >= 0 && col >= 0) {
          next = {row, col};
          lineChange = true;
        }
      }
      break;
    case VK_DOWN:
      if (const int row = NextShownRow(next.row, 1); row >= 0) next.row = row;
      break;
    case VK_UP:
      if (const int row = NextShownRow(next.row, -1); row >= 0) next.row = row;
      break;
    case VK_NEXT: {
      OnVScroll(SB_PAGEDOWN);
      scrolledV = true;
      // The focus moves by as many rows as the view did: if the top row goes from 10 to 30, focus
      // row 12 becomes 32. If the view could not move, the focus goes to the last row.
      const int moved = GetTopleftNonFixedCell().row - topBefore;
      next.row = moved > 0 ? std::min(m_nRows - 1, next.row + moved) : m_nRows - 1;
      break;
    }
    case VK_PRIOR: {
      OnVScroll(SB_PAGEUP);
      scrolledV = true;
      const int moved = GetTopleftNonFixedCell().row - topBefore;
      // The same in reverse, ending at the first row that is not fixed.
      next.row = moved < 0 ? std::max(m_nFixedRows, next.row + moved) : m_nFixedRows;
      break;
    }
    // Home changes the column only; Ctrl adds the jump to the first row. The loops then step past
    // hidden columns and rows, so the focus does not land on one of size 0.
    case VK_HOME:
      if (modifiers.ctrl) {
        OnVScroll(SB_TOP);
        scrolledV = true;
        next.row = m_nFixedRows;
      }
      OnHScroll(SB_LEFT);
      scrolledH = true;
      next.col = m_nFixedCols;
      while (next.col < m_nCols - 1 && GetColumnWidth(next.col) == 0) ++next.col;
      while (next.row < m_nRows - 1 && GetRowHeight(next.row) == 0) ++next.row;
      break;
    case VK_END:
      if (modifiers.ctrl) {
        OnVScroll(SB_BOTTOM);
        scrolledV = true;
        next.row = m_nRows - 1;
      }
      OnHScroll(SB_RIGHT);
      scrolledH = true;
      next.col = m_nCols - 1;
      while (next.col > m_nFixedCols && GetColumnWidth(next.col) == 0) --next.col;
      while (next.row > m_nFixedRows && GetRowHeight(next.row) == 0) --next.row;
      break;
    case VK_DELETE:
      CutSelectedText();
      return true;
    case VK_F2:
      OnEditCell(m_cellFocus.row, m_cellFocus.col, QPoint(-1, -1), VK_LBUTTON);
      return true;
    default:
      return false;
  }

  // A key that cannot move the focus, such as an arrow at the edge, still counts as handled.
  if (next == m_cellFocus || !IsValid(next)) return true;
  if (m_nMouseMode == MOUSE_IDLE) {
    m_keptSelection.clear();
    // The mode is borrowed so that OnSelecting selects rows or cells as it does for the mouse. It
    // has to return to idle afterwards, or OnChar would ignore typing and the next key would not
    // select.
    m_nMouseMode = m_bWholeRows ? MOUSE_SELECT_ROWS : MOUSE_SELECT_CELLS;
    // Moving the anchor along reduces the selection to the new position; with Shift it stays and
    // the range grows. Tab always moves it, since Shift there only gives the direction.
    if (!modifiers.shift || key == VK_TAB) m_cellAnchor = next;
    SendMessageToParent(next.row, next.col, GVN_SELCHANGING);
    OnSelecting(next);
    SendMessageToParent(next.row, next.col, GVN_SELCHANGED);
    m_nMouseMode = MOUSE_IDLE;
  }
  SetFocusCell(next);

  if (!IsCellVisible(next)) {
    // After a wrap the view moves by one line and also to the far side: fully left for Tab, fully
    // right for Shift+Tab.
    if (key == VK_TAB && lineChange) {
      OnVScroll(tab ? SB_LINEDOWN : SB_LINEUP);
      SetScrollPos32(SB_HORZ, tab ? 0 : GetScrollLimit(SB_HORZ));
      InvalidateRect(nullptr);
    } else if (key == VK_TAB || key == VK_RIGHT || key == VK_LEFT) {
      OnHScroll((tab || key == VK_RIGHT) ? SB_LINERIGHT : SB_LINELEFT);
    } else if (key == VK_DOWN || key == VK_UP) {
      OnVScroll(key == VK_DOWN ? SB_LINEDOWN : SB_LINEUP);
    }
    EnsureVisible(next);
    Refresh();
  }
  EnsureVisible(next);
  // Ends the scrolling that Home, End or the paging keys began above, once the focus cell is in
  // view.
  if (scrolledH) OnHScroll(SB_ENDSCROLL);
  if (scrolledV) OnVScroll(SB_ENDSCROLL);
  return true;
}

// A typed character opens the editor on the focus cell and is handed to it. Tab is left out when
// m_bTabKey is set, and nothing is opened while a mouse action is under way.
void GridCore::OnChar(unsigned ch, KeyModifiers modifiers) {
  if (modifiers.ctrl || m_nMouseMode != MOUSE_IDLE || ch == VK_ESCAPE) return;
  if (ch == VK_TAB && m_bTabKey) return;
  OnEditCell(m_cellFocus.row, m_cellFocus.col, QPoint(-1, -1), ch);
}

}  // namespace grid
