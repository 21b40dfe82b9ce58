// Editing in place with the owner's veto and validation, the clipboard
// commands and the paste of clipboard text.
#include "grid/GridCellMultiLine.h"
#include "grid/GridCore.h"
#include "grid/InPlaceEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace grid {

namespace {

// Null when no application object exists, so callers test the result before use.
QClipboard* clipboard() {
  return QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr;
}

// Blanks, tabs, CR and LF off both ends; nothing else counts as white space.
QString trimmedField(const QString& field) {
  // Narrower than QString::trimmed, which would also take characters such as the no-break space.
  // The CR of a CRLF line end is removed here, as the paste cuts lines at LF alone: the field
  // "x\r" becomes "x".
  auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  qsizetype first = 0;
  qsizetype last = field.size();
  while (first < last && isBlank(field.at(first))) ++first;
  while (last > first && isBlank(field.at(last - 1))) --last;
  return field.mid(first, last - first);
}

bool isMultiLine(const GridCellClass* cellClass) {
  return cellClass != nullptr && cellClass->IsDerivedFrom(CGridCellMultiLine::Class());
}

}  // namespace

// The first hit wins: the grid's own policy, then the owner's for this grid's id, then the
// default, so a caller needs no null test.
const GridPolicy& GridCore::GetPolicy() const {
  if (m_pPolicy != nullptr) return *m_pPolicy;
  if (const IGridOwner* owner = GetOwnerSink()) {
    if (const GridPolicy* policy = owner->GetGridPolicy(m_nID)) return *policy;
  }
  return DefaultGridPolicy();
}

// ====================================================================== editing

void GridCore::OnEditCell(int row, int col, QPoint point, unsigned ch) {
  HideTitleTip();
  if (!IsValid(row, col) || !IsCellEditable(row, col)) return;
  // Scrolling comes first, because the editor is placed by the rectangle the cell has afterwards;
  // a cell that still cannot be seen gets none.
  EnsureVisible(row, col);
  CRect rect;
  if (!IsCellVisible(row, col) || !GetCellRect(row, col, &rect)) return;
  // A negative answer from the owner is a veto, asked for only once the cell has a rectangle to
  // edit in.
  if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0) return;
  if (CGridCellBase* cell = GetCell(row, col)) cell->Edit(row, col, rect, point, IDC_INPLACE_CONTROL, ch);
}

bool GridCore::ValidateEdit(int row, int col, const QString& text) {
  CGridCellBase* cell = GetCell(row, col);
  return cell == nullptr || cell->ValidateEdit(text);
}

// Stores first and asks afterwards, so that outside virtual mode the cell's check and the owner
// find the new text in the grid; a refusal by either puts the old text back. The owner is not
// asked when the cell's own check fails.
void GridCore::OnEndEditCell(int row, int col, const QString& text) {
  const QString current = GetItemText(row, col);
  if (text != current) {
    if (!GetVirtualMode()) SetItemText(row, col, text);
    if (ValidateEdit(row, col, text) && SendMessageToParent(row, col, GVN_ENDLABELEDIT) >= 0) {
      SetModified(true, row, col);
      RedrawCell(row, col);
    } else {
      SetItemText(row, col, current);
    }
  }
  // The cell is told in each case: unchanged, accepted or refused.
  if (CGridCellBase* cell = GetCell(row, col)) cell->OnEndEdit();
}

// Changes a cell as an edit would but without an editor; paste, cut and the end of a drag write
// through it. True means changed and accepted: equal text returns false, though the owner has
// already had GVN_BEGINLABELEDIT by then.
bool GridCore::ValidateAndModifyCellContents(int row, int col, const QString& text) {
  if (!IsValid(row, col) || !IsCellEditable(row, col)) return false;
  if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0) return false;
  const QString current = GetItemText(row, col);
  if (text == current) return false;
  SetItemText(row, col, text);
  if (ValidateEdit(row, col, text) && SendMessageToParent(row, col, GVN_ENDLABELEDIT) >= 0) {
    SetModified(true, row, col);
    RedrawCell(row, col);
    return true;
  }
  SetItemText(row, col, current);
  return false;
}

