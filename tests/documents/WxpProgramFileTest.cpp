// The ".mpr" file and the WXP editor's text rules as plain functions:
// byte-exact sections, splitting, the comment take-over, typing aids and
// the bookmark order.

#include "documents/WxpEditorText.h"
#include "documents/WxpProgramFile.h"
#include "MprReadings.h"

#include <random>
#include <set>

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
// the end line itself), a program saved reads back whole; the end line is
// written only where the plain bytes would not read back, never where the
// plain reading of the format takes them right.
TEST(WxpProgramFile, EndLineOnlyWhereThePlainBytesReadWrong) {
  const struct {
    const char* name;
    QByteArray program;
    std::set<int> breakpoints;
    std::set<int> bookmarks;
    bool endLine;
    bool plainReadingRight;  // the plain reading takes the plain bytes right
  } cases[] = {
      {"bookmark section in the text, breakpoints set", "go\r\n<BOOKMARK>\r\n1\r\n</BOOKMARK>", {0}, {}, false, true},
      {"... and bookmarks", "go\r\n<BOOKMARK>\r\n1\r\n</BOOKMARK>", {0, 3}, {2}, false, true},
      {"... without breakpoints", "go\r\n<BOOKMARK>\r\n1\r\n</BOOKMARK>", {}, {2}, true, false},
      {"... without markers", "go\r\n<BOOKMARK>\r\n1\r\n</BOOKMARK>", {}, {}, true, false},
      {"breakpoint section in the text", "go\r\n<BREAKPOINT>\r\n1\r\n</BREAKPOINT>", {0}, {3}, true, false},
      {"breakpoint tag in a line, markers set", "x = \"<BREAKPOINT>\"\r\ny", {0}, {1}, false, false},
      {"breakpoint tag in a line", "x = \"<BREAKPOINT>\"\r\ny", {}, {}, false, false},
      {"bookmark section with empty lines", "go\r\n<BOOKMARK>\r\n\r\n</BOOKMARK>\r\n\r\n", {0}, {}, false, true},
      {"tags and a block header", "<BREAKPOINT>\r\n</BREAKPOINT>\r\n$1,0", {}, {}, true, false},
      {"a block header and its line", "a\r\n$1,1\r\nnote", {}, {1}, true, false},
      {"a dollar inside a line", "s = $1\r\nb", {1}, {}, false, false},
      {"the end line", "a\r\n<END_OF_PROGRAM>", {1}, {}, false, true},
      {"the end line and numbers", "<END_OF_PROGRAM>\r\n3\r\n", {}, {0}, false, true},
      {"the end line behind a dollar", "s = $1\r\n<END_OF_PROGRAM>", {}, {}, false, false},
      {"the end line behind a bookmark section", "go\r\n<BOOKMARK>\r\n1\r\n</BOOKMARK>\r\n<END_OF_PROGRAM>", {}, {},
       true, false},
      {"the end line twice behind a comment block", "a\r\n$1,1\r\nn\r\n<END_OF_PROGRAM>\r\n<END_OF_PROGRAM>", {}, {0},
       true, false},
      {"plain text", "A\r\nB\r\n", {1}, {0, 2}, false, true},
      {"empty", "", {}, {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const mprfuzz::Program program{c.program, c.breakpoints, c.bookmarks};
    const QByteArray tail = BuildMprTail(QList<int>(c.breakpoints.begin(), c.breakpoints.end()),
                                         QList<int>(c.bookmarks.begin(), c.bookmarks.end()));
    const QByteArray file = mprfuzz::savedFile(program);
    const QByteArray end = c.endLine ? QByteArray("\r\n<END_OF_PROGRAM>") : QByteArray();
    EXPECT_EQ(file, c.program + end + tail);
    EXPECT_EQ(SplitMprFile(file).program, c.program);
    EXPECT_TRUE(mprfuzz::ownReading(file) == mprfuzz::asSaved(program));
    EXPECT_EQ(mprfuzz::plainReading(c.program + tail) == mprfuzz::asSaved(program), c.plainReadingRight);
    EXPECT_EQ(mprfuzz::saveProblem(program), nullptr);
  }
}

// Files whose program holds the end line as a line of its own, with no
// sections or other lines behind it as a save writes them, keep that line in
// the program.
TEST(WxpProgramFile, OlderFilesKeepAnEndLineOfTheirProgram) {
  const struct {
    const char* name;
    QByteArray file;
    QByteArray program;
  } cases[] = {
      {"blank, number and tag lines after it", "a\r\n<END_OF_PROGRAM>\r\n\r\n7\r\n</BREAKPOINT>" + BuildMprTail({1}, {}),
       "a\r\n<END_OF_PROGRAM>\r\n\r\n7\r\n</BREAKPOINT>"},
      {"last line, sections after it", "a\r\n<END_OF_PROGRAM>" + BuildMprTail({}, {0}), "a\r\n<END_OF_PROGRAM>"},
      {"numbers after it", "a\r\n<END_OF_PROGRAM>\r\n3\r\n", "a\r\n<END_OF_PROGRAM>\r\n3\r\n"},
      {"behind a dollar", "s = $1\r\n<END_OF_PROGRAM>\r\n2", "s = $1\r\n<END_OF_PROGRAM>\r\n2"},
      {"an open tag after it", "<END_OF_PROGRAM>\r\n<BOOKMARK>\r\n", "<END_OF_PROGRAM>\r\n<BOOKMARK>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitMprFile(c.file).program, c.program);
  }
}

// The programs the fuzz target makes of random files of tag lines, numbers,
// block headers and end lines, with and without sections: each saved reads
// back the same, and carries no end line where the plain reading of the
// format takes the plain bytes right.
TEST(WxpProgramFile, RandomProgramsReadBackAndKeepThePlainBytes) {
  static const char* const kLines[] = {
      "go", "x = 1", "", " ", "0", "1", "3", " 2", "-1", "<BREAKPOINT>", "</BREAKPOINT>", "<BOOKMARK>",
      "</BOOKMARK>", "<END_OF_PROGRAM>", "$1,1", "$2,0", "s = $1", "x = \"<BREAKPOINT>\"", "<BOOKMARK> y", "// note"};
  static const char* const kEnds[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::mt19937 random(20261213);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  int plainWithTags = 0;
  int withEndLine = 0;
  for (int run = 0; run < 50000; ++run) {
    QByteArray input;
    const int lines = below(9);
    for (int k = 0; k < lines; ++k) {
      if (k > 0) input += kEnds[below(std::size(kEnds))];
      input += kLines[below(std::size(kLines))];
    }
    QList<int> marks[2];
    for (QList<int>& list : marks) {
      for (int line = 0; line <= lines; ++line) {
        if (below(4) == 0) list.append(line);
      }
    }
    if (below(3) != 0) input += BuildMprTail(marks[0], marks[1]);
    const mprfuzz::Program program = mprfuzz::programOf(input);
    const char* problem = mprfuzz::saveProblem(program);
    ASSERT_EQ(problem, nullptr) << problem << " in\n" << program.text.toStdString();
    // Byte for byte also with the line ends as they came (a run's text is
    // saved without the editor's conversion).
    const CodeEditorFileParts parts = SplitMprFile(input);
    const QByteArray raw = parts.blocks ? input : parts.program;
    const CodeEditorFileParts reread = SplitMprFile(BuildMprFile(raw, BuildMprTail(marks[0], marks[1])));
    ASSERT_EQ(reread.program, raw);
    const MprSections sections = ParseMprSections(reread.tail.value_or(QByteArray()));
    ASSERT_EQ(sections.breakpoints, marks[0]);
    ASSERT_EQ(sections.bookmarks, marks[1]);
    const QByteArray file = mprfuzz::savedFile(program);
    const QByteArray tail = BuildMprTail(QList<int>(program.breakpoints.begin(), program.breakpoints.end()),
                                         QList<int>(program.bookmarks.begin(), program.bookmarks.end()));
    if (file != program.text + tail) ++withEndLine;
    else if (program.text.contains("<BOOKMARK>") && !program.breakpoints.empty()) ++plainWithTags;
  }
  // Both kinds came up often enough to count.
  EXPECT_GT(plainWithTags, 500);
  EXPECT_GT(withEndLine, 500);
}

// Files shorter than the end line (every start of it, single bytes) are a
// program of their own bytes. Each is split from a buffer of its own size,
// as a file read from disk is, so a memory checker sees any read before it.
TEST(WxpProgramFile, FilesShorterThanTheEndLineAreTheirProgram) {
  const QByteArray endLine = QByteArray("\r\n") + kProgramEndTag;
  QList<QByteArray> files;
  for (qsizetype length = 0; length < endLine.size(); ++length) files << endLine.left(length);
  for (const char byte : {'A', '\r', '\n', '<', '$', '\0'}) files << QByteArray(1, byte);
  for (const QByteArray& file : files) {
    SCOPED_TRACE(file.toPercentEncoding().toStdString());
    const QByteArray own(file.constData(), file.size());
    const CodeEditorFileParts parts = SplitMprFile(own);
    EXPECT_EQ(parts.program, file);
    EXPECT_FALSE(parts.blocks.has_value());
    EXPECT_FALSE(parts.tail.has_value());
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
