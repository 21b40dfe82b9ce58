// The WXP program editor in the application's document template 103, on a
// real Scintilla control: files with their markers, received programs,
// saving with and without the comment take-over, typing aids, line
// commands, bookmarks, search and replace, and printing.

#include "documents/CodeEditor.h"
#include "documents/WxpEditorDoc.h"
#include "documents/WxpEditorMenus.h"
#include "documents/WxpEditorView.h"
#include "documents/WxpProgramFile.h"
#include "ProgramEditorFixture.h"
#include "platform/Settings.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "shell/ChildFrame.h"
#include "shell/ShellIds.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace documents;
using Sci = QsciScintillaBase;

namespace documentstest {
namespace {

constexpr unsigned kWxpTemplate = 103;

// The helpers talk to the Scintilla control directly, so a test can set up and inspect text
// without the view's own methods, which are what is being tested. Positions are byte offsets and
// lines count from 0.
class WxpEditorTest : public ProgramEditorTest {
 protected:
  // Closing a modified document brings up the question about saving, so the flags are cleared
  // before the base class takes the application down. The application flags that tests set are put
  // back as well, also after a test that stopped at a failed ASSERT.
  void TearDown() override {
    for (platform::Document* doc : app->FindTemplate(kWxpTemplate)->GetDocuments())
      doc->SetModifiedFlag(false);
    app->m_bGetComment = false;
    app->m_bProgramReceived = false;
    app->m_bExecRunning = false;
    ProgramEditorTest::TearDown();
  }

  // Without a path the template makes a new document; with one the application picks the template
  // for the file. A refused file yields nullptr, so callers check the view before using it.
  CWXPEditorView* openWxp(const QString& path = QString()) {
    platform::Document* doc = path.isEmpty()
                                  ? app->FindTemplate(kWxpTemplate)->OpenDocumentFile(QString())
                                  : app->OpenDocumentFile(path);
    return doc ? qobject_cast<CWXPEditorView*>(doc->GetFirstView()) : nullptr;
  }
  static CWXPEditorDoc* docOf(CWXPEditorView* view) {
    return qobject_cast<CWXPEditorDoc*>(view->GetDocument());
  }
  static long send(CWXPEditorView* view, unsigned int message, unsigned long wParam = 0, long lParam = 0) {
    return view->m_wndEditor->m_pDirect->SendScintilla(message, wParam, lParam);
  }
  static void setText(CWXPEditorView* view, const QByteArray& bytes) {
    // The 0UL is deliberate: a plain 0 converts equally well to a number and to a null pointer,
    // and the overloaded SendScintilla call would be ambiguous. The text is passed as a C string
    // and ends at its first NUL.
    view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_SETTEXT, 0UL, bytes.constData());
  }
  static QByteArray text(CWXPEditorView* view) {
    const long length = send(view, Sci::SCI_GETLENGTH);
    // SCI_GETTEXT also writes a closing NUL, so the buffer has one byte more than the text, and
    // left() cuts that byte off again.
    QByteArray bytes(length + 1, '\0');
    view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                                                static_cast<void*>(bytes.data()));
    return bytes.left(length);
  }
  static void caretTo(CWXPEditorView* view, long position) { send(view, Sci::SCI_GOTOPOS, position); }
  static void select(CWXPEditorView* view, long start, long end) { send(view, Sci::SCI_SETSEL, start, end); }
  static std::pair<long, long> selection(CWXPEditorView* view) {
    return {send(view, Sci::SCI_GETSELECTIONSTART), send(view, Sci::SCI_GETSELECTIONEND)};
  }
  // Sets the marker in the control without telling the view. That is enough for breakpoints, which
  // are read back from the markers; bookmarks go through OnToggleBookmark so that m_anBookmarks
  // follows.
  static void mark(CWXPEditorView* view, long line, int marker) { send(view, Sci::SCI_MARKERADD, line, marker); }
  static QWidget* editorWidget(CWXPEditorView* view) { return view->m_wndEditor->m_pDirect; }
};

// ---------------------------------------------------------------------------
// Files

TEST_F(WxpEditorTest, ViewKeepsTheClassNameTheShellLooksFor) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  // The name is compared as text, so the compiler does not notice when it changes. Renaming the
  // class, or losing its Q_OBJECT macro, would alter what metaObject() reports.
  EXPECT_STREQ(view->metaObject()->className(), "CWXPEditorView");
  auto* frame = qobject_cast<CChildFrame*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->m_hNotifyWnd, view);  // hears of its frame's closing
  EXPECT_EQ(view->m_wndEditor->objectName(), "132");
  EXPECT_EQ(view->m_wndLabels->objectName(), "999");
  EXPECT_EQ(docOf(view)->GetMenuBitmapLayout(), 3);
}