LRESULT GridCore::OnEndInPlaceEdit(GV_DISPINFO* info) {
  if (!HasWindow() || info == nullptr) return 0;
  const GV_ITEM& item = info->item;
  OnEndEditCell(item.row, item.col, item.strText);
  const auto key = static_cast<unsigned>(item.lParam);
  // lParam carries the key that closed the editor. The text is already dealt with; the key now
  // goes to OnKeyDown, and the editor opens on whichever cell has the focus then, so Tab can run
  // from cell to cell.
  if (key == VK_TAB || IsNavigationKey(key)) {
    OnKeyDown(key, m_endEditModifiers);
    OnEditCell(m_cellFocus.row, m_cellFocus.col, QPoint(-1, -1), key);
  }
  return 0;
}

QString GridCore::LimitedText(int row, int col, const QString& text) const {
  // A negative limit means none. With a limit of 5, "abcdefg" becomes "abcde"; a limit of 0 leaves
  // nothing.
  const int limit = MaxTextLength(row, col);
  return limit >= 0 && text.size() > limit ? text.left(limit) : text;
}

// ====================================================================== clipboard

std::optional<QString> GridCore::CopyTextFromGrid() {
  const CCellRange range = GetSelectedCellRange();
  if (range.GetMinRow() < 0 || range.GetMinCol() < 0 || range.GetMaxRow() < 0 || range.GetMaxCol() < 0 ||
      range.GetMaxRow() >= m_nRows || range.GetMaxCol() >= m_nCols || range.GetMaxRow() < range.GetMinRow() ||
      range.GetMaxCol() < range.GetMinCol()) {
    // No value differs from an empty text: callers then leave the clipboard and the cells alone.
    return std::nullopt;
  }
  if (m_bVirtual) SendCacheHintToParent(range);
  // Hidden rows at the end are dropped here, so the last row written gets no line break: for rows
  // 2 to 5 with 5 hidden, lastRow is 4.
  int lastRow = range.GetMaxRow();
  while (lastRow > range.GetMinRow() && GetRowHeight(lastRow) <= 0) --lastRow;
  std::vector<int> shownCols;
  for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col)
    if (GetColumnWidth(col) > 0) shownCols.push_back(col);
  const int lastCol = shownCols.empty() ? range.GetMinCol() : shownCols.back();
  // Every cell of the range is selected when the selection is that range:
  // no question per cell then.
  const bool allSelected = m_selection.empty() && m_selRange == range;

  QString text;
  for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
    if (!m_bVirtual) PrefetchRowTexts(row, shownCols);
    if (GetRowHeight(row) <= 0) continue;
    for (const int col : shownCols) {
      // An unselected cell still gives its tab, so columns stay aligned: with a at (1, 1) and b at
      // (2, 3), the rows become "a\t\t" and "\t\tb".
      if (!allSelected && !IsCellSelected(row, col)) {
        if (col != lastCol) text += u'\t';
        continue;
      }
      if (m_bVirtual) {
        if (const CGridCellBase* cell = GetCell(row, col)) text += cell->GetText();
      } else if (const CellSlot* slot = ReadSlotAt(row, col); slot != nullptr && slot->HasCell()) {
        if (const QString* stored = InTail(row, col) ? nullptr : slot->StoredText())
          text += *stored;
        else
          text += SlotText(row, col, *slot);
      }
      if (col != lastCol) text += u'\t';
    }
    // Multi-line texts may hold line feeds themselves, so such a row ends in a marker of its own,
    // the last row too; PasteTextToGrid looks for it.
    if (isMultiLine(ClassOf(row, lastCol)))
      text += QChar(kMultiLineRowEnd);
    else if (row != lastRow)
      text += QStringLiteral("\r\n");
  }
  if (m_bVirtual) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
  return text;
}

