/*
 * Holds the grid's cells, sizes, selection, focus and scroll position, and draws and measures from
 * them. A column stores compact slots, then optionally a tail: a run of alike rows kept as one
 * pattern plus a map of changed rows. A slot becomes a cell object when it must hold more than
 * text, state, format and margin, or when a caller asks for the object. Virtual mode has no slots;
 * cells are filled on request. The selection is one range plus a map of single cells. Changes to
 * sizes or counts must drop the cached top-left cell, which ResetScrollBars does.
 */
#include "grid/GridCore.h"

#include "Gdi.h"
#include "grid/GridCellCombo.h"
#include "grid/GridCellMultiLine.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <new>

namespace grid {

namespace {

// Sums of sizes are 64-bit, since many rows can pass the int range; positions beyond it stick at
// the limit instead of wrapping round.
int toInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The setting belongs to QApplication; without one, 3 lines are used.
int wheelScrollLines() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr ? QApplication::wheelScrollLines() : 3;
}

}  // namespace

// The order matters. The default cells need the system colours, rows and columns take their sizes
// and formats from the default cells, and the fixed counts come last because they mark cells that
// already exist.
GridCore::GridCore(int rows, int cols, int fixedRows, int fixedCols)
    : m_nWheelRows(wheelScrollLines()), m_pCellClass(&CGridCell::Class()) {
  ReadSysColours();
  m_crBackground = m_crSysButtonShadow;
  InitDefaultCells();
  SetRowCount(rows);
  SetColumnCount(cols);
  SetFixedRowCount(fixedRows);
  SetFixedColumnCount(fixedCols);
}

GridCore::~GridCore() = default;

// The values are kept so that OnSysColorChange can tell a colour still following the system from
// one set by hand.
void GridCore::ReadSysColours() {
  m_crSysWindowText = GetSysColor(COLOR_WINDOWTEXT);
  m_crSysWindow = GetSysColor(COLOR_WINDOW);
  m_crSysButtonFace = GetSysColor(COLOR_BTNFACE);
  m_crSysButtonShadow = GetSysColor(COLOR_BTNSHADOW);
}

void GridCore::InitDefaultCells() {
  // Setting the grid lets each default cell find its way back here. Headings and corner share the
  // button face; the plain cell gets the window colour after the loop.
  for (CGridDefaultCell* cell : {&m_defCell, &m_defFixedColCell, &m_defFixedRowCell, &m_defCornerCell}) {
    cell->SetGrid(this);
    cell->SetTextClr(m_crSysWindowText);
    cell->SetBackClr(m_crSysButtonFace);
  }
  m_defCell.SetBackClr(m_crSysWindow);
}

bool GridCore::CanMeasure() const { return HasWindow() && QGuiApplication::instance() != nullptr; }

// The window less the scroll bars now shown, so the result depends on the last ResetScrollBars. A
// window smaller than its bars gives 0, not a negative size.
CRect GridCore::GetClientRect() const {
  const int bar = ScrollBarExtent();
  const int width = m_windowSize.width() - ((m_nScrollBars & SCROLLBAR_VERT) ? bar : 0);
  const int height = m_windowSize.height() - ((m_nScrollBars & SCROLLBAR_HORZ) ? bar : 0);
  return {0, 0, std::max(width, 0), std::max(height, 0)};
}

void GridCore::SetWindowSize(QSize size) {
  m_windowSize = size;
  ResetScrollBars();
}

int GridCore::ScrollBarExtent() const { return gdi::SystemScrollBarExtent(); }

// The slot for writing. Asking for an unchanged row of a tail gives that row a slot of its own, so
// code that merely reads should use ReadSlotAt. The pointer holds until the column's storage
// changes, for example when its tail is expanded.
CellSlot* GridCore::SlotAt(int row, int col) const {
  if (m_bVirtual || row < 0 || col < 0 || col >= static_cast<int>(m_cells.size())) return nullptr;
  if (InTail(row, col)) return ChangedTailSlot(row, col);
  std::vector<CellSlot>& column = m_cells[static_cast<size_t>(col)];
  if (row >= static_cast<int>(column.size())) return nullptr;
  return &column[static_cast<size_t>(row)];
}

// The slot for reading; nothing is created. Unchanged rows of a tail share one slot, so in a
// numbered tail its text is not the row's text: SlotText gives that.
const CellSlot* GridCore::ReadSlotAt(int row, int col) const {
  if (m_bVirtual || row < 0 || col < 0 || col >= static_cast<int>(m_cells.size())) return nullptr;
  if (InTail(row, col)) {
    const ColumnTail& tail = m_tails[static_cast<size_t>(col)];
    const auto changed = tail.changed.find(row);
    return changed != tail.changed.end() ? &changed->second : &tail.like;
  }
  const std::vector<CellSlot>& column = m_cells[static_cast<size_t>(col)];
  if (row >= static_cast<int>(column.size())) return nullptr;
  return &column[static_cast<size_t>(row)];
}

// The shared slot is recognised by its address. In a numbered tail with an offset of -1, row 5
// reads "4"; a slot of the row's own, or a tail without numbers, gives the stored text.
QString GridCore::SlotText(int row, int col, const CellSlot& slot) const {
  if (!InTail(row, col) || &slot != &m_tails[static_cast<size_t>(col)].like) return slot.Text();
  const ColumnTail& tail = m_tails[static_cast<size_t>(col)];
  return tail.numbered ? QString::number(row + tail.offset) : tail.like.Text();
}

namespace {

// The slot of its own of one cell of a tail.
CellSlot slotOfTailRow(const CellSlot& like, bool numbered, std::int64_t number) {
  // Takes over everything the pattern stores, so the row looks the same before and after it leaves
  // the pattern.
  CellSlot slot;
  slot.SetClassIndex(like.ClassIndex());
  slot.SetFormat(like.Format());
  slot.SetMargin(like.Margin());
  slot.SetState(like.State());
  if (numbered)
    slot.SetNumber(number);
  else
    slot.SetText(like.Text());
  return slot;
}

}  // namespace

// Gives a row of the tail its own entry, copied from the pattern on first use. The caller must
// have checked InTail.
CellSlot* GridCore::ChangedTailSlot(int row, int col) const {
  ColumnTail& tail = m_tails[static_cast<size_t>(col)];
  if (const auto changed = tail.changed.find(row); changed != tail.changed.end()) return &changed->second;
  // Past a few, the cells of the tail become slots like any others.
  if (tail.changed.size() >= static_cast<size_t>(m_nRows - tail.from) / 8 + 64) {
    // In a tail of 8000 rows this happens at 1064 changed rows. Expanding ends the tail, so the
    // slot then comes from the column.
    ExpandTail(col);
    return &m_cells[static_cast<size_t>(col)][static_cast<size_t>(row)];
  }
  return &tail.changed.emplace(row, slotOfTailRow(tail.like, tail.numbered, row + tail.offset)).first->second;
}

// A start below 0 marks a column without a tail; columns outside the table have none either.
GridCore::ColumnTail* GridCore::TailOf(int col) const {
  if (col < 0 || col >= static_cast<int>(m_tails.size())) return nullptr;
  ColumnTail& tail = m_tails[static_cast<size_t>(col)];
  return tail.from >= 0 ? &tail : nullptr;
}

// A tail has no stored end: it reaches to the row count, so changing m_nRows alone makes it longer
// or shorter.
bool GridCore::InTail(int row, int col) const {
  const ColumnTail* tail = TailOf(col);
  return tail != nullptr && row >= tail->from && row < m_nRows;
}

// Turns the first rows of a tail into ordinary slots. The column must hold exactly the rows before
// the tail, since push_back then puts each row at its own index.
void GridCore::ExpandTailUpTo(int col, int end) const {
  ColumnTail* tail = TailOf(col);
  if (tail == nullptr) return;
  end = std::min(end, m_nRows);
  std::vector<CellSlot>& column = m_cells[static_cast<size_t>(col)];
  column.reserve(static_cast<size_t>(std::max(end, 0)));
  auto changed = tail->changed.begin();
  for (int row = tail->from; row < end; ++row) {
    // The changed rows come in row order, so one iterator keeps pace with the loop. Their slots
    // are moved, and the entries erased because the rows no longer belong to the tail.
    if (changed != tail->changed.end() && changed->first == row) {
      column.push_back(std::move(changed->second));
      changed = tail->changed.erase(changed);
      continue;
    }
    column.push_back(slotOfTailRow(tail->like, tail->numbered, row + tail->offset));
  }
  // An end before the tail's start leaves the start where it was.
  tail->from = std::max(tail->from, end);
}

// With the start at -1 the column is made of slots alone. Left-over changed entries are dropped so
// that a later tail does not find them.
void GridCore::ExpandTail(int col) const {
  ColumnTail* tail = TailOf(col);
  if (tail == nullptr) return;
  ExpandTailUpTo(col, m_nRows);
  tail->changed.clear();
  tail->from = -1;
}

// Needed before code that inserts or erases inside the columns, because the changed rows of a tail
// are stored by row number and would not shift along.
void GridCore::ExpandTails() const {
  for (int col = 0; col < static_cast<int>(m_tails.size()); ++col) ExpandTail(col);
}

// Tells whether a run of slots can be replaced by one pattern. Text and format are not compared
// because NumberRows overwrites both; the modified mark is ignored because it sets that too. Cells
// with an object never qualify.
bool GridCore::SlotsAlike(int col, int from, int to, const CellSlot& like) const {
  const std::vector<CellSlot>& column = m_cells[static_cast<size_t>(col)];
  if (from < 0 || to > static_cast<int>(column.size())) return false;
  const auto alike = [&like](const CellSlot& slot) {
    return !slot.HasObject() && slot.HasCell() && slot.ClassIndex() == like.ClassIndex() &&
           slot.Margin() == like.Margin() && (slot.State() | GVIS_MODIFIED) == (like.State() | GVIS_MODIFIED);
  };
  return std::all_of(column.begin() + from, column.begin() + to, alike);
}

// Adds the storage for the rows from m_nRows up to count. The caller raises m_nRows afterwards, so
// here it still gives the first new row.
void GridCore::AppendRows(int count) {
  const int first = m_nRows;
  for (int col = 0; col < m_nCols; ++col) {
    std::vector<CellSlot>& column = m_cells[static_cast<size_t>(col)];
    CellSlot fresh = first >= m_nFixedRows ? NewSlot(first, col) : CellSlot();
    const bool alike = first >= m_nFixedRows && fresh.HasCell() && !fresh.HasObject();
    ColumnTail* tail = TailOf(col);
    // A tail can simply go on if it is unnumbered and empty and matches what a new cell would be.
    // A numbered one cannot, or the new rows would show numbers.
    if (alike && tail != nullptr && !tail->numbered && tail->like.StoredText() != nullptr &&
        tail->like.StoredText()->isEmpty() && tail->like.ClassIndex() == fresh.ClassIndex() &&
        tail->like.Format() == fresh.Format() && tail->like.Margin() == fresh.Margin() &&
        tail->like.State() == fresh.State()) {
      continue;  // the tail grows with the row count
    }
    ExpandTail(col);
    if (alike) {
      ColumnTail& made = m_tails[static_cast<size_t>(col)];
      // Nothing is stored for the new rows but the pattern; the column's slots end just before
      // this row.
      made.from = first;
      made.numbered = false;
      made.like = std::move(fresh);
      continue;
    }
    column.reserve(static_cast<size_t>(count));
    // Cells that must be objects are made one by one, as two rows cannot share an object.
    for (int row = first; row < count; ++row) column.push_back(NewSlot(row, col));
  }
}

// Row 5 of column 2 gives 0x0000000200000005. Going through 32 unsigned bits keeps a negative row
// from spilling its sign into the column's half.
std::uint64_t GridCore::SelectionKey(int row, int col) {
  // Row and column each keep their full 32 bits, so no two cells share a key
  // however large the grid.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) | static_cast<std::uint32_t>(row);
}

// ====================================================================== rows, columns

// ====================================================================== rows, columns

void GridCore::DestroyRowCells(int row) {
  for (int col = 0; col < m_nCols; ++col) DestroyCell(row, col);
}

