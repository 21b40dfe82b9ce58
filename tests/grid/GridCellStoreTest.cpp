// Large grids keep most cells without objects: numbered headings, new rows
// and the few cells that change among them must read, change, move and copy
// exactly as cells of their own do.
#include "TestGrid.h"
#include "grid/GridCellMultiLine.h"

#include <gtest/gtest.h>

using namespace grid;
using gridtest::TestGrid;

namespace {

// Tests compare this whole value with the format read back, so a flag lost in the store shows up.
constexpr unsigned kHeading = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_RIGHT;

// A grid like a document view's: heading row and column, rows numbered.
std::unique_ptr<TestGrid> numberedGrid(int rows, std::int64_t offset = 0) {
  auto grid = std::make_unique<TestGrid>(rows, 3, 1, 1);
  // Numbers column 0 from row 1 down; a row's text is its index plus the offset. The heading row
  // counts in rows, so the last number is rows - 1 + offset.
  grid->NumberRows(0, 1, offset, kHeading);
  return grid;
}

}  // namespace

TEST(GridCellStore, NumberedRowsReadAsTheirNumbers) {
  struct Case {
    std::int64_t offset;
    int row;
    QString text;
  };
  // Row 999 is the last of the 1000; offset -1 makes row 1 read "0", and 4999 + 3 gives "5002".
  for (const Case& c : {Case{0, 1, "1"}, Case{0, 999, "999"}, Case{-1, 1, "0"}, Case{4999, 3, "5002"}}) {
    auto grid = numberedGrid(1000, c.offset);
    EXPECT_EQ(grid->GetItemText(c.row, 0), c.text);
    GV_ITEM item;
    item.row = c.row;
    item.col = 0;
    item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_STATE;
    ASSERT_TRUE(grid->GetItem(&item));
    EXPECT_EQ(item.strText, c.text);
    EXPECT_EQ(item.nFormat, kHeading);
    // Numbering alone marks a cell modified, and column 0 adds the fixed bits. The mask leaves
    // other state bits out of the comparison.
    EXPECT_EQ(item.nState & (GVIS_MODIFIED | GVIS_FIXED | GVIS_FIXEDCOL), GVIS_MODIFIED | GVIS_FIXED | GVIS_FIXEDCOL);
    EXPECT_EQ(grid->GetItemText(0, 0), QString());  // the heading row is not numbered
  }
}

TEST(GridCellStore, NumberingForgetsTheSortOfItsColumnOnly) {
  auto grid = numberedGrid(10);
  grid->SetSortColumn(1);
  grid->NumberRows(0, 1, 0, kHeading);
  EXPECT_EQ(grid->GetSortColumn(), 1);
  grid->SetSortColumn(0);
  grid->NumberRows(0, 1, 0, kHeading);
  // -1 means no sort column: new numbers in the sorted column make its order void, while a sort by
  // column 1 survives.
  EXPECT_EQ(grid->GetSortColumn(), -1);
}

TEST(GridCellStore, NumbersMoveWithTheirRowsWhenSorted) {
  auto grid = numberedGrid(5);
  const QStringList texts{"d", "b", "c", "a"};
  for (int row = 1; row < 5; ++row) grid->SetItemText(row, 1, texts[row - 1]);
  ASSERT_TRUE(grid->SortItems(1, true));
  QStringList headings;
  QStringList sorted;
  for (int row = 1; row < 5; ++row) {
    headings << grid->GetItemText(row, 0);
    sorted << grid->GetItemText(row, 1);
  }
  EXPECT_EQ(sorted, QStringList({"a", "b", "c", "d"}));
  // "a" stood in row 4, so row 1 now shows "4". A number worked out from the current row would
  // wrongly read "1" here.
  EXPECT_EQ(headings, QStringList({"4", "2", "3", "1"}));
}

TEST(GridCellStore, ChangedCellsAmongAlikeOnesKeepTheirOwnValues) {
  // Few changed cells, and so many that every cell gets a slot of its own.
  for (const int step : {97, 1}) {
    // Step 97 changes 31 rows (1, 98, ... 2911), step 1 all 2999.
    auto grid = numberedGrid(3000);
    for (int row = 1; row < 3000; row += step) {
      grid->SetItemText(row, 2, QStringLiteral("c%1").arg(row));
      grid->SetItemText(row, 0, QStringLiteral("h%1").arg(row));
    }
    for (int row = 1; row < 3000; ++row) {
      // Repeats the stride of the loop above: row 98 gives 97 % 97 == 0 and is changed, row 99
      // still reads "99".
      const bool changed = (row - 1) % step == 0;
      ASSERT_EQ(grid->GetItemText(row, 2), changed ? QStringLiteral("c%1").arg(row) : QString()) << step << " " << row;
      ASSERT_EQ(grid->GetItemText(row, 0), changed ? QStringLiteral("h%1").arg(row) : QString::number(row));
      // Only column 2 can show this, since numbered cells in column 0 are marked modified from the
      // start.
      ASSERT_EQ(grid->GetItemState(row, 2) & GVIS_MODIFIED, changed ? GVIS_MODIFIED : 0u);
    }
  }
}

