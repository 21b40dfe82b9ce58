/*
 * Drives the search and replace dialog over a program editor's grid, first by calling its methods,
 * then by keys and clicks. Both fixtures open a document with known text, start the search from
 * the view and keep the dialog the view holds. What carries over from step to step is the dialog's
 * own state: the cell and offset of the last match and whether there was one. Each further search
 * goes on from there, so the order of calls decides what is found next.
 */
#include "ProgramEditorFixture.h"

#include "documents/FindReplaceDlg.h"
#include "shell/ShellIds.h"
#include "support/OpenFile.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace documentstest;

namespace {

class FindReplaceTest : public ProgramEditorTest {
 protected:
  void SetUp() override {
    ProgramEditorTest::SetUp();
    // Line n of the file becomes row n, column 1, so "GO key" lands in (5, 1). With the text put
    // into (3, 2) below, exactly two cells contain "key".
    view = open(writeFile("find.apr", "A\r\nB\r\nC\r\nD\r\nGO key\r\nF\r\n"));
    ASSERT_TRUE(view);
    view->m_pGrid->SetItemText(3, 2, "the key here");
    view->OnEditFind();
    find = view->m_pFindDialog;
    ASSERT_TRUE(find);
  }
  // A changed text starts the search over, so tests that want to go on from a match call
  // OnFindNext() themselves.
  void search(const QString& text) {
    find->m_cboFind->setEditText(text);
    find->OnFindNext();
  }
  grid::CCellID match() const { return {find->m_nFindRow, find->m_nFindCol}; }

  CTavriloCommView* view = nullptr;
  CDlgSuchen* find = nullptr;
};

}  // namespace

// In "the key here" the match starts at offset 4, counted from 0. After (5, 1) nothing is left:
// one message appears, the match is dropped, and the next call begins again at (3, 2).
TEST_F(FindReplaceTest, FindsCellByCellThenReportsTheEnd) {
  search("key");
  EXPECT_EQ(match(), grid::CCellID(3, 2));
  EXPECT_EQ(find->m_nMatchStart, 4);
  EXPECT_EQ(view->m_pGrid->GetFocusCell(), grid::CCellID(3, 2));
  find->OnFindNext();
  EXPECT_EQ(match(), grid::CCellID(5, 1));
  EXPECT_TRUE(dialogs.messages().isEmpty());
  find->OnFindNext();
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), "End of file was reached");
  EXPECT_FALSE(find->m_bMatch);
  find->OnFindNext();
  EXPECT_EQ(match(), grid::CCellID(3, 2));
}

// The search resumes right behind the match, so "a" in "aaa" is found at 0, 1 and 2.
TEST_F(FindReplaceTest, AdjacentMatchesAreAllFound) {
  view->m_pGrid->SetItemText(1, 1, "aaa");
  search("a");
  EXPECT_EQ(find->m_nMatchStart, 0);
  find->OnFindNext();
  EXPECT_EQ(find->m_nMatchStart, 1);
  find->OnFindNext();
  EXPECT_EQ(find->m_nMatchStart, 2);
}

TEST_F(FindReplaceTest, HistoryHoldsEachTextOnceAndAtMostTwenty) {
  search("");
  EXPECT_EQ(find->m_cboFind->count(), 0);
  search("key");
  search("key");
  EXPECT_EQ(find->m_cboFind->count(), 1);
  // With "key" this makes 26 different texts. The list stops at its limit and the newest stands on
  // top.
  for (int i = 0; i < 25; ++i) search(QStringLiteral("t%1").arg(i));
  EXPECT_EQ(find->m_cboFind->count(), CDlgSuchen::kHistorySize);
  EXPECT_EQ(find->m_cboFind->itemText(0), "t24");
}

TEST_F(FindReplaceTest, ReplaceRevealsTheFieldThenReplacesAndRecords) {
  EXPECT_FALSE(find->IsReplaceShown());
  find->OnReplace();
  EXPECT_TRUE(find->IsReplaceShown());
  EXPECT_TRUE(dialogs.messages().isEmpty());

  search("key");
  // The new text contains the search word. A search resuming inside it would stop in (3, 2) again
  // and never get to (5, 1).
  find->m_edtReplace->setText("lock and key");
  view->GetDocument()->SetModifiedFlag(false);
  find->OnReplace();
  EXPECT_EQ(view->m_pGrid->GetItemText(3, 2), "the lock and key here");
  // The search goes on after the replacement, not inside it.
  EXPECT_EQ(match(), grid::CCellID(5, 1));
  EXPECT_TRUE(view->GetDocument()->IsModified());
  view->OnEditUndo();
  EXPECT_EQ(view->m_pGrid->GetItemText(3, 2), "the key here");

  // Cancel hides the dialog but does not destroy it: the replace field is folded away and the
  // search is back at its first cell.
  find->OnCancel();
  EXPECT_FALSE(find->IsReplaceShown());
  EXPECT_FALSE(find->isVisible());
  EXPECT_EQ(match(), grid::CCellID(1, 1));
}