// Shrinking removes cells before the count drops, since the calls that clear them still check it;
// growing adds storage first and raises the count afterwards. A negative count is refused, and the
// present count changes nothing.
bool GridCore::SetRowCount(int count) {
  if (count == m_nRows) return true;
  if (count < 0) return false;
  m_cellTopLeft = CCellID();
  if (count < m_nFixedRows) m_nFixedRows = count;
  // Done while the row still exists, so that SetFocusCell can take the focus mark off the old
  // cell.
  if (m_cellFocus.row >= count) SetFocusCell(-1, -1);

  bool ok = true;
  if (count < m_nRows) {
    // A range reaching into the removed rows becomes single entries, which DestroyCell can then
    // remove row by row.
    if (m_selRange.GetMaxRow() >= count) MaterializeSelectedRange();
    if (!m_bVirtual) {
      for (int row = count; row < m_nRows; ++row) DestroyRowCells(row);
      for (int col = 0; col < static_cast<int>(m_cells.size()); ++col) {
        ColumnTail* tail = TailOf(col);
        // From 100 rows to 50, a tail from row 10 needs no work, as it ends at the row count. A
        // tail from row 60 is dropped and its column cut to 50 slots.
        if (tail != nullptr && tail->from < count) continue;  // the tail only gets shorter
        if (tail != nullptr) tail->from = -1;
        m_cells[static_cast<size_t>(col)].resize(static_cast<size_t>(count));
      }
    }
    m_nRows = count;
    m_anRowHeight.Resize(count, 0);
  } else if (m_bVirtual) {
    m_anRowHeight.Resize(count, m_defCell.GetHeight());
    m_nRows = count;
  } else {
    try {
      // New rows below the fixed ones are alike: a tail in each column, no
      // slot per cell until one of them changes.
      AppendRows(count);
      m_nRows = count;
      m_anRowHeight.Resize(count, m_defCell.GetHeight());
    } catch (const std::bad_alloc&) {
      // No rows are added; counts and arrays stay in step.
      for (int col = 0; col < static_cast<int>(m_cells.size()); ++col) {
        // Tails begun for the new rows start at the old count or later and are dropped; an older
        // tail still ends at the unchanged count and is kept.
        ColumnTail* tail = TailOf(col);
        if (tail != nullptr && tail->from >= m_nRows) tail->from = -1;
        if (tail == nullptr || tail->from < 0) m_cells[static_cast<size_t>(col)].resize(static_cast<size_t>(m_nRows));
      }
      m_anRowHeight.Resize(m_nRows, m_defCell.GetHeight());
      ok = false;
    }
  }
  // With negative indices this marks the whole grid, and it clears the sort column too, as the
  // rows no longer match a sorted order.
  SetModified(true, -1, -1);
  ResetScrollBars();
  Refresh();
  return ok;
}

// Works like SetRowCount, but new columns get a slot per row instead of a tail. m_cells and
// m_tails keep the same length, because the code indexes both by column.
bool GridCore::SetColumnCount(int count) {
  if (count == m_nCols) return true;
  if (count < 0) return false;
  m_cellTopLeft = CCellID();
  if (count < m_nFixedCols) m_nFixedCols = count;
  if (m_cellFocus.col >= count) SetFocusCell(-1, -1);

  const int oldCount = m_nCols;
  // A range that reaches the removed columns is split up first; the cells destroyed below then
  // take their entries out of the selection.
  if (m_selRange.GetMaxCol() >= count) MaterializeSelectedRange();
  if (count < oldCount && !m_bVirtual) {
    for (int row = 0; row < m_nRows; ++row) {
      // Cell by cell, because dropping a whole column would leave its cells in the selection map.
      for (int col = count; col < oldCount; ++col) DestroyCell(row, col);
    }
  }
  bool ok = true;
  try {
    m_anColWidth.Resize(count, m_defFixedColCell.GetWidth());
    if (!m_bVirtual) {
      m_cells.resize(static_cast<size_t>(count));
      m_tails.resize(static_cast<size_t>(count));
      for (int col = oldCount; col < count; ++col) {
        std::vector<CellSlot>& column = m_cells[static_cast<size_t>(col)];
        column.reserve(static_cast<size_t>(m_nRows));
        for (int row = 0; row < m_nRows; ++row) column.push_back(NewSlot(row, col));
      }
    }
  } catch (const std::bad_alloc&) {
    // Back to the old column count everywhere, so counts and arrays agree.
    m_anColWidth.Resize(oldCount, m_defFixedColCell.GetWidth());
    if (!m_bVirtual) {
      // The failure may have come before m_cells grew, so the smaller length counts.
      m_cells.resize(static_cast<size_t>(std::min(oldCount, static_cast<int>(m_cells.size()))));
      m_tails.resize(m_cells.size());
    }
    count = oldCount;
    ok = false;
  }
  m_nCols = count;
  SetSortColumn(-1);
  m_bModified = true;
  ResetScrollBars();
  Refresh();
  return ok;
}

void GridCore::ClearSelectionAndFocus() {
  // The kept cells are ones that SetSelectedRange would select again, so they go first.
  m_keptSelection.clear();
  // Negative bounds select nothing but still clear what was selected.
  SetSelectedRange(-1, -1, -1, -1, false, true);
  SetFocusCell(-1, -1);
}

// Selection and focus are cleared because neither may lie in fixed cells and the border is moving.
// More fixed rows than rows makes the grid grow; if that fails the fixed count stays as it was.
bool GridCore::SetFixedRowCount(int count) {
  if (count == m_nFixedRows) return true;
  if (count < 0) return false;
  ClearSelectionAndFocus();
  m_cellTopLeft = CCellID();
  if (count > m_nRows && !SetRowCount(count)) return false;
  // Runs before m_nFixedRows changes, since it needs both the old and the new count. A virtual
  // grid works out the fixed state at each request instead.
  if (!m_bVirtual) SetFixedStates(true, m_nFixedRows, count);
  m_nFixedRows = count;
  Refresh();
  return true;
}

// The counterpart of SetFixedRowCount. Columns added here are created with the old fixed count,
// and SetFixedStates then marks those that become fixed.
bool GridCore::SetFixedColumnCount(int count) {
  if (count == m_nFixedCols) return true;
  if (count < 0) return false;
  ClearSelectionAndFocus();
  m_cellTopLeft = CCellID();
  if (count > m_nCols && !SetColumnCount(count)) return false;
  if (!m_bVirtual) SetFixedStates(false, m_nFixedCols, count);
  m_nFixedCols = count;
  Refresh();
  return true;
}

namespace {

// A cell that becomes fixed, or stops being fixed, takes the default cell's
// colours (a slot without object has them already).
void makeDefaultColours(CellSlot& slot) {
  if (CGridCellBase* cell = slot.Object()) {
    cell->SetTextClr(CLR_DEFAULT);
    cell->SetBackClr(CLR_DEFAULT);
  }
}

}  // namespace

// Serves rows and columns with one piece of code: a line runs along the changing count, other runs
// across it. The tails are expanded first, so the slot pointers below stay good while states are
// written.
void GridCore::SetFixedStates(bool rows, int oldCount, int newCount) {
  const unsigned fixedBit = rows ? GVIS_FIXEDROW : GVIS_FIXEDCOL;
  const int lines = rows ? m_nRows : m_nCols;        // along the changing count
  const int across = rows ? m_nCols : m_nRows;       // the other way
  const int otherFixed = rows ? m_nFixedCols : m_nFixedRows;
  ExpandTails();
  auto slotAt = [&](int line, int other) { return rows ? SlotAt(line, other) : SlotAt(other, line); };
  auto changeState = [&](int line, int other, unsigned add, unsigned remove) {
    const int row = rows ? line : other;
    const int col = rows ? other : line;
    StoreState(row, col, (StoredState(row, col) | add) & ~remove);
  };
  // This loop runs when the count grows, the next one when it shrinks; with equal counts neither
  // does.
  for (int line = oldCount; line < newCount; ++line) {
    for (int other = 0; other < across; ++other) {
      CellSlot* slot = slotAt(line, other);
      if (slot == nullptr || !slot->HasCell()) continue;
      changeState(line, other, GVIS_FIXED | fixedBit, 0);
      makeDefaultColours(*slot);
    }
  }
  for (int line = newCount; line < oldCount && line < lines; ++line) {
    for (int other = 0; other < across; ++other) {
      CellSlot* slot = slotAt(line, other);
      if (slot == nullptr || !slot->HasCell()) continue;
      // From 2 fixed rows to 1 with 1 fixed column, cell (1, 0) loses the row mark but stays fixed
      // by its column, while cell (1, 1) becomes an ordinary cell.
      if (other < otherFixed) {
        changeState(line, other, 0, fixedBit);  // still fixed the other way
      } else {
        changeState(line, other, 0, GVIS_FIXED | fixedBit);
        makeDefaultColours(*slot);
      }
    }
  }
}

void GridCore::ResetSizesToDefaultCell() {
  for (int row = 0; row < m_nRows; ++row) m_anRowHeight.SetSize(row, m_defCell.GetHeight());
  for (int col = 0; col < m_nCols; ++col) m_anColWidth.SetSize(col, m_defCell.GetWidth());
  ResetScrollBars();
}

// A height of 0 is allowed and hides the row: drawing, grid lines and auto-sizing skip it.
// SetColumnWidth treats 0 the same way.
bool GridCore::SetRowHeight(int row, int height) {
  if (row < 0 || row >= m_nRows || height < 0) return false;
  m_anRowHeight.SetSize(row, height);
  ResetScrollBars();
  return true;
}

bool GridCore::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= m_nCols || width < 0) return false;
  m_anColWidth.SetSize(col, width);
  ResetScrollBars();
  return true;
}

// Inserts before the given row, or appends for a negative one, and returns the index of the new
// row. Inserting among the fixed rows or past the last row is refused with -1.
int GridCore::InsertRow(const QString& heading, int row) {
  if (row >= 0 && (row < m_nFixedRows || row >= m_nRows)) return -1;
  m_cellTopLeft = CCellID();
  ClearSelectionAndFocus();
  // The heading needs a cell to go into, so an empty grid gets its first column.
  if (m_nCols == 0) SetColumnCount(1);

  const bool append = row < 0;
  if (append) row = m_nRows;
  int inserted = 0;
  try {
    // Inserting shifts the rows below; the row numbers of a tail would not follow.
    ExpandTails();
    if (!m_bVirtual) {
      for (; inserted < m_nCols; ++inserted) {
        std::vector<CellSlot>& column = m_cells[static_cast<size_t>(inserted)];
        column.insert(column.begin() + row, NewSlot(row, inserted));
      }
    }
    m_anRowHeight.Insert(row, 0);
  } catch (const std::bad_alloc&) {
    // The counter tells how many columns already hold the new slot. These alone are put back, so
    // the columns keep equal lengths.
    for (int col = 0; col < inserted; ++col) {
      std::vector<CellSlot>& column = m_cells[static_cast<size_t>(col)];
      column.erase(column.begin() + row);
    }
    return -1;
  }
  ++m_nRows;
  // Comes after the count is raised, because SetItemText refuses a row that is not valid yet.
  if (!m_bVirtual) SetItemText(row, 0, heading);

  int height = m_defFixedRowCell.GetHeight();
  if (!heading.isEmpty()) {
    CGridCellBase* cell = CellView(row, 0);
    // The row gets the height of its heading. Measuring may lower the cell's margin, and
    // KeepMeasuredMargin stores that because the cell can be a temporary view.
    height = cell != nullptr ? cell->GetTextExtent(heading).height() : 0;
    KeepMeasuredMargin(row, 0, cell);
  }
  m_anRowHeight.SetSize(row, height);
  ResetScrollBars();
  SetModified(true, -1, -1);
  return row;
}

// The cells are destroyed before their slots are erased, while their row numbers still match the
// selection's keys.
bool GridCore::DeleteRow(int row) {
  if (row < 0 || row >= m_nRows) return false;
  ClearSelectionAndFocus();
  if (!m_bVirtual) {
    ExpandTails();
    DestroyRowCells(row);
    for (std::vector<CellSlot>& column : m_cells)
      if (row < static_cast<int>(column.size())) column.erase(column.begin() + row);
  }
  m_anRowHeight.Erase(row);
  --m_nRows;
  // Deleting a fixed row leaves one fewer, so the next ordinary row does not become a heading.
  if (row < m_nFixedRows) --m_nFixedRows;
  m_cellTopLeft = CCellID();
  ResetScrollBars();
  SetModified(true, -1, -1);
  return true;
}

// The cells are destroyed while the counts still describe them; the counts go to 0 afterwards.
// Fixed counts go too, so they have to be set again when the grid is refilled.
bool GridCore::DeleteAllItems() {
  ClearSelectionAndFocus();
  m_anRowHeight.Clear();
  m_anColWidth.Clear();
  if (!m_bVirtual) {
    for (int row = 0; row < m_nRows; ++row) DestroyRowCells(row);
    m_cells.clear();
    m_tails.clear();
  }
  m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
  m_cellTopLeft = CCellID();
  ResetScrollBars();
  SetModified(true, -1, -1);
  return true;
}

// ====================================================================== cells

namespace {

// The grid's own cell classes, whose cells without data, image, colours,
// font or editor behave as their slot says; a class made elsewhere may do
// more and keeps its cells as objects.
bool keptAsSlot(const GridCellClass& cellClass) {
  return &cellClass == &CGridCell::Class() || &cellClass == &CGridCellMultiLine::Class() ||
         &cellClass == &CGridCellCombo::Class();
}

}  // namespace

// A slot names its class by one byte, the position in m_cellClasses. Entries are added at the end,
// so positions already handed out stay valid. Foreign classes, and any class once the table is
// full, give kNoClass, and the cell must then be an object.
std::uint8_t GridCore::ClassIndexOf(const GridCellClass& cellClass) {
  if (!keptAsSlot(cellClass)) return CellSlot::kNoClass;
  for (size_t i = 0; i < m_cellClasses.size(); ++i)
    if (m_cellClasses[i] == &cellClass) return static_cast<std::uint8_t>(i);
  if (m_cellClasses.size() >= CellSlot::kNoClass) return CellSlot::kNoClass;
  m_cellClasses.push_back(&cellClass);
  return static_cast<std::uint8_t>(m_cellClasses.size() - 1);
}

