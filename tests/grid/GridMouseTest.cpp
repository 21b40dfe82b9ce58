// Mouse sessions on a real grid window: clicks, selections, dividers, the
// wheel, headings and scrolling past an edge.
#include "GridWidgetTestSupport.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace grid;
using namespace gridtest;
using testsupport::waitFor;

TEST(GridMouse, ClickingTheFocusCellsTextOpensTheEditorOnRelease) {
  GridView view;
  QWidget* port = view.grid->viewport();
  // The first click only brings the focus to the cell. It takes a second press and release on the
  // same cell to open the editor, and the press alone must not do it.
  click(port, view.CentreOf(2, 2));
  EXPECT_EQ(view.grid->GetFocusCell(), CCellID(2, 2));
  EXPECT_FALSE(view.Editing(2, 2));
  press(port, view.CentreOf(2, 2));
  EXPECT_FALSE(view.Editing(2, 2));
  release(port, view.CentreOf(2, 2));
  EXPECT_TRUE(view.Editing(2, 2));
  EXPECT_TRUE(waitFor([&] { return view.grid->GetFocusCell() == CCellID(2, 2); }));
}

TEST(GridMouse, MovingBetweenPressAndReleaseWithoutDragAndDropClearsSelectionAndFocus) {
  GridView view;
  QWidget* port = view.grid->viewport();
  click(port, view.CentreOf(2, 2));
  press(port, view.CentreOf(2, 2));
  // Three pixels stay well inside the cell, yet the release no longer counts as a click on the
  // text: no editor opens, and the focus set by the first click is lost.
  moveHeld(port, view.CentreOf(2, 2) + QPoint(3, 0));
  release(port, view.CentreOf(2, 2) + QPoint(3, 0));
  EXPECT_FALSE(view.Editing(2, 2));
  EXPECT_FALSE(view.grid->IsValid(view.grid->GetFocusCell()));
  EXPECT_EQ(view.grid->GetSelectedCount(), 0);
}

TEST(GridMouse, DraggingSelectsABlockAndShiftClickExtendsIt) {
  GridView view;
  QWidget* port = view.grid->viewport();
  press(port, view.CentreOf(1, 1));
  moveHeld(port, view.CentreOf(3, 2));
  release(port, view.CentreOf(3, 2));
  EXPECT_EQ(view.grid->GetSelectedCellRange(), CCellRange(1, 1, 3, 2));
  // A drag may report the selection more than once, so only a lower bound is checked.
  EXPECT_GE(view.Heard(GVN_SELCHANGED), 1);

  // The anchor is still (1, 1), where the drag began, so the block grows from there to (4, 3).
  click(port, view.CentreOf(4, 3), Qt::ShiftModifier);
  EXPECT_EQ(view.grid->GetSelectedCellRange(), CCellRange(1, 1, 4, 3));
}

TEST(GridMouse, CtrlClickOnASelectedCellDeselectsJustThatCell) {
  GridView view;
  view.grid->SetSelectedRange(1, 1, 2, 2);
  click(view.grid->viewport(), view.CentreOf(2, 2), Qt::ControlModifier);
  // The 2 by 2 block had four cells and loses only the clicked one.
  EXPECT_EQ(view.grid->GetSelectedCount(), 3);
  EXPECT_FALSE(view.grid->IsCellSelected(2, 2));
  EXPECT_TRUE(view.grid->IsCellSelected(1, 1));
}

TEST(GridMouse, PressingAFixedCellClearsTheFocusAndHeadingsSelectWholeColumns) {
  GridView view;
  QWidget* port = view.grid->viewport();
  click(port, view.CentreOf(2, 2));
  click(port, view.CentreOf(0, 2));
  EXPECT_FALSE(view.grid->IsValid(view.grid->GetFocusCell()));
  // The grid has 7 data rows and 3 data columns. A column heading selects rows 1 to 7 of its
  // column, a row heading columns 1 to 3 of its row, and the corner cell the whole data area.
  EXPECT_EQ(view.grid->GetSelectedCellRange(), CCellRange(1, 2, 7, 2));
  click(port, view.CentreOf(3, 0));
  EXPECT_EQ(view.grid->GetSelectedCellRange(), CCellRange(3, 1, 3, 3));
  click(port, view.CentreOf(0, 0));
  EXPECT_EQ(view.grid->GetSelectedCellRange(), CCellRange(1, 1, 7, 3));
}

TEST(GridMouse, HeadingClicksSortWhenHeadingSortIsOn) {
  GridView view;
  view.grid->m_bHeaderSort = true;
  const QStringList keys{"c", "a", "b"};
  // Only rows 1 to 3 get a text; the other four data rows stay empty. Sorted upwards, the empty
  // ones take rows 1 to 4 and "a" lands in row 5.
  for (int r = 0; r < keys.size(); ++r) view.grid->SetItemText(r + 1, 1, keys[r]);
  click(view.grid->viewport(), view.CentreOf(0, 1));
  EXPECT_EQ(view.grid->GetItemText(5, 1), "a");  // empty cells sort first
  // The second click on the same heading turns the order round, so the highest text comes first.
  click(view.grid->viewport(), view.CentreOf(0, 1));
  EXPECT_EQ(view.grid->GetItemText(1, 1), "c");
}

