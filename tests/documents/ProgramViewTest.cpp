/*
 * Drives the program editor view through a document: a test opens a new or freshly written
 * program, changes it by cell edits, grid calls or key presses, and compares the grid with
 * ProgramLines() and Comments(). Row 0 and column 0 of the grid hold the headings, so program
 * lines sit in column 1 and their comments in column 2, both counted from row 1. Where the file
 * format matters, the path goes on through save, close and a second open, and the bytes on disk
 * are compared as well. The controller type and a received program are set on the shared app
 * before open(), because the view has already acted on them when open() returns.
 */
#include "ProgramEditorFixture.h"

#include "documents/ProgramMenus.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiFrame.h"
#include "shell/ShellIds.h"

#include <QApplication>
#include <QKeyEvent>

using namespace documentstest;

namespace {

// sendEvent delivers the key synchronously and does not take ownership, so the event may live on
// the stack and its effect can be checked on the next line. The event carries no text, only key
// code and modifiers.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &event);
}

}  // namespace

TEST_F(ProgramEditorTest, NewDocumentShowsOneEmptyRow) {
  CTavriloCommView* view = open();
  // open() can return null, as it does for a refused file, so the fatal assertion ends the test
  // before the pointer is used.
  ASSERT_TRUE(view);
  // Two rows are the heading row and one empty program row.
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 2);
  EXPECT_EQ(cell(view, 1, 0), "1");
  EXPECT_EQ(cell(view, 0, 1), "Program");
  EXPECT_EQ(cell(view, 0, 2), "Comment");
  EXPECT_FALSE(view->GetDocument()->IsModified());
  EXPECT_EQ(view->m_pGrid->GetFocusCell(), grid::CCellID(1, 1));
}

TEST_F(ProgramEditorTest, OpensEditsSavesAndReopens) {
  const QString path = writeFile("p.apr", "MOV 1\r\n  WAIT 2 \r\nEND\r\n$2,2\r\nwait\r\nhere\r\n");
  CTavriloCommView* view = open(path);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->m_pGrid->GetRowCount(), 4);
  EXPECT_EQ(cell(view, 2, 1), "WAIT 2");
  EXPECT_EQ(cell(view, 3, 0), "3");
  EXPECT_EQ(cell(view, 2, 2), "wait\r\nhere");
  edit(view, 3, 1, "STOP");
  EXPECT_TRUE(view->GetDocument()->IsModified());
  ASSERT_TRUE(view->GetDocument()->DoFileSave());
  EXPECT_FALSE(view->GetDocument()->IsModified());
  EXPECT_EQ(readFile(path), "MOV 1\r\nWAIT 2\r\nSTOP\r\n$2,2\r\nwait\r\nhere\r\n");
  view->GetDocument()->OnCloseDocument();
  CTavriloCommView* again = open(path);
  ASSERT_TRUE(again);
  // The reopened view must yield the same lines and comment from the file alone, which shows that
  // the writer and the reader agree on the format.
  EXPECT_EQ(again->ProgramLines(), QStringList({"MOV 1", "WAIT 2", "STOP"}));
  EXPECT_EQ(again->Comments(), (QMap<int, QString>{{2, "wait\r\nhere"}}));
}

TEST_F(ProgramEditorTest, BinaryFileIsRefusedWithAMessage) {
  // The size is given because the data holds a zero byte; without it the array would end after
  // "MOV".
  const QString path = writeFile("bad.apr", QByteArray("MOV\0\x01\x02", 6));
  EXPECT_EQ(open(path), nullptr);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().contains("not a program file")) << dialogs.lastMessage().toStdString();
  // The refused file must still have its six bytes on disk.
  EXPECT_EQ(readFile(path).size(), 6);
}

