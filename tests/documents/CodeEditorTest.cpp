// The WXP code editor on a real Scintilla control: set-up, files, comment-free
// text, markers, search and tips, observed through the control's own answers.

#include "documents/CodeEditor.h"
#include "documents/CodeEditorFile.h"

#include "platform/Codec.h"
#include "TempFiles.h"

#include <Qsci/qsciscintillabase.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace documents;
using Sci = QsciScintillaBase;

namespace {

// Scintilla holds a colour as 0xBBGGRR with red in the low byte, so rgb(200, 20, 0) gives 200 + 20
// * 256 = 5320.
long rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// GoogleTest builds this fixture anew for each test, so no text, marker or font carries over.
// Tests act through the wrapper's methods and mostly check with raw messages to the control below
// it, so a setter and getter that agree on a wrong value do not pass unnoticed.
class CodeEditorTest : public ::testing::Test {
 protected:
  // Create has to come before Init, which otherwise has no control to set up. If Create fails, the
  // ASSERT leaves SetUp and GoogleTest skips the test body, whose helpers use m_pDirect without a
  // check.
  void SetUp() override {
    ASSERT_TRUE(editor->Create("Title", nullptr, 132));
    editor->Init();
    editor->resize(400, 300);
    editor->show();
  }

  // Talks to the control directly, past the wrapper. Use it only after a successful Create, since
  // m_pDirect is dereferenced unchecked.
  long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
    return editor->m_pDirect->SendScintilla(message, wParam, lParam);
  }
  // The casts pick the SendScintilla overload that takes text. SCI_SETTEXT reads up to the first
  // zero byte, so test text must not contain one. Line ends go in as given, which lets tests start
  // from a lone \n.
  void setText(const QByteArray& bytes) {
    editor->m_pDirect->SendScintilla(Sci::SCI_SETTEXT, 0UL, static_cast<const char*>(bytes.constData()));
  }
  // Returns the raw bytes in the control. The buffer has one byte more than the text for the
  // terminating zero that SCI_GETTEXT writes; left() drops it again.
  QByteArray text() const {
    const long length = send(Sci::SCI_GETLENGTH);
    QByteArray bytes(length + 1, '\0');
    editor->m_pDirect->SendScintilla(Sci::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                                     static_cast<void*>(bytes.data()));
    return bytes.left(length);
  }
  QString writeFile(const QString& name, const QByteArray& bytes) const { return writeTestFile(dir, name, bytes); }
  static QByteArray readFile(const QString& path) { return readTestFile(path); }

  // Declared before the editor, so it is destroyed after it: the folder with the test files
  // outlives the editor that works on them.
  QTemporaryDir dir;
  std::unique_ptr<CScintillaWnd> editor = std::make_unique<CScintillaWnd>();
};

