/*
 * Checks the text format of parameter sets in both directions, from bytes to value and help lines
 * and back. The readers return help lines raw, headers included; HelpBlockTexts then turns them
 * into one text per block, and CountHelpHeaders counts the blocks. Round trips chain writer,
 * reader and these helpers, and the last case runs them on the name files in a folder set by the
 * build.
 */
#include "documents/ParameterFiles.h"

#include "platform/Codec.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace documents;

namespace {

QByteArray bytesOf(const char* text) { return QByteArray(text); }

}  // namespace

TEST(ParameterFile, ReadsValuesAndCommentsWithEitherLineEnd) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"CR LF", bytesOf("  12 \r\n-3.5\r\n\r\n$1,1\r\n  first \r\n$2,1\r\n\r\n")},
      {"LF", bytesOf("  12 \n-3.5\n\n$1,1\n  first \n$2,1\n\n")},
      {"no final line end", bytesOf("  12 \r\n-3.5\r\n\r\n$1,1\r\n  first \r\n$2,1\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    const auto content = ReadParameterFile(c.bytes, QStringLiteral("/x/set.apa"), &error);
    ASSERT_TRUE(content);
    // The blank line before the first header counts as an empty third value.
    EXPECT_EQ(content->values, (QStringList{"12", "-3.5", ""}));
    // Two inputs have an empty line after "$2,1" and one has none, so only the three lines they
    // share are compared.
    EXPECT_EQ(content->comments.mid(0, 3), (QStringList{"$1,1", "  first ", "$2,1"}));
  }
}

TEST(ParameterFile, CommentBlanksStayOnlyWithTheExactExtension) {
  const QByteArray bytes = bytesOf("1\r\n$1,1\r\n  help  \r\n");
  const struct {
    const char* path;
    const char* comment;
  } cases[] = {{"a.apa", "  help  "}, {"a.APA", "help"}, {"a.txt", "help"}};
  for (const auto& c : cases) {
    const auto content = ReadParameterFile(bytes, QString::fromLatin1(c.path), nullptr);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->comments.value(1), QString::fromLatin1(c.comment)) << c.path;
  }
}

TEST(ParameterFile, IndentedHeaderIsAValueLine) {
  // The test for a header comes before trimming: only a "$" in the first column ends the values,
  // and the indented line becomes the value "$1,1".
  const auto content = ReadParameterFile(bytesOf("1\r\n  $1,1\r\n$1,1\r\nx\r\n"), "a.apa", nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->values, (QStringList{"1", "$1,1"}));
}