TEST_F(ProgramEditorTest, CommentsBeyondTheLastLineAreKeptOnNewRows) {
  const QString path = writeFile("c.apr", "A\r\n$3,1\r\nthird\r\n$2000000000,1\r\nfar\r\n");
  CTavriloCommView* view = open(path);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->ProgramLines(), QStringList({"A", "", ""}));
  EXPECT_EQ(view->Comments(), (QMap<int, QString>{{2, "third"}, {3, "far"}}));
}

TEST_F(ProgramEditorTest, DollarLineSurvivesSaveAndReopen) {
  const QString path = writeFile("d.apr", "A\r\n");
  CTavriloCommView* view = open(path);
  ASSERT_TRUE(view);
  // The new row goes in before the focused one, so "A" moves to row 2 and row 1 is free for the
  // "$" line.
  view->m_pGrid->SetFocusCell(1, 1);
  view->OnInsertRow();
  edit(view, 1, 1, "$VAR");
  edit(view, 2, 2, "note");
  ASSERT_TRUE(view->GetDocument()->DoFileSave());
  view->GetDocument()->OnCloseDocument();
  CTavriloCommView* again = open(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ProgramLines(), QStringList({"$VAR", "A"}));
  EXPECT_EQ(again->Comments(), (QMap<int, QString>{{2, "note"}}));
}

