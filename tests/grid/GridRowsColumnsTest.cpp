// Counts, fixed rows and columns, sizes, insertion and deletion, cells and
// their states: the grid's structure without any window.
#include "TestGrid.h"
#include "grid/GridCellCombo.h"
#include "grid/GridCellMultiLine.h"

#include <gtest/gtest.h>

using namespace grid;
using gridtest::RecordingOwner;
using gridtest::TestGrid;

TEST(GridStructure, SameRowCountChangesNothing) {
  GridCore grid(5, 3, 1, 1);
  // Clears the flag so that only the SetRowCount calls below can raise it.
  grid.SetModified(false);
  EXPECT_TRUE(grid.SetRowCount(5));
  EXPECT_FALSE(grid.m_bModified);
  EXPECT_TRUE(grid.SetRowCount(6));
  EXPECT_TRUE(grid.m_bModified);
}

// One row of the table: a starting grid, the counts to set and the counts wanted afterwards. The
// values are given by position, so a new field must go into every case. The text in what is for
// the reader; the test does not use it.
struct CountCase {
  const char* what;
  int rows, cols, fixedRows, fixedCols;  // start
  int setRows, setCols, setFixedRows, setFixedCols;  // -1: leave
  int wantRows, wantCols, wantFixedRows, wantFixedCols;
};

class GridCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(GridCounts, FollowEachOther) {
  const CountCase& c = GetParam();
  GridCore grid(c.rows, c.cols, c.fixedRows, c.fixedCols);
  // The order is part of the test: rows and columns change before the fixed counts, and each
  // setter works on what the one before left. A 0 is a real count here, and only negative values
  // skip a setter.
  if (c.setRows >= 0) grid.SetRowCount(c.setRows);
  if (c.setCols >= 0) grid.SetColumnCount(c.setCols);
  if (c.setFixedRows >= 0) grid.SetFixedRowCount(c.setFixedRows);
  if (c.setFixedCols >= 0) grid.SetFixedColumnCount(c.setFixedCols);
  EXPECT_EQ(grid.GetRowCount(), c.wantRows);
  EXPECT_EQ(grid.GetColumnCount(), c.wantCols);
  EXPECT_EQ(grid.GetFixedRowCount(), c.wantFixedRows);
  EXPECT_EQ(grid.GetFixedColumnCount(), c.wantFixedCols);
  // Every cell exists and knows whether it is fixed.
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    for (int col = 0; col < grid.GetColumnCount(); ++col) {
      const CGridCellBase* cell = grid.GetCell(r, col);
      ASSERT_NE(cell, nullptr);
      // The flags must follow the final fixed counts, also for cells that were made under other
      // counts. In the case that shrinks to nothing there is no cell to check.
      EXPECT_EQ(cell->IsFixedRow(), r < grid.GetFixedRowCount());
      EXPECT_EQ(cell->IsFixedCol(), col < grid.GetFixedColumnCount());
      EXPECT_EQ(cell->IsFixed(), r < grid.GetFixedRowCount() || col < grid.GetFixedColumnCount());
    }
  }
}