// Describes the cell as it is when newly made at this place. The fixed marks follow from the
// current fixed counts, so those must be right before slots are made.
CellSlot GridCore::NewSlot(int row, int col) {
  CellSlot slot;
  const GridCellClass* cellClass = m_pCellClass;
  const std::uint8_t index = cellClass != nullptr ? ClassIndexOf(*cellClass) : CellSlot::kNoClass;
  if (index == CellSlot::kNoClass) {
    // A class of its own kind keeps its cells as objects from the start.
    std::unique_ptr<CGridCellBase> cell = CreateCell(row, col);
    if (cell)
      slot.SetObject(cell.release());
    else
      slot.Clear();
    return slot;
  }
  slot.SetClassIndex(index);
  const bool fixedRow = row < m_nFixedRows;
  const bool fixedCol = col < m_nFixedCols;
  unsigned state = 0;
  if (fixedCol) state |= GVIS_FIXED | GVIS_FIXEDCOL;
  if (fixedRow) state |= GVIS_FIXED | GVIS_FIXEDROW;
  slot.SetState(static_cast<std::uint8_t>(state));
  // The format is copied from the default cell now; a later change of the default format does not
  // reach existing slots.
  slot.SetFormat(CGridCell::Format16(GetDefaultCell(fixedRow, fixedCol)->GetFormat()));
  return slot;
}

// Replaces the slot's compact values by a cell object that holds the same, and the slot owns it
// from then on. An object already there is returned as it is, an empty slot has none to give.
CGridCellBase* GridCore::Materialise(CellSlot& slot, int row, int col) const {
  if (slot.HasObject() || !slot.HasCell()) return slot.Object();
  std::unique_ptr<CGridCellBase> made = m_cellClasses[slot.ClassIndex()]->create();
  // Classes with an index are CGridCell or derived from it, as keptAsSlot decides, which is what
  // allows the cast.
  auto* cell = static_cast<CGridCell*>(made.get());
  cell->SetGrid(const_cast<GridCore*>(this));
  cell->SetCoords(row, col);
  cell->SetState(slot.State());
  cell->SetText(slot.Text());
  cell->SetStored(slot.Format(), slot.Margin());
  slot.SetObject(made.release());
  return cell;
}

// A cell for reading or drawing without making an object. Plain slots are copied into one shared
// view per class and bank, so the result lasts until the next call for the same class and bank,
// and changes made to it do not reach the slot. If the slot has an object, that object is
// returned.
CGridCellBase* GridCore::CellView(int row, int col, int bank) const {
  if (m_bVirtual) return IsValid(row, col) ? VirtualCell(row, col) : nullptr;
  const CellSlot* slot = ReadSlotAt(row, col);
  if (slot == nullptr || row >= m_nRows || col >= m_nCols || !slot->HasCell()) return nullptr;
  if (CGridCellBase* object = slot->Object()) return object;
  std::vector<std::unique_ptr<CGridCellBase>>& views = m_cellViews[bank];
  const size_t index = slot->ClassIndex();
  if (views.size() <= index) views.resize(index + 1);
  std::unique_ptr<CGridCellBase>& view = views[index];
  if (!view) {
    view = m_cellClasses[index]->create();
    view->SetGrid(const_cast<GridCore*>(this));
  }
  auto* cell = static_cast<CGridCell*>(view.get());
  // Everything a slot stores is written anew, since the view still holds the values of the cell it
  // showed last.
  cell->SetCoords(row, col);
  cell->SetState(slot->State());
  cell->SetText(SlotText(row, col, *slot));
  cell->SetStored(slot->Format(), slot->Margin());
  return cell;
}

// Measuring may lower the margin of a cell. On a view the change would be lost, so it is copied to
// the slot here; an object has kept it already.
void GridCore::KeepMeasuredMargin(int row, int col, const CGridCellBase* view, bool wholeTail) {
  const CellSlot* read = ReadSlotAt(row, col);
  if (read == nullptr || view == nullptr || read->HasObject() ||
      read->Margin() == static_cast<const CGridCell*>(view)->StoredMargin()) {
    return;
  }
  // If the caller measures all rows of the tail, the pattern takes the margin once for all of
  // them.
  if (wholeTail && InTail(row, col) && read == &m_tails[static_cast<size_t>(col)].like) {
    m_tails[static_cast<size_t>(col)].like.SetMargin(static_cast<const CGridCell*>(view)->StoredMargin());
    return;
  }
  CellSlot* slot = SlotAt(row, col);
  if (slot == nullptr || view == nullptr || slot->HasObject() || !slot->HasCell()) return;
  slot->SetMargin(static_cast<const CGridCell*>(view)->StoredMargin());
}

// Answers from the class index, so asking for a cell's class does not turn it into an object.
const GridCellClass* GridCore::ClassOf(int row, int col) const {
  if (m_bVirtual) {
    const CGridCellBase* cell = IsValid(row, col) ? VirtualCell(row, col) : nullptr;
    return cell != nullptr ? &cell->GetRuntimeClass() : nullptr;
  }
  const CellSlot* slot = ReadSlotAt(row, col);
  if (slot == nullptr || !slot->HasCell()) return nullptr;
  if (const CGridCellBase* object = slot->Object()) return &object->GetRuntimeClass();
  return m_cellClasses[slot->ClassIndex()];
}

// Gives a lasting object and creates it if needed, which costs memory for each cell asked. The
// grid's own reading goes through CellView or ReadSlotAt. In virtual mode the result is the one
// reused cell and changes with the next request.
CGridCellBase* GridCore::GetCell(int row, int col) const {
  if (!IsValid(row, col)) return nullptr;
  if (m_bVirtual) return VirtualCell(row, col);
  CellSlot* slot = SlotAt(row, col);
  return slot != nullptr ? Materialise(*slot, row, col) : nullptr;
}

CGridDefaultCell* GridCore::GetDefaultCell(bool fixedRow, bool fixedCol) const {
  if (fixedRow && fixedCol) return &m_defCornerCell;
  if (fixedRow) return &m_defFixedRowCell;
  if (fixedCol) return &m_defFixedColCell;
  return &m_defCell;
}

// Null where the class cannot be created or is not a cell class; the slot is then left empty.
std::unique_ptr<CGridCellBase> GridCore::CreateCell(int row, int col) {
  if (m_pCellClass == nullptr || m_pCellClass->create == nullptr ||
      !m_pCellClass->IsDerivedFrom(CGridCellBase::Class())) {
    return nullptr;
  }
  std::unique_ptr<CGridCellBase> cell = m_pCellClass->create();
  cell->SetGrid(this);
  cell->SetCoords(row, col);
  unsigned state = cell->GetState();
  if (col < m_nFixedCols) state |= GVIS_FIXED | GVIS_FIXEDCOL;
  if (row < m_nFixedRows) state |= GVIS_FIXED | GVIS_FIXEDROW;
  cell->SetState(state);
  // The state has to be set by now, as the cell finds its default cell through the fixed marks.
  if (const CGridDefaultCell* def = cell->GetDefaultCell()) cell->SetFormat(def->GetFormat());
  return cell;
}

void GridCore::DestroyCell(int row, int col) {
  if (InTail(row, col)) {
    ColumnTail& tail = m_tails[static_cast<size_t>(col)];
    // Only a changed row has something of its own to clear; the pattern must stay as it is, since
    // the other rows still use it.
    if (tail.changed.count(row) != 0) {
      SetItemState(row, col, 0);
      tail.changed.erase(row);
    }
    // The others go with their tail: a cell of it has no entry of its own in
    // the selection (selecting one gives it a slot).
    m_selection.erase(SelectionKey(row, col));
    return;
  }
  CellSlot* slot = SlotAt(row, col);
  if (slot == nullptr) return;
  // Through SetItemState, so the cell leaves the selection map too.
  SetItemState(row, col, 0);
  // Clearing comes last: SetItemState needs the cell to still be there.
  slot->Clear();
}

// Changes the class of one cell and keeps its content. A plain slot just gets another class index;
// a cell with an object, or a class that cannot be a slot, gets a new object filled by assignment.
// Refused in virtual mode.
bool GridCore::SetCellType(int row, int col, const GridCellClass& cellClass) {
  if (m_bVirtual || !IsValid(row, col)) return false;
  if (cellClass.create == nullptr || !cellClass.IsDerivedFrom(CGridCellBase::Class())) return false;
  CellSlot* slot = SlotAt(row, col);
  if (slot == nullptr) return false;
  // An existing object may hold colours, an image or data that a slot has no room for, so it is
  // replaced by another object.
  const std::uint8_t index = slot->HasObject() ? CellSlot::kNoClass : ClassIndexOf(cellClass);
  if (index != CellSlot::kNoClass) {
    // A plain cell's copy keeps text and state and takes the format and
    // margin it showed as its own.
    if (!slot->HasCell()) {
      slot->SetClassIndex(index);
      return true;
    }
    // Through the view an inherited format or margin comes out as its actual value, matching what
    // the assignment in the other path copies.
    const CGridCellBase* view = CellView(row, col);
    const std::uint16_t format = CGridCell::Format16(view->GetFormat());
    const std::uint16_t margin = CGridCell::Margin16(view->GetMargin());
    slot->SetFormat(format);
    slot->SetMargin(margin);
    slot->SetClassIndex(index);
    return true;
  }
  std::unique_ptr<CGridCellBase> newCell = cellClass.create();
  if (CGridCellBase* old = slot->HasCell() ? Materialise(*slot, row, col) : nullptr)
    *newCell = *old;
  else
    newCell->SetGrid(this);
  newCell->SetCoords(row, col);
  slot->SetObject(newCell.release());
  return true;
}

// Fills the fields named by the mask and leaves the rest of the item alone. Reading goes through a
// view, so no object is created.
bool GridCore::GetItem(GV_ITEM* item) const {
  if (item == nullptr) return false;
  const CGridCellBase* cell = CellView(item->row, item->col);
  if (cell == nullptr) return false;
  if (item->mask & GVIF_TEXT) item->strText = cell->GetText();
  if (item->mask & GVIF_PARAM) item->lParam = cell->GetData();
  if (item->mask & GVIF_IMAGE) item->iImage = cell->GetImage();
  if (item->mask & GVIF_STATE) item->nState = cell->GetState();
  if (item->mask & GVIF_FORMAT) item->nFormat = cell->GetFormat();
  if (item->mask & GVIF_BKCLR) item->crBkClr = cell->GetBackClr();
  if (item->mask & GVIF_FGCLR) item->crFgClr = cell->GetTextClr();
  if (item->mask & GVIF_FONT) {
    if (const LOGFONT* font = cell->GetFont()) item->lfFont = *font;
  }
  if (item->mask & GVIF_MARGIN) item->nMargin = cell->GetMargin();
  return true;
}

bool GridCore::SetItem(const GV_ITEM* item) {
  if (item == nullptr || m_bVirtual || !IsValid(item->row, item->col)) return false;
  CellSlot* slot = SlotAt(item->row, item->col);
  if (slot == nullptr || !slot->HasCell()) return false;
  // Text, state, format and margin fit a slot; anything else makes the
  // cell an object.
  constexpr unsigned kSlotFields = GVIF_TEXT | GVIF_STATE | GVIF_FORMAT | GVIF_MARGIN;
  // May be null for a plain slot. The fields below that use it unchecked are those whose mask bits
  // have made the object here; format and margin test for it.
  CGridCellBase* cell = (item->mask & ~kSlotFields) != 0 ? Materialise(*slot, item->row, item->col) : slot->Object();
  SetModified(true, item->row, item->col);
  if (item->mask & GVIF_TEXT) slot->SetText(item->strText);
  if (item->mask & GVIF_PARAM) cell->SetData(item->lParam);
  if (item->mask & GVIF_IMAGE) cell->SetImage(item->iImage);
  // The state of the item replaces the whole stored state, including the modified mark set a few
  // lines above.
  if (item->mask & GVIF_STATE) SetItemState(item->row, item->col, item->nState);
  if (item->mask & GVIF_FORMAT) {
    if (cell != nullptr)
      cell->SetFormat(item->nFormat);
    else
      slot->SetFormat(CGridCell::Format16(item->nFormat));
  }
  if (item->mask & GVIF_BKCLR) cell->SetBackClr(item->crBkClr);
  if (item->mask & GVIF_FGCLR) cell->SetTextClr(item->crFgClr);
  if (item->mask & GVIF_FONT) cell->SetFont(&item->lfFont);
  if (item->mask & GVIF_MARGIN) {
    if (cell != nullptr)
      cell->SetMargin(item->nMargin);
    else
      slot->SetMargin(CGridCell::Margin16(item->nMargin));
  }
  return true;
}