TEST(GridCellStore, InsertedAndDeletedRowsShiftTheOthers) {
  auto grid = numberedGrid(6);
  grid->SetItemText(3, 1, QStringLiteral("three"));
  ASSERT_EQ(grid->InsertRow(QStringLiteral("new"), 2), 2);
  EXPECT_EQ(grid->GetItemText(2, 0), QStringLiteral("new"));
  // Old row 2 moves down but keeps its "2"; inserting doesn't renumber.
  EXPECT_EQ(grid->GetItemText(3, 0), QStringLiteral("2"));
  EXPECT_EQ(grid->GetItemText(4, 1), QStringLiteral("three"));
  ASSERT_TRUE(grid->DeleteRow(1));
  EXPECT_EQ(grid->GetItemText(1, 0), QStringLiteral("new"));
  EXPECT_EQ(grid->GetItemText(5, 0), QStringLiteral("5"));
  EXPECT_EQ(grid->GetRowCount(), 6);
}

TEST(GridCellStore, GrowingAndShrinkingKeepsTheCellsThatStay) {
  auto grid = numberedGrid(100);
  grid->SetItemText(50, 2, QStringLiteral("kept"));
  ASSERT_TRUE(grid->SetRowCount(60));
  // Rows 60 to 99 were cut, so the regrown row 60 must not bring back its old "60".
  ASSERT_TRUE(grid->SetRowCount(200));
  EXPECT_EQ(grid->GetItemText(50, 2), QStringLiteral("kept"));
  EXPECT_EQ(grid->GetItemText(59, 0), QStringLiteral("59"));
  EXPECT_EQ(grid->GetItemText(60, 0), QString());  // a new row is not numbered
  EXPECT_EQ(grid->GetItemState(150, 2), 0u);
  EXPECT_EQ(grid->GetItemText(150, 1), QString());
}

TEST(GridCellStore, ACellObjectShowsAndKeepsWhatTheSlotHeld) {
  auto grid = numberedGrid(20);
  CGridCellBase* cell = grid->GetCell(7, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetText(), QStringLiteral("7"));
  EXPECT_EQ(cell->GetFormat(), kHeading);
  EXPECT_TRUE(cell->IsModified());
  // Set on the object, not through the grid, so the grid's own read must look at this object; row
  // 8 must stay untouched.
  cell->SetBackClr(RGB(1, 2, 3));
  EXPECT_EQ(grid->GetItemBkColour(7, 0), RGB(1, 2, 3));
  EXPECT_EQ(grid->GetItemBkColour(8, 0), CLR_DEFAULT);
  EXPECT_EQ(grid->GetCell(7, 0), cell);  // the same object every time
  EXPECT_EQ(grid->GetItemText(8, 0), QStringLiteral("8"));
}

TEST(GridCellStore, ClearingTheModifiedFlagUnmarksEveryCell) {
  auto grid = numberedGrid(300);
  grid->SetItemText(200, 1, QStringLiteral("x"));
  grid->SetModified(false);
  // Two numbered cells and one with its own text, as both kinds were marked modified before the
  // call.
  for (const auto& [row, col] : {std::pair{5, 0}, std::pair{200, 1}, std::pair{299, 0}})
    EXPECT_EQ(grid->GetItemState(row, col) & GVIS_MODIFIED, 0u) << row << "," << col;
}

TEST(GridCellStore, SelectingAndCopyingReadsEveryKindOfCell) {
  // Numbers in a column that is not fixed, so they can be selected.
  auto grid = std::make_unique<TestGrid>(4, 3, 1, 0);
  grid->NumberRows(0, 1, 0, kHeading);
  grid->SetCellType(2, 2, CellClassOf<CGridCellMultiLine>());
  grid->SetItemText(2, 2, QStringLiteral("note"));
  grid->SetItemText(1, 1, QStringLiteral("G1"));
  grid->SetSelectedRange(1, 0, 3, 2);
  // One cell leaves the range: the range becomes single cells.
  grid->SetItemState(3, 1, grid->GetItemState(3, 1) & ~GVIS_SELECTED);
  EXPECT_TRUE(grid->IsCellSelected(3, 0));
  EXPECT_FALSE(grid->IsCellSelected(3, 1));
  const std::optional<QString> text = grid->CopyTextFromGrid();
  ASSERT_TRUE(text.has_value());
  // The deselected cell still yields an empty field, so columns stay aligned. The multi-line cell
  // ends its row with \x03 in place of CR LF, and the last row has no line end. The literal is
  // split because "\x033" would be read as one hex escape.
  EXPECT_EQ(*text, QStringLiteral("1\tG1\t\r\n2\t\tnote\x03") + QStringLiteral("3\t\t"));
}