TEST(ParameterFile, FilesWithoutValuesOrWithBinaryDataAreRefused) {
  // Length 6 carries the third input past its zero byte; without it the array would end after
  // "1\r\n", which holds a value and nothing binary.
  const QByteArray cases[] = {QByteArray(), bytesOf("$1,1\r\nhelp\r\n"), QByteArray("1\r\n\0\x01\r\n", 6)};
  for (const QByteArray& bytes : cases) {
    QString error;
    EXPECT_FALSE(ReadParameterFile(bytes, "a.apa", &error));
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(ParameterFile, WritesOneBlockPerParameterWithItsLineCount) {
  const QByteArray bytes =
      WriteParameterFile({"1", "2.5", "", "-4"}, {"one", "two\r\nlines"}, 3);
  // The argument 3 sets the number of blocks, not the four values. The third parameter has no text
  // and still gets a header, with a count of 1 for its one empty line.
  EXPECT_EQ(bytes, bytesOf("1\r\n2.5\r\n\r\n-4\r\n$1,1\r\none\r\n$2,2\r\ntwo\r\nlines\r\n$3,1\r\n\r\n"));
}

TEST(ParameterFile, RoundTripKeepsValuesAndHelpTexts) {
  const QStringList values{"10", "-0.5", "", "7", "8", "9"};
  const QStringList comments{"Gain  ", "Two\r\nlines", "Änderung"};
  const QByteArray bytes = WriteParameterFile(values, comments, 3);
  const auto content = ReadParameterFile(bytes, "r.apa", nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->values, values);
  EXPECT_EQ(HelpBlockTexts(content->comments), comments);
  EXPECT_EQ(CountHelpHeaders(content->comments), 3);
}

TEST(ParameterFile, DollarValueSurvivesOpenSaveOpen) {
  // Reading trims " $x" to "$x". Written back in the first column, it would end the values after
  // "1", so the writer has to keep it out of that column.
  const auto first = ReadParameterFile(bytesOf("1\r\n $x\r\n3\r\n$1,1\r\none\r\n$2,1\r\ntwo\r\n"), "r.apa", nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->values, (QStringList{"1", "$x", "3"}));
  const QStringList help = HelpBlockTexts(first->comments);
  const auto again = ReadParameterFile(WriteParameterFile(first->values, help, 2), "r.apa", nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->values, first->values);
  EXPECT_EQ(HelpBlockTexts(again->comments), (QStringList{"one", "two"}));
}

// A comment line that begins with "$" is text of its block, not a header:
// it neither ends the block nor counts as a parameter of the set.
TEST(ParameterFile, DollarCommentLineIsNoParameter) {
  // Count 1 in "$1,1" claims "$5 per unit" as text before it can be tested as a header.
  const auto read = ReadParameterFile(WriteParameterFile({"1", "2"}, {"$5 per unit", "two"}, 2), "r.apa", nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(HelpBlockTexts(read->comments), (QStringList{"$5 per unit", "two"}));
  EXPECT_EQ(CountHelpHeaders(read->comments), 2);
}

TEST(ParameterFile, LoneLineFeedInACommentIsCounted) {
  const QByteArray bytes = WriteParameterFile({"1"}, {"a\nb", "c"}, 2);
  EXPECT_EQ(bytes, bytesOf("1\r\n$1,2\r\na\r\nb\r\n$2,1\r\nc\r\n"));
  EXPECT_EQ(HelpBlockTexts(ReadParameterFile(bytes, "r.apa", nullptr)->comments), (QStringList{"a\r\nb", "c"}));
}

TEST(ParameterNames, IndentedHeaderEndsTheInitialValues) {
  // Unlike ReadParameterFile, this reader takes an indented "$" line as a header and strips its
  // blanks, while help lines keep theirs.
  const ParameterNames names = ReadParameterNames(bytesOf(" 100 \r\n200\r\n   $1,1\r\n  Speed  \r\n$2,2\r\na\r\nb\r\n"));
  EXPECT_EQ(names.values, (QStringList{"100", "200"}));
  EXPECT_EQ(names.help, (QStringList{"$1,1", "  Speed  ", "$2,2", "a", "b"}));
  EXPECT_EQ(HelpBlockTexts(names.help), (QStringList{"  Speed  ", "a\r\nb"}));
}

TEST(HelpBlocks, LineCountsDecideWhereBlocksEnd) {
  QStringList twelve{"$1,12"};
  for (int i = 1; i <= 12; ++i) twelve << QStringLiteral("line %1").arg(i);
  twelve << "$2,1" << "next";
  // A count larger than what is left yields the lines there are, so "$2,5" before one line gives
  // "b". An unreadable count still lets the block have its text up to the next header, while zero,
  // a negative count or no comma gives an empty text.
  const struct {
    const char* name;
    QStringList help;
    QStringList texts;
  } cases[] = {
      {"twelve lines", twelve, {twelve.mid(1, 12).join("\r\n"), "next"}},
      {"count zero", {"$1,0", "$2,1", "x"}, {"", "x"}},
      {"count beyond the end", {"$1,1", "a", "$2,5", "b"}, {"a", "b"}},
      {"garbled count", {"$1,x", "a", "$2,1", "b"}, {"a", "b"}},
      {"negative count", {"$1,-3", "$2,1", "b"}, {"", "b"}},
      {"text before the first header", {"stray", "$1,1", "a"}, {"a"}},
      // A header without a comma has no lines: the next header stays one.
      {"header without a comma", {"$1", "$2,1", "b"}, {"", "b"}},
      {"stray line between blocks", {"$1,1", "a", "stray", "$2,1", "b"}, {"a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(HelpBlockTexts(c.help), c.texts) << c.name;
}

TEST(NumberText, AcceptsOnlyPlainDecimalNumbers) {
  // An empty text, a lone sign and a lone point pass, so a true result does not mean the text
  // converts to a number.
  for (const char* good : {"", "-", ".", "-.", "0", "12", "-12.", "3.25", "-0.5", ".5"})
    EXPECT_TRUE(IsValidNumberText(QString::fromLatin1(good))) << good;
  for (const char* bad : {"1,5", "+1", "1e5", "1.2.3", " 1", "1 ", "--1", "a", "5\n", "1-"})
    EXPECT_FALSE(IsValidNumberText(QString::fromLatin1(bad))) << bad;
  // QChar::isDigit is true for this character, so it cannot be the test for a digit.
  EXPECT_FALSE(IsValidNumberText(QStringLiteral("\u0661")));  // a digit of another script
}

TEST(ParameterNames, FileNamesByFamilyAndLanguage) {
  EXPECT_EQ(ParameterNameFileName(0, 0), "D_ZRB.PAR");
  EXPECT_EQ(ParameterNameFileName(1, 1), "E_QTV.PAR");
  EXPECT_EQ(ParameterNameFileName(2, 0), "D_WXP.PAR");
  SetParameterNameFolder(QStringLiteral("/some/folder"));
  platform::writeInt(platform::settings::Language, 0);
  EXPECT_EQ(ParameterNameFilePath(1), "/some/folder/D_QTV.PAR");
  // The folder outlives the test, so it is emptied for cases that run later in the process.
  SetParameterNameFolder(QString());
}

TEST(ParameterNames, ShippedFilesHoldOneSetOfTheirFamily) {
  const struct {
    const char* file;
    int parameters;
  } files[] = {{"D_ZRB.PAR", 45}, {"E_ZRB.PAR", 45}, {"D_QTV.PAR", 49},
               {"E_QTV.PAR", 49}, {"D_WXP.PAR", 64}, {"E_WXP.PAR", 64}};
  for (const auto& f : files) {
    QFile file(QDir(QStringLiteral(KALVORIN_PARAMETER_DIR)).filePath(QString::fromLatin1(f.file)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.file;
    const ParameterNames names = ReadParameterNames(file.readAll());
    EXPECT_EQ(names.values.size(), f.parameters) << f.file;
    EXPECT_EQ(CountHelpHeaders(names.help), f.parameters) << f.file;
    const QStringList texts = HelpBlockTexts(names.help);
    EXPECT_EQ(texts.size(), f.parameters) << f.file;
    for (const QString& value : names.values) EXPECT_TRUE(IsValidNumberText(value)) << f.file;
    for (const QString& text : texts) EXPECT_FALSE(text.isEmpty()) << f.file;
  }
}