TEST(WxpEditorMenus, ItemsStandWhereTheMenuPicturesOfLayout3ExpectThem) {
  const platform::MenuDefinition menu = WxpEditorMenu();
  ASSERT_EQ(menu.size(), 9u);
  const auto& edit = menu[1].children;
  // The highest entry looked at is 16, so the size is asserted first. The checks go by position:
  // an entry or separator inserted further up shifts all that follow and would put the pictures
  // beside the wrong commands.
  ASSERT_GE(edit.size(), 17u);
  EXPECT_EQ(edit[0].commandId, shell::ID_EDIT_UNDO);
  EXPECT_EQ(edit[6].commandId, shell::ID_EDIT_FIND);
  const int indentAndBookmarks[] = {ID_WXP_INDENT, ID_WXP_OUTDENT, ID_WXP_COMMENT, ID_WXP_UNCOMMENT};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(edit[8 + i].commandId, indentAndBookmarks[i]);
  EXPECT_EQ(edit[13].commandId, ID_WXP_TOGGLE_BOOKMARK);
  EXPECT_EQ(edit[16].commandId, ID_WXP_REMOVE_BOOKMARKS);
  EXPECT_EQ(menu[6].children[0].commandId, shell::ID_EXEC_START);
  EXPECT_EQ(menu[6].children[3].commandId, shell::ID_EXEC_STEP);
  const platform::MenuEntry context = WxpEditorContextMenu();
  EXPECT_EQ(context.children.front().commandId, ID_WXP_SELECT_ALL);
  EXPECT_EQ(context.children.back().children.front().commandId, ID_FB_POSITIONING);
}

TEST_F(WxpEditorTest, SavesByteExactAndReopensTextAndMarkers) {
  // The later cases end in text that looks like the file's own sections. Where it could be taken
  // for the tail on reading, an end line is expected between program and tail. The last two cases
  // have the same text and bookmark and differ in the breakpoint alone: with it no end line is
  // written, without it one is.
  const struct {
    const char* name;
    QByteArray text;
    QList<int> breakpoints;
    QList<int> bookmarks;
    bool endLine = false;  // the program's end is marked in the file (only where needed)
  } cases[] = {
      {"example", "A\r\nB", {1}, {0}},
      {"text alone", "A\r\nB", {}, {}},
      {"final line end", "A\r\nB\r\n", {0}, {2}},
      {"bookmarks only", "x\r\ny\r\nz", {}, {0, 2}},
      {"tags and dollar inside the program", "s = \"<BREAKPOINT>\"\r\n$1 = 1\r\n<BOOKMARK>\r\nend", {3}, {1}},
      {"ends in section tags and a block header", "<BREAKPOINT>\r\n</BREAKPOINT>\r\n$1,0", {}, {}, true},
      {"ends in a breakpoint section", "go\r\n<BREAKPOINT>\r\n1\r\n</BREAKPOINT>", {0}, {3}, true},
      {"ends in a comment block", "a\r\n$1,1\r\nnote", {}, {1}, true},
      {"ends in the end line", "a\r\n<END_OF_PROGRAM>", {1}, {}},
      {"bookmark section in the text, breakpoint set", "go\r\n<BOOKMARK>\r\n1\r\n</BOOKMARK>", {0}, {2}},
      {"bookmark section in the text, no breakpoint", "go\r\n<BOOKMARK>\r\n1\r\n</BOOKMARK>", {}, {2}, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    CWXPEditorView* view = openWxp();
    ASSERT_NE(view, nullptr) << c.name;
    setText(view, c.text);
    for (int line : c.breakpoints) mark(view, line, MARKER_BREAKPOINT);
    for (int line : c.bookmarks) {
      caretTo(view, send(view, Sci::SCI_POSITIONFROMLINE, line));
      view->OnToggleBookmark();
    }
    const QString path = dir.filePath(QStringLiteral("p%1.mpr").arg(n++));
    ASSERT_TRUE(view->GetDocument()->DoSave(path)) << c.name;
    const QByteArray end = c.endLine ? QByteArray("\r\n<END_OF_PROGRAM>") : QByteArray();
    // The expected tail comes from BuildMprTail, so this compares where the tail is put and what
    // stands before it. The tail's layout is held by the example file with its bytes written out
    // in the next test.
    EXPECT_EQ(readFile(path), c.text + end + BuildMprTail(c.breakpoints, c.bookmarks)) << c.name;
    EXPECT_FALSE(view->GetDocument()->IsModified()) << c.name;
    // The document is closed before the file is opened again, so that the comparison below is with
    // what was read from disk and not with an editor still holding the text.
    view->GetDocument()->OnCloseDocument();

    CWXPEditorView* reopened = openWxp(path);
    ASSERT_NE(reopened, nullptr) << c.name;
    EXPECT_EQ(text(reopened), c.text) << c.name;
    EXPECT_EQ(reopened->MarkedLines(MARKER_BREAKPOINT), c.breakpoints) << c.name;
    EXPECT_EQ(reopened->m_anBookmarks, c.bookmarks) << c.name;
    EXPECT_FALSE(reopened->GetDocument()->IsModified()) << c.name;
    reopened->GetDocument()->OnCloseDocument();
  }
}

TEST_F(WxpEditorTest, ExampleFileReadsBack) {
  // The line break before "<BREAKPOINT>" belongs to the tail: the program read back is "A\r\nB"
  // without one. The numbers in both sections count lines from 0, so 1 marks "B" and 0 marks "A".
  const QByteArray file = "A\r\nB\r\n<BREAKPOINT>\r\n1\r\n</BREAKPOINT>\r\n\r\n<BOOKMARK>\r\n0\r\n</BOOKMARK>";
  CWXPEditorView* view = openWxp(writeFile("example.mpr", file));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(text(view), "A\r\nB");
  EXPECT_EQ(view->MarkedLines(MARKER_BREAKPOINT), QList<int>{1});
  EXPECT_EQ(view->m_anBookmarks, QList<int>{0});
}

TEST_F(WxpEditorTest, FileWithNulBytesIsRefused) {
  // The length 5 is given because the literal holds a NUL after "go"; without it the array would
  // end there and the file would be plain text.
  EXPECT_EQ(openWxp(writeFile("binary.mpr", QByteArray("go\0\1\2", 5))), nullptr);
  EXPECT_TRUE(dialogs.lastMessage().contains("binary data"));
}

TEST_F(WxpEditorTest, RepeatedAndOutOfRangeLinesMarkOnce) {
  CWXPEditorView* view = openWxp(writeFile(
      "twice.mpr", "a\r\nb\r\n<BREAKPOINT>\r\n1\r\n1\r\n7\r\n-1\r\n</BREAKPOINT>\r\n\r\n<BOOKMARK>\r\n0\r\n0\r\n</BOOKMARK>"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->MarkedLines(MARKER_BREAKPOINT), QList<int>{1});
  EXPECT_EQ(view->m_anBookmarks, QList<int>{0});
}

TEST_F(WxpEditorTest, BookmarksFollowTheirLinesWhenTextIsInsertedAbove) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "a\r\nb\r\nc");
  caretTo(view, send(view, Sci::SCI_POSITIONFROMLINE, 2));
  view->OnToggleBookmark();
  caretTo(view, 0);
  view->AddText("new 1\r\nnew 2\r\n");
  const QString path = dir.filePath("moved.mpr");
  ASSERT_TRUE(view->GetDocument()->DoSave(path));
  EXPECT_TRUE(readFile(path).endsWith("<BOOKMARK>\r\n4\r\n</BOOKMARK>"));
}

