// A rectangular selection is kept as a range: what it answers must be what
// one selected cell after another would answer.
#include "TestGrid.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace grid;
using gridtest::TestGrid;

namespace {

// One row and one column are fixed, so by default 5 rows of 3 cells can be selected. Each of those
// holds its own place as text, "2.3" for row 2, column 3, and the fixed cells get none. At 80 by
// 20 pixels a cell, the default grid takes 320 by 120 and fits TestGrid's 400 by 300 window.
std::unique_ptr<TestGrid> filledGrid(int rows = 6, int cols = 4) {
  auto grid = std::make_unique<TestGrid>(rows, cols, 1, 1);
  grid->SetSizes(20, 80);
  for (int r = 1; r < rows; ++r)
    for (int c = 1; c < cols; ++c) grid->SetItemText(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
  return grid;
}

}  // namespace

TEST(GridSelection, SelectAllAnswersForEveryCell) {
  auto grid = filledGrid();
  grid->SelectAllCells();
  EXPECT_EQ(grid->GetSelectedCount(), 5 * 3);
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(1, 1, 5, 3));
  EXPECT_EQ(grid->GetSelectedCells().size(), 15u);
  EXPECT_EQ(grid->GetSelectedCells().front(), CCellID(1, 1));
  // Starts at 0 so that the fixed row and column are asked too: both ways of asking must leave
  // them out of the selection.
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 4; ++c) {
      const bool inside = r >= 1 && c >= 1;
      EXPECT_EQ(grid->IsCellSelected(r, c), inside) << r << "," << c;
      EXPECT_EQ((grid->GetItemState(r, c) & GVIS_SELECTED) != 0, inside) << r << "," << c;
    }
  }
  // Tabs stand between cells and CRLF between rows, with nothing after the last row.
  EXPECT_EQ(*grid->CopyTextFromGrid(), "1.1\t1.2\t1.3\r\n2.1\t2.2\t2.3\r\n3.1\t3.2\t3.3\r\n4.1\t4.2\t4.3\r\n5.1\t5.2\t5.3");
}

TEST(GridSelection, OneCellLeavingTheRangeLeavesTheOthersSelected) {
  auto grid = filledGrid();
  grid->SetSelectedRange(2, 1, 3, 2);
  // Clears the one bit and writes the other state bits back as they were. The 2 by 2 range then
  // counts 4 - 1 = 3.
  grid->SetItemState(2, 2, grid->GetItemState(2, 2) & ~GVIS_SELECTED);
  EXPECT_EQ(grid->GetSelectedCount(), 3);
  EXPECT_FALSE(grid->IsCellSelected(2, 2));
  EXPECT_TRUE(grid->IsCellSelected(2, 1));
  EXPECT_TRUE(grid->IsCellSelected(3, 2));
  // The cell taken out is copied as an empty text but its tab stays, so both rows still have two
  // columns.
  EXPECT_EQ(*grid->CopyTextFromGrid(), "2.1\t\r\n3.1\t3.2");
}

TEST(GridSelection, FocusAndModifiedMarksInTheRangeKeepItWhole) {
  auto grid = filledGrid();
  grid->SelectAllCells();
  grid->SetFocusCell(2, 2);
  // Moves the focus from one selected cell to another; neither may drop out of the count.
  grid->SetFocusCell(3, 3);
  grid->SetModified(true, 4, 1);
  EXPECT_EQ(grid->GetSelectedCount(), 15);
  EXPECT_TRUE(grid->IsCellSelected(2, 2));
  EXPECT_TRUE(grid->GetItemState(3, 3) & GVIS_FOCUSED);
  EXPECT_TRUE(grid->GetItemState(4, 1) & GVIS_MODIFIED);
}

// Drawing shows the range's cells selected without leaving the mark on them.
TEST(GridSelection, DrawnRangeLeavesNoMarkBehind) {
  auto grid = filledGrid();
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  const auto pixelOf = [&](int row, int col) {
    // A blank image each time, so that nothing left from the drawing before can be read as this
    // one's.
    image.fill(Qt::white);
    QPainter painter(&image);
    grid->OnDraw(&painter, CRect{0, 0, 400, 300});
    painter.end();
    CRect rect;
    grid->GetCellRect(row, col, &rect);
    return image.pixel(rect.left + 3, rect.top + 3);
  };
  // Taken before anything is selected: the colour the cell must come back to after the reset.
  const QRgb plain = pixelOf(2, 2);
  grid->SelectAllCells();
  EXPECT_NE(pixelOf(2, 2), plain);
  grid->ResetSelectedRange();
  EXPECT_EQ(pixelOf(2, 2), plain);
  EXPECT_FALSE(grid->GetItemState(2, 2) & GVIS_SELECTED);
  EXPECT_EQ(grid->GetSelectedCount(), 0);
}

TEST(GridSelection, RangeAndSingleCellsTogether) {
  auto grid = filledGrid();
  grid->SetSelectedRange(1, 1, 2, 2);
  grid->SetItemState(5, 3, grid->GetItemState(5, 3) | GVIS_SELECTED);
  EXPECT_EQ(grid->GetSelectedCount(), 5);
  // The range is the bounding rectangle. It spans 15 cells while 5 are selected, so the count
  // cannot be worked out from it.
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(1, 1, 5, 3));
  // A rectangle taken out of the selection.
  grid->SetSelectedRange(1, 1, 1, 2, false, false);
  // Of the 4 + 1 cells, (1,1) and (1,2) went; (2,1), (2,2) and (5,3) remain.
  EXPECT_EQ(grid->GetSelectedCount(), 3);
  EXPECT_FALSE(grid->IsCellSelected(1, 2));
  EXPECT_TRUE(grid->IsCellSelected(2, 2));
  // Selecting a range afresh drops what was selected before.
  grid->SetSelectedRange(3, 1, 3, 3);
  EXPECT_EQ(grid->GetSelectedCount(), 3);
  EXPECT_FALSE(grid->IsCellSelected(5, 3));
  EXPECT_FALSE(grid->GetItemState(2, 2) & GVIS_SELECTED);
}

TEST(GridSelection, ShrinkingTheGridShrinksTheSelection) {
  auto grid = filledGrid();
  grid->SelectAllCells();
  ASSERT_TRUE(grid->SetRowCount(3));
  EXPECT_EQ(grid->GetSelectedCount(), 2 * 3);
  ASSERT_TRUE(grid->SetColumnCount(2));
  // Row 0 and column 0 are fixed, so a grid of 3 by 2 leaves (1,1) and (2,1).
  EXPECT_EQ(grid->GetSelectedCount(), 2);
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(1, 1, 2, 1));
}