TEST_F(ProgramEditorTest, PasteInsertsNumberedRowsAndCommentsStayWithTheirRows) {
  CTavriloCommView* view = open(writeFile("p.apr", "A\r\nB\r\n$2,1\r\nof B\r\n"));
  ASSERT_TRUE(view);
  // Two pasted lines become two rows before "B" instead of overwriting it. "B" moves from row 2 to
  // row 4, and its comment and the row numbers follow.
  view->m_pGrid->PasteTextToGrid(grid::CCellID(2, 1), QStringLiteral("X\r\nY\r\n"));
  EXPECT_EQ(view->ProgramLines(), QStringList({"A", "X", "Y", "B"}));
  EXPECT_EQ(view->Comments(), (QMap<int, QString>{{4, "of B"}}));
  EXPECT_EQ(cell(view, 4, 0), "4");
  EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(ProgramEditorTest, LongLinesAreMarkedOnZrbOnly) {
  // The limit is 32 characters: 40 and 33 exceed it, 33 being the shortest length that does, and
  // "short" stays below it.
  const QByteArray file = QByteArray(40, 'X') + "\r\nshort\r\n" + QByteArray(33, 'Y') + "\r\n";
  app->m_nControllerType = kQtv;
  CTavriloCommView* qtv = open(writeFile("q.apr", file));
  ASSERT_TRUE(qtv);
  EXPECT_EQ(qtv->m_pGrid->GetItemBkColour(1, 1), grid::CLR_DEFAULT);
  EXPECT_TRUE(dialogs.messages().isEmpty());
  qtv->GetDocument()->OnCloseDocument();

  app->m_nControllerType = kZrb;
  CTavriloCommView* zrb = open(writeFile("z.apr", file));
  ASSERT_TRUE(zrb);
  EXPECT_EQ(zrb->m_pGrid->GetItemBkColour(1, 1), CTavriloCommView::kLongLineColour);
  EXPECT_EQ(zrb->m_pGrid->GetItemBkColour(2, 1), grid::CLR_DEFAULT);
  EXPECT_EQ(zrb->m_pGrid->GetItemBkColour(3, 1), CTavriloCommView::kLongLineColour);
  // Two lines are too long, but the user gets one warning for the whole file.
  EXPECT_EQ(dialogs.messages().size(), 1);
  // The type is masked so that only the icon bits are compared, whatever else the value carries.
  EXPECT_EQ(dialogs.messages()[0].type & platform::MB_ICON_MASK, platform::MB_ICONWARNING);
  // Editing the line down to 32 characters takes the mark away.
  edit(zrb, 1, 1, QString(32, 'X'));
  EXPECT_EQ(zrb->m_pGrid->GetItemBkColour(1, 1), grid::CLR_DEFAULT);
  // The limit belongs to the program column; the comment column answers -1 instead.
  EXPECT_EQ(zrb->GetGridPolicy(100)->MaxTextLength(1, 1), 32);
  EXPECT_EQ(zrb->GetGridPolicy(100)->MaxTextLength(1, 2), -1);
}

TEST_F(ProgramEditorTest, ReceivedProgramIsTitledModifiedAndNotTested) {
  // The 40 characters would be marked on this controller if they came from a file. Received text
  // is taken over without a mark or a warning.
  app->m_nControllerType = kZrb;
  app->m_astrTransfer = {QString(40, 'A'), "B"};
  app->m_bProgramReceived = true;
  app->m_strProgramName = "PROG1";
  CTavriloCommView* view = open();
  ASSERT_TRUE(view);
  // Opening the document uses up the flag, so the transfer is taken over once.
  EXPECT_FALSE(app->m_bProgramReceived);
  EXPECT_EQ(view->GetDocument()->GetTitle(), "PROG1");
  EXPECT_TRUE(view->GetDocument()->IsModified());
  EXPECT_EQ(view->ProgramLines(), QStringList({QString(40, 'A'), "B"}));
  EXPECT_EQ(view->m_pGrid->GetItemBkColour(1, 1), grid::CLR_DEFAULT);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ProgramEditorTest, InsertAndDeleteRowsKeepCommentsWithTheirRows) {
  const QString path = writeFile("r.apr", "A\r\nB\r\nC\r\n$2,1\r\nof B\r\n$3,1\r\nof C\r\n");
  CTavriloCommView* view = open(path);
  ASSERT_TRUE(view);
  view->m_pGrid->SetFocusCell(2, 1);
  view->OnInsertRow();
  EXPECT_EQ(view->ProgramLines(), QStringList({"A", "", "B", "C"}));
  EXPECT_EQ(view->Comments(), (QMap<int, QString>{{3, "of B"}, {4, "of C"}}));
  EXPECT_EQ(cell(view, 4, 0), "4");
  ASSERT_TRUE(view->GetDocument()->DoFileSave());
  // The inserted row is saved as an empty line, and the comment headers carry the new row numbers
  // 3 and 4.
  EXPECT_EQ(readFile(path), "A\r\n\r\nB\r\nC\r\n$3,1\r\nof B\r\n$4,1\r\nof C\r\n");

  // Row 3 is now "B". Deleting it takes its comment along, and the comment of "C" moves from 4 to
  // 3.
  view->m_pGrid->SetFocusCell(3, 1);
  view->OnDeleteRow();
  EXPECT_EQ(view->ProgramLines(), QStringList({"A", "", "C"}));
  EXPECT_EQ(view->Comments(), (QMap<int, QString>{{3, "of C"}}));
  EXPECT_EQ(cell(view, 3, 0), "3");
  // Undo brings the row back with its comment.
  view->OnEditUndo();
  EXPECT_EQ(view->ProgramLines(), QStringList({"A", "", "B", "C"}));
  EXPECT_EQ(view->Comments(), (QMap<int, QString>{{3, "of B"}, {4, "of C"}}));
}

TEST_F(ProgramEditorTest, InsertInTheCommentColumnShiftsCommentsAndKeepsTheLast) {
  const QString path = writeFile("s.apr", "A\r\nB\r\n$1,1\r\none\r\n$2,1\r\ntwo\r\n");
  CTavriloCommView* view = open(path);
  ASSERT_TRUE(view);
  // With the focus in the comment column, only the comments move down. "two" would leave the last
  // row, so an empty program row is appended to hold it.
  view->m_pGrid->SetFocusCell(1, 2);
  view->OnInsertRow();
  EXPECT_EQ(view->ProgramLines(), QStringList({"A", "B", ""}));
  EXPECT_EQ(view->Comments(), (QMap<int, QString>{{2, "one"}, {3, "two"}}));
  // Undo takes the row that was appended for the last comment away again,
  // so the saved file is the one that was opened.
  view->OnEditUndo();
  EXPECT_EQ(view->Comments(), (QMap<int, QString>{{1, "one"}, {2, "two"}}));
  EXPECT_EQ(view->ProgramLines(), QStringList({"A", "B"}));
  // The heading and two program rows: the appended row is gone, not merely emptied.
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 3);
  ASSERT_TRUE(view->GetDocument()->DoFileSave());
  EXPECT_EQ(readFile(path), "A\r\nB\r\n$1,1\r\none\r\n$2,1\r\ntwo\r\n");
  // Redo appends it once more.
  view->OnEditRedo();
  EXPECT_EQ(view->ProgramLines(), QStringList({"A", "B", ""}));
  EXPECT_EQ(view->Comments(), (QMap<int, QString>{{2, "one"}, {3, "two"}}));
  view->OnEditUndo();
  EXPECT_EQ(view->ProgramLines(), QStringList({"A", "B"}));
}