TEST_F(WxpEditorTest, OlderFileCommentBlocksBecomeLineComments) {
  CWXPEditorView* view = openWxp(writeFile("old.mpr", "a\r\nb\r\n$2,1\r\nnote\r\n"));
  ASSERT_NE(view, nullptr);
  // Block "$2,1" names the second row, counted from 1, so the note goes behind "b". It is set off
  // by 25 tabs, and GetProgramText takes off both the comment and the tabs before it.
  EXPECT_EQ(text(view), "a\r\nb" + QByteArray(25, '\t') + "//note");
  EXPECT_EQ(view->GetProgramText(), "a\r\nb");
}

TEST_F(WxpEditorTest, ReceivedProgramFillsANamedModifiedEditor) {
  // The flag, the name and the text have to be in place before the editor opens, because the new
  // document takes them while it is being made.
  app->m_bProgramReceived = true;
  app->m_strProgramName = "PROG7";
  app->m_astrTransfer = {"x = 1\r\ny = 2 // two"};
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDocument()->GetTitle(), "PROG7");
  EXPECT_EQ(text(view), "x = 1\r\ny = 2 // two");
  EXPECT_EQ(view->GetProgramText(), "x = 1\r\ny = 2");
  EXPECT_TRUE(view->GetDocument()->IsModified());
  // The editor took the program: the next new one starts empty.
  EXPECT_FALSE(app->m_bProgramReceived);

  CWXPEditorView* empty = openWxp();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(text(empty), "");
  EXPECT_FALSE(empty->GetDocument()->IsModified());
}

TEST_F(WxpEditorTest, TypingMarksModifiedAndUndoingToTheSavePointClearsIt) {
  CWXPEditorView* view = openWxp(writeFile("t.mpr", "go"));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->GetDocument()->IsModified());
  QTest::keyClicks(editorWidget(view), "x");
  EXPECT_TRUE(view->GetDocument()->IsModified());
  // The modified state follows the control's save point: undoing the one typed character leads
  // back to the text as loaded, and the document counts as unchanged again.
  send(view, Sci::SCI_UNDO);
  EXPECT_FALSE(view->GetDocument()->IsModified());
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(WxpEditorTest, CancelledSaveOnCloseKeepsTheWindowAndText) {
  for (bool getComment : {false, true}) {
    app->m_bGetComment = getComment;
    CWXPEditorView* view = openWxp();
    ASSERT_NE(view, nullptr);
    // A QPointer turns null when the view is destroyed. The check after closing can thus tell a
    // lost window from a kept one without touching a deleted object.
    QPointer<CWXPEditorView> alive(view);
    QTest::keyClicks(editorWidget(view), "keep me");
    ASSERT_TRUE(view->GetDocument()->IsModified());
    dialogs.answerMessage(platform::IDYES);  // save changes?  -> the save dialog is cancelled
    view->GetParentFrame()->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(alive) << getComment;
    EXPECT_EQ(text(view), "keep me") << getComment;
    EXPECT_TRUE(view->GetDocument()->IsModified()) << getComment;
    EXPECT_FALSE(view->GetParentFrame()->isHidden()) << getComment;
  }
}