// A numbered row makes its text here, and no slot is created by asking.
QString GridCore::GetItemText(int row, int col) const {
  if (m_bVirtual) {
    const CGridCellBase* cell = GetCell(row, col);
    return cell != nullptr ? cell->GetText() : QString();
  }
  const CellSlot* slot = IsValid(row, col) ? ReadSlotAt(row, col) : nullptr;
  return slot != nullptr && slot->HasCell() ? SlotText(row, col, *slot) : QString();
}

// Giving one row of a tail its own text takes it out of the pattern. Text written in the sort
// column also ends the sorting mark, through SetModified.
bool GridCore::SetItemText(int row, int col, const QString& text) {
  if (m_bVirtual || !IsValid(row, col)) return false;
  CellSlot* slot = SlotAt(row, col);
  if (slot == nullptr || !slot->HasCell()) return false;
  slot->SetText(text);
  SetModified(true, row, col);
  return true;
}

namespace {

// A cell's text becomes the number, with the format; the cell is marked
// modified.
void NumberSlot(CellSlot& slot, std::int64_t number, unsigned format) {
  slot.SetNumber(number);
  if (CGridCellBase* cell = slot.Object()) {
    cell->SetFormat(format);
    cell->SetState(cell->GetState() | GVIS_MODIFIED);
  } else {
    slot.SetFormat(CGridCell::Format16(format));
    slot.SetState(static_cast<std::uint8_t>(slot.State() | GVIS_MODIFIED));
  }
}

}  // namespace

// Gives each row from fromRow on its own number, row plus offset: with an offset of 0, rows 1 and
// 2 read "1" and "2". Where the rows are alike this costs one pattern, however many there are;
// otherwise each slot is written.
void GridCore::NumberRows(int col, int fromRow, std::int64_t offset, unsigned format) {
  if (m_bVirtual || col < 0 || col >= m_nCols) return;
  if (col == m_nSortCol) SetSortColumn(-1);
  fromRow = std::max(fromRow, 0);
  if (fromRow >= m_nRows) return;
  std::vector<CellSlot>& column = m_cells[static_cast<size_t>(col)];
  ColumnTail& tail = m_tails[static_cast<size_t>(col)];
  // The rows numbered become the column's tail where they are alike: the
  // numbers are made when read, no slot per row.
  if (TailOf(col) != nullptr) {
    // Three cases for an existing tail. If numbering starts inside it, the rows before become
    // slots. If it starts earlier and the slots between match, they join the tail. If they do not
    // match, the tail is given up.
    if (fromRow >= tail.from)
      ExpandTailUpTo(col, fromRow);
    else if (SlotsAlike(col, fromRow, tail.from, tail.like))
      column.resize(static_cast<size_t>(fromRow));
    else
      ExpandTail(col);
  } else if (static_cast<int>(column.size()) > fromRow &&
             SlotsAlike(col, fromRow, static_cast<int>(column.size()), column[static_cast<size_t>(fromRow)])) {
    // With no tail yet, the first row to be numbered supplies the pattern, and the slots from
    // there on are dropped.
    CellSlot& first = column[static_cast<size_t>(fromRow)];
    tail.like.SetClassIndex(first.ClassIndex());
    tail.like.SetMargin(first.Margin());
    tail.like.SetState(first.State());
    column.resize(static_cast<size_t>(fromRow));
  }
  // The column now ends just before fromRow, so everything from there belongs to the tail.
  if (TailOf(col) != nullptr || static_cast<int>(column.size()) == fromRow) {
    tail.from = fromRow;
    tail.numbered = true;
    tail.offset = offset;
    // The text stays empty since SlotText makes the number; storing one here would be wrong for
    // every other row.
    tail.like.SetText(QString());
    tail.like.SetState(static_cast<std::uint8_t>(tail.like.State() | GVIS_MODIFIED));
    tail.like.SetFormat(CGridCell::Format16(format));
    // Rows with their own slot do not read the pattern and are numbered one by one.
    for (auto& [row, slot] : tail.changed) NumberSlot(slot, row + offset, format);
    // Gives memory back after many slots were dropped: 1000 remaining slots shrink when the column
    // has room for more than 2064.
    if (column.capacity() > 2 * column.size() + 64) column.shrink_to_fit();
    m_bModified = true;
    return;
  }
  // The rows differ in class, margin or state, so each keeps its slot and gets its number written
  // into it.
  for (int row = fromRow; row < m_nRows; ++row) {
    CellSlot& slot = column[static_cast<size_t>(row)];
    if (!slot.HasCell()) continue;
    NumberSlot(slot, row + offset, format);
    m_bModified = true;
  }
}

// The state as stored with the cell. A cell inside the selected range does not show as selected
// here; GetItemState adds that.
unsigned GridCore::StoredState(int row, int col) const {
  if (m_bVirtual) {
    const CGridCellBase* cell = GetCell(row, col);
    return cell != nullptr ? cell->GetState() : 0;
  }
  const CellSlot* slot = ReadSlotAt(row, col);
  if (slot == nullptr || !slot->HasCell()) return 0;
  if (const CGridCellBase* cell = slot->Object()) return cell->GetState();
  return slot->State();
}

void GridCore::StoreState(int row, int col, unsigned state) {
  // Writing the state a row already shares with its tail would needlessly give it a slot.
  if (InTail(row, col) && ReadSlotAt(row, col) == &m_tails[static_cast<size_t>(col)].like &&
      state == m_tails[static_cast<size_t>(col)].like.State()) {
    return;
  }
  CellSlot* slot = SlotAt(row, col);
  if (slot == nullptr || !slot->HasCell()) return;
  // A slot keeps eight bits of state.
  if (!slot->HasObject() && state <= 0xFFu) {
    slot->SetState(static_cast<std::uint8_t>(state));
    return;
  }
  // Bits beyond the grid's own are kept by the cell's object.
  Materialise(*slot, row, col)->SetState(state);
}

// Adds the selection mark for cells the range covers, since the range does not mark them one by
// one.
unsigned GridCore::GetItemState(int row, int col) const {
  if (!IsValid(row, col)) return 0;
  const CellSlot* slot = ReadSlotAt(row, col);
  if (!m_bVirtual && (slot == nullptr || !slot->HasCell())) return 0;
  if (m_bVirtual && GetCell(row, col) == nullptr) return 0;
  return StoredState(row, col) | (m_selRange.InRange(row, col) ? GVIS_SELECTED : 0u);
}

// Keeps the stored mark and the selection map in step, so selection changes of single cells should
// pass through here. In a virtual grid the map is updated but the result is false, as there is no
// cell to store in.
bool GridCore::SetItemState(int row, int col, unsigned state) {
  const auto hasCell = [&] {
    const CellSlot* slot = IsValid(row, col) ? ReadSlotAt(row, col) : nullptr;
    return slot != nullptr && slot->HasCell();
  };
  if (m_selRange.InRange(row, col)) {
    // A cell of the selected range: the range says it is selected.
    if (state & GVIS_SELECTED) {
      if (m_bVirtual || !hasCell()) return false;
      // The mark is left out, or the cell would stay selected after the range is gone.
      StoreState(row, col, state & ~GVIS_SELECTED);
      return true;
    }
    // Leaving the range: the range becomes single cells.
    MaterializeSelectedRange();
  }
  // Asked before the new state is stored, since the answer for an ordinary grid is read from that
  // very state.
  const bool selectedNow = IsCellSelected(row, col);
  if (selectedNow && !(state & GVIS_SELECTED)) {
    m_selection.erase(SelectionKey(row, col));
  } else if (!selectedNow && (state & GVIS_SELECTED)) {
    m_selection[SelectionKey(row, col)] = CCellID(row, col);
  }
  if (m_bVirtual || !hasCell()) return false;
  StoreState(row, col, state);
  return true;
}

// A cell without an object has no colour of its own and reports CLR_DEFAULT; a missing cell gives
// 0.
COLORREF GridCore::GetItemBkColour(int row, int col) const {
  if (m_bVirtual) {
    const CGridCellBase* cell = GetCell(row, col);
    return cell != nullptr ? cell->GetBackClr() : 0;
  }
  const CellSlot* slot = IsValid(row, col) ? ReadSlotAt(row, col) : nullptr;
  if (slot == nullptr || !slot->HasCell()) return 0;
  const CGridCellBase* cell = slot->Object();
  return cell != nullptr ? cell->GetBackClr() : CLR_DEFAULT;
}

// Goes through GetCell, so the cell becomes an object, which is where a colour can be kept.
bool GridCore::SetItemBkColour(int row, int col, COLORREF colour) {
  if (m_bVirtual) return false;
  CGridCellBase* cell = GetCell(row, col);
  if (cell == nullptr) return false;
  cell->SetBackClr(colour);
  return true;
}

// Negative indices mean the whole grid, otherwise one cell. Marking a cell marks the grid as well;
// unmarking one leaves the grid's mark alone. A change to the sort column, or to no particular
// column, ends the sorting mark.
void GridCore::SetModified(bool modified, int row, int col) {
  if (col < 0 || col == m_nSortCol) SetSortColumn(-1);
  if (row >= 0 && col >= 0) {
    if (modified) {
      SetItemState(row, col, GetItemState(row, col) | GVIS_MODIFIED);
      m_bModified = true;
    } else {
      SetItemState(row, col, GetItemState(row, col) & ~GVIS_MODIFIED);
    }
  } else {
    m_bModified = modified;
  }
  // Reached with the grid unmodified: the marks of all cells are then cleared, a tail's rows in
  // one go through their pattern.
  if (m_bModified || m_bVirtual) return;
  const auto unmark = [](CellSlot& slot) {
    if (CGridCellBase* cell = slot.Object())
      cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
    else
      slot.SetState(static_cast<std::uint8_t>(slot.State() & ~GVIS_MODIFIED));
  };
  for (ColumnTail& tail : m_tails) {
    unmark(tail.like);
    for (auto& [row, slot] : tail.changed) unmark(slot);
  }
  for (std::vector<CellSlot>& column : m_cells)
    for (CellSlot& slot : column) unmark(slot);
}

bool GridCore::IsValid(const CCellRange& range) const {
  return range.IsValid() && range.GetMaxRow() < m_nRows && range.GetMaxCol() < m_nCols;
}

bool GridCore::IsCellEditable(int row, int col) const {
  return m_bEditable && !(GetItemState(row, col) & GVIS_READONLY);
}

bool GridCore::IsItemEditing(int row, int col) const {
  if (m_bVirtual) {
    const CGridCellBase* cell = GetCell(row, col);
    return cell != nullptr && cell->IsEditing();
  }
  // Only an object has an editor.
  const CellSlot* slot = IsValid(row, col) ? ReadSlotAt(row, col) : nullptr;
  const CGridCellBase* cell = slot != nullptr ? slot->Object() : nullptr;
  return cell != nullptr && cell->IsEditing();
}

// The range is asked first, as its cells carry no mark of their own; then the map in virtual mode
// or the stored mark otherwise. A grid that is not selectable reports nothing as selected.
bool GridCore::IsCellSelected(int row, int col) const {
  if (!m_bSelectable) return false;
  if (m_selRange.InRange(row, col)) return IsValid(row, col);
  // The cell itself must not be asked here: VirtualCell calls this function while it fills the
  // cell, and the two would call each other without end.
  if (m_bVirtual) return m_selection.count(SelectionKey(row, col)) != 0;
  if (!IsValid(row, col)) return false;
  return (StoredState(row, col) & GVIS_SELECTED) != 0;
}

// Looks at the focus cell only. A cell without an object has no editor, so none is created just to
// end one.
void GridCore::EndEditing() {
  if (!IsValid(m_cellFocus)) return;
  if (m_bVirtual) {
    if (CGridCellBase* cell = GetCell(m_cellFocus.row, m_cellFocus.col)) cell->EndEdit();
    return;
  }
  const CellSlot* slot = ReadSlotAt(m_cellFocus.row, m_cellFocus.col);
  if (CGridCellBase* cell = slot != nullptr ? slot->Object() : nullptr) cell->EndEdit();
}

void GridCore::SetVirtualMode(bool virtualMode) {
  // Before the flag changes, because the slots are freed only while the grid is not virtual.
  DeleteAllItems();
  m_bVirtual = virtualMode;
}

void GridCore::SetCallbackFunc(CellCallback callback, LPARAM arg) {
  m_pfnCellCallback = std::move(callback);
  m_lCallbackArg = arg;
}

