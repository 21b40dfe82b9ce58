#include "documents/ProgramFile.h"

#include "platform/Codec.h"

#include <gtest/gtest.h>

using documents::DecodeCommentBlocks;
using documents::ParseProgramFile;
using documents::WriteProgramFile;

namespace {

QByteArray bytes(const char* text) { return QByteArray(text); }

struct RoundTrip {
  const char* name;
  QStringList lines;
  QMap<int, QString> comments;
};

}  // namespace

TEST(ProgramFile, WritesLinesThenCommentBlocks) {
  struct Case {
    QStringList lines;
    QMap<int, QString> comments;
    const char* file;
  };
  const Case cases[] = {
      {{"A1", "B2"}, {{2, "first\r\nsecond"}}, "A1\r\nB2\r\n$2,2\r\nfirst\r\nsecond\r\n"},
      {{""}, {}, "\r\n"},
      {{"X"}, {{1, "one"}}, "X\r\n$1,1\r\none\r\n"},
      // A comment already ending in a line end gets no second one.
      {{"X"}, {{1, "one\r\n"}}, "X\r\n$1,1\r\none\r\n"},
      // Lone line feeds inside a comment are written as CR LF; a lone CR is
      // no line end when read, so it stays a character of its line.
      {{"X", "Y"}, {{1, "a\nb\rc"}}, "X\r\nY\r\n$1,2\r\na\r\nb\rc\r\n"},
      // A comment of line ends alone keeps them all (it would read back empty).
      {{"X"}, {{1, "\r\n"}}, "X\r\n$1,2\r\n\r\n\r\n"},
      // A line end after an empty last line stays, so a second save is the same.
      {{"X"}, {{1, "a\r\n\r\n"}}, "X\r\n$1,3\r\na\r\n\r\n\r\n"},
      // Empty comments have no block.
      {{"X", "Y"}, {{1, ""}, {2, "z"}}, "X\r\nY\r\n$2,1\r\nz\r\n"},
      // A program line beginning with "$" gets a blank so it stays a line.
      {{"$VAR", "N"}, {}, " $VAR\r\nN\r\n"},
      {{" $VAR"}, {}, "  $VAR\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteProgramFile(c.lines, c.comments), bytes(c.file)) << c.file;
  }
}

TEST(ProgramFile, RoundTripLosesNothing) {
  const RoundTrip cases[] = {
      {"plain", {"MOV 100", "WAIT 5", "END"}, {}},
      {"comments", {"*START*", "", "JMP *START*"}, {{1, "label"}, {3, "two\r\nlines"}}},
      {"dollar line in the data", {"A", "$B,1", "C"}, {{2, "kept"}}},
      {"comment lines that look like headers", {"A"}, {{1, "$1,5\r\n$"}}},
      {"code page text", {QString::fromUtf8("Ä ö ß µ €")}, {{1, QString::fromUtf8("Grüße")}}},
      {"empty rows", {"", "", ""}, {{2, "middle"}}},
      {"tabs kept", {"\tA\t"}, {{1, "  indented  "}}},
      {"comment of line ends alone", {"A", "B"}, {{1, "\r\n"}, {2, "\r\n\r\n\r\n"}}},
      {"lone CR in a comment line", {"A"}, {{1, "a\rb\r\nc"}}},
      {"empty lines at a comment's end", {"A"}, {{1, "a\r\n\r\n"}}},
  };
  for (const RoundTrip& c : cases) {
    const documents::ProgramFileContent read = ParseProgramFile(WriteProgramFile(c.lines, c.comments));
    EXPECT_EQ(read.lines, c.lines) << c.name;
    EXPECT_EQ(DecodeCommentBlocks(read.comments), c.comments) << c.name;
  }
}

TEST(ProgramFile, ReadsCrLfAndLfAlike) {
  const auto crlf = ParseProgramFile(bytes("  A  \r\nB\r\n$2,1\r\n  note  \r\n"));
  const auto lf = ParseProgramFile(bytes("  A  \nB\n$2,1\n  note  \n"));
  EXPECT_EQ(crlf.lines, QStringList({"A", "B"}));
  EXPECT_EQ(crlf.comments, QStringList({"$2,1", "  note  "}));
  EXPECT_EQ(lf.lines, crlf.lines);
  EXPECT_EQ(lf.comments, crlf.comments);
}

TEST(ProgramFile, ReadingTrimsBlanksButNotTabs) {
  const auto read = ParseProgramFile(bytes(" \tA\t \r\n"));
  EXPECT_EQ(read.lines, QStringList({"\tA\t"}));
}

TEST(ProgramFile, DataPartEndsAtTheFirstDollarLine) {
  const auto read = ParseProgramFile(bytes("A\r\n$VAR\r\nB\r\n"));
  EXPECT_EQ(read.lines, QStringList({"A"}));
  EXPECT_EQ(read.comments, QStringList({"$VAR", "B"}));
  EXPECT_TRUE(DecodeCommentBlocks(read.comments).isEmpty());
}

TEST(ProgramFile, FileWithoutCommentsOrLines) {
  EXPECT_TRUE(ParseProgramFile(bytes("A\r\nB")).comments.isEmpty());
  EXPECT_EQ(ParseProgramFile(bytes("A\r\nB")).lines, QStringList({"A", "B"}));
  const auto empty = ParseProgramFile(QByteArray());
  EXPECT_TRUE(empty.lines.isEmpty());
  EXPECT_TRUE(empty.comments.isEmpty());
}

TEST(ProgramFile, DecodingSkipsWhatItCannotPlace) {
  const QStringList part = {"stray",     "$x,1", "$0,1", "zero row", "$3,1", "three",
                            "$-2,1",     "neg",  "$4",   "$5,3",     "a",    "b"};
  const QMap<int, QString> comments = DecodeCommentBlocks(part);
  // Row 3 is read; the block of row 5 announces three lines and keeps the
  // two that are there.
  EXPECT_EQ(comments, (QMap<int, QString>{{3, "three"}, {5, "a\r\nb"}}));
}