TEST_F(WxpEditorTest, CommentQuestionOfSaveAs) {
  app->m_bGetComment = true;
  const QByteArray existing = "y = 2\t// file note\r\nq\r\n// alone\r\n";
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "x = 1 // mine\r\nz // gone\r\nw");
  const QString path = writeFile("existing.mpr", existing);

  // Cancel: nothing written, still modified, the question comes again.
  dialogs.answerFile(path);
  dialogs.answerMessage(platform::IDCANCEL);
  // An empty path makes DoSave ask for a file name, which the scripted dialog answers with the
  // existing file. The question about its comments comes after that.
  EXPECT_FALSE(view->GetDocument()->DoSave(QString()));
  EXPECT_EQ(readFile(path), existing);
  EXPECT_TRUE(view->GetDocument()->IsModified());
  EXPECT_TRUE(docOf(view)->m_bSaveAs);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.messages()[0].caption, "Speichern unter bestätigen");
  EXPECT_TRUE(dialogs.messages()[0].text.startsWith("existing.mpr ist bereits vorhanden"));

  // Yes: the file's comments replace the editor's, by line number; the
  // markers stay.
  mark(view, 2, MARKER_BREAKPOINT);
  dialogs.answerFile(path);
  dialogs.answerMessage(platform::IDYES);
  EXPECT_TRUE(view->GetDocument()->DoSave(QString()));
  EXPECT_EQ(readFile(path), "x = 1\t\t\t// file note\r\nz\r\nw// alone\r\n" + BuildMprTail({2}, {}));
  EXPECT_EQ(text(view), "x = 1\t\t\t// file note\r\nz\r\nw// alone\r\n");
  EXPECT_FALSE(docOf(view)->m_bSaveAs);
  EXPECT_FALSE(view->GetDocument()->IsModified());
  EXPECT_EQ(QFileInfo(view->GetDocument()->GetPathName()), QFileInfo(path));

  // A new file: no question.
  dialogs.clear();
  const QString fresh = dir.filePath("fresh");
  dialogs.answerFile(fresh);
  EXPECT_TRUE(view->GetDocument()->DoSave(QString()));
  EXPECT_TRUE(dialogs.messages().isEmpty());
  // The name was chosen without an extension, and ".mpr" has been added to it.
  EXPECT_TRUE(QFileInfo::exists(fresh + ".mpr"));
}

TEST_F(WxpEditorTest, TakeOverFromAnUnreadableFileWritesNothing) {
  app->m_bGetComment = true;
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "x");
  const QString path = dir.filePath("folder.mpr");
  // A folder with the chosen name exists, so the question is asked, but it cannot be read as a
  // file. The save has to stop there, before the editor's text is changed.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mpr"));
  dialogs.answerFile(path);
  dialogs.answerMessage(platform::IDYES);
  EXPECT_FALSE(view->GetDocument()->DoSave(QString()));
  ASSERT_EQ(dialogs.messages().size(), 2);  // the question, then why nothing was written
  EXPECT_TRUE(dialogs.messages()[1].text.contains("folder.mpr"));
  EXPECT_EQ(text(view), "x");
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(WxpEditorTest, FailedSaveReportsFailure) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  QTest::keyClicks(editorWidget(view), "x");
  // The folders in the path do not exist, so the file cannot be created. The document must stay
  // modified, or closing it would drop the text without a question.
  EXPECT_FALSE(view->GetDocument()->DoSave(dir.filePath("missing/dir/p.mpr")));
  EXPECT_TRUE(view->GetDocument()->IsModified());
  EXPECT_TRUE(dialogs.lastMessage().contains("p.mpr"));
}

// ---------------------------------------------------------------------------
// Typing aids, label box, line commands, bookmarks

TEST_F(WxpEditorTest, EnterIndentsAfterAnOpeningBrace) {
  const struct {
    QByteArray line;
    // The new line repeats the indentation of the line above and adds one tab if its code ends in
    // "{". A comment behind the brace does not count as code, so "{ // open" indents as well.
    QByteArray newLine;
  } cases[] = {{"\tif (a) {", "\t\t"}, {"\tif (a) { // open", "\t\t"}, {"\tx = 1", "\t"}, {"x", ""}};
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  for (const auto& c : cases) {
    setText(view, c.line);
    caretTo(view, long(c.line.size()));
    QTest::keyClick(editorWidget(view), Qt::Key_Return);
    EXPECT_EQ(text(view), c.line + "\r\n" + c.newLine) << c.line.constData();
    // The caret must stand behind the indentation. For "\tx = 1" that is 6 characters, 2 for the
    // line break and 1 tab, which makes 9.
    EXPECT_EQ(send(view, Sci::SCI_GETCURRENTPOS), long(c.line.size() + 2 + c.newLine.size())) << c.line.constData();
  }
}