TEST(GridMouse, RightClickMovesTheFocusButKeepsTheSelection) {
  GridView view;
  view.grid->SetSelectedRange(1, 1, 2, 2);
  QWidget* port = view.grid->viewport();
  // The press lands outside the selected block, which must survive although the focus moves to (5,
  // 3).
  sendMouse(port, QEvent::MouseButtonPress, view.CentreOf(5, 3), Qt::RightButton, Qt::RightButton);
  sendMouse(port, QEvent::MouseButtonRelease, view.CentreOf(5, 3), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view.grid->GetFocusCell(), CCellID(5, 3));
  EXPECT_EQ(view.grid->GetSelectedCellRange(), CCellRange(1, 1, 2, 2));
  EXPECT_EQ(view.codes.back(), NM_RCLICK);
}

TEST(GridMouse, DoubleClickOpensTheEditor) {
  GridView view;
  QWidget* port = view.grid->viewport();
  click(port, view.CentreOf(3, 1));
  // The double click goes to another cell than the click before it, so the editor cannot owe its
  // opening to a focus already on (3, 2).
  sendMouse(port, QEvent::MouseButtonDblClick, view.CentreOf(3, 2), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(view.Editing(3, 2));
  EXPECT_EQ(view.codes.back(), NM_DBLCLK);
}

TEST(GridMouse, DraggingADividerResizesColumnsAndRows) {
  GridView view;
  QWidget* port = view.grid->viewport();
  // The divider right of column 1 in the heading row.
  const QPoint divider(80 + 80, 10);
  // Columns 0 and 1 are 80 wide each, which puts their shared far edge at x = 160. The move
  // without a button is what puts the grid into divider mode before the press.
  sendMouse(port, QEvent::MouseMove, divider, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(view.grid->GetMouseMode(), MOUSE_OVER_COLUMN_DIVIDER);
  press(port, divider);
  moveHeld(port, divider + QPoint(30, 0));
  release(port, divider + QPoint(30, 0));
  EXPECT_EQ(view.grid->GetColumnWidth(1), 80 + 30);

  // A row dragged to nothing is hidden only while rows may be hidden so.
  struct Case {
    bool dragHide;
    int height;
  };
  for (const Case c : {Case{true, 0}, Case{false, 1}}) {
    // The case before left row 2 at another height, and the divider is found at y = 59 only if the
    // row is 20 high again.
    view.grid->SetRowHeight(2, 20);
    view.grid->m_bDragHideRows = c.dragHide;
    const QPoint rowDivider(10, 60 - 1);  // below row 2
    sendMouse(port, QEvent::MouseMove, rowDivider, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.grid->GetMouseMode(), MOUSE_OVER_ROW_DIVIDER);
    press(port, rowDivider);
    // Row 2 begins at y = 40, so a pointer at y = 20 is above its top and would leave it less than
    // no height. The result is held at 0 or at 1.
    moveHeld(port, QPoint(10, 20));
    release(port, QPoint(10, 20));
    EXPECT_EQ(view.grid->GetRowHeight(2), c.height);
  }
}

TEST(GridMouse, AWheelNotchScrollsTheSystemsLinesOrAPage) {
  GridView view(100, 4);
  ASSERT_EQ(view.grid->m_nWheelRows, QApplication::wheelScrollLines());
  // A fixed number makes the scroll distance below independent of the desktop settings.
  view.grid->m_nWheelRows = 3;
  // An angle of -120 is one notch downwards in Qt's units. With three lines a notch, the first
  // data row goes from 1 to 4.
  QWheelEvent notch(QPointF(50, 50), view.grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.grid->viewport(), &notch);
  ASSERT_TRUE(waitFor([&] { return view.grid->GetTopleftNonFixedCell().row == 4; }));

  // With -1 the same notch moves the scroll position by a whole page.
  view.grid->m_nWheelRows = -1;
  const int before = view.grid->GetScrollPos32(SB_VERT);
  QApplication::sendEvent(view.grid->viewport(), &notch);
  ASSERT_TRUE(waitFor([&] { return view.grid->GetScrollPos32(SB_VERT) != before; }));
  EXPECT_EQ(view.grid->GetScrollPos32(SB_VERT) - before, view.grid->GetScrollPage(SB_VERT));
}

TEST(GridMouse, SelectingPastTheBottomEdgeScrollsAndExtends) {
  GridView view(100, 4);
  QWidget* port = view.grid->viewport();
  press(port, view.CentreOf(1, 1));
  // Only one move is sent. The grid has to go on scrolling by itself while the button is held
  // below the viewport, so the release waits until that shows.
  moveHeld(port, QPoint(100, port->height() + 20));
  ASSERT_TRUE(waitFor([&] { return view.grid->GetTopleftNonFixedCell().row > 3; }));
  release(port, QPoint(100, port->height() + 20));
  EXPECT_GT(view.grid->GetSelectedCellRange().GetMaxRow(), 10);
  EXPECT_EQ(view.grid->GetSelectedCellRange().GetMinRow(), 1);
}
