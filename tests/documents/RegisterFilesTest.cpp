/*
 * Checks the reading and writing of register files and text register files as bytes in memory,
 * without touching the disk. Bytes go through a reader that splits them into values and raw
 * comment lines, and CommentsByRow then turns those lines into a map keyed by row, counted from 1.
 * The writers go the other way: comments become blocks headed "$row,lines" that follow the values,
 * and a register file ends with its start block. Several tests run this circle and compare the end
 * with the beginning, so a change to the reader usually needs its match in the writer.
 */
#include "documents/RegisterFiles.h"

#include <gtest/gtest.h>

using namespace documents;

TEST(RegisterFile, ReadsValuesCommentsAndStartBlock) {
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"CR LF", "5\r\n  -7.25 \r\n\r\n$1,1\r\n first \r\n$3,1\r\nthird\r\n<START>\r\n100\r\n</START>"},
      {"LF", "5\n  -7.25 \n\n$1,1\n first \n$3,1\nthird\n<START>\n100\n</START>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    const auto content = ReadRegisterFile(c.bytes, "r.are", &error);
    ASSERT_TRUE(content);
    // Values are trimmed, comment lines are not. The blank line before "$1,1" counts as a third,
    // empty value, because a value's place in the list is its row; dropping it would shift the
    // rows behind it.
    EXPECT_EQ(content->values, (QStringList{"5", "-7.25", ""}));
    EXPECT_EQ(content->comments, (QStringList{"$1,1", " first ", "$3,1", "third"}));
    EXPECT_EQ(content->firstRegister, 100);
  }
}

TEST(RegisterFile, WithoutStartBlockOrCommentsEverythingIsAValue) {
  // The line break after "2" ends that row and does not open a third one. An empty file, further
  // down, is likewise accepted and simply has no rows.
  const auto content = ReadRegisterFile("1\r\n2\r\n", "r.are", nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->values, (QStringList{"1", "2"}));
  EXPECT_TRUE(content->comments.isEmpty());
  EXPECT_FALSE(content->firstRegister);
  const auto empty = ReadRegisterFile(QByteArray(), "r.are", nullptr);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->values.isEmpty());
}