TEST_F(CodeEditorTest, InitSetsLexerStylesMarginsAndMarkers) {
  EXPECT_EQ(editor->windowTitle(), "Title");
  EXPECT_EQ(editor->GetDlgCtrlID(), 132);
  EXPECT_EQ(send(Sci::SCI_GETLEXER), 3);
  // With code page 0 the control treats each byte as one character, which the byte positions in
  // the tests below depend on.
  EXPECT_EQ(send(Sci::SCI_GETCODEPAGE), 0);
  // Styles 2, 5, 6 and 10 are the ones the lexer test below finds on comments, keywords, strings
  // and operators, so these colours are what the user sees on them.
  EXPECT_EQ(send(Sci::SCI_STYLEGETFORE, 2), rgb(0, 150, 0));
  EXPECT_EQ(send(Sci::SCI_STYLEGETFORE, 5), rgb(0, 0, 255));
  EXPECT_EQ(send(Sci::SCI_STYLEGETFORE, 6), rgb(200, 20, 0));
  EXPECT_EQ(send(Sci::SCI_STYLEGETFORE, 10), rgb(150, 0, 0));
  EXPECT_EQ(send(Sci::SCI_STYLEGETFORE, 37), rgb(160, 160, 255));
  EXPECT_EQ(send(Sci::SCI_STYLEGETBACK, 34), rgb(120, 255, 110));
  EXPECT_EQ(send(Sci::SCI_STYLEGETSIZE, 25), 10);
  EXPECT_EQ(send(Sci::SCI_GETMARGINTYPEN, 1), Sci::SC_MARGIN_SYMBOL);
  EXPECT_EQ(send(Sci::SCI_GETMARGINWIDTHN, 1), 20);
  EXPECT_EQ(send(Sci::SCI_GETMARGINSENSITIVEN, 1), 1);
  // Margin 0 holds the line numbers and is as wide as its digits plus 4 pixels (see the font
  // test), so a width of just 4 would mean that the digits were measured as nothing.
  EXPECT_GT(send(Sci::SCI_GETMARGINWIDTHN, 0), 4);
  EXPECT_EQ(send(Sci::SCI_GETMOUSEDWELLTIME), 200);
  EXPECT_EQ(send(Sci::SCI_GETTABWIDTH), 4);
  EXPECT_EQ(send(Sci::SCI_GETCARETPERIOD), 400);
  EXPECT_EQ(send(Sci::SCI_GETEOLMODE), Sci::SC_EOL_CRLF);
  EXPECT_EQ(send(Sci::SCI_GETINDENTATIONGUIDES), 1);
  EXPECT_EQ(send(Sci::SCI_MARKERSYMBOLDEFINED, MARKER_ERROR_LINE), 27);
  for (int marker : {MARKER_BOOKMARK, MARKER_BREAKPOINT, MARKER_CURRENT_LINE})
    EXPECT_EQ(send(Sci::SCI_MARKERSYMBOLDEFINED, static_cast<unsigned long>(marker)),
              Sci::SC_MARK_PIXMAP);
}

TEST_F(CodeEditorTest, LexerColoursKeywordsCommentsStringsAndOperators) {
  // Offsets in this text: "while" 0, x 6, the comment 8, "goto" 17 (15 characters and the line end
  // before it), the string 22, the semicolon 25, "when" 28. "when" gets the same style as x, so it
  // is not among the keywords.
  setText("while x // note\r\ngoto \"s\";\r\nwhen\r\n");
  // Scintilla styles text only when it needs to, for instance to paint it. This message styles
  // everything up to the end at once, so the styles can be read without waiting for a paint.
  send(Sci::SCI_COLOURISE, 0, -1);
  const struct {
    long position;
    long style;
  } cases[] = {{0, 5}, {6, 11}, {8, 2}, {17, 5}, {22, 6}, {25, 10}, {28, 11}};
  for (const auto& c : cases)
    EXPECT_EQ(send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(c.position)), c.style)
        << "at " << c.position;
}

// A whole register expression counts as one word. From the bracket at 8 the word reaches back to R
// at 4 and forward over +, ., *, _ and ! to the semicolon at 18; blanks and semicolons end it.
TEST_F(CodeEditorTest, WordsSpanOperatorsAndBrackets) {
  setText("a = R[12]+3.5*x_y!; b");
  EXPECT_EQ(editor->WordStartPosition(8, true), 4);
  EXPECT_EQ(editor->WordEndPosition(8, true), 18);
  EXPECT_EQ(editor->GetTextRange(4, 18), "R[12]+3.5*x_y!");
}

// Each umlaut takes one byte in Windows-1252, so "Größe = 1" is 9 bytes and, after \r\n, the
// second line starts at 11. In UTF-8 the offsets would be larger and these checks would fail.
TEST_F(CodeEditorTest, PositionsAreBytesOfWindows1252Text) {
  const QByteArray bytes = platform::toCp1252(QString::fromUtf8("Größe = 1\r\nÄnderung"));
  QString tail;
  ASSERT_TRUE(editor->LoadFile(writeFile("a.mpr", bytes), tail));
  EXPECT_EQ(send(Sci::SCI_GETLENGTH), bytes.size());
  EXPECT_EQ(editor->GetTextRange(0, 5), QString::fromUtf8("Größe"));
  EXPECT_EQ(editor->GetLine(1), QString::fromUtf8("Änderung"));
  // The mask undoes sign extension: as a signed char, 0xF6 would come back negative.
  EXPECT_EQ(editor->GetCharAt(2) & 0xFF, 0xF6);
  EXPECT_EQ(editor->LineFromPosition(11), 1);
  // The count passed to GetText includes the terminating zero, hence length + 1.
  EXPECT_EQ(editor->GetText(send(Sci::SCI_GETLENGTH) + 1), platform::fromCp1252(bytes));
}

