// In-place editing on a real grid window: how a key or click starts an edit,
// the keys that end and continue it, the owner's veto, line-length limits,
// multi-line comments and option lists.
#include "GridWidgetTestSupport.h"
#include "grid/GridCellCombo.h"
#include "grid/GridCellMultiLine.h"
#include "grid/InPlaceEdit.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace grid;
using gridtest::GridView;
using gridtest::typeText;
using testsupport::waitFor;

namespace {

// Column 1 takes 32 characters, as a ZRB/YKD program line does.
class CommandLimit : public GridPolicy {
 public:
  // A negative result means no limit.
  int MaxTextLength(int, int col) const override { return col == 1 ? 32 : -1; }
};

// Gives null both when no editor is open on the cell and when the open one is not a single-line
// edit, so a null check also proves that the edit began.
QLineEdit* lineEditOf(const GridView& view, int row, int col) { return qobject_cast<QLineEdit*>(view.EditorOf(row, col)); }

// The key goes to the editor and not to the grid, where Return would start an edit.
void endWithEnter(QWidget* editor) { QTest::keyClick(editor, Qt::Key_Return); }

}  // namespace

// A printable key replaces the old text, Backspace opens the editor with the last character
// removed, and Return or F2 open it with the text kept. Each edit is ended with Return and judged
// by the text stored in the cell.
TEST(GridEditing, TheKeyThatStartsAnEditDecidesWhatHappensToTheText) {
  struct Case {
    const char* name;
    // Receives the grid, which has the focus cell but no open editor yet.
    std::function<void(QWidget*)> start;
    // Sent to the editor once it is open; it shows where the caret stands and whether the old text
    // was selected. "abc" with "d" typed must give "abcd", so the caret is at the end and nothing
    // is selected.
    QString typedAfter;
    QString result;
  };
  // As an example of the clashing codes, "(" is character 40, which is also the Windows virtual
  // key code of the Down key. Handling it as a key would move the focus and lose the character.
  const Case cases[] = {
      {"digit", [](QWidget* g) { QTest::keyClick(g, Qt::Key_5); }, "", "5"},
      {"backspace", [](QWidget* g) { QTest::keyClick(g, Qt::Key_Backspace); }, "", "ab"},
      {"enter", [](QWidget* g) { QTest::keyClick(g, Qt::Key_Return); }, "d", "abcd"},
      {"F2", [](QWidget* g) { QTest::keyClick(g, Qt::Key_F2); }, "d", "abcd"},
      // Characters whose codes are those of navigation keys are typed too.
      {"exclamation", [](QWidget* g) { typeText(g, "!"); }, "", "!"},
      {"parenthesis", [](QWidget* g) { typeText(g, "("); }, "", "("},
      {"percent", [](QWidget* g) { typeText(g, "%"); }, "", "%"},
      {"umlaut", [](QWidget* g) { typeText(g, QStringLiteral("\u00e4")); }, "", QStringLiteral("\u00e4")},
      {"space", [](QWidget* g) { typeText(g, " "); }, "x", " x"},
  };
  // Each case gets a new view, so an editor or text left by one cannot affect the next.
  for (const Case& c : cases) {
    GridView view;
    view.grid->SetItemText(1, 1, "abc");
    view.grid->SetFocusCell(1, 1);
    c.start(view.grid);
    QLineEdit* editor = lineEditOf(view, 1, 1);
    ASSERT_NE(editor, nullptr) << c.name;
    if (!c.typedAfter.isEmpty()) QTest::keyClicks(editor, c.typedAfter);
    endWithEnter(editor);
    EXPECT_EQ(view.grid->GetItemText(1, 1), c.result) << c.name;
    EXPECT_FALSE(view.Editing(1, 1)) << c.name;
  }
}

TEST(GridEditing, EscPutsTheOldTextBackAndTabMovesOnEditing) {
  GridView view;
  view.grid->SetItemText(1, 1, "abc");
  view.grid->SetItemText(1, 2, "next");
  view.grid->SetFocusCell(1, 1);
  // The digit has already replaced "abc" in the editor, so Esc must bring back the cell's text.
  // The owner gets no end-of-edit notice for a cancelled edit.
  QTest::keyClick(view.grid, Qt::Key_7);
  QTest::keyClick(lineEditOf(view, 1, 1), Qt::Key_Escape);
  EXPECT_EQ(view.grid->GetItemText(1, 1), "abc");
  EXPECT_EQ(view.Heard(GVN_ENDLABELEDIT), 0);

  QTest::keyClick(view.grid, Qt::Key_7);
  // Tab stores the text, moves one cell to the right and opens an editor there with its text
  // selected, so that typing replaces it. Shift+Tab does the same to the left.
  QTest::keyClick(lineEditOf(view, 1, 1), Qt::Key_Tab);
  EXPECT_EQ(view.grid->GetItemText(1, 1), "7");
  EXPECT_EQ(view.grid->GetFocusCell(), CCellID(1, 2));
  QLineEdit* next = lineEditOf(view, 1, 2);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->selectedText(), "next");
  QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(view.grid->GetFocusCell(), CCellID(1, 1));
  EXPECT_TRUE(view.Editing(1, 1));
}