TEST(RegisterFile, GarbledFilesAreRefusedWithAText) {
  // The three cases are a start block without a number, a start block that is never closed, and a
  // NUL byte. The explicit length 4 keeps that NUL in the array: built from the literal alone, it
  // would stop there and hold the valid file "1\r\n".
  const QByteArray cases[] = {"1\r\n<START>\r\nabc\r\n</START>", "1\r\n<START>", QByteArray("1\r\n\0", 4)};
  for (const QByteArray& bytes : cases) {
    QString error;
    EXPECT_FALSE(ReadRegisterFile(bytes, "r.are", &error));
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(RegisterFile, CommentLinesAreTrimmedUnlessTheExtensionIsExact) {
  const QByteArray bytes = "1\r\n$1,1\r\n  c  \r\n";
  // Index 1 is the line after the header "$1,1", which stays in the raw list at index 0. The
  // extension is compared with regard to case, so "r.ARE" falls on the trimming side although the
  // bytes are the same.
  EXPECT_EQ(ReadRegisterFile(bytes, "r.are", nullptr)->comments.value(1), "  c  ");
  EXPECT_EQ(ReadRegisterFile(bytes, "r.ARE", nullptr)->comments.value(1), "c");
  EXPECT_EQ(ReadTextRegisterFile(bytes, "t.art", nullptr)->comments.value(1), "  c  ");
  EXPECT_EQ(ReadTextRegisterFile(bytes, "t.ART", nullptr)->comments.value(1), "c");
}

TEST(RegisterFile, WritesOnlyCommentedRowsAndTheStartBlock) {
  // A comment's row is its index plus one, so "third" at index 2 gets the header "$3,1". The empty
  // comment writes no block, while an empty value still writes its blank line to keep the later
  // rows in place.
  const QByteArray comments = WriteCommentBlocks({"first", "", "third"});
  EXPECT_EQ(comments, QByteArray("$1,1\r\nfirst\r\n$3,1\r\nthird\r\n"));
  EXPECT_EQ(WriteRegisterFile({"1", "", "3"}, comments, "100"),
            QByteArray("1\r\n\r\n3\r\n$1,1\r\nfirst\r\n$3,1\r\nthird\r\n<START>\r\n100\r\n</START>"));
}

TEST(RegisterFile, CommentWithLineBreaksStaysOneLine) {
  // The pair "\r\n" turns into one blank, not two. A break left in the comment would contradict
  // the line count 1 in its header.
  EXPECT_EQ(WriteCommentBlocks({"a\r\nb\nc"}), QByteArray("$1,1\r\na b c\r\n"));
}

TEST(RegisterFile, RoundTrip) {
  const QStringList values{"1", "-2.5", "", "4"};
  const QStringList comments{"", "Zähler", "", "  blanks kept "};
  const QByteArray bytes = WriteRegisterFile(values, WriteCommentBlocks(comments), "7");
  const auto content = ReadRegisterFile(bytes, "x.are", nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->values, values);
  EXPECT_EQ(content->firstRegister, 7);
  const std::map<int, QString> byRow = CommentsByRow(content->comments);
  EXPECT_EQ(byRow, (std::map<int, QString>{{2, "Zähler"}, {4, "  blanks kept "}}));
}

TEST(TextRegisterFile, RoundTripWithCommentsAndEmptyRows) {
  const QStringList values{"Hello world", "", "ÄÖÜ text"};
  const QStringList comments{"greeting", "", "umlauts"};
  const QByteArray bytes = WriteTextRegisterFile(values, comments);
  // Each umlaut is a single byte in the file (c4, d6, dc), not a UTF-8 pair. Text register files
  // end with the last comment's line break and carry no start block.
  EXPECT_EQ(bytes, QByteArray("Hello world\r\n\r\n\xc4\xd6\xdc text\r\n$1,1\r\ngreeting\r\n$3,1\r\numlauts\r\n"));
  const auto content = ReadTextRegisterFile(bytes, "t.art", nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->values, values);
  EXPECT_EQ(CommentsByRow(content->comments, false), (std::map<int, QString>{{1, "greeting"}, {3, "umlauts"}}));
}

TEST(CommentBlocks, LinesOfABlockAreJoinedAndStrayRowsLeftOut) {
  // The block "$2,3" takes the three lines after it and joins them without a separator. Lines
  // before the first header and those under row 0 or a row that is no number are dropped, not
  // added to row 2.
  const std::map<int, QString> byRow = CommentsByRow({"stray", "$2,3", "a", "b", "c", "$0,1", "zero", "$x,1", "y"});
  EXPECT_EQ(byRow, (std::map<int, QString>{{2, "abc"}}));
}

// "<START>" begins the start block of register files only: in a text
// register file it is a value like any other, and nothing after it is lost.
TEST(TextRegisterFile, StartLineIsAValueAndTheFileComesBackByteExact) {
  const QByteArray golden("A\r\n<START>x\r\nB\r\n$3,1\r\nnote\r\n");
  const auto content = ReadTextRegisterFile(golden, "t.art", nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->values, (QStringList{"A", "<START>x", "B"}));
  const std::map<int, QString> byRow = CommentsByRow(content->comments, false);
  ASSERT_EQ(byRow, (std::map<int, QString>{{3, "note"}}));
  EXPECT_EQ(WriteTextRegisterFile(content->values, {"", "", "note"}), golden);
}

// A value or comment whose first non-blank character is "$" would start the
// comment part (or a block) when read back: the writer protects it with a
// blank, and value and comment come back as they were, with all that follows.
TEST(RegisterFiles, DollarValuesAndCommentsSurviveOpenSaveOpen) {
  const QByteArray file(" $x\r\n2\r\n$1,1\r\n  $note\r\n$2,1\r\nsecond\r\n<START>\r\n5\r\n</START>");
  const auto first = ReadRegisterFile(file, "r.are", nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->values, (QStringList{"$x", "2"}));
  const std::map<int, QString> comments = CommentsByRow(first->comments);
  EXPECT_EQ(comments, (std::map<int, QString>{{1, " $note"}, {2, "second"}}));
  // The list counts from 0 and the map from 1. Going back through WriteCommentBlocks needs both
  // rows present, since at() throws on a missing one.
  const QStringList byRow{comments.at(1), comments.at(2)};
  // The writer puts one blank before the "$": " $note" is stored as "  $note", and the exact
  // reader takes one blank off again. Adding or removing a different number would change the
  // comment with each save.
  const QByteArray saved = WriteRegisterFile(first->values, WriteCommentBlocks(byRow), "5");
  const auto again = ReadRegisterFile(saved, "r.are", nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->values, first->values);
  EXPECT_EQ(CommentsByRow(again->comments), comments);
  // Read with trimmed comment lines, the blanks go but the comment stays.
  const auto trimmed = ReadRegisterFile(saved, "r.ARE", nullptr);
  ASSERT_TRUE(trimmed);
  EXPECT_EQ(CommentsByRow(trimmed->comments), (std::map<int, QString>{{1, "$note"}, {2, "second"}}));
  const auto text = ReadTextRegisterFile(WriteTextRegisterFile({"$a", "b"}, {"$c", "d"}), "t.art", nullptr);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->values, (QStringList{"$a", "b"}));
  EXPECT_EQ(CommentsByRow(text->comments, false), (std::map<int, QString>{{1, "$c"}, {2, "d"}}));
}

// A comment (or value) that begins with "<START>" would end a register
// file's comment part and be read as its start block.
TEST(RegisterFile, StartLikeCommentSurvivesOpenSaveOpen) {
  const QByteArray saved = WriteRegisterFile({"1", "2"}, WriteCommentBlocks({"<START>x", " <START>"}), "5");
  EXPECT_EQ(saved, QByteArray("1\r\n2\r\n$1,1\r\n <START>x\r\n$2,1\r\n  <START>\r\n<START>\r\n5\r\n</START>"));
  for (const char* path : {"r.are", "r.ARE"}) {
    const auto read = ReadRegisterFile(saved, path, nullptr);
    ASSERT_TRUE(read) << path;
    EXPECT_EQ(read->values, (QStringList{"1", "2"})) << path;
    EXPECT_EQ(read->firstRegister, 5) << path;
    // Row 1 has no blanks of its own, so it reads the same with exact and with trimmed comment
    // lines. Row 2 begins with a blank and is therefore not compared here.
    EXPECT_EQ(CommentsByRow(read->comments).at(1), "<START>x") << path;
  }
}