TEST_F(ProgramEditorTest, DeletingTheOnlyRowChangesNothing) {
  CTavriloCommView* view = open();
  ASSERT_TRUE(view);
  edit(view, 1, 1, "ONLY");
  // The count is taken after the edit, so the comparison shows that the refused deletion leaves no
  // undo record of its own.
  const std::size_t records = view->m_aUndo.Size();
  view->m_pGrid->SetFocusCell(1, 1);
  view->OnDeleteRow();
  EXPECT_EQ(view->ProgramLines(), QStringList({"ONLY"}));
  EXPECT_EQ(view->m_aUndo.Size(), records);
}

TEST_F(ProgramEditorTest, UndoAndRedoOfEditsAndInsertions) {
  CTavriloCommView* view = open();
  ASSERT_TRUE(view);
  edit(view, 1, 1, "first");
  edit(view, 1, 1, "second");
  view->OnEditUndo();
  EXPECT_EQ(cell(view, 1, 1), "first");
  view->OnEditRedo();
  EXPECT_EQ(cell(view, 1, 1), "second");
  view->m_pGrid->SetFocusCell(1, 1);
  view->OnInsertRow();
  EXPECT_EQ(view->ProgramLines(), QStringList({"", "second"}));
  view->OnEditUndo();
  EXPECT_EQ(view->ProgramLines(), QStringList({"second"}));
  EXPECT_FALSE(view->m_aRedo.IsEmpty());
  // A new edit leaves the redo record in place.
  edit(view, 1, 2, "note");
  EXPECT_FALSE(view->m_aRedo.IsEmpty());
  // The redo inserts the empty row at 1 again, above the note entered in the meantime, so the note
  // ends up on row 2.
  view->OnEditRedo();
  EXPECT_EQ(view->ProgramLines(), QStringList({"", "second"}));
  EXPECT_EQ(view->Comments(), (QMap<int, QString>{{2, "note"}}));
}

TEST_F(ProgramEditorTest, UndoKeepsFiftyRecords) {
  UndoList list;
  // Records 0 to 50 are one more than the list holds, so record 0 drops out. Take() starts at the
  // newest end, which makes the last one taken, 1, the oldest kept.
  for (int i = 0; i < 51; ++i) list.Add({i, 1, UNDO_CELL_EDITED, QString::number(i), {}});
  EXPECT_EQ(list.Size(), 50u);
  EXPECT_EQ(list.Newest().nRow, 50);
  int oldest = -1;
  while (!list.IsEmpty()) oldest = list.Take().nRow;
  EXPECT_EQ(oldest, 1);
}