// How an edit was opened decides what the arrow keys do. After a typed start Up stores the text
// and moves the focus; after F2 it is left to the editor.
TEST(GridEditing, UpAndDownEndATypedEditLeftAndRightMoveTheCaret) {
  GridView view;
  view.grid->SetFocusCell(2, 1);
  QTest::keyClick(view.grid, Qt::Key_A);
  QLineEdit* editor = lineEditOf(view, 2, 1);
  QTest::keyClick(editor, Qt::Key_Left);
  EXPECT_TRUE(view.Editing(2, 1));
  QTest::keyClick(editor, Qt::Key_Up);
  EXPECT_EQ(view.grid->GetItemText(2, 1), "a");
  EXPECT_EQ(view.grid->GetFocusCell(), CCellID(1, 1));

  // Opened by F2 (like a click), Up stays in the editor.
  QTest::keyClick(view.grid, Qt::Key_F2);
  QTest::keyClick(lineEditOf(view, 1, 1), Qt::Key_Up);
  EXPECT_TRUE(view.Editing(1, 1));
}

TEST(GridEditing, TheOwnerMayRefuseAnEditOrItsText) {
  GridView view;
  view.grid->SetItemText(1, 1, "old");
  view.grid->SetFocusCell(1, 1);
  // An answer of -1 to the begin notice keeps the editor from opening at all.
  view.answers[GVN_BEGINLABELEDIT] = -1;
  QTest::keyClick(view.grid, Qt::Key_F2);
  EXPECT_FALSE(view.Editing(1, 1));

  // The first refusal must go, or no editor would open and the refusal at the end could not be
  // seen.
  view.answers.erase(GVN_BEGINLABELEDIT);
  view.answers[GVN_ENDLABELEDIT] = -1;
  QTest::keyClick(view.grid, Qt::Key_9);
  // Return closes the edit, but the owner's -1 discards the typed "9" and the cell keeps its text.
  endWithEnter(lineEditOf(view, 1, 1));
  EXPECT_EQ(view.grid->GetItemText(1, 1), "old");
}

TEST(GridEditing, ALimitedLineTakesNoMoreCharactersButBackspaceStillWorks) {
  GridView view;
  CommandLimit limit;
  view.policy = &limit;
  view.grid->SetItemText(1, 1, QString(30, QLatin1Char('x')));
  view.grid->SetFocusCell(1, 1);
  QTest::keyClick(view.grid, Qt::Key_F2);
  QLineEdit* editor = lineEditOf(view, 1, 1);
  // The line holds 30 characters and 32 are allowed, so of the four typed only "." and "%" get in.
  QTest::keyClicks(editor, ".%'A");
  EXPECT_EQ(editor->text(), QString(30, QLatin1Char('x')) + ".%");
  // At the limit a deletion must still work; it makes room for one more character, and "'" takes
  // the place of "%".
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, "'");
  EXPECT_EQ(editor->text().size(), 32);
  EXPECT_TRUE(editor->text().endsWith(".'"));

  // A paste inside the editor keeps the limit too.
  QTest::keyClick(editor, Qt::Key_Backspace);
  // The two deletions bring the line back to 30 characters. Of the six pasted ones the first two
  // fit and the rest are cut off, so the paste is shortened and not refused as a whole.
  QTest::keyClick(editor, Qt::Key_Backspace);
  QApplication::clipboard()->setText("PASTED");
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), QString(30, QLatin1Char('x')) + "PA");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(view.grid->GetItemText(1, 1).size(), 32);

  // Column 2 has no limit.
  view.grid->SetFocusCell(1, 2);
  QTest::keyClick(view.grid, Qt::Key_F2);
  QTest::keyClicks(lineEditOf(view, 1, 2), QString(40, QLatin1Char('y')));
  EXPECT_EQ(lineEditOf(view, 1, 2)->text().size(), 40);
}

TEST(GridEditing, TypingOverAFullLineReplacesIt) {
  GridView view;
  CommandLimit limit;
  view.policy = &limit;
  view.grid->SetItemText(1, 1, QString(32, QLatin1Char('x')));
  view.grid->SetFocusCell(1, 1);
  // The line is at its limit, but the digit replaces all of it. Counting the old text against the
  // limit would refuse the key.
  QTest::keyClick(view.grid, Qt::Key_5);
  endWithEnter(lineEditOf(view, 1, 1));
  EXPECT_EQ(view.grid->GetItemText(1, 1), "5");
}

TEST(GridEditing, PasteIntoAnOpenEditorGoesIntoTheEditor) {
  GridView view;
  CommandLimit limit;
  view.policy = &limit;
  view.grid->SetItemText(1, 1, QString(31, QLatin1Char('x')));
  view.grid->SetFocusCell(1, 1);
  QTest::keyClick(view.grid, Qt::Key_F2);
  QApplication::clipboard()->setText("abc\tdef");
  // The grid's own paste command must hand the text to the open editor. Of "abc\tdef" one
  // character fits after the 31, and the tab does not carry the rest into column 2 as a paste into
  // cells would.
  view.grid->OnEditPaste();
  EXPECT_EQ(lineEditOf(view, 1, 1)->text(), QString(31, QLatin1Char('x')) + "a");
  EXPECT_EQ(view.grid->GetItemText(1, 2), "");
}

