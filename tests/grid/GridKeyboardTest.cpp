// Moving the focus and the selection with the keyboard, on a grid without a
// window of its own.
#include "TestGrid.h"

#include <gtest/gtest.h>

using namespace grid;
using gridtest::RecordingOwner;
using gridtest::TestGrid;

namespace {

constexpr KeyModifiers kNone{};
// The first flag stands for Shift and the second for Ctrl.
constexpr KeyModifiers kShift{true, false};
constexpr KeyModifiers kCtrl{false, true};

// 10 data rows and 4 data columns under one heading row and column.
struct KeyGrid : TestGrid {
  KeyGrid() : TestGrid(11, 5, 1, 1, {400, 300}) {
    SetSizes(20, 60);
    SetFocusCell(1, 1);
  }
};

}  // namespace

TEST(GridKeyboard, KeysMoveTheFocusAndSelectTheNewCell) {
  struct Case {
    CCellID from;
    unsigned key;
    KeyModifiers modifiers;
    CCellID to;
  };
  // Tab runs on into the next row, from (1, 4) to (2, 1), and Shift+Tab goes back the same way,
  // but they stay put at the last and first data cell. Home goes to column 1, not to the heading
  // column 0.
  const Case cases[] = {
      {{1, 1}, VK_RIGHT, kNone, {1, 2}},  {{1, 4}, VK_RIGHT, kNone, {1, 4}},  {{1, 1}, VK_LEFT, kNone, {1, 1}},
      {{2, 2}, VK_UP, kNone, {1, 2}},     {{1, 2}, VK_UP, kNone, {1, 2}},     {{10, 2}, VK_DOWN, kNone, {10, 2}},
      {{1, 4}, VK_TAB, kNone, {2, 1}},    {{10, 4}, VK_TAB, kNone, {10, 4}},  {{2, 1}, VK_TAB, kShift, {1, 4}},
      {{1, 1}, VK_TAB, kShift, {1, 1}},   {{5, 3}, VK_HOME, kNone, {5, 1}},   {{5, 1}, VK_END, kNone, {5, 4}},
      {{5, 3}, VK_HOME, kCtrl, {1, 1}},   {{5, 1}, VK_END, kCtrl, {10, 4}},
  };
  for (const Case& c : cases) {
    KeyGrid grid;
    grid.SetFocusCell(c.from);
    // A key that cannot move the focus, such as Right at (1, 4), still counts as handled.
    EXPECT_TRUE(grid.OnKeyDown(c.key, c.modifiers));
    EXPECT_EQ(grid.GetFocusCell(), c.to) << "key " << c.key << " from " << c.from.row << "," << c.from.col;
    if (!(c.to == c.from)) {
      EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(c.to.row, c.to.col, c.to.row, c.to.col));
    }
  }
}

TEST(GridKeyboard, HiddenRowsAndColumnsAreSkipped) {
  KeyGrid grid;
  grid.SetColumnWidth(2, 0);
  grid.SetRowHeight(2, 0);
  // From (1, 1) the next column with a width is 3, and from there the next row with a height is 3.
  grid.OnKeyDown(VK_RIGHT, kNone);
  EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 3));
  grid.OnKeyDown(VK_DOWN, kNone);
  EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 3));
}

TEST(GridKeyboard, ShiftExtendsTheSelectionFromTheAnchor) {
  KeyGrid grid;
  grid.OnKeyDown(VK_DOWN, kNone);  // anchor (2, 1)
  grid.OnKeyDown(VK_DOWN, kShift);
  grid.OnKeyDown(VK_RIGHT, kShift);
  // Shift moved the focus to (3, 1) and then to (3, 2), so the block spans rows 2 to 3 and columns
  // 1 to 2.
  EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(2, 1, 3, 2));
  EXPECT_EQ(grid.GetSelectedCount(), 4);
}

TEST(GridKeyboard, PageDownJumpsToTheLastRowWhenTheGridCannotScroll) {
  KeyGrid grid;
  grid.SetWindowSize({400, 1000});  // everything shows
  grid.OnKeyDown(VK_NEXT, kNone);
  EXPECT_EQ(grid.GetFocusCell(), CCellID(10, 1));
  grid.OnKeyDown(VK_PRIOR, kNone);
  EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1));
}

TEST(GridKeyboard, PageDownMovesAsFarAsTheGridScrolled) {
  TestGrid grid(101, 3, 1, 1, {300, 200});
  grid.SetSizes(20, 60);
  grid.SetFocusCell(1, 1);
  grid.OnKeyDown(VK_NEXT, kNone);
  // The first data row was 1 before the key, so the difference is the number of rows scrolled. It
  // must be above 0, or the focus check below would prove little.
  const int moved = grid.GetTopleftNonFixedCell().row - 1;
  ASSERT_GT(moved, 0);
  EXPECT_GE(grid.GetFocusCell().row, 1 + moved);
  EXPECT_TRUE(grid.IsCellVisible(grid.GetFocusCell()));
}

TEST(GridKeyboard, DeleteEmptiesTheSelectionAndCtrlKeysRunTheCommands) {
  KeyGrid grid;
  RecordingOwner owner;
  grid.SetOwner(&owner);
  grid.SetItemText(1, 1, "x");
  grid.SetSelectedRange(1, 1, 1, 1);
  EXPECT_TRUE(grid.OnKeyDown(VK_DELETE, kNone));
  EXPECT_EQ(grid.GetItemText(1, 1), "");
  EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1));

  // Ctrl+A selects all 10 by 4 data cells although the call returns false.
  EXPECT_FALSE(grid.OnKeyDown('A', kCtrl));
  EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 10, 4));
}

TEST(GridKeyboard, NothingHappensWithoutAFocusCell) {
  KeyGrid grid;
  // Takes away the focus that the KeyGrid constructor set.
  grid.SetFocusCell(-1, -1);
  EXPECT_FALSE(grid.OnKeyDown(VK_DOWN, kNone));
  EXPECT_EQ(grid.GetSelectedCount(), 0);
}