// The limits work both ways. Lowering 4 columns to 2 pulls 3 fixed columns down to 2, while asking
// for 5 fixed rows in a grid of 2 rows raises the row count to 5. The names are built from the
// index because test names may not hold the spaces found in what.
INSTANTIATE_TEST_SUITE_P(
    Table, GridCounts,
    ::testing::Values(
        CountCase{"fewer columns than fixed lowers fixed", 4, 4, 1, 3, -1, 2, -1, -1, 4, 2, 1, 2},
        CountCase{"fewer rows than fixed lowers fixed", 4, 4, 3, 1, 2, -1, -1, -1, 2, 4, 2, 1},
        CountCase{"fixed rows above count raise rows", 2, 2, 0, 0, -1, -1, 5, -1, 5, 2, 5, 0},
        CountCase{"fixed columns above count raise columns", 2, 2, 0, 0, -1, -1, -1, 4, 2, 4, 0, 4},
        CountCase{"fewer fixed rows unfix cells", 5, 3, 3, 1, -1, -1, 1, -1, 5, 3, 1, 1},
        CountCase{"fewer fixed columns unfix cells", 5, 3, 1, 2, -1, -1, -1, 0, 5, 3, 1, 0},
        CountCase{"shrinking to nothing", 5, 3, 1, 1, 0, 0, -1, -1, 0, 0, 0, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(GridStructure, UnfixedCellsGetDefaultColoursBack) {
  GridCore grid(4, 3, 2, 1);
  grid.GetCell(1, 2)->SetBackClr(RGB(1, 2, 3));
  grid.GetCell(1, 0)->SetBackClr(RGB(1, 2, 3));
  // Row 1 stops being fixed. Cell (1, 2) is then an ordinary cell and loses its colour, but (1, 0)
  // is still in the fixed column.
  grid.SetFixedRowCount(1);
  EXPECT_EQ(grid.GetItemBkColour(1, 2), CLR_DEFAULT);
  // A cell that stays in a fixed column keeps its colour and GVIS_FIXED.
  EXPECT_EQ(grid.GetItemBkColour(1, 0), RGB(1, 2, 3));
  EXPECT_TRUE(grid.GetCell(1, 0)->IsFixed());
  EXPECT_FALSE(grid.GetCell(1, 0)->IsFixedRow());
}

TEST(GridStructure, NewRowsAndColumnsTakeTheirDefaultSizes) {
  GridCore grid(2, 2, 1, 1);
  // Three different sizes, so that each check below shows which default cell the size came from.
  // The first argument of GetDefaultCell is for a fixed row, the second for a fixed column.
  grid.GetDefaultCell(false, false)->SetHeight(21);
  grid.GetDefaultCell(false, true)->SetWidth(77);
  grid.GetDefaultCell(true, false)->SetHeight(33);
  grid.SetColumnCount(3);
  EXPECT_EQ(grid.GetColumnWidth(2), 77);  // the fixed-column default cell's width
  grid.SetRowCount(3);
  EXPECT_EQ(grid.GetRowHeight(2), 21);  // the normal default cell's height
  // Without a position the row is appended, so its index is the old row count, 3.
  const int inserted = grid.InsertRow(QString());
  EXPECT_EQ(inserted, 3);
  EXPECT_EQ(grid.GetRowHeight(3), 33);  // the fixed-row default cell's height
}

TEST(GridStructure, InsertedRowWithHeadingIsAsHighAsItsHeading) {
  TestGrid grid(3, 2, 1, 1);
  const int row = grid.InsertRow(QStringLiteral("7"), 1);
  ASSERT_EQ(row, 1);
  EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("7"));
  // The height comes from the extent of the heading text and not from a default cell.
  EXPECT_EQ(grid.GetRowHeight(1), grid.GetCell(1, 0)->GetTextExtent(QStringLiteral("7")).height());
  EXPECT_TRUE(grid.GetItemState(1, 0) & GVIS_MODIFIED);
}

struct InsertCase {
  int at;
  int want;
};

class GridInsertRow : public ::testing::TestWithParam<InsertCase> {};

TEST_P(GridInsertRow, AcceptsOnlyRowsAmongTheOthers) {
  GridCore grid(4, 2, 2, 1);  // rows 0 and 1 fixed
  EXPECT_EQ(grid.InsertRow(QStringLiteral("h"), GetParam().at), GetParam().want);
  // A refused insertion must leave the four rows as they were.
  EXPECT_EQ(grid.GetRowCount(), GetParam().want < 0 ? 4 : 5);
}

// With 4 rows, 2 of them fixed, only 2 and 3 are places to insert before. A negative position
// appends and gives 4, and the row count itself is refused rather than taken as an append.
INSTANTIATE_TEST_SUITE_P(Table, GridInsertRow,
                         ::testing::Values(InsertCase{-1, 4},   // append
                                           InsertCase{-7, 4},   // any negative appends
                                           InsertCase{2, 2},    // before the first data row
                                           InsertCase{3, 3},    // before the last
                                           InsertCase{4, -1},   // at the row count
                                           InsertCase{9, -1},   // beyond it
                                           InsertCase{0, -1},   // among the fixed rows
                                           InsertCase{1, -1}));

TEST(GridStructure, InsertedRowHoldsFreshCellsAndShiftsTheOthers) {
  GridCore grid(3, 2, 1, 1);
  grid.SetItemText(1, 1, QStringLiteral("one"));
  grid.SetItemText(2, 1, QStringLiteral("two"));
  // The new row goes in before "two", which moves from row 2 to row 3. Deleting row 2 again moves
  // it back.
  ASSERT_EQ(grid.InsertRow(QString(), 2), 2);
  EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("one"));
  EXPECT_EQ(grid.GetItemText(2, 1), QString());
  EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("two"));
  // The fresh cell in column 0 must already know that it belongs to the fixed column.
  EXPECT_TRUE(grid.GetCell(2, 0)->IsFixedCol());
  ASSERT_TRUE(grid.DeleteRow(2));
  EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("two"));
}

