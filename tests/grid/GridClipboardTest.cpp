// The clipboard text of a selection and the paste of clipboard text: the
// row-end marker of multi-line cells, text from other programs, program rows
// that a paste inserts, length limits, headings and the owner's say.
#include "TestGrid.h"
#include "grid/GridCellMultiLine.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace grid;
using gridtest::RecordingOwner;
using gridtest::TestGrid;

namespace {

// The program view's rules: 32 characters of command, pasted lines become
// rows, headings are row numbers.
class ProgramPolicy : public GridPolicy {
 public:
  // A result of -1 means no limit, so only column 1 is cut to 32 characters. The row plays no
  // part.
  int MaxTextLength(int, int col) const override { return col == 1 ? 32 : -1; }
  bool PasteInsertsRows() const override { return true; }
  bool RenumbersRowHeadings() const override { return true; }
};

// A program grid: heading row and column, command column 1, multi-line
// comment column 2, rows numbered.
void makeProgram(TestGrid& grid, int rows) {
  // Rows and columns must exist before some of them can be made fixed. The loop then starts at row
  // 1 because row 0 is the heading.
  grid.SetRowCount(rows);
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  for (int r = 1; r < rows; ++r) {
    grid.SetItemText(r, 0, QString::number(r));
    grid.SetCellType(r, 2, CellClassOf<CGridCellMultiLine>());
  }
}

// A register grid: the heading column holds the register numbers from 100.
void makeRegisters(TestGrid& grid, int rows) {
  grid.SetRowCount(rows);
  grid.SetColumnCount(2);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  // Row 1 gets 99 + 1 = 100. The headings thus never equal the row numbers, and a paste that
  // renumbered them would be noticed.
  for (int r = 1; r < rows; ++r) grid.SetItemText(r, 0, QString::number(99 + r));
}

// Adds one for each notice in which code, row and column all match. The filter matters because a
// RecordingOwner hears about other cells and codes as well.
int countHeard(const RecordingOwner& owner, int code, int row, int col) {
  int count = 0;
  for (const auto& heard : owner.heard) count += heard.code == code && heard.row == row && heard.col == col;
  return count;
}

// The marker as a string of one character, so that it can be joined to the texts with a plus sign.
const QString kEnd = QString(QChar(kMultiLineRowEnd));

}  // namespace

TEST(GridClipboard, ProgramRowsCopyWithTheMultiLineRowEnd) {
  TestGrid grid;
  makeProgram(grid, 4);
  grid.SetItemText(1, 1, "A1");
  grid.SetItemText(1, 2, "c1\r\nline2");
  grid.SetItemText(2, 1, "B2");
  grid.SetItemText(2, 2, "c2");
  grid.SetSelectedRange(1, 1, 2, 2);
  // The comment holds a CR LF of its own, so that pair cannot also end the row. The marker does
  // this instead, and here it follows the last row too, unlike the line ends of plain cells.
  EXPECT_EQ(grid.CopyTextFromGrid(), "A1\tc1\r\nline2" + kEnd + "B2\tc2" + kEnd);
}

TEST(GridClipboard, PlainCellsEndEveryLineButTheLastWithCrLf) {
  TestGrid grid(3, 3, 0, 0);
  grid.SetItemText(0, 0, "a");
  grid.SetItemText(0, 2, "b");
  grid.SetItemText(1, 0, "c");
  grid.SetItemText(1, 2, "d");
  grid.SetSelectedRange(0, 0, 1, 2);
  EXPECT_EQ(grid.CopyTextFromGrid(), "a\t\tb\r\nc\t\td");
  grid.SetColumnWidth(1, 0);  // hidden columns give nothing, not even a tab
  EXPECT_EQ(grid.CopyTextFromGrid(), "a\tb\r\nc\td");
  grid.ResetSelectedRange();
  // No selection gives no value at all, which a caller can tell from a selection of empty cells.
  EXPECT_FALSE(grid.CopyTextFromGrid().has_value());
}

TEST(GridClipboard, TextRoundTripsBetweenGridsAndWithOtherPrograms) {
  TestGrid source(3, 2, 0, 0);
  source.SetItemText(0, 0, "a");
  source.SetItemText(0, 1, "b");
  source.SetItemText(1, 0, "c");
  source.SetItemText(1, 1, "d");
  source.SetSelectedRange(0, 0, 1, 1);
  source.OnEditCopy();
  EXPECT_EQ(QApplication::clipboard()->text(), "a\tb\r\nc\td");

  TestGrid target(4, 3, 0, 0);
  // The focus cell is where the paste starts; afterwards the selection covers the cells that were
  // filled, from (1, 1) to (2, 2).
  target.SetFocusCell(1, 1);
  target.OnEditPaste();
  EXPECT_EQ(target.GetItemText(1, 1), "a");
  EXPECT_EQ(target.GetItemText(1, 2), "b");
  EXPECT_EQ(target.GetItemText(2, 1), "c");
  EXPECT_EQ(target.GetItemText(2, 2), "d");
  EXPECT_EQ(target.GetSelectedCellRange(), CCellRange(1, 1, 2, 2));
  EXPECT_EQ(target.CopyTextFromGrid(), "a\tb\r\nc\td");

  // Text another program wrote: LF line ends, blanks around fields.
  QApplication::clipboard()->setText("  x \t y  \n z");
  // Moves the place of the paste back to the corner. The blanks round x, y and z must be gone
  // afterwards, and a bare LF must end a row as CR LF does.
  target.SetSelectedRange(0, 0, 0, 0);
  target.OnEditPaste();
  EXPECT_EQ(target.GetItemText(0, 0), "x");
  EXPECT_EQ(target.GetItemText(0, 1), "y");
  EXPECT_EQ(target.GetItemText(1, 0), "z");
}