// Builds the cell of a virtual grid. The request starts with the default cell's values and the
// state the grid knows, the callback or else the owner overwrites what differs, and the result
// goes into one reused cell. That cell is good until the next request.
CGridCellBase* GridCore::VirtualCell(int row, int col) const {
  GV_DISPINFO info;
  info.hwndFrom = GetWindow();
  info.idFrom = m_nID;
  info.code = GVN_GETDISPINFO;
  GV_ITEM& item = info.item;
  item.row = row;
  item.col = col;
  item.mask = 0xFFFFFFFFu;
  item.nState = 0;
  // Selection, fixed marks and focus come from the grid, which is the one that keeps them in
  // virtual mode.
  if (IsCellSelected(row, col)) item.nState |= GVIS_SELECTED;
  const bool fixedRow = row < m_nFixedRows;
  const bool fixedCol = col < m_nFixedCols;
  if (fixedRow) item.nState |= GVIS_FIXED | GVIS_FIXEDROW;
  if (fixedCol) item.nState |= GVIS_FIXED | GVIS_FIXEDCOL;
  if (CCellID(row, col) == m_cellFocus) item.nState |= GVIS_FOCUSED;
  const CGridDefaultCell* def = GetDefaultCell(fixedRow, fixedCol);
  item.nFormat = def->GetFormat();
  item.iImage = def->GetImage();
  item.crBkClr = def->GetBackClr();
  item.crFgClr = def->GetTextClr();
  item.lParam = def->GetData();
  if (const LOGFONT* font = def->GetFont()) item.lfFont = *font;
  item.nMargin = def->GetMargin();

  if (m_pfnCellCallback)
    m_pfnCellCallback(&info, m_lCallbackArg);
  else
    SendDisplayRequestToParent(&info);

  if (!m_pVirtualCell) m_pVirtualCell = std::make_unique<CGridCell>();
  CGridCellBase& cell = *m_pVirtualCell;
  // Every value is set at each request, so nothing stays behind from the cell requested before.
  cell.SetState(item.nState);
  cell.SetFormat(item.nFormat);
  cell.SetImage(item.iImage);
  cell.SetBackClr(item.crBkClr);
  cell.SetTextClr(item.crFgClr);
  cell.SetData(item.lParam);
  cell.SetFont(&item.lfFont);
  cell.SetMargin(item.nMargin);
  cell.SetText(item.strText);
  cell.SetGrid(const_cast<GridCore*>(this));
  return &cell;
}

// ====================================================================== focus, selection

CCellID GridCore::SetFocusCell(int row, int col) {
  // Returns the cell that had the focus. A request for a fixed cell moves to the first ordinary
  // one: with one fixed row and column, (0, 0) becomes (1, 1). An index of -1 means no focus and
  // is left as it is.
  const CCellID previous = m_cellFocus;
  CCellID cell(row, col);
  if (cell == m_cellFocus) return previous;
  // The focus never lies in a fixed cell.
  if (cell.row != -1 && cell.row < m_nFixedRows) cell.row = m_nFixedRows;
  if (cell.col != -1 && cell.col < m_nFixedCols) cell.col = m_nFixedCols;
  m_cellFocus = cell;

  // Headings are redrawn just where they change: a move within a row leaves the row's heading as
  // it was and redraws those of the two columns.
  auto redrawHeadings = [this](const CCellID& at, const CCellID& other) {
    if (!m_bMarkFocusHeadings) return;
    if (at.col != other.col) {
      for (int r = 0; r < m_nFixedRows; ++r) RedrawCell(r, at.col);
    }
    if (at.row != other.row) {
      for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(at.row, c);
    }
  };
  // The old cell may have gone, for example after rows were removed.
  if (IsValid(previous)) {
    SetItemState(previous.row, previous.col, GetItemState(previous.row, previous.col) & ~GVIS_FOCUSED);
    RedrawCell(previous);
    redrawHeadings(previous, cell);
  }
  if (IsValid(cell)) {
    SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_FOCUSED);
    RedrawCell(cell);
    redrawHeadings(cell, previous);
  }
  return previous;
}

// With select set, the rectangle replaces the present selection, apart from the kept cells, which
// are selected again. Without it the rectangle is taken out of the selection. Bounds inside the
// fixed part are moved to the first ordinary row or column.
void GridCore::SetSelectedRange(const CCellRange& range, bool /*forceRepaint*/, bool select) {
  if (!m_bSelectable) return;
  const CCellRange visible = HasWindow() ? GetVisibleNonFixedCellRange() : CCellRange();
  // A negative bound means "none" and must not be raised to a real index.
  auto raise = [](int bound, int fixedCount) { return bound >= 0 ? std::max(bound, fixedCount) : bound; };
  const CCellRange target(raise(range.GetMinRow(), m_nFixedRows), raise(range.GetMinCol(), m_nFixedCols),
                          raise(range.GetMaxRow(), m_nFixedRows), raise(range.GetMaxCol(), m_nFixedCols));

  if (select) {
    // A copy, because the loop takes entries out of the map it would be walking.
    std::vector<std::pair<std::uint64_t, CCellID>> previous(m_selection.begin(), m_selection.end());
    for (const auto& [key, cell] : previous) {
      if (!IsValid(cell)) {
        m_selection.erase(key);
        continue;
      }
      SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~GVIS_SELECTED);
      if (!target.InRange(cell) && visible.InRange(cell)) InvalidateCellRect(cell.row, cell.col);
    }
    const CCellRange previousRange = m_selRange;
    // The old range is dropped first and then repainted where it shows. What the new range covers
    // is left out, as it stays selected.
    m_selRange = kNoRange;
    InvalidateVisiblePart(previousRange, visible, target);
    // This is where a call that merely clears the selection ends.
    if (target.GetMinRow() < 0 && !(m_bWholeRows && m_bOneRowOnly)) return;
    if (target.GetMinCol() >= 0 && target.GetMaxRow() >= 0 && target.GetMaxCol() >= 0) {
      std::vector<CCellID> kept;
      kept.reserve(m_keptSelection.size());
      for (const auto& entry : m_keptSelection) kept.push_back(entry.second);
      for (const CCellID& cell : kept) {
        if (!IsValid(cell)) continue;
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_SELECTED);
        if (visible.InRange(cell)) InvalidateCellRect(cell.row, cell.col);
      }
    }
  }

  if (!IsValid(target)) return;
  if (select && !HasSelectedRange()) {
    // The rectangle is kept as a range, not one entry per cell; single
    // cells inside it give way to it.
    std::vector<CCellID> covered;
    // Collected first, since SetItemState changes the map. A cell both in the range and in the map
    // would be counted twice by GetSelectedCount.
    for (const auto& entry : m_selection)
      if (target.InRange(entry.second)) covered.push_back(entry.second);
    for (const CCellID& cell : covered) {
      SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~GVIS_SELECTED);
    }
    m_selRange = target;
    // The last argument is a range that contains no cell, so nothing is left out.
    InvalidateVisiblePart(target, visible, CCellRange(0, 0, -1, -1));
    return;
  }
  // Taking cells out goes one by one. The first that lies in the selected range makes SetItemState
  // split the range into single entries.
  for (int row = target.GetMinRow(); row <= target.GetMaxRow(); ++row) {
    for (int col = target.GetMinCol(); col <= target.GetMaxCol(); ++col) {
      if (IsCellSelected(row, col) == select) continue;
      const unsigned state = GetItemState(row, col);
      SetItemState(row, col, select ? state | GVIS_SELECTED : state & ~GVIS_SELECTED);
      if (visible.InRange(row, col)) InvalidateCellRect(row, col);
    }
  }
}

bool GridCore::HasSelectedRange() const { return m_selRange.IsValid(); }

// Repaints the overlap of range and visible part, so the cost follows the screen: for rows 0 to
// 99999 with 10 to 30 visible, 21 rows are visited.
void GridCore::InvalidateVisiblePart(const CCellRange& range, const CCellRange& visible, const CCellRange& except) {
  if (!HasWindow()) return;
  const int firstRow = std::max(range.GetMinRow(), visible.GetMinRow());
  const int lastRow = std::min(range.GetMaxRow(), visible.GetMaxRow());
  const int firstCol = std::max(range.GetMinCol(), visible.GetMinCol());
  const int lastCol = std::min(range.GetMaxCol(), visible.GetMaxCol());
  for (int row = std::max(firstRow, 0); row <= lastRow; ++row)
    for (int col = std::max(firstCol, 0); col <= lastCol; ++col)
      if (!except.InRange(row, col)) InvalidateCellRect(row, col);
}

// Turns the range into single selected cells, so that some of them can change or go. The cost
// grows with the number of cells in the range, which is why it waits until that is needed.
void GridCore::MaterializeSelectedRange() {
  if (!HasSelectedRange()) {
    m_selRange = kNoRange;
    return;
  }
  const CCellRange range = m_selRange;
  // The range is given up first; its cells are selected by their own entries from here on.
  m_selRange = kNoRange;
  m_selection.reserve(m_selection.size() + static_cast<size_t>(range.GetMaxRow() - range.GetMinRow() + 1) *
                                                static_cast<size_t>(range.GetMaxCol() - range.GetMinCol() + 1));
  for (int row = range.GetMinRow(); row <= std::min(range.GetMaxRow(), m_nRows - 1); ++row) {
    for (int col = range.GetMinCol(); col <= std::min(range.GetMaxCol(), m_nCols - 1); ++col) {
      m_selection[SelectionKey(row, col)] = CCellID(row, col);
      // Map and stored mark are written together, as SetItemState keeps them. A virtual grid has
      // no stored mark.
      if (!m_bVirtual) StoreState(row, col, StoredState(row, col) | GVIS_SELECTED);
    }
  }
}

// The range is compared by its bounds; single cells are in no order, so the map has to be
// searched.
bool GridCore::SelectionTouchesRows(int low, int high) const {
  if (HasSelectedRange() && m_selRange.GetMaxRow() >= low && m_selRange.GetMinRow() <= high) return true;
  return std::any_of(m_selection.begin(), m_selection.end(),
                     [&](const auto& entry) { return entry.second.row >= low && entry.second.row <= high; });
}

// Lists range and single cells together in a new map, one entry per cell, so a large range makes
// it costly.
std::unordered_map<std::uint64_t, CCellID> GridCore::Selection() const {
  std::unordered_map<std::uint64_t, CCellID> all = m_selection;
  if (HasSelectedRange()) {
    for (int row = m_selRange.GetMinRow(); row <= m_selRange.GetMaxRow(); ++row)
      for (int col = m_selRange.GetMinCol(); col <= m_selRange.GetMaxCol(); ++col)
        all[SelectionKey(row, col)] = CCellID(row, col);
  }
  return all;
}

// Range and map do not overlap, so their sizes add up: rows 0 to 9 of 3 columns and 2 single cells
// give 32. The product is 64-bit and the result is held at the int limit.
int GridCore::GetSelectedCount() const {
  const std::int64_t inRange =
      HasSelectedRange() ? std::int64_t{m_selRange.GetMaxRow() - m_selRange.GetMinRow() + 1} *
                               (m_selRange.GetMaxCol() - m_selRange.GetMinCol() + 1)
                         : 0;
  return static_cast<int>(std::min<std::int64_t>(inRange + static_cast<std::int64_t>(m_selection.size()), INT32_MAX));
}

void GridCore::ResetSelectedRange() { ClearSelectionAndFocus(); }

// The smallest range around everything selected, which may include cells that are not. With no
// selection the bounds come back reversed, which is not a valid range.
CCellRange GridCore::GetSelectedCellRange() const {
  if (m_selection.empty() && !HasSelectedRange()) return CCellRange(m_nRows, m_nCols, -1, -1);
  // Starting from reversed bounds, the first cell sets all four.
  CCellRange range = HasSelectedRange() ? m_selRange : CCellRange(INT32_MAX, INT32_MAX, -1, -1);
  for (const auto& entry : m_selection) {
    const CCellID& cell = entry.second;
    range.SetMinRow(std::min(range.GetMinRow(), cell.row));
    range.SetMinCol(std::min(range.GetMinCol(), cell.col));
    range.SetMaxRow(std::max(range.GetMaxRow(), cell.row));
    range.SetMaxCol(std::max(range.GetMaxCol(), cell.col));
  }
  return range;
}

// Row 0 of both the old and the new column is repainted, because the mark is drawn there. A column
// of -1 means unsorted.
void GridCore::SetSortColumn(int col) {
  if (m_nSortCol == col) return;
  if (m_nSortCol >= 0) RedrawCell(0, m_nSortCol);
  m_nSortCol = col;
  if (m_nSortCol >= 0) RedrawCell(0, m_nSortCol);
}

// ====================================================================== fonts, colours

void GridCore::SetFont(const QFont& font, bool redraw) {
  const LOGFONT record{font, 0};
  // Only the default cells change. Cells with a font of their own keep it, and row and column
  // sizes stay until they are measured or set again.
  for (CGridDefaultCell* cell : {&m_defCell, &m_defFixedColCell, &m_defFixedRowCell, &m_defCornerCell}) {
    cell->SetFont(&record);
  }
  FontChanged(font);
  if (redraw) Refresh();
}

// Replaces a default cell's colour only if it still equals the old system colour, so colours
// chosen by the program survive. The old values must be saved before ReadSysColours overwrites
// them.
void GridCore::OnSysColorChange() {
  const COLORREF oldText = m_crSysWindowText;
  const COLORREF oldWindow = m_crSysWindow;
  const COLORREF oldFace = m_crSysButtonFace;
  const COLORREF oldShadow = m_crSysButtonShadow;
  ReadSysColours();
  for (CGridDefaultCell* cell : {&m_defCell, &m_defFixedColCell, &m_defFixedRowCell, &m_defCornerCell}) {
    if (cell->GetTextClr() == oldText) cell->SetTextClr(m_crSysWindowText);
    if (cell->GetBackClr() == oldWindow)
      cell->SetBackClr(m_crSysWindow);
    else if (cell->GetBackClr() == oldFace)
      cell->SetBackClr(m_crSysButtonFace);  // headings follow the button face too
  }
  if (m_crBackground == oldShadow) m_crBackground = m_crSysButtonShadow;
  Refresh();
}