TEST(GridStructure, InsertAndDeleteClearFocusAndSelection) {
  // Both changes happen at row 3, outside the selected rows 1 and 2 and below the focus, and still
  // clear everything. The flags in the cells must go together with the focus and the selection
  // that the grid reports.
  for (bool insert : {true, false}) {
    GridCore grid(5, 3, 1, 1);
    grid.SetFocusCell(2, 2);
    grid.SetSelectedRange(1, 1, 2, 2);
    ASSERT_EQ(grid.GetSelectedCount(), 4);
    if (insert)
      grid.InsertRow(QString(), 3);
    else
      grid.DeleteRow(3);
    EXPECT_EQ(grid.GetFocusCell(), CCellID());
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_FALSE(grid.IsCellSelected(1, 1));
    EXPECT_FALSE(grid.GetItemState(2, 2) & GVIS_FOCUSED);
  }
}

TEST(GridStructure, DeletingAFixedRowLowersTheFixedCount) {
  GridCore grid(5, 2, 2, 1);
  EXPECT_TRUE(grid.DeleteRow(0));
  EXPECT_EQ(grid.GetFixedRowCount(), 1);
  EXPECT_EQ(grid.GetRowCount(), 4);
  // After the deletion the rows are 0 to 3, so 4 is just past the end.
  EXPECT_FALSE(grid.DeleteRow(4));
  EXPECT_FALSE(grid.DeleteRow(-1));
}

TEST(GridStructure, TextOutsideTheGridIsEmpty) {
  GridCore grid(2, 2);
  grid.SetItemText(1, 1, QStringLiteral("  x  "));
  EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("  x  "));  // exactly as stored
  // The pairs try one below and one above each limit, and then a place far outside. Reading gives
  // an empty text and a state of 0, and writing is refused.
  for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {100000, 5}}) {
    EXPECT_EQ(grid.GetItemText(r, c), QString());
    EXPECT_FALSE(grid.SetItemText(r, c, QStringLiteral("y")));
    EXPECT_EQ(grid.GetItemState(r, c), 0u);
  }
}

TEST(GridStructure, SetItemMarksTheCellModifiedEvenWithAnEmptyMask) {
  GridCore grid(3, 3, 1, 1);
  grid.SetModified(false);
  GV_ITEM item;
  item.row = 1;
  item.col = 2;
  // No field is to be applied, but the call still counts as a change to the cell and to the grid.
  item.mask = 0;
  EXPECT_TRUE(grid.SetItem(&item));
  EXPECT_TRUE(grid.GetItemState(1, 2) & GVIS_MODIFIED);
  EXPECT_TRUE(grid.m_bModified);
  // Clearing the flag of the grid also takes GVIS_MODIFIED off the cells.
  grid.SetModified(false);
  EXPECT_FALSE(grid.GetItemState(1, 2) & GVIS_MODIFIED);
  EXPECT_FALSE(grid.SetItem(nullptr));
}