TEST(GridClipboard, PastedProgramRowsAreInsertedAboveThePasteRowAndRenumbered) {
  TestGrid grid;
  ProgramPolicy policy;
  grid.SetPolicy(&policy);
  makeProgram(grid, 4);
  grid.SetItemText(3, 1, "OLD");
  ASSERT_TRUE(grid.PasteTextToGrid({3, 1}, "A1\tc1\r\nline2" + kEnd + "B2\tc2" + kEnd));
  // Two row ends insert two rows: 4 + 2 = 6. The old row 3 moves down to row 5, and the new rows
  // take over the multi-line type of column 2.
  ASSERT_EQ(grid.GetRowCount(), 6);
  EXPECT_EQ(grid.GetItemText(3, 1), "A1");
  EXPECT_EQ(grid.GetItemText(3, 2), "c1\r\nline2");
  EXPECT_EQ(grid.GetItemText(4, 1), "B2");
  EXPECT_EQ(grid.GetItemText(4, 2), "c2");
  EXPECT_EQ(grid.GetItemText(5, 1), "OLD");
  EXPECT_TRUE(grid.GetCell(3, 2)->IsKindOf(CGridCellMultiLine::Class()));
  for (int r = 1; r < 6; ++r) EXPECT_EQ(grid.GetItemText(r, 0), QString::number(r));
  // The empty line after the last row end counts: the focus is one below.
  EXPECT_EQ(grid.GetFocusCell(), CCellID(5, 1));
}

TEST(GridClipboard, EveryLineOfOtherProgramsTextBecomesAProgramRow) {
  TestGrid grid;
  ProgramPolicy policy;
  grid.SetPolicy(&policy);
  makeProgram(grid, 2);
  ASSERT_TRUE(grid.PasteTextToGrid({1, 1}, "x\r\n\r\ny"));
  // The text has three lines, so 2 + 3 = 5 rows. Splitting happens at LF, and the CR left over in
  // the middle line does not become cell text.
  ASSERT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(grid.GetItemText(1, 1), "x");
  EXPECT_EQ(grid.GetItemText(2, 1), "");  // a lone CR is a line
  EXPECT_EQ(grid.GetItemText(3, 1), "y");
}

// One marker in the text changes how all of it is split: the LF no longer ends a row and stays
// inside the first cell, as \"a\\nb\".
TEST(GridClipboard, ARowEndMarkerAnywhereSplitsOnlyThere) {
  TestGrid grid;
  makeRegisters(grid, 4);
  ASSERT_TRUE(grid.PasteTextToGrid({1, 1}, "a\nb" + kEnd + "c"));
  EXPECT_EQ(grid.GetItemText(1, 1), "a\nb");
  EXPECT_EQ(grid.GetItemText(2, 1), "c");
}

TEST(GridClipboard, CommentLinesFillTheCommentsOfFollowingRows) {
  TestGrid grid;
  ProgramPolicy policy;
  grid.SetPolicy(&policy);
  makeProgram(grid, 5);
  for (int r = 1; r < 5; ++r) grid.SetItemText(r, 2, "old" + QString::number(r));
  ASSERT_TRUE(grid.PasteTextToGrid({1, 2}, "c1\nc2"));
  // The policy asks for inserted rows, yet a paste that starts in the comment column overwrites
  // existing comments. The row count stays at 5, and the focus ends on the last row filled.
  EXPECT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(grid.GetItemText(1, 2), "c1");
  EXPECT_EQ(grid.GetItemText(2, 2), "c2");
  EXPECT_EQ(grid.GetItemText(3, 2), "old3");
  EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
}

TEST(GridClipboard, AnEmptyCommentLineEmptiesItsCommentAsTheOwnerHears) {
  TestGrid grid;
  RecordingOwner owner;
  grid.SetOwner(&owner);
  makeProgram(grid, 5);
  grid.SetItemText(2, 2, "old");
  // The empty middle line is not skipped: it clears the old comment in row 2, and the owner hears
  // one begin and one end of an edit for that cell.
  ASSERT_TRUE(grid.PasteTextToGrid({1, 2}, "c1\n\nc3"));
  EXPECT_EQ(grid.GetItemText(2, 2), "");
  EXPECT_EQ(countHeard(owner, GVN_BEGINLABELEDIT, 2, 2), 1);
  EXPECT_EQ(countHeard(owner, GVN_ENDLABELEDIT, 2, 2), 1);
}