TEST_F(ProgramEditorTest, UndoCommandIsEnabledOnlyWithRecords) {
  CTavriloCommView* view = open();
  ASSERT_TRUE(view);
  platform::CmdUI before(shell::ID_EDIT_UNDO);
  // The query goes in at the main window, so it also covers the way from there to the open view.
  app->GetMainWnd()->UpdateCmdUI(before);
  EXPECT_FALSE(before.enabled());
  edit(view, 1, 1, "x");
  platform::CmdUI after(shell::ID_EDIT_UNDO);
  app->GetMainWnd()->UpdateCmdUI(after);
  EXPECT_TRUE(after.enabled());
}

TEST_F(ProgramEditorTest, KeysAppendAndDeleteRowsAndOnlyChangesMarkModified) {
  CTavriloCommView* view = open();
  ASSERT_TRUE(view);
  // Moving down from the only row neither adds a row nor marks the document as modified.
  press(view->m_pGrid, Qt::Key_Down);
  EXPECT_FALSE(view->GetDocument()->IsModified());
  // Return on the last row appends one and moves the focus there, so the Ctrl+Y below has a second
  // row to delete.
  press(view->m_pGrid, Qt::Key_Return);
  EXPECT_TRUE(view->GetDocument()->IsModified());
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 3);
  EXPECT_EQ(view->m_pGrid->GetFocusCell(), grid::CCellID(2, 1));
  press(view->m_pGrid, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 2);
  press(view->m_pGrid, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 3);
}

TEST_F(ProgramEditorTest, RowHeadingClickTogglesBreakpoint) {
  CTavriloCommView* view = open();
  ASSERT_TRUE(view);
  // The notification is built by hand and passed straight to the view, without a mouse event.
  // Column 0 makes it a click on the row heading, and sending it twice sets and clears the mark.
  grid::NM_GRIDVIEW click;
  click.code = grid::GVN_SELCHANGING;
  click.iRow = 1;
  click.iColumn = 0;
  view->OnGridNotify(CTavriloCommView::kGridId, &click);
  EXPECT_EQ(view->m_pGrid->GetItemBkColour(1, 0), CTavriloCommView::kMarkColour);
  view->OnGridNotify(CTavriloCommView::kGridId, &click);
  EXPECT_EQ(view->m_pGrid->GetItemBkColour(1, 0), grid::CLR_DEFAULT);
}

TEST_F(ProgramEditorTest, LabelsAreTheTextUpToTheSecondStar) {
  // Four lines give three entries, so an entry's index is not a row number: index 2, "*X*", leads
  // to row 4. The text after the second star is cut off.
  CTavriloCommView* view = open(writeFile("labels.apr", "*LOOP* MOV 1\r\nMOV 2\r\n*END\r\n*X*Y*\r\n"));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Labels(), QStringList({"*LOOP*", "", "*X*"}));
  view->RefillLabels();
  view->OnLabelChosen(2);
  EXPECT_EQ(view->m_pGrid->GetFocusCell(), grid::CCellID(4, 1));
}

TEST_F(ProgramEditorTest, FontComesFromTheSettings) {
  CTavriloCommView* view = open();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->m_font.family(), QFont("Consolas").family());
  EXPECT_DOUBLE_EQ(view->m_font.pointSizeF(), 10.0);
}

TEST_F(ProgramEditorTest, MenuHasTheEditorsLayout) {
  CTavriloCommView* view = open();
  ASSERT_TRUE(view);
  platform::Document* doc = view->GetDocument();
  EXPECT_EQ(doc->GetMenuBitmapLayout(), 2);
  const platform::MenuDefinition menu = doc->GetDefaultMenu();
  // Fatal, because the checks below index the menus up to 7.
  ASSERT_EQ(menu.size(), 8u);
  EXPECT_EQ(menu[5].children[0].commandId, shell::ID_EXEC_START);
  EXPECT_EQ(menu[1].children[0].commandId, shell::ID_EDIT_UNDO);
  EXPECT_EQ(menu[0].children[1].commandId, platform::cmd::FileOpen);
  EXPECT_EQ(menu[7].children[0].commandId, shell::ID_APP_ABOUT);
}
