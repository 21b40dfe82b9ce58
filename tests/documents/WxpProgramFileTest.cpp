// The ".mpr" file and the WXP editor's text rules as plain functions:
// byte-exact sections, splitting, the comment take-over, typing aids and
// the bookmark order.

#include "documents/WxpEditorText.h"
#include "documents/WxpProgramFile.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

TEST(WxpProgramFile, BuildsTheSectionTailByteForByte) {
  const struct {
    const char* name;
    QList<int> breakpoints;
    QList<int> bookmarks;
    QByteArray tail;
  } cases[] = {
      {"breakpoint 1, bookmark 0", {1}, {0},
       "\r\n<BREAKPOINT>\r\n1\r\n</BREAKPOINT>\r\n\r\n<BOOKMARK>\r\n0\r\n</BOOKMARK>"},
      {"text alone", {}, {}, ""},
      {"bookmarks only", {}, {3, 7}, "\r\n<BOOKMARK>\r\n3\r\n7\r\n</BOOKMARK>"},
      {"breakpoints only", {0, 12}, {}, "\r\n<BREAKPOINT>\r\n0\r\n12\r\n</BREAKPOINT>\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildMprTail(c.breakpoints, c.bookmarks), c.tail) << c.name;
}

TEST(WxpProgramFile, SplitsProgramBlocksAndTail) {
  const QByteArray example = "A\r\nB" + BuildMprTail({1}, {0});
  const struct {
    const char* name;
    QByteArray file;
    QByteArray program;
    QByteArray blocks;  // empty: none
    QByteArray tail;    // empty: none
  } cases[] = {
      {"example", example, "A\r\nB", "",
       "<BREAKPOINT>\r\n1\r\n</BREAKPOINT>\r\n\r\n<BOOKMARK>\r\n0\r\n</BOOKMARK>"},
      {"text alone", "A\r\nB", "A\r\nB", "", ""},
      {"final line end kept", "A\r\nB\r\n" + BuildMprTail({}, {1}), "A\r\nB\r\n", "",
       "<BOOKMARK>\r\n1\r\n</BOOKMARK>"},
      {"empty text with bookmarks", BuildMprTail({}, {0}), "", "", "<BOOKMARK>\r\n0\r\n</BOOKMARK>"},
      {"tag inside a line", "x = \"<BREAKPOINT>\"\r\ny", "x = \"<BREAKPOINT>\"\r\ny", "", ""},
      {"tag line followed by code", "<BOOKMARK>\r\ngo\r\n</BOOKMARK>\r\nend", "<BOOKMARK>\r\ngo\r\n</BOOKMARK>\r\nend",
       "", ""},
      {"unclosed tag at the end", "a\r\n<BOOKMARK>\r\n1", "a\r\n<BOOKMARK>\r\n1", "", ""},
      {"dollar inside a line", "s = \"$1,1\"\r\nb", "s = \"$1,1\"\r\nb", "", ""},
      {"dollar line that is no header", "$var = 1\r\nb", "$var = 1\r\nb", "", ""},
      {"older comment blocks", "a\r\nb\r\n$2,1\r\nnote\r\n", "a\r\nb", "$2,1\r\nnote\r\n", ""},
      {"blocks and tail", "a\r\n$1,1\r\nn\r\n" + BuildMprTail({0}, {}), "a", "$1,1\r\nn\r\n",
       "<BREAKPOINT>\r\n0\r\n</BREAKPOINT>\r\n"},
      {"LF line ends", "a\nb\n<BOOKMARK>\n0\n</BOOKMARK>", "a\nb", "", "<BOOKMARK>\n0\n</BOOKMARK>"},
      {"program end line", "$1,1\r\nn\r\n<END_OF_PROGRAM>\r\n<BOOKMARK>\r\n0\r\n</BOOKMARK>", "$1,1\r\nn", "",
       "<BOOKMARK>\r\n0\r\n</BOOKMARK>"},
      {"program end line with code after it", "a\r\n<END_OF_PROGRAM>\r\nb", "a\r\n<END_OF_PROGRAM>\r\nb", "", ""},
  };
  for (const auto& c : cases) {
    const CodeEditorFileParts parts = SplitMprFile(c.file);
    EXPECT_EQ(parts.program, c.program) << c.name;
    EXPECT_EQ(parts.blocks.value_or(QByteArray()), c.blocks) << c.name;
    EXPECT_EQ(parts.tail.value_or(QByteArray()), c.tail) << c.name;
  }
}

// Whatever its last lines look like (tags, line numbers, "$" block headers,
// the end line itself), a program saved reads back byte for byte; the end
// line is written only where it is needed.
TEST(WxpProgramFile, ProgramTextsEndingInTagLikeLinesComeBackWhole) {
  const struct {
    const char* name;
    QByteArray program;
    bool endLine;
  } programs[] = {
      {"tags and a block header (LF)", "<BREAKPOINT>\n</BREAKPOINT>\n$1,0", true},
      {"breakpoint section", "go\r\n<BREAKPOINT>\r\n1\r\n</BREAKPOINT>", true},
      {"bookmark section and empty lines", "go\r\n<BOOKMARK>\r\n\r\n</BOOKMARK>\r\n\r\n", true},
      {"both sections", "<BREAKPOINT>\r\n</BREAKPOINT>\r\n<BOOKMARK>\r\n2\r\n</BOOKMARK>", true},
      {"block header and its line", "a\r\n$1,1\r\nnote", true},
      {"block header last", "a\r\n$2,0", true},
      {"the end line", "a\r\n<END_OF_PROGRAM>", true},
      {"the end line and numbers", "<END_OF_PROGRAM>\r\n3\r\n", true},
      {"a lone CR at the end", "<BOOKMARK>\r\n</BOOKMARK>\r\n\r", true},
      {"tags inside lines", "x = \"<BREAKPOINT>\"\r\n</BREAKPOINT> y", false},
      {"plain text", "A\r\nB\r\n", false},
      {"empty", "", false},
  };
  const QList<int> marks[] = {{}, {0}, {1, 4}};
  for (const auto& p : programs) {
    for (const QList<int>& breakpoints : marks) {
      for (const QList<int>& bookmarks : marks) {
        const QByteArray tail = BuildMprTail(breakpoints, bookmarks);
        const QByteArray file = BuildMprFile(p.program, tail);
        const QByteArray end = p.endLine ? QByteArray("\r\n<END_OF_PROGRAM>") : QByteArray();
        EXPECT_EQ(file, p.program + end + tail) << p.name;
        const CodeEditorFileParts parts = SplitMprFile(file);
        EXPECT_EQ(parts.program, p.program) << p.name;
        EXPECT_FALSE(parts.blocks) << p.name;
        const MprSections sections = ParseMprSections(parts.tail.value_or(QByteArray()));
        EXPECT_EQ(sections.breakpoints, breakpoints) << p.name;
        EXPECT_EQ(sections.bookmarks, bookmarks) << p.name;
      }
    }
  }
}

TEST(WxpProgramFile, ParsesSectionNumbers) {
  const MprSections both = ParseMprSections(
      "<BREAKPOINT>\r\n1\r\n 4\r\n1\r\n</BREAKPOINT>\r\n\r\n<BOOKMARK>\r\n0\r\nx\r\n9\r\n</BOOKMARK>");
  EXPECT_EQ(both.breakpoints, (QList<int>{1, 4, 1}));
  EXPECT_EQ(both.bookmarks, (QList<int>{0, 9}));
  const MprSections none = ParseMprSections("1\r\n2\r\n");
  EXPECT_TRUE(none.breakpoints.isEmpty());
  EXPECT_TRUE(none.bookmarks.isEmpty());
}

TEST(WxpProgramFile, TakesCommentsOverByLineNumber) {
  const QByteArray tabs3 = "\t\t\t";
  const struct {
    const char* name;
    QList<QByteArray> code;  // the editor's lines without comments
    QByteArray existing;
    QByteArray merged;
  } cases[] = {
      {"comment after code moves three tabs behind the editor's code", {"x = 1"},
       "y = 2\t// file note", "x = 1" + tabs3 + "// file note\r\n"},
      {"line without comment in the file keeps none", {"x = 1", "z"}, "a\r\nb",
       "x = 1\r\nz\r\n"},
      {"comment alone on its line is appended without tabs", {"go", ""}, "// head\r\nstop",
       "go// head\r\n\r\n"},
      {"comments beyond the editor's lines are dropped", {"a"}, "a\r\nb // far", "a\r\n"},
      {"sections of the file carry no comment", {"a", "b"},
       "a //1\r\nb" + BuildMprTail({1}, {0}), "a" + tabs3 + "//1\r\nb\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MergeTakenOverComments(c.code, CommentsToTakeOver(c.existing)), c.merged) << c.name;
  EXPECT_EQ(CommentsToTakeOver("a\r\n//b\r\nc // d"),
            (QList<QByteArray>{"1|//b", "2|" + tabs3 + "// d"}));
}

TEST(WxpEditorText, IndentationAndBraces) {
  EXPECT_EQ(IndentAfterEnter(4, "if (a) {"), 8);
  EXPECT_EQ(IndentAfterEnter(4, "x = 1"), 4);
  EXPECT_EQ(IndentAfterEnter(0, "{"), 4);
  EXPECT_TRUE(OutdentsClosingBrace(4, "\t}"));
  EXPECT_TRUE(OutdentsClosingBrace(8, "  }  "));
  EXPECT_FALSE(OutdentsClosingBrace(0, "}"));
  EXPECT_FALSE(OutdentsClosingBrace(4, "x = 1 }"));
}

TEST(WxpEditorText, LabelCompletionAndLabels) {
  const struct {
    char before;
    QByteArray word;
    bool opens;
  } triggers[] = {{'o', "GOTo", true}, {'O', "GOTO", false}, {'E', "GOSUBE", true},
                  {'N', "RETURN", true}, {'U', "MENU", true}, {'b', "*lab", false},
                  {'o', "*lo", false}, {'x', "x", false}};
  for (const auto& t : triggers) EXPECT_EQ(OpensLabelCompletion(t.before, t.word), t.opens) << t.word.constData();
  EXPECT_EQ(LabelOfLine("*start* x = 1"), QByteArray("*start*"));
  EXPECT_EQ(LabelOfLine("*"), QByteArray(""));
  EXPECT_EQ(LabelOfLine(" *no*"), std::nullopt);
  EXPECT_EQ(LabelCompletionList({"*b*", "*a*", ""}), QByteArray("*a*?1 *b*?1 ?1"));
}

TEST(WxpEditorText, CommentLinesAndBookmarkOrder) {
  EXPECT_EQ(CommentedLine("x"), "//x");
  EXPECT_EQ(UncommentedLine("//x"), "x");
  EXPECT_EQ(UncommentedLine("  //x"), "  //x");
  const LineRange range = CommentedLines(5, 2);
  EXPECT_EQ(range.first, 2);
  EXPECT_EQ(range.last, 5);
  const QList<long> marks{2, 5, 9};
  EXPECT_EQ(NextBookmark(marks, 5, true), 9);
  EXPECT_EQ(NextBookmark(marks, 9, true), 2);  // wraps to the top
  EXPECT_EQ(NextBookmark(marks, 5, false), 2);
  EXPECT_EQ(NextBookmark(marks, 2, false), 9);  // wraps to the end
  EXPECT_EQ(NextBookmark(marks, 0, false), 9);
  EXPECT_EQ(NextBookmark({4}, 4, true), std::nullopt);  // the caret line alone
  EXPECT_EQ(NextBookmark({}, 0, true), std::nullopt);
}

}  // namespace