TEST(GridEditing, AnEditorGrowsToTheGridsEdgeAndNoFurther) {
  GridView view;
  view.grid->SetFocusCell(1, 3);
  QTest::keyClick(view.grid, Qt::Key_F2);
  QLineEdit* editor = lineEditOf(view, 1, 3);
  // Taken before typing, because the editor widens with its text.
  const int startWidth = editor->width();
  QTest::keyClicks(editor, QString(20, QLatin1Char('W')));
  EXPECT_GT(editor->width(), startWidth);
  // Text far wider than the grid stops the growth at the last pixel of the viewport.
  // QRect::right() is left + width - 1, hence the - 1 on the other side.
  QTest::keyClicks(editor, QString(200, QLatin1Char('W')));
  EXPECT_LE(editor->geometry().right(), view.grid->viewport()->width() - 1);
  EXPECT_EQ(editor->geometry().right(), view.grid->viewport()->width() - 1);
}

TEST(GridEditing, MultiLineCommentsTakeEnterAndEndOnCtrlArrows) {
  GridView view;
  view.grid->SetCellType(1, 2, CellClassOf<CGridCellMultiLine>());
  // Cells keep line breaks as CR LF while QPlainTextEdit gives back bare LF, so the text is
  // converted when the editor opens and again when it closes.
  view.grid->SetItemText(1, 2, "one\r\ntwo");
  view.grid->SetFocusCell(1, 2);
  QTest::keyClick(view.grid, Qt::Key_Return);  // inserts nothing
  auto* editor = qobject_cast<QPlainTextEdit*>(view.EditorOf(1, 2));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->toPlainText(), "one\ntwo");
  // Inside the editor Return is text and does not end the edit, so another key has to: Ctrl+Down
  // stores the comment and moves one row down.
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, "three");
  QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(view.grid->GetItemText(1, 2), "one\r\ntwo\r\nthree");
  EXPECT_EQ(view.grid->GetFocusCell(), CCellID(2, 2));
}

TEST(GridEditing, AValueThatIsNoOptionSurvivesOpeningAndClosingTheList) {
  GridView view;
  view.grid->SetCellType(1, 1, CellClassOf<CGridCellCombo>());
  auto* combo = static_cast<CGridCellCombo*>(view.grid->GetCell(1, 1));
  combo->SetOptions({"4000", "8000", "12000"});
  // "40" is the start of "4000" but no option itself. The list must open with nothing chosen, or
  // closing it would put an option in place of the cell's value.
  view.grid->SetItemText(1, 1, "40");
  view.grid->SetFocusCell(1, 1);
  QTest::keyClick(view.grid, Qt::Key_F2);
  // The list is a combo box and not a line edit, so it is looked up by type among the children of
  // the viewport.
  auto* list = view.grid->viewport()->findChild<CInPlaceList*>();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(view.Editing(1, 1));
  EXPECT_EQ(list->currentIndex(), -1);
  list->hidePopup();
  // The edit need not be over when hidePopup returns, so its end is waited for.
  ASSERT_TRUE(waitFor([&] { return !view.Editing(1, 1); }));
  EXPECT_EQ(view.grid->GetItemText(1, 1), "40");
}

TEST(GridEditing, ChoosingAnOptionEndsTheEditWithIt) {
  GridView view;
  view.grid->SetCellType(1, 1, CellClassOf<CGridCellCombo>());
  static_cast<CGridCellCombo*>(view.grid->GetCell(1, 1))->SetOptions({"4000", "8000"});
  view.grid->SetItemText(1, 1, "4000");
  view.grid->SetFocusCell(1, 1);
  QTest::keyClick(view.grid, Qt::Key_F2);
  auto* list = view.grid->viewport()->findChild<CInPlaceList*>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentText(), "4000");
  EXPECT_EQ(view.grid->GetCell(1, 1)->GetEditWnd(), nullptr);  // a plain list has no edit field
  EXPECT_TRUE(view.Editing(1, 1));
  // Choosing alone does not finish the edit here; closing the list does, and then the chosen
  // option is stored.
  list->setCurrentIndex(1);
  list->hidePopup();
  ASSERT_TRUE(waitFor([&] { return !view.Editing(1, 1); }));
  EXPECT_EQ(view.grid->GetItemText(1, 1), "8000");
}

TEST(GridEditing, AWideOptionListIsShownTwoHundredPixelsWide) {
  const QFont font = QApplication::font();
  // A hundred wide letters need more than 200 pixels in an ordinary font, so this reaches the
  // upper bound, while a single digit stays below it.
  EXPECT_EQ(CInPlaceList::GetCorrectDropWidth({QString(100, QLatin1Char('W'))}, font), 200);
  EXPECT_LT(CInPlaceList::GetCorrectDropWidth({"1"}, font), 200);
}
