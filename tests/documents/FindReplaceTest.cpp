#include "ProgramEditorFixture.h"

#include "documents/FindReplaceDlg.h"

#include <QComboBox>
#include <QLineEdit>

using namespace documentstest;

namespace {

class FindReplaceTest : public ProgramEditorTest {
 protected:
  void SetUp() override {
    ProgramEditorTest::SetUp();
    view = open(writeFile("find.apr", "A\r\nB\r\nC\r\nD\r\nGO key\r\nF\r\n"));
    ASSERT_TRUE(view);
    view->m_pGrid->SetItemText(3, 2, "the key here");
    view->OnEditFind();
    find = view->m_pFindDialog;
    ASSERT_TRUE(find);
  }
  void search(const QString& text) {
    find->m_cboFind->setEditText(text);
    find->OnFindNext();
  }
  grid::CCellID match() const { return {find->m_nFindRow, find->m_nFindCol}; }

  CTavriloCommView* view = nullptr;
  CDlgSuchen* find = nullptr;
};

}  // namespace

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
  find->m_edtReplace->setText("lock and key");
  view->GetDocument()->SetModifiedFlag(false);
  find->OnReplace();
  EXPECT_EQ(view->m_pGrid->GetItemText(3, 2), "the lock and key here");
  // The search goes on after the replacement, not inside it.
  EXPECT_EQ(match(), grid::CCellID(5, 1));
  EXPECT_TRUE(view->GetDocument()->IsModified());
  view->OnEditUndo();
  EXPECT_EQ(view->m_pGrid->GetItemText(3, 2), "the key here");

  find->OnCancel();
  EXPECT_FALSE(find->IsReplaceShown());
  EXPECT_FALSE(find->isVisible());
  EXPECT_EQ(match(), grid::CCellID(1, 1));
}

TEST_F(FindReplaceTest, TypingStartsTheSearchOver) {
  search("key");
  find->m_cboFind->setEditText("ke");
  EXPECT_EQ(match(), grid::CCellID(1, 1));
  EXPECT_EQ(find->m_nFindPos, -1);
  EXPECT_FALSE(find->m_bMatch);
}

TEST_F(FindReplaceTest, TheWindowIsTitledWithItsOwnCaption) { EXPECT_EQ(find->windowTitle(), "Search"); }