// ====================================================================== geometry

bool GridCore::GetCellOrigin(int row, int col, QPoint* point) {
  // The top left pixel of a cell in the client area. Fixed cells count from the edge, others from
  // the first scrolled index behind the fixed part: with 50 fixed pixels and column 3 leftmost,
  // column 5 starts at 50 plus the widths of 3 and 4. A cell scrolled off before that gives false;
  // one past the far edge still has an origin.
  if (!IsValid(row, col)) return false;
  CCellID topLeft;
  if (row >= m_nFixedRows || col >= m_nFixedCols) topLeft = GetTopleftNonFixedCell();
  if (row >= m_nFixedRows && row < topLeft.row) return false;
  if (col >= m_nFixedCols && col < topLeft.col) return false;
  const std::int64_t x = col < m_nFixedCols ? m_anColWidth.Prefix(col)
                                             : GetFixedColumnWidth() + m_anColWidth.Sum(topLeft.col, col);
  const std::int64_t y = row < m_nFixedRows ? m_anRowHeight.Prefix(row)
                                             : GetFixedRowHeight() + m_anRowHeight.Sum(topLeft.row, row);
  if (point != nullptr) *point = QPoint(toInt(x), toInt(y));
  return true;
}

// Right and bottom are the cell's last pixels: a column 20 wide at 50 gives 50 to 69. Filling or
// invalidating needs 1 added to both.
bool GridCore::GetCellRect(int row, int col, CRect* rect) {
  QPoint origin;
  if (!GetCellOrigin(row, col, &origin)) return false;
  if (rect != nullptr) {
    rect->left = origin.x();
    rect->top = origin.y();
    rect->right = origin.x() + GetColumnWidth(col) - 1;
    rect->bottom = origin.y() + GetRowHeight(row) - 1;
  }
  return true;
}

namespace {

// The index under a pixel position along one axis: inside the fixed part by
// the fixed sizes, else counted from the first scrolled index.
int indexAt(const SizeAxis& axis, int pos, int fixedCount, int firstScrolled, bool allowFixed) {
  if (pos < 0) return -1;
  const std::int64_t fixedSize = axis.Prefix(fixedCount);
  if (pos < fixedSize) {
    if (!allowFixed) return -1;
    // Sizes 10, 20, 30 start at 0, 10, 30. Position 10 has 30 as the first start above it, so it
    // belongs to index 1. Indices of size 0 are passed over, since their start is not above the
    // position.
    return std::min(axis.FirstPrefixAbove(pos) - 1, fixedCount);
  }
  if (firstScrolled < 0) return -1;
  // The position is turned into one along the whole axis before the search. Past the last index
  // the result is -1.
  const int index = axis.FirstPrefixAbove(pos - fixedSize + axis.Prefix(firstScrolled)) - 1;
  return index >= axis.Count() ? -1 : std::max(index, firstScrolled);
}

// The first scrolled index at a scroll position: the first one whose start
// lies at or past the position, never beyond the last index.
int firstScrolledAt(const SizeAxis& axis, int fixedCount, int position) {
  // With rows of 20 and a position of 30 the first row shown starts at 40. Rows are not shown cut
  // at the top, so small scroll steps may leave the view unchanged.
  int index = std::max(axis.FirstPrefixAtLeast(axis.Prefix(fixedCount) + position), fixedCount);
  return std::min(index, std::max(fixedCount, axis.Count() - 1));
}

// The last index shown from a first scrolled index when the client ends at
// clientEnd, and where the shown indices end in pixels.
std::pair<int, int> lastShown(const SizeAxis& axis, int firstScrolled, int fixedSize, int clientEnd) {
  const int count = axis.Count();
  if (firstScrolled >= count) return {count - 1, fixedSize};
  // With starts 0, 20, 40, 60, no fixed part and a client ending at 50, index 2 is the last shown
  // and the end is 50, so a cut index counts. With the client ending at 100 all are shown and the
  // end is 60.
  const int p = axis.FirstPrefixAtLeast(clientEnd - fixedSize + axis.Prefix(firstScrolled));
  if (p > count) return {count - 1, toInt(fixedSize + axis.Sum(firstScrolled, count))};
  return {std::max(p - 1, firstScrolled), clientEnd};
}

}  // namespace

// Row and column are found separately, so a point beside the cells can give one of them with -1
// for the other.
CCellID GridCore::GetCellFromPt(QPoint point, bool allowFixedCells) {
  const CCellID topLeft = GetTopleftNonFixedCell();
  if (!allowFixedCells && !IsValid(topLeft)) return CCellID();
  CCellID cell;
  cell.col = indexAt(m_anColWidth, point.x(), m_nFixedCols, topLeft.col, allowFixedCells);
  cell.row = indexAt(m_anRowHeight, point.y(), m_nFixedRows, topLeft.row, allowFixedCells);
  return cell;
}

// The point relative to the cell's own corner; (0, 0) where the cell has no origin on screen.
QPoint GridCore::GetPointClicked(int row, int col, QPoint point) {
  QPoint origin;
  if (!GetCellOrigin(row, col, &origin)) return QPoint(0, 0);
  return point - origin;
}

// Computed from the scroll positions and cached; -1 marks the cache as outdated. Whatever changes
// sizes, counts or scroll positions has to reset it, or drawing and hit tests would use the old
// place.
CCellID GridCore::GetTopleftNonFixedCell(bool forceRecalculation) {
  if (m_cellTopLeft.row < 0 || m_cellTopLeft.col < 0 || forceRecalculation) {
    m_cellTopLeft.col = m_nHScrollPos > 0 ? firstScrolledAt(m_anColWidth, m_nFixedCols, m_nHScrollPos) : m_nFixedCols;
    m_cellTopLeft.row = m_nVScrollPos > 0 ? firstScrolledAt(m_anRowHeight, m_nFixedRows, m_nVScrollPos) : m_nFixedRows;
  }
  return m_cellTopLeft;
}

// The scrolled cells that show, the last row and column possibly cut. The optional rectangle runs
// from the client's corner to where the cells end, fixed part included, which tells the background
// from the cells.
CCellRange GridCore::GetVisibleNonFixedCellRange(CRect* rect, bool forceRecalculation) {
  const CRect client = GetClientRect();
  const CCellID topLeft = GetTopleftNonFixedCell(forceRecalculation);
  const auto [maxRow, bottom] = lastShown(m_anRowHeight, topLeft.row, GetFixedRowHeight(), client.bottom);
  const auto [maxCol, right] = lastShown(m_anColWidth, topLeft.col, GetFixedColumnWidth(), client.right);
  if (rect != nullptr) *rect = CRect{0, 0, right, bottom};
  return CCellRange(topLeft.row, topLeft.col, maxRow, maxCol);
}

// Tests where the cell starts, so one cut at the right or bottom edge counts as visible.
bool GridCore::IsCellVisible(int row, int col) {
  if (!HasWindow()) return false;
  const CCellID topLeft = GetTopleftNonFixedCell();
  if (row >= m_nFixedRows && row < topLeft.row) return false;
  if (col >= m_nFixedCols && col < topLeft.col) return false;
  const CRect client = GetClientRect();
  const std::int64_t x = col < m_nFixedCols ? m_anColWidth.Prefix(col)
                                             : GetFixedColumnWidth() + m_anColWidth.Sum(topLeft.col, col);
  if (x >= client.right) return false;
  const std::int64_t y = row < m_nFixedRows ? m_anRowHeight.Prefix(row)
                                             : GetFixedRowHeight() + m_anRowHeight.Sum(topLeft.row, row);
  return y < client.bottom;
}

// Scrolls by line steps until the cell is among those shown, then further if its far edge is still
// cut. Nothing happens while redrawing is off.
void GridCore::EnsureVisible(int row, int col) {
  if (!m_bRedrawOn) return;
  const CCellRange visible = GetVisibleNonFixedCellRange();
  // One step per column of some width. Hidden columns get none, because a single line step already
  // passes over them.
  for (int c = visible.GetMaxCol() + 1; c <= col; ++c) {
    if (GetColumnWidth(c) > 0) OnHScroll(SB_LINERIGHT);
  }
  for (int c = visible.GetMinCol() - 1; c >= col; --c) {
    if (GetColumnWidth(c) > 0) OnHScroll(SB_LINELEFT);
  }
  for (int r = visible.GetMaxRow() + 1; r <= row; ++r) {
    if (GetRowHeight(r) > 0) OnVScroll(SB_LINEDOWN);
  }
  for (int r = visible.GetMinRow() - 1; r >= row; --r) {
    if (GetRowHeight(r) > 0) OnVScroll(SB_LINEUP);
  }

  // A cell still cut at the right or bottom edge moves in further, as long as
  // scrolling still moves anything.
  CRect rect;
  if (!GetCellRect(row, col, &rect)) return;
  const CRect client = GetClientRect();
  // Stops once the cell reaches the fixed part, as further scrolling would push its start out of
  // view. The position test ends the loop at the scroll limit.
  while (rect.right > client.right && rect.left > GetFixedColumnWidth() && (m_nScrollBars & SCROLLBAR_HORZ)) {
    const int before = GetScrollPos32(SB_HORZ);
    OnHScroll(SB_LINERIGHT);
    if (GetScrollPos32(SB_HORZ) == before || !GetCellRect(row, col, &rect)) break;
  }
  if (!GetCellRect(row, col, &rect)) return;
  while (rect.bottom > client.bottom && rect.top > GetFixedRowHeight() && (m_nScrollBars & SCROLLBAR_VERT)) {
    const int before = GetScrollPos32(SB_VERT);
    OnVScroll(SB_LINEDOWN);
    if (GetScrollPos32(SB_VERT) == before || !GetCellRect(row, col, &rect)) break;
  }
}

// ====================================================================== scrolling

void GridCore::ResetScrollBars() {
  // The cached cell goes even if the bars cannot be worked out now, since the sizes may have
  // changed.
  m_cellTopLeft = CCellID();
  if (!m_bRedrawOn || !HasWindow() || GetClientRect().IsRectEmpty()) return;

  const int bar = ScrollBarExtent();
  const int fullWidth = m_windowSize.width();
  const int fullHeight = m_windowSize.height();
  const int fixedWidth = GetFixedColumnWidth();
  const int fixedHeight = GetFixedRowHeight();
  // The fixed part fills the window, so there is nothing to scroll and both bars go.
  if (fullWidth <= fixedWidth || fullHeight <= fixedHeight) {
    m_nScrollBars = 0;
    m_nVertRange = m_nHorzRange = 0;
    m_nVScrollPage = m_nHScrollPage = 0;
    m_nVScrollPos = m_nHScrollPos = 0;
    ScrollStateChanged();
    return;
  }

  const int contentHeight = GetVirtualHeight() - fixedHeight;
  const int contentWidth = GetVirtualWidth() - fixedWidth;
  // One bar takes room from the other. In a window of 200 by 100 with bars of 16, no fixed part
  // and content of 190 by 120, the height is short, which leaves a width of 184; that is short
  // too, which leaves a height of 84, and both bars show.
  const int availableWidth = fullWidth - (fullHeight - fixedHeight < contentHeight ? bar : 0) - fixedWidth;
  int availableHeight = fullHeight - fixedHeight;
  if (availableWidth < contentWidth) availableHeight -= bar;

  if (availableHeight < contentHeight) {
    m_nScrollBars |= SCROLLBAR_VERT;
    // The range names the last position, as Windows scroll bars count it, so it is one less than
    // the content.
    m_nVertRange = contentHeight - 1;
  } else {
    m_nScrollBars &= ~SCROLLBAR_VERT;
    m_nVertRange = 0;
  }
  if (availableWidth < contentWidth) {
    m_nScrollBars |= SCROLLBAR_HORZ;
    m_nHorzRange = contentWidth - 1;
  } else {
    m_nScrollBars &= ~SCROLLBAR_HORZ;
    m_nHorzRange = 0;
  }
  m_nHScrollPage = m_nHorzRange > 0 ? availableWidth : 0;
  m_nVScrollPage = m_nVertRange > 0 ? availableHeight : 0;
  // Must follow the new ranges and pages, because the limit is computed from them. It pulls the
  // view back when the content has shrunk.
  m_nHScrollPos = std::clamp(m_nHScrollPos, 0, GetScrollLimit(SB_HORZ));
  m_nVScrollPos = std::clamp(m_nVScrollPos, 0, GetScrollLimit(SB_VERT));
  ScrollStateChanged();
}