TEST_F(WxpEditorTest, ClosingBraceOutdentsOnlyALoneBrace) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "{\r\n\t\t");
  // Position 5 is the end of the text, behind both tabs. The brace stands alone on its line, so
  // one tab is taken away; in the second text code comes before it and the line keeps its
  // indentation.
  caretTo(view, 5);
  QTest::keyClicks(editorWidget(view), "}");
  EXPECT_EQ(text(view), "{\r\n\t}");
  setText(view, "{\r\n\tx = 1 ");
  caretTo(view, 10);
  QTest::keyClicks(editorWidget(view), "}");
  EXPECT_EQ(text(view), "{\r\n\tx = 1 }");
}

TEST_F(WxpEditorTest, StarAfterLowerCaseJumpWordOpensTheLabelList) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  const struct {
    QByteArray typed;
    bool opens;
  } cases[] = {{"GOTo*", true}, {"GOTO*", false}, {"*lab*", false}};
  for (const auto& c : cases) {
    setText(view, "*b* x\r\n*a*\r\n");
    caretTo(view, send(view, Sci::SCI_GETLENGTH));
    QTest::keyClicks(editorWidget(view), QString::fromLatin1(c.typed));
    EXPECT_EQ(send(view, Sci::SCI_AUTOCACTIVE) != 0, c.opens) << c.typed.constData();
    if (c.opens) {
      // The list is sorted, although "*b*" comes first in the text. The "?1" behind each entry is
      // Scintilla's notation for the picture shown beside it, not part of the label.
      EXPECT_EQ(view->m_astrAutoComplete, (QStringList{"*a*?1", "*b*?1"}));
    }
    // A list left open would catch the next case's keys and make its check succeed for the wrong
    // reason.
    send(view, Sci::SCI_AUTOCCANCEL);
  }
}

TEST_F(WxpEditorTest, LabelBoxListsLabelsAndJumps) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "*start* x = 1\r\ny\r\n*\r\n*end*");
  view->OnLabelDropDown();
  // The lone "*" on the third line counts as a label with an empty text. It has to keep its place
  // in the box, because OnLabelSelChange goes by index.
  ASSERT_EQ(view->m_wndLabels->count(), 3);
  EXPECT_EQ(view->m_wndLabels->itemText(0), "*start*");
  EXPECT_EQ(view->m_wndLabels->itemText(1), "");
  EXPECT_EQ(view->m_wndLabels->itemText(2), "*end*");
  view->OnLabelSelChange(2);
  // The three lines before "*end*" take 15, 3 and 3 bytes with their breaks, so the label starts
  // at 21 and ends at 26.
  EXPECT_EQ(selection(view), std::make_pair(21L, 26L));
  EXPECT_EQ(view->m_nLabelSel, 2);
  setText(view, "none");
  view->OnLabelSelChange(0);  // the label is gone: the caret goes to the end
  EXPECT_EQ(send(view, Sci::SCI_GETCURRENTPOS), 4);
}

TEST_F(WxpEditorTest, CommentKeysAndFindKeyReachTheView) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "a\r\n  //b\r\nc");
  // Position 4 lies in the second line, so the selection touches both lines although it covers
  // neither break nor text of the third. Both get "//" at the very start, also the line that
  // already holds a comment further in.
  select(view, 0, 4);
  QTest::keyClick(editorWidget(view), Qt::Key_7, Qt::ControlModifier);
  EXPECT_EQ(text(view), "//a\r\n//  //b\r\nc");
  select(view, 0, 9);
  // On a German keyboard Shift+7 types "/", so the same keys can arrive as Key_Slash or as Key_7.
  // Both forms are tried, here and below.
  QTest::keyClick(editorWidget(view), Qt::Key_Slash, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(text(view), "a\r\n  //b\r\nc");
  select(view, 0, 0);
  QTest::keyClick(editorWidget(view), Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(text(view), "a\r\n  //b\r\nc");  // only lines beginning with "//" lose it
  QTest::keyClick(editorWidget(view), Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(view->m_pFindDialog, nullptr);
  view->m_pFindDialog->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(view->m_pFindDialog, nullptr);
}

TEST_F(WxpEditorTest, AddTextInsertsAtTheCaretAndMovesItBehind) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "ab");
  caretTo(view, 1);
  view->AddText("POS 1\r\n");
  EXPECT_EQ(text(view), "aPOS 1\r\nb");
  // The caret was at 1 and seven bytes went in, line break included, so it now stands at 8. A
  // second insertion would follow the first instead of landing before it.
  EXPECT_EQ(send(view, Sci::SCI_GETCURRENTPOS), 8);
  EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(WxpEditorTest, IndentNeedsASelectionOverLines) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "a\r\nb");
  // This selection stays within one line, and indenting leaves the text alone. The next one, 0 to
  // 4, reaches into the second line and moves both; the two tabs lengthen the text from 4 to 6.
  select(view, 0, 1);
  view->OnIndent();
  EXPECT_EQ(text(view), "a\r\nb");
  select(view, 0, 4);
  view->OnIndent();
  EXPECT_EQ(text(view), "\ta\r\n\tb");
  select(view, 0, 6);
  view->OnOutdent();
  EXPECT_EQ(text(view), "a\r\nb");
}