void GridCore::PrefetchRowTexts(int row, std::span<const int> cols) const {
  // Texts lie wherever they were made (and rows move when sorted): the
  // texts some rows on are fetched while this row is read.
  constexpr int kTextsAhead = 24;
  for (const int col : cols) {
    const CellSlot* slot = InTail(row + kTextsAhead, col) ? nullptr : ReadSlotAt(row + kTextsAhead, col);
    if (const QString* stored = slot != nullptr ? slot->StoredText() : nullptr) __builtin_prefetch(stored->constData());
  }
}

void GridCore::CutSelectedText() {
  if (!m_bEditable) return;
  // Each cell can be refused on its own and then keeps its text.
  for (const CCellID& cell : GetSelectedCells()) ValidateAndModifyCellContents(cell.row, cell.col, QString());
}

void GridCore::OnEditCopy() {
  const std::optional<QString> text = CopyTextFromGrid();
  if (text && clipboard() != nullptr) clipboard()->setText(*text);
}

void GridCore::OnEditCut() {
  if (!m_bEditable) return;
  // Copied before anything is emptied; without a valid range nothing is cut.
  const std::optional<QString> text = CopyTextFromGrid();
  if (!text) return;
  if (clipboard() != nullptr) clipboard()->setText(*text);
  CutSelectedText();
}

void GridCore::OnEditPaste() {
  if (!m_bEditable) return;
  const CCellRange range = GetSelectedCellRange();
  CCellID cell;
  if (IsValid(range))
    cell = range.GetTopLeft();
  else if (IsValid(m_cellFocus))
    cell = m_cellFocus;
  else
    cell = GetTopleftNonFixedCell();
  if (!IsValid(cell)) return;
  // An editor open on the target cell gets the paste first; the grid takes it only if the editor
  // declines.
  if (const CGridCellBase* target = GetCell(cell.row, cell.col); target != nullptr && target->IsEditing()) {
    if (PasteIntoEditor(target->GetEditWnd())) return;
  }
  if (clipboard() != nullptr) PasteTextToGrid(cell, clipboard()->mimeData(), true);
}

void GridCore::OnEditSelectAll() {
  SendMessageToParent(m_cellLeftDown.row, m_cellLeftDown.col, GVN_SELCHANGING);
  SelectAllCells();
  SendMessageToParent(m_cellFocus.row, m_cellFocus.col, GVN_SELCHANGED);
}

bool GridCore::CanCopy() const { return GetSelectedCount() > 0; }

bool GridCore::CanCut() const { return m_bEditable && GetSelectedCount() > 0; }

bool GridCore::CanPaste() const {
  if (!IsValid(m_cellFocus) || !IsCellEditable(m_cellFocus)) return false;
  const QMimeData* data = clipboard() != nullptr ? clipboard()->mimeData() : nullptr;
  return data != nullptr && data->hasText();
}

// ====================================================================== paste

bool GridCore::PasteTextToGrid(CCellID cell, const QMimeData* data, bool select) {
  if (data == nullptr || !data->hasText()) return false;
  return PasteTextToGrid(cell, data->text(), select);
}

CCellID GridCore::ClampedToGrid(CCellID cell) const {
  // std::clamp needs its lower bound not above the upper one, which a grid of headings only would
  // break. With 10 rows and 1 fixed, row 12 becomes 9 and row 0 becomes 1.
  if (m_nRows <= m_nFixedRows || m_nCols <= m_nFixedCols) return CCellID();
  return {std::clamp(cell.row, m_nFixedRows, m_nRows - 1), std::clamp(cell.col, m_nFixedCols, m_nCols - 1)};
}

void GridCore::InsertPastedRow(int row) {
  // A row past the end is appended by way of -1.
  const int at = InsertRow(QString(), row < m_nRows ? row : -1);
  if (at < 0) return;
  m_lastInserted.push_back(at);
  GetPolicy().PrepareInsertedRow(*this, at);
}