TEST(GridStructure, SetItemAppliesTheMaskedFields) {
  GridCore grid(3, 3, 1, 1);
  GV_ITEM item;
  item.row = 2;
  item.col = 1;
  item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_MARGIN | GVIF_BKCLR | GVIF_PARAM;
  item.strText = QStringLiteral("G1");
  item.nFormat = DT_WORDBREAK | DT_VCENTER;
  item.nMargin = 4;
  item.crBkClr = 0xC2FF;
  item.lParam = 42;
  item.crFgClr = RGB(9, 9, 9);  // not in the mask
  ASSERT_TRUE(grid.SetItem(&item));
  GV_ITEM back;
  back.row = 2;
  back.col = 1;
  // Asks for the text colour as well, which was filled in above without its mask bit. It must come
  // back as the default, since the mask and not the content of item decides what is applied.
  back.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_MARGIN | GVIF_BKCLR | GVIF_FGCLR | GVIF_PARAM;
  ASSERT_TRUE(grid.GetItem(&back));
  EXPECT_EQ(back.strText, QStringLiteral("G1"));
  EXPECT_EQ(back.nFormat, DT_WORDBREAK | DT_VCENTER);
  EXPECT_EQ(back.nMargin, 4u);
  EXPECT_EQ(back.crBkClr, 0xC2FFu);
  EXPECT_EQ(back.crFgClr, CLR_DEFAULT);
  EXPECT_EQ(back.lParam, 42);
}

TEST(GridStructure, ChangesInTheSortColumnForgetTheSort) {
  GridCore grid(4, 4, 1, 1);
  grid.SetSortColumn(2);
  // Column 1 is not the sort column, so the sort order still holds after this.
  grid.SetItemText(1, 1, QStringLiteral("other column"));
  EXPECT_EQ(grid.GetSortColumn(), 2);
  GV_ITEM item;
  item.row = 3;
  item.col = 2;
  item.mask = GVIF_TEXT;
  item.strText = QStringLiteral("x");
  // The cell (3, 2) lies in the sort column, and its new text may no longer fit the order. A
  // changed column count also resets the sort column to -1, whichever column it was.
  grid.SetItem(&item);
  EXPECT_EQ(grid.GetSortColumn(), -1);
  grid.SetSortColumn(1);
  grid.SetColumnCount(5);
  EXPECT_EQ(grid.GetSortColumn(), -1);
}

TEST(GridStructure, StateWithoutSelectedLeavesTheSelection) {
  GridCore grid(4, 4, 1, 1);
  grid.SetSelectedRange(1, 1, 1, 2);
  ASSERT_EQ(grid.GetSelectedCount(), 2);
  GV_ITEM item;
  item.row = 1;
  item.col = 2;
  item.mask = GVIF_STATE;
  // Takes out the selected bit and leaves the rest of the state alone. The count and the range of
  // the selection must follow the state written to the cell.
  item.nState = grid.GetItemState(1, 2) & ~GVIS_SELECTED;
  grid.SetItem(&item);
  EXPECT_EQ(grid.GetSelectedCount(), 1);
  EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 1, 1));
}

TEST(GridStructure, NothingIsSelectedWhileSelectionIsOff) {
  GridCore grid(4, 4, 1, 1);
  grid.SetSelectedRange(1, 1, 3, 3);
  // The cells are selected before the switch goes off, so the answer must depend on the switch and
  // not only on what was selected.
  grid.m_bSelectable = false;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(grid.IsCellSelected(r, c));
  }
}

TEST(GridStructure, SelectionKeepsRowsApartBeyondSixteenBits) {
  GridCore grid(70000, 2, 1, 1);
  // Row 65537 is 65536 + 1, so a row number cut to 16 bits would turn it into row 1 and the two
  // cells would be counted as one.
  grid.SetSelectedRange(65537, 1, 65537, 1);
  grid.SetSelectedRange(1, 1, 1, 1);
  // Setting the state adds this cell to the selection already made in row 1.
  grid.SetItemState(65537, 1, grid.GetItemState(65537, 1) | GVIS_SELECTED);
  EXPECT_EQ(grid.GetSelectedCount(), 2);
  // The range is the smallest block around the selected cells, so it spans all the rows between
  // the two although they are not selected.
  EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 65537, 1));
}