TEST_F(WxpEditorTest, BookmarksWrapAndDisableWhenNone) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "0\r\n1\r\n2\r\n3\r\n4");
  platform::CmdUI ui(ID_WXP_NEXT_BOOKMARK);
  view->Commands().update(ui);
  EXPECT_FALSE(ui.enabled());
  for (long line : {1, 3}) {
    caretTo(view, send(view, Sci::SCI_POSITIONFROMLINE, line));
    view->OnToggleBookmark();
  }
  view->Commands().update(ui);
  EXPECT_TRUE(ui.enabled());
  auto caretLine = [&] { return send(view, Sci::SCI_LINEFROMPOSITION, send(view, Sci::SCI_GETCURRENTPOS)); };
  view->OnNextBookmark();
  EXPECT_EQ(caretLine(), 1);  // from 3 on past the end to 1
  view->OnNextBookmark();
  EXPECT_EQ(caretLine(), 3);
  view->OnPrevBookmark();
  EXPECT_EQ(caretLine(), 1);
  view->OnPrevBookmark();
  EXPECT_EQ(caretLine(), 3);  // from 1 back past the start to 3
  caretTo(view, send(view, Sci::SCI_POSITIONFROMLINE, 1));
  view->OnToggleBookmark();  // leaves 3 alone
  view->OnNextBookmark();
  EXPECT_EQ(caretLine(), 3);
  view->OnNextBookmark();
  EXPECT_EQ(caretLine(), 3);  // the caret line alone is no target
  view->OnRemoveBookmarks();
  EXPECT_TRUE(view->m_anBookmarks.isEmpty());
  EXPECT_TRUE(view->MarkedLines(MARKER_BOOKMARK).isEmpty());
}

TEST_F(WxpEditorTest, CtrlClickInTheSymbolMarginTogglesABookmark) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "a\r\nb");
  Q_EMIT view->m_wndEditor->m_pDirect->SCN_MARGINCLICK(3, 2, 1);
  EXPECT_EQ(view->m_anBookmarks, QList<int>{1});
  Q_EMIT view->m_wndEditor->m_pDirect->SCN_MARGINCLICK(3, 0, 1);  // without Ctrl: not a bookmark
  EXPECT_EQ(view->m_anBookmarks, QList<int>{1});
}

TEST_F(WxpEditorTest, ViewSettingsToggleWithCheckMarks) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  platform::CmdUI guides(ID_WXP_INDENT_GUIDES);
  view->Commands().update(guides);
  EXPECT_EQ(guides.checked(), std::optional<bool>(true));  // WXPIndent defaults to 1
  view->OnIndentGuides();
  view->Commands().update(guides);
  EXPECT_EQ(guides.checked(), std::optional<bool>(false));
  // The setting is written at the moment of switching, not when the view closes, so the next
  // editor can start with it. The second switch below brings the guides back to their default.
  EXPECT_EQ(platform::readInt(platform::settings::WXPIndent), 0);
  view->OnIndentGuides();
  view->OnWhitespace();
  EXPECT_EQ(send(view, Sci::SCI_GETVIEWWS), 1);
  EXPECT_EQ(platform::readInt(platform::settings::WXPWhitespace), 1);
  view->OnWhitespace();
  EXPECT_EQ(platform::readInt(platform::settings::WXPWhitespace), 0);
}

// ---------------------------------------------------------------------------
// Search and replace

struct SearchStep {
  WxpFindRequest::Action action;
  const char* find;
  const char* replace = "";
  bool matchCase = true;
};