TEST(CodeWithoutComment, CutsCommentLineEndAndTrailingBlanks) {
  const struct {
    QByteArray line;
    QByteArray code;
  } cases[] = {
      {"  x = 1 // set x\r\n", "  x = 1"},
      {"// only a remark\r\n", ""},
      {"\ty = 2 \t \r\n", "\ty = 2"},
      {"print \"a//b\"\r\n", "print \"a"},
      {"z = 3 /* kept */\r\n", "z = 3 /* kept */"},
      {"last", "last"},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeWithoutComment(c.line), c.code) << c.line.constData();
}

// A line that is only a comment becomes an empty line instead of vanishing, so line numbers are
// the same with and without comments. The call also changes the editor's own text, turning the
// lone \n into \r\n.
TEST_F(CodeEditorTest, CommentFreeTextKeepsEveryLine) {
  setText("a = 1 // one\r\n// two\n\tb = 2  \r\n");
  EXPECT_EQ(editor->GetTextWithoutComments(), "a = 1\r\n\r\n\tb = 2\r\n");
  EXPECT_EQ(text(), "a = 1 // one\r\n// two\r\n\tb = 2  \r\n");  // line ends unified
  // The last line has no line end and gets none: three lines, two separators.
  setText("x\r\ny\r\nz");
  EXPECT_EQ(editor->GetTextWithoutComments().count("\r\n"), 2);
}

// The program ends at the first line that starts with $ or with a section tag, and the line end
// before it is dropped too; a text with neither keeps its final line end. Sections go to the tail
// unchanged.
TEST(CodeEditorFile, SplitsProgramBlocksAndSections) {
  const struct {
    const char* name;
    QByteArray file;
    QByteArray program;
    QByteArray tail;  // empty: none
  } cases[] = {
      {"both sections", "a\r\nb\r\n<BREAKPOINT>\r\n1\r\n<BOOKMARK>\r\n0\r\n", "a\r\nb",
       "<BREAKPOINT>\r\n1\r\n<BOOKMARK>\r\n0\r\n"},
      {"bookmarks only", "a\r\n<BOOKMARK>\r\n0\r\n", "a", "<BOOKMARK>\r\n0\r\n"},
      {"comment blocks", "a\r\n$1,1\r\nnote\r\n", "a", ""},
      {"dollar inside a line stays", "s = \"$5\"\r\nb", "s = \"$5\"\r\nb", ""},
      {"section at the start", "<BOOKMARK>\r\n", "", "<BOOKMARK>\r\n"},
      {"plain", "a\r\nb\r\n", "a\r\nb\r\n", ""},
  };
  for (const auto& c : cases) {
    const auto parts = SplitCodeEditorFile(c.file);
    EXPECT_EQ(parts.program, c.program) << c.name;
    // value_or makes a missing tail and an empty one look alike here.
    EXPECT_EQ(parts.tail.value_or(QByteArray()), c.tail) << c.name;
  }
}