void GridCore::RenumberRowHeadings(int fromRow) {
  NumberRows(0, fromRow, 0, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

bool GridCore::PasteTextToGrid(CCellID cell, const QString& clipText, bool select) {
  if (!IsValid(cell) || !IsCellEditable(cell)) return false;
  // Text counts up to the first NUL.
  const QString text = clipText.left(clipText.indexOf(QChar(u'\0')) >= 0 ? clipText.indexOf(QChar(u'\0'))
                                                                          : clipText.size());
  // Read before any row is inserted, since an insertion can put another cell at this place.
  const bool startMultiLine = isMultiLine(ClassOf(cell.row, cell.col));
  EndEditing();
  m_lastPasted.clear();
  m_lastInserted.clear();

  const GridPolicy& policy = GetPolicy();
  CCellRange pasted(cell.row, cell.col, -1, -1);
  int lines = 0;
  bool tabbed = false;
  // Lines end at the row-end marker while one remains, else at LF. The next
  // marker is searched once, not for every line.
  qsizetype pos = 0;
  qsizetype nextMarker = text.indexOf(QChar(kMultiLineRowEnd));
  for (bool last = false; !last;) {
    // With M as the marker, "aMb\nc" gives a (cut at 1), then finds no further marker and cuts at
    // the LF, giving b and c.
    if (nextMarker >= 0 && nextMarker < pos) nextMarker = text.indexOf(QChar(kMultiLineRowEnd), pos);
    const qsizetype cut = nextMarker >= 0 ? nextMarker : text.indexOf(u'\n', pos);
    last = cut < 0;
    const QString line = text.mid(pos, last ? -1 : cut - pos);
    if (!last) pos = cut + 1;
    if (line.contains(u'\t')) tabbed = true;

    int row = cell.row + lines;
    // Hidden rows are passed over and counted in lines: from row 4 with row 5 hidden, the second
    // line lands in row 6 and the third in row 7.
    while (row < m_nRows && GetRowHeight(row) == 0) {
      ++lines;
      ++row;
    }
    // An empty line of a comment paste empties its comment, as the owner hears.
    if (startMultiLine && !tabbed && line.isEmpty() && !last) {
      ValidateAndModifyCellContents(row, cell.col, QString());
    }
    if (!line.isEmpty()) {
      const QStringList fields = line.split(u'\t');
      int offset = 0;
      for (const QString& field : fields) {
        if (policy.PasteInsertsRows()) {
          const GridCellClass* deciding = tabbed ? ClassOf(cell.row, offset + 1) : ClassOf(cell.row, cell.col);
          const bool insert = tabbed ? deciding != nullptr && !isMultiLine(deciding) : !startMultiLine;
          if (insert) InsertPastedRow(row);
        }
        int col = cell.col + offset;
        // Hidden columns are passed over too, and offset keeps the shift for the fields that
        // follow.
        while (col < m_nCols && GetColumnWidth(col) == 0) {
          ++offset;
          ++col;
        }
        // Fields that fall outside the grid are dropped.
        if (IsValid(row, col)) {
          ValidateAndModifyCellContents(row, col, LimitedText(row, col, trimmedField(field)));
          SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
          // Recorded even if the cell refused the text.
          m_lastPasted.push_back({row, col});
          pasted.SetMaxRow(std::max(pasted.GetMaxRow(), row));
          pasted.SetMaxCol(std::max(pasted.GetMaxCol(), col));
        }
        ++offset;
      }
    }
    ++lines;
  }

  if (select) {
    SetSelectedRange(pasted, true, true);
  } else {
    ResetSelectedRange();
    Refresh();
  }
  if (startMultiLine && !tabbed) {
    SetFocusCell(ClampedToGrid({cell.row + lines - 1, cell.col}));
  } else {
    EndEditing();
    if (policy.RenumbersRowHeadings()) RenumberRowHeadings(cell.row);
    AutoSizeRows();
    SetFocusCell(ClampedToGrid({cell.row + lines - 1, 1}));
  }
  return true;
}

}  // namespace grid