TEST_F(WxpEditorTest, SearchAndReplaceCases) {
  using A = WxpFindRequest::Action;
  const struct {
    const char* name;
    QByteArray text;
    // Searching for a text other than the last one starts at the beginning. The first case shows
    // it: with position 4 the last "a" would be found, but the match is 0 to 1.
    long searchPos;  // with "x" as the last search text
    // The steps run one after the other on the same view, so each goes on from the search position
    // the previous one left. Replacing "a" by "aa" depends on that: the position moves behind the
    // new text, which is why the inserted letters are not matched again.
    std::vector<SearchStep> steps;
    QByteArray result;
    // Replace changes the selected match and then selects the next one: "a a" becomes "b a" with 2
    // to 3 selected. If there is no next match, the end is reported and an empty selection stays
    // behind the replacement, as in {5, 5}.
    std::pair<long, long> selected;
    QStringList messages;
  } cases[] = {
      {"a new search text starts at the beginning", "a b a", 4, {{A::FindNext, "a"}}, "a b a", {0, 1}, {}},
      {"after the last match the end is reported, then it starts over", "ab ab", 0,
       {{A::FindNext, "ab"}, {A::FindNext, "ab"}, {A::FindNext, "ab"}, {A::FindNext, "ab"}},
       "ab ab", {0, 2}, {"End of file was reached"}},
      {"replace without the match selected only finds", "a a", 0,
       {{A::Replace, "a", "b"}}, "a a", {0, 1}, {}},
      {"the second replace replaces", "a a", 0,
       {{A::Replace, "a", "b"}, {A::Replace, "a", "b"}}, "b a", {2, 3}, {}},
      {"replacing by a longer text goes on behind it", "a a", 0,
       {{A::FindNext, "a"}, {A::Replace, "a", "aa"}, {A::Replace, "a", "aa"}},
       "aa aa", {5, 5}, {"End of file was reached"}},
      {"replace all from the search position", "a a a a", 3, {{A::ReplaceAll, "a", "b"}}, "b b b b", {6, 7},
       {"End of file was reached\r\n4 occurrences replaced"}},
      {"replace all of a by aa replaces each once", "a a a", 0, {{A::ReplaceAll, "a", "aa"}}, "aa aa aa",
       {8, 8}, {"End of file was reached\r\n3 occurrences replaced"}},
      {"replace all after a find goes on from there", "a a a a", 0,
       {{A::FindNext, "a"}, {A::FindNext, "a"}, {A::ReplaceAll, "a", "b"}}, "a a b b", {6, 7},
       {"End of file was reached\r\n2 occurrences replaced"}},
      {"without match case an upper-case match is replaced", "A a", 0,
       {{A::FindNext, "a", "", false}, {A::Replace, "a", "b", false}}, "b a", {2, 3}, {}},
  };
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  for (const auto& c : cases) {
    setText(view, c.text);
    select(view, 0, 0);
    // All cases share one view, so the search position and the last search text are set anew.
    // Otherwise a case would go on where the one before it stopped.
    view->m_nSearchPos = c.searchPos;
    view->m_strLastFind = "x";
    dialogs.clear();
    for (const SearchStep& step : c.steps) {
      WxpFindRequest request;
      request.action = step.action;
      request.findText = step.find;
      request.replaceText = step.replace;
      request.matchCase = step.matchCase;
      view->OnFindReplace(request);
    }
    EXPECT_EQ(text(view), c.result) << c.name;
    if (c.steps.back().action != A::ReplaceAll) {
      EXPECT_EQ(selection(view), c.selected) << c.name;
    }
    QStringList messages;
    for (const auto& message : dialogs.messages()) messages << message.text;
    EXPECT_EQ(messages, c.messages) << c.name;
  }
}

// The find window opens with the selected word as its search text, selected:
// the text the user types at once replaces it, and Replace All changes only
// what was typed.
TEST_F(WxpEditorTest, TheFindWindowOpensWithItsSearchTextSelected) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "ab a ab");
  // Keyboard focus needs an active window. With the main window hidden, focusWidget() could be
  // null and the keys below would go nowhere.
  app->GetMainWnd()->show();
  select(view, 0, 2);
  QTest::keyClick(editorWidget(view), Qt::Key_F, Qt::ControlModifier);
  CWXPFindDialog* find = view->m_pFindDialog;
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(find));
  ASSERT_EQ(QApplication::focusWidget(), find->m_edtFind);
  EXPECT_EQ(find->m_edtFind->selectedText(), "ab");
  // The typed "a" replaces the selected "ab". If the text were not selected, the field would hold
  // both, and Replace All would look for something else than the user typed.
  QTest::keyClicks(QApplication::focusWidget(), "a");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), find->m_edtReplace);
  QTest::keyClicks(QApplication::focusWidget(), "x");
  EXPECT_EQ(find->m_edtFind->text(), "a");
  QTest::mouseClick(find->m_btnReplaceAll, Qt::LeftButton);
  EXPECT_EQ(text(view), "xb x xb");
}

TEST_F(WxpEditorTest, FindWindowNeedsASearchTextAndOffersOnlyFindDuringARun) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, "abc abc");
  view->OnFind();
  CWXPFindDialog* dialog = view->m_pFindDialog;
  ASSERT_NE(dialog, nullptr);
  // With an empty search text there is nothing to look for, so the buttons are off until the field
  // is filled.
  EXPECT_FALSE(dialog->m_btnFindNext->isEnabled());
  EXPECT_FALSE(dialog->m_btnReplaceAll->isEnabled());
  dialog->m_edtFind->setText("abc");
  dialog->m_edtReplace->setText("x");
  EXPECT_TRUE(dialog->m_btnReplaceAll->isEnabled());
  dialog->m_btnReplaceAll->click();
  EXPECT_EQ(text(view), "x x");
  view->OnFind();  // the open window comes to the front
  EXPECT_EQ(view->m_pFindDialog, dialog);
  dialog->close();
  QCoreApplication::processEvents();
  // The first window must be gone before the run starts: OnFind brings an open one to the front,
  // and that one still offers replacing.
  ASSERT_EQ(view->m_pFindDialog, nullptr);

  // Set before OnFind, so that the new window is made for a running program. The selected "x" is
  // still taken over as the search text, since finding stays possible.
  app->m_bExecRunning = true;
  select(view, 0, 1);
  view->OnFind();
  ASSERT_NE(view->m_pFindDialog, nullptr);
  EXPECT_TRUE(view->m_pFindDialog->IsFindOnly());
  EXPECT_EQ(view->m_pFindDialog->m_edtFind->text(), "x");
  EXPECT_TRUE(view->m_pFindDialog->m_btnReplace->isHidden());
  view->m_pFindDialog->close();
}

// ---------------------------------------------------------------------------
// Printing