// "ke" would still match in (3, 2), yet the old match is forgotten: cell (1, 1), position -1 and
// no match are the starting state.
TEST_F(FindReplaceTest, TypingStartsTheSearchOver) {
  search("key");
  find->m_cboFind->setEditText("ke");
  EXPECT_EQ(match(), grid::CCellID(1, 1));
  EXPECT_EQ(find->m_nFindPos, -1);
  EXPECT_FALSE(find->m_bMatch);
}

TEST_F(FindReplaceTest, TheWindowIsTitledWithItsOwnCaption) { EXPECT_EQ(find->windowTitle(), "Search"); }

// ---------------------------------------------------------------------------
// From the user's path: Edit > Search in the main window, keys typed into the
// widget that has the focus, the dialog's buttons clicked. The search box
// neither completes a shorter text from its history nor swaps it for an entry
// that differs only in case, so Replace changes only what was typed.

namespace {

struct FindLanguage {
  const char* name;
  int language;
  const char* endOfFile;
};
// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes.
void PrintTo(const FindLanguage& c, std::ostream* os) { *os << c.name; }

class FindReplaceTypedTest : public ProgramEditorTest, public testing::WithParamInterface<FindLanguage> {
 protected:
  void SetUp() override {
    ProgramEditorTest::SetUp();
    platform::StringTable::instance().setLanguage(GetParam().language);
    main = app->GetMainWnd();
    main->show();
    view = testsupport::openThroughFileOpen<CTavriloCommView>(*main, dialogs, dir.filePath("typed.apr"),
                                                             "1A1000\r\nX1A1\r\nabc ABC\r\n");
    ASSERT_TRUE(view);
    ASSERT_TRUE(main->ExecuteCommand(shell::ID_EDIT_FIND));
    find = view->m_pFindDialog;
    ASSERT_TRUE(find);
    // Keys are sent to the application's focus widget, which is not in this dialog until its
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(find));
  }
  QLineEdit* searchField() const { return find->m_cboFind->lineEdit(); }
  QPushButton* button(int id) const { return find->findChild<QPushButton*>(QString::number(id)); }
  // The focus widget is looked up anew for each character, so the keys follow the focus if it
  // moves while typing.
  static void type(const QString& keys) {
    for (const QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  }
  // The user clicks into the search box, selects its text and types over it.
  void typeSearch(const QString& keys) {
    QTest::mouseClick(searchField(), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    type(keys);
  }
  // Replace until the end of the file is reported.
  void replaceAll() {
    dialogs.clear();
    // The limit of 20 clicks ends the loop if the end of the file is never reported; the assertion
    // below then fails.
    for (int i = 0; i < 20 && dialogs.messages().isEmpty(); ++i) QTest::mouseClick(button(1171), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.lastMessage(), QString::fromUtf8(GetParam().endOfFile));
  }

  platform::MdiFrame* main = nullptr;
  CTavriloCommView* view = nullptr;
  CDlgSuchen* find = nullptr;
};

TEST_P(FindReplaceTypedTest, ReplaceChangesOnlyTheTypedText) {
  EXPECT_EQ(find->m_cboFind->completer(), nullptr);
  ASSERT_EQ(QApplication::focusWidget(), find->m_cboFind);
  type("1A1000");
  QTest::mouseClick(button(1), Qt::LeftButton);
  EXPECT_EQ(find->m_cboFind->itemText(0), "1A1000");
  // "1A1" is the beginning of the history entry "1A1000". Were it completed to that, "X1A1" in row
  // 2 would not match and would stay unchanged.
  typeSearch("1A1");
  EXPECT_EQ(find->m_cboFind->currentText(), "1A1");
  QTest::mouseClick(button(1171), Qt::LeftButton);  // reveals the replacement
  ASSERT_EQ(QApplication::focusWidget(), find->m_edtReplace);
  type("2B2");
  replaceAll();
  EXPECT_EQ(cell(view, 1, 1), "2B2000");
  EXPECT_EQ(cell(view, 2, 1), "X2B2");
  EXPECT_EQ(find->m_cboFind->currentText(), "1A1");

  // An entry that differs only in case stays where it is.
  typeSearch("ABC");
  QTest::mouseClick(button(1), Qt::LeftButton);
  typeSearch("abc");
  QTest::mouseClick(find->m_edtReplace, Qt::LeftButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  type("xyz");
  // Checked once the focus has left the box, because an editable combo box can settle on a
  // matching entry when editing ends, here "ABC".
  EXPECT_EQ(find->m_cboFind->currentText(), "abc");
  replaceAll();
  EXPECT_EQ(cell(view, 3, 1), "xyz ABC");
  EXPECT_EQ(find->m_cboFind->currentText(), "abc");
}

INSTANTIATE_TEST_SUITE_P(Languages, FindReplaceTypedTest,
                         testing::Values(FindLanguage{"German", platform::LANG_GERMAN, "Ende der Datei erreicht"},
                                         FindLanguage{"English", platform::LANG_ENGLISH, "End of file was reached"}),
                         [](const testing::TestParamInfo<FindLanguage>& info) { return std::string(info.param.name); });

}  // namespace
