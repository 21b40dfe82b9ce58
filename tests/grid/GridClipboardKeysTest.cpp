// The old keyboard forms of the clipboard commands on a real grid window:
// Shift+Delete cuts, Ctrl+Insert copies, Shift+Insert pastes; Delete alone
// only empties the cells.
#include "GridWidgetTestSupport.h"

#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

using namespace grid;
using gridtest::GridView;

namespace {

// Two selected cells, one above the other, hold different texts. The clipboard is shared by the
// whole application, so it is filled with a known text first; a key that must not write to it can
// then be told from one that does.
struct FilledView : GridView {
  FilledView() {
    grid->m_bEditable = true;
    grid->SetItemText(1, 1, "11");
    grid->SetItemText(2, 1, "21");
    grid->SetFocusCell(1, 1);
    grid->SetSelectedRange(1, 1, 2, 1);
    QApplication::clipboard()->setText(QStringLiteral("before"));
  }
};

}  // namespace

TEST(GridClipboardKeys, ShiftDeletePutsTheCellsOnTheClipboardAndEmptiesThem) {
  FilledView view;
  QTest::keyClick(view.grid, Qt::Key_Delete, Qt::ShiftModifier);
  // The line end stands between the two rows and not after the last one.
  EXPECT_EQ(QApplication::clipboard()->text(), "11\r\n21");
  EXPECT_EQ(view.grid->GetItemText(1, 1), "");
  EXPECT_EQ(view.grid->GetItemText(2, 1), "");
}

TEST(GridClipboardKeys, DeleteAloneEmptiesTheCellsAndLeavesTheClipboard) {
  FilledView view;
  QTest::keyClick(view.grid, Qt::Key_Delete);
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  EXPECT_EQ(view.grid->GetItemText(1, 1), "");
}

TEST(GridClipboardKeys, CtrlInsertCopiesAndShiftInsertPastes) {
  FilledView view;
  QTest::keyClick(view.grid, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "11\r\n21");
  EXPECT_EQ(view.grid->GetItemText(1, 1), "11");

  // Focus and selection both move to the next column. The single selected cell marks only where
  // the paste begins: the two lines still fill rows 1 and 2.
  view.grid->SetFocusCell(1, 2);
  view.grid->SetSelectedRange(1, 2, 1, 2);
  QTest::keyClick(view.grid, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(view.grid->GetItemText(1, 2), "11");
  EXPECT_EQ(view.grid->GetItemText(2, 2), "21");
}