int pdfPages(const QString& path) {
  // The "[^s]" keeps "/Type /Pages", the node above the pages, out of the count, so that just the
  // page objects themselves are found.
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
  return int(QString::fromLatin1(readTestFile(path)).count(page));
}

// How many lines fit on a page depends on the fonts and the printer metrics of the machine. The
// tests therefore measure a page first and state their text lengths in pages.
class WxpPrintTest : public WxpEditorTest {
 protected:
  std::unique_ptr<QPrinter> pdfPrinter(const QString& name) {
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(dir.filePath(name));
    return printer;
  }
  // The number of lines on one page of this printer.
  long linesPerPage(CWXPEditorView* view, QPrinter& printer) {
    QPainter painter(&printer);
    const QRect rect(0, 0, printer.width() - 1, printer.height() - 1);
    const long next = view->PrintPage(painter, rect, 1, 0, send(view, Sci::SCI_GETLENGTH), false);
    painter.end();
    return send(view, Sci::SCI_LINEFROMPOSITION, next);
  }
  // A view holding numbered lines that fill `pages` printed pages.
  CWXPEditorView* viewFilling(double pages) {
    CWXPEditorView* view = openWxp();
    if (!view) return nullptr;
    // The text for measuring must be longer than a page. If it all fitted on one, the result would
    // be the length of the text and not of the page.
    setText(view, numberedLines(400));
    auto measure = pdfPrinter("measure.pdf");
    const long perPage = linesPerPage(view, *measure);
    EXPECT_GT(perPage, 5);
    // With 50 lines to a page, 2.5 pages are 125 lines and give 3 printed pages. The halves keep
    // the page count clear of a boundary, where the empty line behind the last break could add a
    // page.
    setText(view, numberedLines(long(perPage * pages)));
    return view;
  }
  static QByteArray numberedLines(long count) {
    QByteArray bytes;
    for (long i = 0; i < count; ++i) bytes += "line " + QByteArray::number(i) + "\r\n";
    return bytes;
  }
};

TEST_F(WxpPrintTest, PrintsEveryPageWithHeaderAndFooter) {
  CWXPEditorView* view = viewFilling(2.5);
  ASSERT_NE(view, nullptr);
  auto printer = pdfPrinter("three.pdf");
  EXPECT_EQ(view->PrintTo(*printer, false), 3);
  EXPECT_EQ(pdfPages(dir.filePath("three.pdf")), 3);
  // The page starts are valid for one printout, since another printer or text breaks the pages
  // elsewhere, so none may be left over afterwards.
  EXPECT_TRUE(view->m_anPageStart.isEmpty());

  // Header and footer bands carry ink on a page drawn to an image.
  QImage image(600, 800, QImage::Format_RGB32);
  // A new QImage holds undefined pixels. Without the white ground the search for ink below would
  // find some on an empty page.
  image.fill(Qt::white);
  QPainter painter(&image);
  const int h = painter.fontMetrics().height();
  view->PrintPage(painter, QRect(0, 0, 599, 799), 2, 0, 10);
  painter.end();
  auto inked = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 600; ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
  };
  EXPECT_TRUE(inked(0, 2 * h));
  EXPECT_TRUE(inked(799 - 2 * h, 800));
}

TEST_F(WxpPrintTest, SelectionPrintsOnlyItsText) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  setText(view, numberedLines(400));
  const long start = send(view, Sci::SCI_POSITIONFROMLINE, 100);
  const long end = send(view, Sci::SCI_POSITIONFROMLINE, 103);
  select(view, start, end);
  auto printer = pdfPrinter("selection.pdf");
  EXPECT_EQ(view->PrintTo(*printer, true), 1);
  EXPECT_EQ(pdfPages(dir.filePath("selection.pdf")), 1);
  EXPECT_EQ(view->PrintedText(true), "line 100\r\nline 101\r\nline 102\r\n");
  select(view, start + 2, start + 7);
  EXPECT_EQ(view->PrintedText(true), "ne 10");
  auto part = pdfPrinter("part.pdf");
  EXPECT_EQ(view->PrintTo(*part, true), 1);
  EXPECT_EQ(text(view), numberedLines(400));  // the text stays as it was
  select(view, start, end);
  EXPECT_EQ(selection(view), std::make_pair(start, end));
}

TEST_F(WxpPrintTest, PreviewOfAPageBeyondTheTextStopsAtTheLastPage) {
  CWXPEditorView* view = viewFilling(1.5);
  ASSERT_NE(view, nullptr);
  auto printer = pdfPrinter("two.pdf");
  // The result is the number of pages printed, not the last page number. Pages 1 to 3 of a
  // two-page text give 2, page 3 alone gives 0, and page 2 alone gives 1, although the end of page
  // 1 must be worked out to find its start.
  EXPECT_EQ(view->PrintTo(*printer, false, 1, 3), 2);
  auto third = pdfPrinter("third.pdf");
  EXPECT_EQ(view->PrintTo(*third, false, 3, 3), 0);
  auto second = pdfPrinter("second.pdf");
  EXPECT_EQ(view->PrintTo(*second, false, 2, 2), 1);
}

}  // namespace
}  // namespace documentstest