// A block is a header "$row,count" followed by its comment lines. The first goes behind the
// program row, further ones onto new rows of their own. Rows count in the program before merging:
// after $1,2 has added a row, $3,1 still lands on c, by then the fourth row. Tabs pad the comment
// to the right, 25 behind "a", 24 behind "abc" and none behind 60 characters.
TEST(CodeEditorFile, MergesCommentBlocksAsLineComments) {
  const QByteArray tabs25(25, '\t');
  const struct {
    const char* name;
    QByteArray program;
    QByteArray blocks;
    QByteArray merged;
  } cases[] = {
      {"two lines for row 2", "first\r\nabc", "$2,2\r\none\r\ntwo\r\n",
       "first\r\nabc" + QByteArray(24, '\t') + "//one\r\n" + tabs25 + "//two"},
      {"rows after a longer block shift", "a\r\nb\r\nc", "$1,2\r\nx\r\ny\r\n$3,1\r\nz\r\n",
       "a" + tabs25 + "//x\r\n" + tabs25 + "//y\r\nb\r\nc" + tabs25 + "//z"},
      {"long line gets no tabs", QByteArray(60, 'q'), "$1,1\r\nr\r\n", QByteArray(60, 'q') + "//r"},
      {"block past the end takes what is there", "a", "$1,3\r\nx", "a" + tabs25 + "//x"},
      {"header without comma ends the merge", "a", "$1\r\nx\r\n", "a"},
      {"row beyond the text is skipped", "a", "$5,1\r\nx\r\n$1,1\r\ny\r\n", "a" + tabs25 + "//y"},
      // The row before the first would overflow a 32-bit row number.
      {"lowest row number", "a\r\nb", "$-2147483648,1\r\nx\r\n$1,1\r\ny\r\n", "a" + tabs25 + "//y\r\nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(MergeCommentBlocks(c.program, c.blocks), c.merged) << c.name;
}

// Without a section in the file the caller's tail is left as it was, so "kept" survives the first
// load; the second load replaces it. The note for row 2 is merged into the text, and \n becomes
// \r\n.
TEST_F(CodeEditorTest, LoadFileReadsTextTailAndOlderComments) {
  QString tail = "kept";
  ASSERT_TRUE(editor->LoadFile(writeFile("a.mpr", "x = 1\nabc\r\n$2,1\r\nnote\r\n"), tail));
  EXPECT_EQ(tail, "kept");
  EXPECT_EQ(text(), "x = 1\r\nabc" + QByteArray(24, '\t') + "//note");
  // Loading must not count as an edit: the text is unmodified, and undo cannot bring back what was
  // there before the file.
  EXPECT_EQ(send(Sci::SCI_GETMODIFY), 0);
  EXPECT_EQ(send(Sci::SCI_CANUNDO), 0);

  ASSERT_TRUE(editor->LoadFile(writeFile("b.mpr", "go\r\n<BREAKPOINT>\r\n0\r\n</BREAKPOINT>\r\n"), tail));
  EXPECT_EQ(tail, "<BREAKPOINT>\r\n0\r\n</BREAKPOINT>\r\n");
  EXPECT_EQ(text(), "go");
}

// An empty path returns true yet loads nothing, whereas an empty or missing file returns false. In
// all three cases the text stays.
TEST_F(CodeEditorTest, LoadFileFailuresLeaveTheText) {
  setText("old");
  QString tail;
  EXPECT_TRUE(editor->LoadFile("", tail));
  EXPECT_FALSE(editor->LoadFile(writeFile("empty.mpr", ""), tail));
  EXPECT_FALSE(editor->LoadFile(dir.filePath("missing.mpr"), tail));
  EXPECT_EQ(text(), "old");
}

// The tail is appended directly behind the text with no separator, so it has to bring its own
// leading \r\n. Line ends in the text are written as \r\n.
TEST_F(CodeEditorTest, SaveFileWritesTextAndTail) {
  setText("a = 1\nb = 2");
  const QString path = dir.filePath("out.mpr");
  ASSERT_TRUE(editor->SaveFile(path, "\r\n<BOOKMARK>\r\n1\r\n</BOOKMARK>"));
  EXPECT_EQ(readFile(path), "a = 1\r\nb = 2\r\n<BOOKMARK>\r\n1\r\n</BOOKMARK>");
  EXPECT_EQ(send(Sci::SCI_GETMODIFY), 0);

  setText("new");
  // The folder does not exist, so the file cannot be opened. The modified flag may be cleared only
  // after a successful write.
  EXPECT_FALSE(editor->SaveFile(dir.filePath("no/such/folder/out.mpr"), {}));
  EXPECT_NE(send(Sci::SCI_GETMODIFY), 0);  // still unsaved
}

TEST_F(CodeEditorTest, TogglesMarkersOnlyFromTheSymbolMargin) {
  setText("l0\r\nl1\r\nl2\r\n");
  EXPECT_EQ(editor->ToggleBookmark(0, 5), -1);
  EXPECT_EQ(editor->ToggleBreakpoint(2, 5), -1);
  EXPECT_EQ(editor->MarkerGet(1), 0);

  EXPECT_EQ(editor->ToggleBookmark(1, 5), 1);
  EXPECT_EQ(editor->ToggleBreakpoint(1, 8), 3);  // 1-based
  // MarkerGet returns a bit mask with one bit per marker number, so comparing with a single bit
  // also proves that no other marker is on the line.
  EXPECT_EQ(editor->MarkerGet(1), 1 << MARKER_BOOKMARK);
  EXPECT_EQ(editor->MarkerGet(2), 1 << MARKER_BREAKPOINT);
  EXPECT_EQ(send(Sci::SCI_MARKERNEXT, 0, 1 << MARKER_BREAKPOINT), 2);

  // A different position in the same line takes the marker away again: the line counts, not the
  // exact place.
  editor->ToggleBookmark(1, 4);
  editor->ToggleBreakpoint(1, 9);
  EXPECT_EQ(editor->MarkerGet(1), 0);
  EXPECT_EQ(editor->MarkerGet(2), 0);
}

TEST_F(CodeEditorTest, ShowMarkerKeepsOneLine) {
  setText("l0\r\nl1\r\nl2\r\n");
  editor->ShowMarker(0, true, MARKER_CURRENT_LINE);
  editor->ShowMarker(2, true, MARKER_CURRENT_LINE);
  EXPECT_EQ(send(Sci::SCI_MARKERNEXT, 0, 1 << MARKER_CURRENT_LINE), 2);
  EXPECT_EQ(editor->MarkerGet(0), 0);
  editor->ShowMarker(2, false, MARKER_CURRENT_LINE);
  EXPECT_EQ(send(Sci::SCI_MARKERNEXT, 0, 1 << MARKER_CURRENT_LINE), -1);
}

TEST_F(CodeEditorTest, EditorFontSetsEveryStyle) {
  QString face;
  int points = 0;
  // Starts as true so that the check for false proves GetEditorFont wrote the value.
  bool bold = true;
  bool italic = true;
  editor->GetEditorFont(face, points, bold, italic);
  EXPECT_EQ(face, "Consolas");
  EXPECT_EQ(points, 10);
  EXPECT_FALSE(bold);

  // The size is given in tenths of a point and read back in whole points, rounded down: 95 gives
  // 9.
  editor->SetEditorFont("Courier New", 95, true, false);
  editor->GetEditorFont(face, points, bold, italic);
  EXPECT_EQ(face, "Courier New");
  EXPECT_EQ(points, 9);
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(send(Sci::SCI_STYLEGETSIZE, 25), 9);
  EXPECT_EQ(send(Sci::SCI_STYLEGETBOLD, 25), 1);

  // The line numbers keep their own style; after a font change the margin is
  // sized again for seven digits of it.
  editor->m_pDirect->SendScintilla(Sci::SCI_SETMARGINWIDTHN, 0UL, 1L);
  // The margin was set to 1 pixel just before, so the width found below can only come from this
  // call.
  editor->SetEditorFont("Courier New", 200, false, false);
  const long sevenDigits = editor->m_pDirect->SendScintilla(
      Sci::SCI_TEXTWIDTH, 33UL, static_cast<const char*>("9999999"));
  EXPECT_EQ(send(Sci::SCI_GETMARGINWIDTHN, 0), sevenDigits + 4);
}

// Matches start at 0, 3, 6 (inside "goto"), 11 and 15. From 4, whole-word search passes over
// "goto" and finds 11; with matching case, "GO" from 1 is found only at 15. A hit is also
// selected, and -1 means no match.
TEST_F(CodeEditorTest, FindNextSearchesFromTheAnchor) {
  setText("Go go goto go\r\nGO");
  const struct {
    const char* text;
    long start;
    bool wholeWord;
    bool matchCase;
    long found;
  } cases[] = {
      {"go", 0, false, false, 0}, {"go", 1, false, false, 3}, {"go", 4, true, false, 11},
      {"go", 12, true, false, 15}, {"GO", 1, false, true, 15}, {"xyz", 0, false, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editor->FindNext(c.text, c.start, c.wholeWord, c.matchCase), c.found) << c.start;
    if (c.found >= 0) {
      EXPECT_EQ(editor->GetSelText().toLower(), QString(c.text).toLower());
    }
  }
}

TEST_F(CodeEditorTest, ReplacesTheTargetAndReadsSelections) {
  setText("a = 1; b = 2");
  EXPECT_EQ(editor->GetSelText(), "");
  // The range 4 to 5 is the digit 1. Its replacement is one byte in Windows-1252 as well, so b
  // stays at 7 for the selection below.
  editor->SetTarget(4, 5);
  editor->ReplaceTarget(QString::fromUtf8("µ"));
  EXPECT_EQ(text(), "a = \xB5; b = 2");
  send(Sci::SCI_SETSEL, 7, 8);
  long start = 0;
  long end = 0;
  editor->GetSelection(start, end);
  EXPECT_EQ(start, 7);
  EXPECT_EQ(end, 8);
  EXPECT_EQ(editor->GetSelText(), "b");
  // AddText inserts at the caret, so the caret goes to the start first.
  editor->GotoPos(0);
  editor->AddText("\xE4");
  EXPECT_EQ(editor->GetTextRange(0, 2), QString::fromUtf8("äa"));
}

// The round brackets are at 3 and 5, the curly ones at 7 and 18, so the second match spans lines.
TEST_F(CodeEditorTest, BracesIndentationAndTips) {
  setText("if (x) {\r\n\ty = 1\r\n}");
  EXPECT_EQ(editor->BraceMatch(3), 5);
  EXPECT_EQ(editor->BraceMatch(7), 18);
  editor->BraceHighlight(3, 5);
  // Indentation is counted in columns, not characters; the line's single tab made 4 before, at the
  // tab width Init sets.
  editor->SetLineIndentation(1, 8);
  EXPECT_EQ(editor->GetLineIndentation(1), 8);
  EXPECT_EQ(editor->GetColumn(send(Sci::SCI_GETLINEINDENTPOSITION, 1)), 8);

  editor->ShowCallTip("x = 5", 3);
  EXPECT_NE(send(Sci::SCI_CALLTIPACTIVE), 0);
  editor->CallTipCancel();
  EXPECT_EQ(send(Sci::SCI_CALLTIPACTIVE), 0);
  editor->GotoPos(0);
  editor->AutoCShow(0, "Label1?1 Label2?1");
  EXPECT_NE(send(Sci::SCI_AUTOCACTIVE), 0);
}

// Going down, the first visible line becomes the target less the lines on screen; going up, it
// becomes the target itself. With 20 lines on screen, 200 gives 180, then 181 moves nothing, and 5
// gives 5.
TEST_F(CodeEditorTest, ScrollToLineBringsTheLineIntoView) {
  QByteArray many;
  for (int i = 0; i < 300; ++i) many += "line\r\n";
  setText(many);
  // Asked from the control because it depends on the font and the window height.
  const long onScreen = send(Sci::SCI_LINESONSCREEN);
  editor->ScrollToLine(200);
  EXPECT_EQ(send(Sci::SCI_GETFIRSTVISIBLELINE), 200 - onScreen);
  editor->ScrollToLine(200 - onScreen + 1);
  EXPECT_EQ(send(Sci::SCI_GETFIRSTVISIBLELINE), 200 - onScreen);
  editor->ScrollToLine(5);
  EXPECT_EQ(send(Sci::SCI_GETFIRSTVISIBLELINE), 5);
}

// Create is not called here, so there is no control behind the wrapper. Init and the calls below
// must cope with that and return false, -1, 0 or empty text.
TEST(CodeEditorWithoutControl, ReturnsEmptyValues) {
  CScintillaWnd editor;
  editor.Init();
  QString tail;
  EXPECT_FALSE(editor.LoadFile("x.mpr", tail));
  EXPECT_FALSE(editor.SaveFile(QDir::temp().filePath("never.mpr"), {}));
  EXPECT_EQ(editor.GetLine(0), "");
  EXPECT_EQ(editor.GetTextWithoutComments(), "");
  EXPECT_EQ(editor.FindNext("a", 0, false, false), -1);
  EXPECT_EQ(editor.ToggleBookmark(1, 0), -1);
  EXPECT_EQ(editor.ToggleBreakpoint(1, 0), -1);
  EXPECT_EQ(editor.GetLineCount(), 0);
}

}  // namespace