TEST(GridStructure, SelectionRangesAreRaisedOutOfTheFixedCells) {
  GridCore grid(5, 4, 1, 1);
  grid.SetSelectedRange(0, 0, 2, 2);
  // The corner (0, 0) is raised to (1, 1), the first cell that is not fixed, which leaves 2 by 2
  // cells.
  EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 2, 2));
  EXPECT_EQ(grid.GetSelectedCount(), 4);
  grid.ResetSelectedRange();
  // An empty selection gives a range whose minimum is the row and column count and whose maximum
  // is -1. Code that uses the range must expect a minimum above the maximum.
  EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(5, 4, -1, -1));
}

TEST(GridStructure, FocusNeverRestsOnAFixedCell) {
  GridCore grid(5, 4, 2, 1);
  // The call returns the focus cell from before, here none. The new focus is raised to (2, 1),
  // behind two fixed rows and one fixed column.
  EXPECT_EQ(grid.SetFocusCell(0, 0), CCellID());
  EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));
  EXPECT_TRUE(grid.GetItemState(2, 1) & GVIS_FOCUSED);
  grid.SetFocusCell(3, 3);
  EXPECT_FALSE(grid.GetItemState(2, 1) & GVIS_FOCUSED);
  // Rows 0 to 2 remain, so the focus in row 3 is dropped and not moved to a row that is left.
  grid.SetRowCount(3);  // the focus row is gone
  EXPECT_EQ(grid.GetFocusCell(), CCellID());
}

TEST(GridStructure, CellTypeChangesKeepTheCellsProperties) {
  GridCore grid(3, 3, 1, 1);
  grid.SetItemText(1, 2, QStringLiteral("comment"));
  grid.SetItemBkColour(1, 2, 255);
  grid.SetSelectedRange(1, 2, 1, 2);
  ASSERT_TRUE(grid.SetCellType(1, 2, CellClassOf<CGridCellMultiLine>()));
  // The cell is fetched after the change of type, because an object of another class has taken the
  // place of the old one. Text, colour, selection and the link to the grid must have been carried
  // over to it.
  const CGridCellBase* cell = grid.GetCell(1, 2);
  EXPECT_TRUE(cell->IsKindOf(CGridCellMultiLine::Class()));
  // IsKindOf also accepts a base class, but not a class beside it such as the combo cell.
  EXPECT_TRUE(cell->IsKindOf(CGridCell::Class()));
  EXPECT_FALSE(cell->IsKindOf(CGridCellCombo::Class()));
  EXPECT_EQ(cell->GetText(), QStringLiteral("comment"));
  EXPECT_EQ(cell->GetBackClr(), 255u);
  EXPECT_TRUE(grid.IsCellSelected(1, 2));
  EXPECT_EQ(cell->GetGrid(), &grid);
  EXPECT_FALSE(grid.SetCellType(1, 2, CGridCellBase::Class()));  // cannot be made
  // Row 3 does not exist in a grid of 3 rows.
  EXPECT_FALSE(grid.SetCellType(3, 0, CellClassOf<CGridCell>()));
}

TEST(GridStructure, NewCellsAreOfTheGridsCellClass) {
  GridCore grid(2, 2);
  // This works only for cells made later: row 2 gets combo cells, while rows 0 and 1 keep theirs.
  grid.SetDefaultCellType(CellClassOf<CGridCellCombo>());
  grid.SetRowCount(3);
  EXPECT_TRUE(grid.GetCell(2, 0)->IsKindOf(CGridCellCombo::Class()));
  EXPECT_FALSE(grid.GetCell(0, 0)->IsKindOf(CGridCellCombo::Class()));
}

