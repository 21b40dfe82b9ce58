// Sorting the rows by a column: the order of character codes, stability,
// headings, and what forgets the sort.
#include "TestGrid.h"

#include <gtest/gtest.h>

using namespace grid;
using gridtest::TestGrid;

namespace {

// Puts one key per row into column 1, below a heading in the fixed row 0. Column 2 keeps each
// row's starting index, so a test can tell rows with equal keys apart after a sort. A second call
// on the same grid resizes it and writes these texts anew.
void fill(TestGrid& grid, const QStringList& keys) {
  grid.SetRowCount(static_cast<int>(keys.size()) + 1);
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetItemText(0, 1, "heading");
  for (int i = 0; i < keys.size(); ++i) {
    grid.SetItemText(i + 1, 1, keys[i]);
    grid.SetItemText(i + 1, 2, QString::number(i));  // where the row came from
  }
}

// Reads from row 1 down, leaving out the one heading row that fill sets up.
QStringList column(const TestGrid& grid, int col) {
  QStringList texts;
  for (int r = 1; r < grid.GetRowCount(); ++r) texts << grid.GetItemText(r, col);
  return texts;
}

}  // namespace

TEST(GridSort, TextsSortByCharacterCodesFromTheLeft) {
  TestGrid grid;
  fill(grid, {"b", "90", "B", "100", "a", "A"});
  ASSERT_TRUE(grid.SortItems(1, true));
  // "100" comes before "90" because '1' is below '9'; the numeric value plays no part. Capitals
  // (65, 66) come before small letters (97, 98).
  EXPECT_EQ(column(grid, 1), QStringList({"100", "90", "A", "B", "a", "b"}));
  EXPECT_EQ(grid.GetItemText(0, 1), "heading");  // fixed rows never move
  ASSERT_TRUE(grid.SortItems(1, false));
  EXPECT_EQ(column(grid, 1), QStringList({"b", "a", "B", "A", "90", "100"}));
}

TEST(GridSort, RowsWithEqualKeysKeepTheirOrder) {
  TestGrid grid;
  fill(grid, {"x", "a", "x", "a", "x", "a", "x"});
  ASSERT_TRUE(grid.SortItems(1, true));
  EXPECT_EQ(column(grid, 2), QStringList({"1", "3", "5", "0", "2", "4", "6"}));
  ASSERT_TRUE(grid.SortItems(1, false));
  // The two groups change places but each keeps its inner order. Merely reversing the ascending
  // result would give 6, 4, 2, 0, 5, 3, 1.
  EXPECT_EQ(column(grid, 2), QStringList({"0", "2", "4", "6", "1", "3", "5"}));
}

TEST(GridSort, WholeRowsMoveWithTheirHeights) {
  TestGrid grid;
  fill(grid, {"b", "a"});
  grid.SetRowHeight(1, 33);
  ASSERT_TRUE(grid.SortItems(1, true));
  EXPECT_EQ(grid.GetItemText(1, 2), "1");
  // The row with key "b" was made 33 high as row 1 and is row 2 after the sort.
  EXPECT_EQ(grid.GetRowHeight(2), 33);
}

TEST(GridSort, AGivenCompareFunctionDecides) {
  TestGrid grid;
  fill(grid, {"10", "9", "100"});
  // The sign of the difference gives the order. By text the result would be 10, 100, 9.
  auto numeric = [](const CGridCellBase* a, const CGridCellBase* b, LPARAM) {
    return a->GetText().toInt() - b->GetText().toInt();
  };
  ASSERT_TRUE(grid.SortItems(numeric, 1, true));
  EXPECT_EQ(column(grid, 1), QStringList({"9", "10", "100"}));
}

TEST(GridSort, NothingMovesWithoutTwoRowsOrAColumn) {
  TestGrid grid;
  fill(grid, {"b"});
  EXPECT_FALSE(grid.SortItems(1, true));
  fill(grid, {"b", "a"});
  // fill makes three columns, so column 5 does not exist; the rows stay as they were although "b",
  // "a" is out of order.
  EXPECT_FALSE(grid.SortItems(5, true));
  EXPECT_EQ(column(grid, 1), QStringList({"b", "a"}));
}

TEST(GridSort, AHeadingClickedTwiceSortsAscendingThenDescending) {
  TestGrid grid;
  fill(grid, {"b", "c", "a"});
  grid.SortByHeading(1);
  EXPECT_TRUE(grid.GetSortAscending());
  EXPECT_EQ(column(grid, 1), QStringList({"a", "b", "c"}));
  grid.SortByHeading(1);
  EXPECT_FALSE(grid.GetSortAscending());
  EXPECT_EQ(column(grid, 1), QStringList({"c", "b", "a"}));
  // A different heading starts ascending again, even though the last sort was descending.
  grid.SortByHeading(2);
  EXPECT_EQ(grid.GetSortColumn(), 2);
  EXPECT_TRUE(grid.GetSortAscending());
}

TEST(GridSort, EditingTheSortColumnForgetsTheSort) {
  TestGrid grid;
  fill(grid, {"b", "a"});
  grid.SortItems(1, true);
  EXPECT_EQ(grid.GetSortColumn(), 1);
  // A changed text in column 2 cannot upset an order made by column 1, so the sort is still
  // remembered.
  grid.ValidateAndModifyCellContents(1, 2, "x");
  EXPECT_EQ(grid.GetSortColumn(), 1);
  grid.ValidateAndModifyCellContents(1, 1, "x");
  // -1 stands for no sort column.
  EXPECT_EQ(grid.GetSortColumn(), -1);
}