// The largest position that still fills the page: a content of 120 has range 119, and with a page
// of 84 the limit is 36.
int GridCore::GetScrollLimit(int bar) const {
  const int range = GetScrollRange(bar);
  if (range <= 0) return 0;
  return std::max(0, range - GetScrollPage(bar) + 1);
}

// Any position may be passed; it is held between 0 and the limit. Callers that must know whether
// something moved compare the position before and after.
bool GridCore::SetScrollPos32(int bar, int pos, bool /*redraw*/) {
  pos = std::clamp(pos, 0, GetScrollLimit(bar));
  (bar == SB_VERT ? m_nVScrollPos : m_nHScrollPos) = pos;
  m_cellTopLeft = CCellID();
  ScrollStateChanged();
  return true;
}

void GridCore::OnVScroll(int request, int trackPos) { ScrollBy(SB_VERT, request, trackPos); }

void GridCore::OnHScroll(int request, int trackPos) { ScrollBy(SB_HORZ, request, trackPos); }

void GridCore::InvalidateBelowFixedRows() {
  const CRect client = GetClientRect();
  const CRect rect{client.left, GetFixedRowHeight(), client.right, client.bottom};
  InvalidateRect(&rect);
}

// Carries out one scroll request for either direction. The values taken at the start describe the
// view before the move; each case sets the position and repaints the scrolled part.
void GridCore::ScrollBy(int bar, int request, int trackPos) {
  // An open editor was placed for the old position of its cell, so editing ends before the view
  // moves.
  EndEditing();
  HideTitleTip();
  const bool vertical = bar == SB_VERT;
  const SizeAxis& axis = vertical ? m_anRowHeight : m_anColWidth;
  const int fixedCount = vertical ? m_nFixedRows : m_nFixedCols;
  const int count = vertical ? m_nRows : m_nCols;
  const int pos = GetScrollPos32(bar);
  const CCellID topLeft = GetTopleftNonFixedCell();
  const int first = vertical ? topLeft.row : topLeft.col;
  const CRect client = GetClientRect();
  const int fixedSize = vertical ? GetFixedRowHeight() : GetFixedColumnWidth();
  const int pageSize = (vertical ? client.Height() : client.Width()) - fixedSize;
  const int range = GetScrollRange(bar);
  auto invalidateScrolled = [&] {
    if (vertical) {
      InvalidateBelowFixedRows();
    } else {
      const CRect rect{fixedSize, client.top, client.right, client.bottom};
      InvalidateRect(&rect);
    }
  };

  switch (request) {
    case SB_LINEDOWN:
      if (pos < range) {
        // A step is the size of the first scrolled index that is not hidden: if that has size 0
        // and the next has 25, it moves by 25. Close to the end the position may be held, and then
        // nothing is repainted.
        int index = first;
        while (index < count - 1 && axis.Size(index) <= 0) ++index;
        SetScrollPos32(bar, pos + std::max(axis.Size(index), 0));
        if (GetScrollPos32(bar) != pos) invalidateScrolled();
      }
      break;
    case SB_LINEUP:
      // The step is the size of the previous shown index, with hidden ones passed over, so a line
      // up undoes a line down.
      if (pos > 0 && first > fixedCount) {
        int index = first - 1;
        while (index > fixedCount && axis.Size(index) <= 0) --index;
        SetScrollPos32(bar, std::max(0, pos - std::max(axis.Size(index), 0)));
        invalidateScrolled();
      }
      break;
    case SB_PAGEUP:
      if (pos > 0) {
        SetScrollPos32(bar, std::max(0, pos - pageSize));
        invalidateScrolled();
      }
      break;
    case SB_PAGEDOWN:
      if (pos < range) {
        // A page is the client area without the fixed part. SetScrollPos32 holds the result at the
        // limit.
        SetScrollPos32(bar, std::min(range, pos + pageSize));
        invalidateScrolled();
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      SetScrollPos32(bar, trackPos);
      // Cells are drawn from whole rows and columns, so dragging shows nothing new until the first
      // index changes.
      if (GetTopleftNonFixedCell() != topLeft) invalidateScrolled();
      break;
    case SB_TOP:
      if (pos > 0) {
        SetScrollPos32(bar, 0);
        InvalidateRect(nullptr);
      }
      break;
    case SB_BOTTOM:
      if (pos < range) {
        // The range lies past the limit and SetScrollPos32 brings it down to the last full page.
        SetScrollPos32(bar, range);
        InvalidateRect(nullptr);
      }
      break;
    default:
      break;
  }
}

// ====================================================================== drawing

bool GridCore::RedrawCell(int row, int col, QPainter* dc) {
  // Without a painter the cell's area is just invalidated and painted later; with one it is drawn
  // at once. False means the cell is not on screen, redrawing is off or the cell failed to draw.
  if (!m_bRedrawOn || !IsCellVisible(row, col)) return false;
  CRect rect;
  if (!GetCellRect(row, col, &rect)) return false;
  if (dc == nullptr) {
    // Windows are painted in their paint handler: ask for it.
    const CRect area{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    InvalidateRect(&area);
    return true;
  }
  CGridCellBase* cell = CellView(row, col);
  bool result = true;
  // Erasing is asked for, since no background pass runs before a single cell.
  if (cell != nullptr) result = cell->Draw(dc, row, col, rect, true);
  // The grid lines lie on the cell's last row and column of pixels, which the cell has just
  // painted over. Fixed cells have their frame instead.
  if (row >= m_nFixedRows && col >= m_nFixedCols) {
    if (m_nGridLineMode == GRID_LINES_HORZ || m_nGridLineMode == GRID_LINES_BOTH)
      gdi::HLine(*dc, rect.left, rect.right + 1, rect.bottom, m_crGridLines);
    if (m_nGridLineMode == GRID_LINES_VERT || m_nGridLineMode == GRID_LINES_BOTH)
      gdi::VLine(*dc, rect.right, rect.top, rect.bottom + 1, m_crGridLines);
  }
  return result;
}

// Does nothing for cells that are out of sight, so callers may pass any index.
bool GridCore::InvalidateCellRect(int row, int col) {
  if (!HasWindow() || !m_bRedrawOn || !IsValid(row, col) || !IsCellVisible(row, col)) return false;
  CRect rect;
  if (!GetCellRect(row, col, &rect)) return false;
  const CRect area{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
  InvalidateRect(&area);
  return true;
}

void GridCore::Refresh() {
  if (HasWindow() && m_bRedrawOn) InvalidateRect(nullptr);
}

// Fills the clip in the colours of the default cells, so that cells without a colour of their own
// need no fill. Corner, headings, cells and the rest beyond them are separate areas; where the
// clip misses one, its rectangle comes out empty and FillSolidRect skips it.
void GridCore::EraseBkgnd(QPainter* dc, const CRect& clip) {
  if (dc == nullptr || clip.IsRectEmpty()) return;
  const int fixedWidth = GetFixedColumnWidth();
  const int fixedHeight = GetFixedRowHeight();
  CRect visible;
  GetVisibleNonFixedCellRange(&visible);

  if (clip.left < fixedWidth && clip.top < fixedHeight) {
    gdi::FillSolidRect(*dc, {clip.left, clip.top, fixedWidth, fixedHeight}, m_defCornerCell.GetBackClr());
  }
  if (clip.left < fixedWidth && clip.top < visible.bottom) {
    gdi::FillSolidRect(*dc, {clip.left, std::max(clip.top, fixedHeight), fixedWidth, visible.bottom},
                       m_defFixedColCell.GetBackClr());
  }
  if (clip.top < fixedHeight && clip.right > fixedWidth && clip.left < visible.right) {
    gdi::FillSolidRect(*dc, {std::max(clip.left, fixedWidth), clip.top, visible.right, fixedHeight},
                       m_defFixedRowCell.GetBackClr());
  }
  const CRect cells{std::max(fixedWidth, std::max(clip.left, visible.left)),
                    std::max(fixedHeight, std::max(clip.top, visible.top)), std::min(clip.right, visible.right),
                    std::min(clip.bottom, visible.bottom)};
  gdi::FillSolidRect(*dc, cells, m_defCell.GetBackClr());
  if (visible.right < clip.right) {
    gdi::FillSolidRect(*dc, {visible.right, clip.top, clip.right, clip.bottom}, m_crBackground);
  }
  // Stops at the right end of the cells because the strip to the right has been filled over the
  // whole height of the clip.
  if (visible.bottom < clip.bottom && clip.left < visible.right) {
    gdi::FillSolidRect(*dc, {clip.left, visible.bottom, visible.right, clip.bottom}, m_crBackground);
  }
}

void GridCore::OnDraw(QPainter* dc, const CRect& clipBox) {
  if (!m_bRedrawOn || dc == nullptr || clipBox.IsRectEmpty()) return;
  // The background comes first, as the cells are then drawn without erasing.
  EraseBkgnd(dc, clipBox);
  const int fixedHeight = GetFixedRowHeight();
  const int fixedWidth = GetFixedColumnWidth();
  CRect visRect;
  const CCellRange visible = GetVisibleNonFixedCellRange(&visRect);
  // Tells the owner which cells are about to be requested; the hint with -1 at the end says that
  // the pass is over.
  if (m_bVirtual) SendCacheHintToParent(visible);

  const int lastFixedRow = m_nFixedRows - 1;
  const int lastFixedCol = m_nFixedCols - 1;
  // The corner, the fixed columns beside the visible rows, the fixed rows above the visible
  // columns, then the cells. Columns are skipped by the clip in the scrolled parts alone.
  DrawCells(dc, clipBox, 0, lastFixedRow, 0, 0, lastFixedCol, 0, false, false);
  DrawCells(dc, clipBox, visible.GetMinRow(), visible.GetMaxRow(), fixedHeight, 0, lastFixedCol, 0, true, false);
  DrawCells(dc, clipBox, 0, lastFixedRow, 0, visible.GetMinCol(), visible.GetMaxCol(), fixedWidth, true, true);
  DrawCells(dc, clipBox, visible.GetMinRow(), visible.GetMaxRow(), fixedHeight, visible.GetMinCol(),
            visible.GetMaxCol(), fixedWidth, true, true);
  // After the cells, whose fills reach into the pixels of the lines.
  DrawGridLines(dc, visRect, visible);

  if (m_bVirtual) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
}

// Draws a block of rows and columns whose first cell starts at left and top. Positions are summed
// up along the way, so no cell has to look up its origin.
void GridCore::DrawCells(QPainter* dc, const CRect& clipBox, int rowFrom, int rowTo, int top, int colFrom,
                         int colTo, int left, bool clipRows, bool clipCols) {
  CRect rect;
  // One pixel before the block, since each cell starts at the previous end plus 1.
  rect.bottom = top - 1;
  for (int row = rowFrom; row <= rowTo; ++row) {
    const int height = GetRowHeight(row);
    if (height <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + height - 1;
    if (clipRows) {
      // The clip's far edge is exclusive and the cell's is not, hence the different comparisons.
      // Past the far edge nothing more can show; before the near edge later rows still can.
      if (rect.top >= clipBox.bottom) break;
      if (rect.bottom < clipBox.top) continue;
    }
    rect.right = left - 1;
    for (int col = colFrom; col <= colTo; ++col) {
      const int width = GetColumnWidth(col);
      if (width <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + width - 1;
      if (clipCols) {
        if (rect.left >= clipBox.right) break;
        if (rect.right < clipBox.left) continue;
      }
      if (CGridCellBase* cell = CellView(row, col)) {
        cell->SetCoords(row, col);
        // A cell of the selected range draws as selected for this pass.
        const bool inRange = m_selRange.InRange(row, col) && !m_bVirtual;
        // The range does not mark its cells, so the mark is lent to the cell or view and taken
        // back after drawing. Virtual cells arrive with it set.
        if (inRange) cell->SetState(cell->GetState() | GVIS_SELECTED);
        cell->Draw(dc, row, col, rect, false);
        if (inRange) cell->SetState(cell->GetState() & ~GVIS_SELECTED);
      }
    }
  }
}

// A line takes the last pixel of its row or column, so a column from 50 with a width of 20 has it
// at 69. Hidden ones are skipped, or their line would fall on the neighbour's.
void GridCore::DrawGridLines(QPainter* dc, const CRect& visRect, const CCellRange& visible) {
  const int fixedHeight = GetFixedRowHeight();
  const int fixedWidth = GetFixedColumnWidth();
  if (m_nGridLineMode == GRID_LINES_VERT || m_nGridLineMode == GRID_LINES_BOTH) {
    int x = fixedWidth;
    for (int col = visible.GetMinCol(); col <= visible.GetMaxCol(); ++col) {
      const int width = GetColumnWidth(col);
      if (width <= 0) continue;
      x += width;
      gdi::VLine(*dc, x - 1, fixedHeight, visRect.bottom, m_crGridLines);
    }
  }
  if (m_nGridLineMode == GRID_LINES_HORZ || m_nGridLineMode == GRID_LINES_BOTH) {
    int y = fixedHeight;
    for (int row = visible.GetMinRow(); row <= visible.GetMaxRow(); ++row) {
      const int height = GetRowHeight(row);
      if (height <= 0) continue;
      y += height;
      gdi::HLine(*dc, fixedWidth, visRect.right, y - 1, m_crGridLines);
    }
  }
}

// The height of a multi-line cell depends on the column's width, so it gets that; the other cells
// measure their text as it is.
QSize GridCore::MeasureCell(CGridCellBase* cell, int col) {
  if (auto* multiLine = dynamic_cast<CGridCellMultiLine*>(cell)) {
    return multiLine->GetCellExtentForWidth(GetColumnWidth(col), nullptr);
  }
  return cell->GetCellExtent(nullptr);
}

namespace {

// Characters every font the grid is given draws itself: no fallback font
// with other line metrics or wider glyphs stands in for them.
constexpr char16_t kPlainCharacterEnd = 0x2200;

bool plainCharacters(const QString& text) {
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c < 0x20 || c >= kPlainCharacterEnd) return false;  // line breaks, tabs, other scripts
  }
  return true;
}

}  // namespace

// The metrics of a default cell's font, taken once for all the cells that
// draw in it; the advance of each character and the height of n wrapped
// lines as they are asked for.
struct GridCore::PlainFontMetrics {
  const CGridDefaultCell* def = nullptr;
  QFontMetrics font;
  int lineHeight = 0;         // one line, single-line layout
  int wrappedLineHeight = 0;  // one line, word-wrapping layout
  int maxCharWidth = 0;
  std::vector<int> advances;        // by character code, -1 until measured
  std::vector<int> wrappedHeights;  // of 1, 2, ... lines, as far as measured

  // The character must be below kPlainCharacterEnd, as the table ends there. It is made at the
  // first request, then each advance is measured once.
  int Advance(char16_t c) {
    if (advances.empty()) advances.assign(kPlainCharacterEnd, -1);
    int& advance = advances[c];
    if (advance < 0) advance = font.horizontalAdvance(QChar(c));
    return advance;
  }

  // Takes 1 line or more. The height of n lines is measured on a sample of n lines and not
  // computed as n times one, so it equals what the text layout gives. Lower counts are filled in
  // on the way.
  int WrappedHeight(int lines) {
    while (static_cast<int>(wrappedHeights.size()) < lines) {
      QStringList rows(static_cast<qsizetype>(wrappedHeights.size()) + 1, QStringLiteral("X"));
      wrappedHeights.push_back(gdi::CalcTextRect(font, rows.join(u'\n'), 1 << 20, DT_WORDBREAK | DT_NOPREFIX).height());
    }
    return wrappedHeights[static_cast<size_t>(lines - 1)];
  }
};

// Looks up the metrics of a default cell or measures them now. The pointer is into the vector, so
// it holds until another default cell is added.
GridCore::PlainFontMetrics* GridCore::MetricsOfDefaultCell(const CGridDefaultCell* def,
                                                           std::vector<PlainFontMetrics>& known) const {
  for (PlainFontMetrics& metrics : known)
    if (metrics.def == def) return &metrics;
  const QFontMetrics font(def->GetFontObject());
  known.push_back({def, font, font.height(),
                   gdi::CalcTextRect(font, QStringLiteral("X"), 1 << 20, DT_WORDBREAK | DT_NOPREFIX).height(),
                   font.maxWidth(), {}, {}});
  return &known.back();
}

namespace {

// The number of lines of a text whose every line (between CR LF, CR or LF
// breaks) holds only plain characters and surely fits the room without
// wrapping; 0 where the text must be measured. A line surely fits where its
// characters' advances and one widest character more (for what kerning may
// add) fit.
template <class Metrics>
int linesSurelyUnwrapped(const QString& text, qsizetype room, Metrics& metrics) {
  int lines = 0;
  // Every line starts with the width of the widest character, the reserve for kerning.
  qsizetype width = metrics.maxCharWidth;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    // A break is assumed behind the last character, so the last line is closed and counted like
    // the others: "ab\ncd" gives 2.
    const char16_t c = i < text.size() ? text[i].unicode() : u'\n';
    if (c == u'\r' || c == u'\n') {
      if (width > room) return 0;
      ++lines;
      width = metrics.maxCharWidth;
      // CR LF is a single break, as it is in drawing.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      // A break at the very end lays out an empty last line of its own.
      if (i + 1 == text.size()) return 0;
      continue;
    }
    if (c < 0x20 || c >= kPlainCharacterEnd) return 0;
    width += metrics.Advance(c);
  }
  return lines;
}

}  // namespace

// The height a cell measures to, without shaping its text where it is one
// line of the default font (a single-line format, or a text without line
// breaks too short to wrap in the column) or wrapping lines of it that
// surely fit the column. Other cells (own font, image, vertical font, other
// characters, possible wrap) are measured.
int GridCore::CellHeight(CGridCellBase* cell, int col, std::vector<PlainFontMetrics>& known) {
  // Has to give the same height as MeasureCell for each cell it answers by itself, so a change to
  // the cells' measuring must be repeated here.
  const CGridDefaultCell* def = cell->GetDefaultCell();
  const bool ownLook = def == nullptr || !cell->IsDefaultFont() || (m_pImages != nullptr && m_pImages->Knows(cell->GetImage()));
  const LOGFONT* font = ownLook ? nullptr : def->GetFont();
  if (ownLook || (font != nullptr && (font->lfEscapement == 900 || font->lfEscapement == -900)))
    return MeasureCell(cell, col).height();

  const bool multiLine = cell->IsKindOf(CGridCellMultiLine::Class());
  const QString text = cell->GetText();
  // Empty text measures as the default height. GetCellExtent adds 1, and 1 more for a fixed cell;
  // the multi-line measuring adds neither.
  if (text.isEmpty()) return def->GetHeight() + (multiLine ? 0 : 1 + (cell->IsFixed() ? 1 : 0));

  PlainFontMetrics* metrics = MetricsOfDefaultCell(def, known);
  const unsigned format = cell->GetFormat();
  const bool wraps = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  if (multiLine && wraps) {
    const int margin = static_cast<int>(cell->GetMargin());
    // The same room that GetTextExtentForWidth wraps in.
    const qsizetype room = std::max(GetColumnWidth(col) - 4 * margin, 1);
    const int lines = linesSurelyUnwrapped(text, room, *metrics);
    return lines > 0 ? metrics->WrappedHeight(lines) + 2 * margin : MeasureCell(cell, col).height();
  }
  if (!plainCharacters(text)) return MeasureCell(cell, col).height();
  if (!multiLine) {
    // As GetTextExtent: the margin is held to 4; a wrapping layout is as
    // wide as the text, so one line stays one line.
    if (cell->GetMargin() > 4) cell->SetMargin(4);
    const int margin = static_cast<int>(cell->GetMargin());
    // As GetCellExtent adds them: with a line of 16 and a margin of 4 the height is 25, or 26 for
    // a fixed cell.
    return (wraps ? metrics->wrappedLineHeight : metrics->lineHeight) + 2 * margin + 1 + (cell->IsFixed() ? 1 : 0);
  }
  const int margin = static_cast<int>(cell->GetMargin());
  return metrics->lineHeight + 2 * margin;
}

// The tallest cell of the row. The margin is stored right after each cell is measured, before
// CellView fills the same view for the next column.
int GridCore::RowHeightOf(int row, std::vector<PlainFontMetrics>& known, const std::vector<char>* wholeTails) {
  int height = 0;
  for (int col = 0; col < m_nCols; ++col) {
    if (CGridCellBase* cell = CellView(row, col)) {
      height = std::max(height, CellHeight(cell, col, known));
      KeepMeasuredMargin(row, col, cell, wholeTails != nullptr && (*wholeTails)[static_cast<size_t>(col)] != 0);
    }
  }
  return height;
}

// Refuses a hidden row, which would otherwise appear. With resetScroll off the caller has to reset
// the scroll bars itself once it is done.
bool GridCore::AutoSizeRow(int row, bool resetScroll) {
  if (row < 0 || row >= m_nRows || GetRowHeight(row) <= 0 || !CanMeasure()) return false;
  if (m_bVirtual) SendCacheHintToParent(CCellRange(row, 0, row, m_nCols - 1));
  std::vector<PlainFontMetrics> known;
  const int height = RowHeightOf(row, known);
  if (m_bVirtual) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
  m_anRowHeight.SetSize(row, height);
  if (resetScroll) ResetScrollBars();
  return true;
}

// Sizes all shown rows; hidden ones stay hidden. The font metrics are shared by all rows, which
// saves most of the measuring. If nothing can be measured the heights stay as they are.
void GridCore::AutoSizeRows() {
  if (!CanMeasure()) {
    ResetScrollBars();
    return;
  }
  std::vector<PlainFontMetrics> known;
  std::vector<int> heights(static_cast<size_t>(m_nRows));
  // A numbered tail whose every row is measured takes a measured margin as
  // a whole.
  std::vector<char> wholeTails(static_cast<size_t>(m_nCols), 0);
  for (int col = 0; col < m_nCols; ++col) {
    const ColumnTail* tail = TailOf(col);
    bool shown = tail != nullptr;
    // One hidden row is enough to rule this out, as it is not measured and its margin must not
    // change with the others.
    for (int row = shown ? tail->from : m_nRows; shown && row < m_nRows; ++row) shown = GetRowHeight(row) > 0;
    wholeTails[static_cast<size_t>(col)] = shown ? 1 : 0;
  }
  for (int row = 0; row < m_nRows; ++row) {
    heights[static_cast<size_t>(row)] = GetRowHeight(row);
    if (heights[static_cast<size_t>(row)] <= 0) continue;
    if (m_bVirtual) SendCacheHintToParent(CCellRange(row, 0, row, m_nCols - 1));
    heights[static_cast<size_t>(row)] = RowHeightOf(row, known, &wholeTails);
  }
  // The heights are set in one go, and scroll positions are worked out once at the end instead of
  // after each row.
  m_anRowHeight.SetSizes(0, heights);
  if (m_bVirtual) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
  ResetScrollBars();
}

// Takes the widest cell among the headings, the data rows or both, by the style; 0 stands for the
// grid's own setting. A hidden column is refused and stays hidden.
bool GridCore::AutoSizeColumn(int col, unsigned autoSizeStyle, bool resetScroll) {
  if (col < 0 || col >= m_nCols || GetColumnWidth(col) <= 0 || !CanMeasure()) return false;
  if (autoSizeStyle == 0) autoSizeStyle = m_nAutoWidthRows;
  const int startRow = (autoSizeStyle & AUTOSIZE_HEADER) ? 0 : m_nFixedRows;
  const int endRow = (autoSizeStyle & AUTOSIZE_DATA) ? m_nRows - 1 : m_nFixedRows - 1;
  if (m_bVirtual) SendCacheHintToParent(CCellRange(startRow, col, endRow, col));
  int width = 0;
  const ColumnTail* tail = TailOf(col);
  // Both ends matter: the rows measured must cover the whole tail before its pattern may take a
  // new margin.
  const bool wholeTail = tail != nullptr && startRow <= tail->from && endRow == m_nRows - 1;
  for (int row = startRow; row <= endRow; ++row) {
    if (CGridCellBase* cell = CellView(row, col)) {
      width = std::max(width, MeasureCell(cell, col).width());
      KeepMeasuredMargin(row, col, cell, wholeTail);
    }
  }
  if (m_bVirtual) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
  m_anColWidth.SetSize(col, width);
  if (resetScroll) ResetScrollBars();
  return true;
}

// ====================================================================== notifications

LRESULT GridCore::SendMessageToParent(int row, int col, int code) const {
  // Without a window or an owner no message is sent and the result is 0. The record lives for the
  // length of the call, so the owner must not keep its address.
  IGridOwner* owner = GetOwnerSink();
  if (!HasWindow() || owner == nullptr) return 0;
  NM_GRIDVIEW record;
  record.hwndFrom = GetWindow();
  record.idFrom = m_nID;
  record.code = code;
  record.iRow = row;
  record.iColumn = col;
  return owner->OnGridNotify(m_nID, &record);
}

// The owner writes its answer into the same record, and VirtualCell reads it from there. If nobody
// answers, the defaults filled in before remain.
LRESULT GridCore::SendDisplayRequestToParent(GV_DISPINFO* info) const {
  IGridOwner* owner = GetOwnerSink();
  if (!HasWindow() || owner == nullptr || info == nullptr) return 0;
  info->hwndFrom = GetWindow();
  info->idFrom = m_nID;
  info->code = GVN_GETDISPINFO;
  return owner->OnGridNotify(m_nID, info);
}

// A range of real cells says what will be asked for next, so the owner can fetch it in one go; a
// range of -1 ends the series.
LRESULT GridCore::SendCacheHintToParent(const CCellRange& range) const {
  IGridOwner* owner = GetOwnerSink();
  if (!HasWindow() || owner == nullptr) return 0;
  GV_CACHEHINT record;
  record.hwndFrom = GetWindow();
  record.idFrom = m_nID;
  record.code = GVN_ODCACHEHINT;
  record.range = range;
  return owner->OnGridNotify(m_nID, &record);
}

}  // namespace grid