TEST(GridStructure, EditableDependsOnGridAndCell) {
  GridCore grid(3, 3, 1, 1);
  EXPECT_TRUE(grid.IsCellEditable(1, 1));
  // The bit is added to the state read from the cell, so that its other flags stay.
  grid.SetItemState(1, 1, grid.GetItemState(1, 1) | GVIS_READONLY);
  EXPECT_FALSE(grid.IsCellEditable(1, 1));
  EXPECT_TRUE(grid.IsCellEditable(1, 2));
  // Switched off for the grid, editing is refused even in (1, 2), which has no read-only bit.
  grid.m_bEditable = false;
  EXPECT_FALSE(grid.IsCellEditable(1, 2));
}

TEST(GridStructure, VirtualModeAsksForEveryCellAndRefusesWrites) {
  GridCore grid;
  grid.SetVirtualMode(true);
  grid.SetRowCount(100000);
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  int asked = 0;
  // The texts are made on demand from the row, the column and the 9 passed along with the
  // callback, so (77777, 2) reads as 77777/2/9.
  grid.SetCallbackFunc(
      [&asked](GV_DISPINFO* info, LPARAM arg) {
        ++asked;
        info->item.strText = QStringLiteral("%1/%2/%3").arg(info->item.row).arg(info->item.col).arg(arg);
        return true;
      },
      9);
  EXPECT_EQ(grid.GetItemText(77777, 2), QStringLiteral("77777/2/9"));
  EXPECT_TRUE(grid.GetCell(0, 1)->IsFixedRow());
  // Reading the text and fetching the cell each ask at least once; more calls are allowed.
  EXPECT_GE(asked, 2);
  EXPECT_FALSE(grid.SetItemText(5, 1, QStringLiteral("no")));
  EXPECT_FALSE(grid.SetItemBkColour(5, 1, 255));
  EXPECT_FALSE(grid.SetCellType(5, 1, CellClassOf<CGridCellMultiLine>()));
  GV_ITEM item;
  item.row = 5;
  item.col = 1;
  EXPECT_FALSE(grid.SetItem(&item));
  // Selecting is not a write to a cell, so it still works in virtual mode.
  grid.SetSelectedRange(3, 1, 3, 2);
  EXPECT_TRUE(grid.IsCellSelected(3, 2));
}

TEST(GridStructure, NotificationsNeedAWindowAndAnOwner) {
  GridCore bare(3, 3);
  RecordingOwner owner;
  owner.answer = 5;
  bare.SetOwner(&owner);
  // The owner would answer 5, so the 0 shows that it was never asked.
  EXPECT_EQ(bare.SendMessageToParent(1, 1, GVN_BEGINLABELEDIT), 0);  // no window
  EXPECT_TRUE(owner.heard.empty());

  TestGrid windowed(3, 3);
  EXPECT_EQ(windowed.SendMessageToParent(1, 1, GVN_BEGINLABELEDIT), 0);  // no owner
  windowed.SetOwner(&owner);
  windowed.SetDlgCtrlID(100);
  // With both a window and an owner, the answer of the owner comes back to the caller.
  EXPECT_EQ(windowed.SendMessageToParent(1, 2, GVN_ENDLABELEDIT), 5);
  // Stops the test here if nothing was heard, since the lines below read the first entry.
  ASSERT_EQ(owner.heard.size(), 1u);
  EXPECT_EQ(owner.heard[0].code, GVN_ENDLABELEDIT);
  EXPECT_EQ(owner.heard[0].row, 1);
  EXPECT_EQ(owner.heard[0].col, 2);
}

TEST(GridStructure, DeleteAllItemsEmptiesTheGrid) {
  GridCore grid(10, 4, 1, 1);
  grid.SetSelectedRange(1, 1, 2, 2);
  EXPECT_TRUE(grid.DeleteAllItems());
  EXPECT_EQ(grid.GetRowCount(), 0);
  EXPECT_EQ(grid.GetColumnCount(), 0);
  // The fixed counts, the selection and the total height must go down together with the rows and
  // columns, or they would speak of cells that are gone.
  EXPECT_EQ(grid.GetFixedRowCount(), 0);
  EXPECT_EQ(grid.GetSelectedCount(), 0);
  EXPECT_EQ(grid.GetVirtualHeight(), 0);
  EXPECT_TRUE(grid.m_bModified);
}