// No policy is set here, so rows are overwritten in place and the headings 100 to 102 are left
// alone.
TEST(GridClipboard, HeadingsThatAreNotRowNumbersStayAsTheyAre) {
  TestGrid grid;
  makeRegisters(grid, 4);
  ASSERT_TRUE(grid.PasteTextToGrid({1, 1}, "7\r\n8"));
  EXPECT_EQ(grid.GetItemText(1, 1), "7");
  EXPECT_EQ(grid.GetItemText(2, 1), "8");
  EXPECT_EQ(grid.GetItemText(1, 0), "100");
  EXPECT_EQ(grid.GetItemText(2, 0), "101");
  EXPECT_EQ(grid.GetItemText(3, 0), "102");
  EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));
}

TEST(GridClipboard, PastedTextKeepsTheLengthLimitOfTyping) {
  TestGrid grid;
  ProgramPolicy policy;
  grid.SetPolicy(&policy);
  makeProgram(grid, 2);
  const QString longLine(40, QLatin1Char('X'));
  // The tab puts the second text into column 2. The same 40 characters are cut to 32 in column 1
  // and kept whole in column 2.
  ASSERT_TRUE(grid.PasteTextToGrid({1, 1}, longLine + "\t" + longLine));
  EXPECT_EQ(grid.GetItemText(1, 1), QString(32, QLatin1Char('X')));
  EXPECT_EQ(grid.GetItemText(1, 2), longLine);  // the comment has no limit
}

TEST(GridClipboard, TheFocusStaysInsideTheGridWhenTextRunsPastTheEnd) {
  TestGrid grid;
  makeRegisters(grid, 3);
  // Rows 1 and 2 take the first two lines. Nothing asks for inserted rows, so the third line and
  // the empty one after it have no row to go to, and the focus stops at row 2.
  ASSERT_TRUE(grid.PasteTextToGrid({1, 1}, "1\r\n2\r\n3\r\n"));
  EXPECT_EQ(grid.GetItemText(2, 1), "2");
  EXPECT_TRUE(grid.IsValid(grid.GetFocusCell()));
  EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));
}

TEST(GridClipboard, EveryPastedCellPassesTheOwnersVetoAndValidation) {
  TestGrid grid;
  RecordingOwner owner;
  grid.SetOwner(&owner);
  makeRegisters(grid, 4);
  ASSERT_TRUE(grid.PasteTextToGrid({1, 1}, "5\n6"));
  EXPECT_EQ(countHeard(owner, GVN_BEGINLABELEDIT, 1, 1), 1);
  EXPECT_EQ(countHeard(owner, GVN_ENDLABELEDIT, 1, 1), 1);
  EXPECT_EQ(countHeard(owner, GVN_ENDLABELEDIT, 2, 1), 1);

  owner.answer = -1;  // refuses every edit
  // The call still returns true although the owner refused its only cell. The result therefore
  // does not tell whether a cell was changed.
  ASSERT_TRUE(grid.PasteTextToGrid({1, 1}, "9"));
  EXPECT_EQ(grid.GetItemText(1, 1), "5");
}

TEST(GridClipboard, NothingIsPastedIntoReadOnlyCellsOrALockedGrid) {
  TestGrid grid;
  makeRegisters(grid, 3);
  // The bit is added to the state the cell already has, since SetItemState replaces the whole
  // state.
  grid.SetItemState(1, 1, grid.GetItemState(1, 1) | GVIS_READONLY);
  EXPECT_FALSE(grid.PasteTextToGrid({1, 1}, "1"));
  EXPECT_FALSE(grid.PasteTextToGrid({9, 1}, "1"));
  grid.m_bEditable = false;
  EXPECT_FALSE(grid.PasteTextToGrid({2, 1}, "1"));
  EXPECT_EQ(grid.GetItemText(2, 1), "");
  QMimeData noText;
  // The grid is made editable again first, so the refusal below can come only from the missing
  // text.
  grid.m_bEditable = true;
  EXPECT_FALSE(grid.PasteTextToGrid({2, 1}, &noText));
}

TEST(GridClipboard, CutEmptiesTheSelectedCellsThroughTheOwner) {
  TestGrid grid;
  RecordingOwner owner;
  grid.SetOwner(&owner);
  makeRegisters(grid, 4);
  grid.SetItemText(1, 1, "1");
  grid.SetItemText(2, 1, "2");
  grid.SetSelectedRange(1, 1, 2, 1);
  EXPECT_TRUE(grid.CanCut());
  grid.OnEditCut();
  EXPECT_EQ(QApplication::clipboard()->text(), "1\r\n2");
  EXPECT_EQ(grid.GetItemText(1, 1), "");
  EXPECT_EQ(grid.GetItemText(2, 1), "");
  // Cutting empties a cell by way of the same end-of-edit notice as typing, so the owner hears of
  // each cell.
  EXPECT_EQ(countHeard(owner, GVN_ENDLABELEDIT, 2, 1), 1);
  EXPECT_EQ(grid.GetSelectedCount(), 2);  // the selection stays
}
