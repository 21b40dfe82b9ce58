// The WXP parameter file and the placing of parameter sets by label.

#include "documents/WxpParameterFile.h"

#include "platform/StringTable.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

TEST(WxpParameterFile, ReadsLabelsValuesAndComments) {
  const struct {
    const char* name;
    QByteArray bytes;
    // Only the ending matters here. It is compared with case, so "a.APM" gets its help lines
    // trimmed while "a.apm" keeps their blanks.
    const char* path;
    QStringList labels;
    QStringList values;
    QStringList comments;
  } cases[] = {
      {"CR LF", "1.1P1 10\r\n1.1P2 -2.5\r\n$1,1\r\nhelp\r\n$2,1\r\n\r\n", "a.apm",
       {"1.1P1", "1.1P2"}, {"10", "-2.5"}, {"$1,1", "help", "$2,1", ""}},
      {"LF", "1.1P1 10\n1.1P2 -2.5\n$1,1\nhelp\n", "a.apm", {"1.1P1", "1.1P2"}, {"10", "-2.5"}, {"$1,1", "help"}},
      {"inner blanks stay in the value", "  1.1P3 a  b  \r\n", "a.apm", {"1.1P3"}, {"a  b"}, {}},
      {"a line without blank has an empty value", "1.1P4\r\n1.1P5 \r\n", "a.apm", {"1.1P4", "1.1P5"}, {"", ""}, {}},
      {"comment blanks kept for .apm", "1.1P1 1\r\n$1,1\r\n  two words \r\n", "a.apm", {"1.1P1"}, {"1"},
       {"$1,1", "  two words "}},
      {"comment blanks trimmed otherwise", "1.1P1 1\r\n$1,1\r\n  two words \r\n", "a.APM", {"1.1P1"}, {"1"},
       {"$1,1", "two words"}},
      {"no parameter lines", "$1,1\r\nhelp\r\n", "a.apm", {}, {}, {"$1,1", "help"}},
  };
  for (const auto& c : cases) {
    QString error;
    const auto content = ReadWxpParameterFile(c.bytes, QString::fromLatin1(c.path), &error);
    ASSERT_TRUE(content) << c.name;
    EXPECT_EQ(content->labels, c.labels) << c.name;
    EXPECT_EQ(content->values, c.values) << c.name;
    EXPECT_EQ(content->comments, c.comments) << c.name;
  }
}

TEST(WxpParameterFile, BinaryDataIsRefusedWithAMessage) {
  QString error;
  // The length of 11 reaches past the null byte to the CR after it.
  EXPECT_FALSE(ReadWxpParameterFile(QByteArray("1.1P1 1\r\n\0\r\n", 11), QStringLiteral("a.apm"), &error));
  EXPECT_EQ(error, platform::LoadResString(filetext::kNotText));
}

TEST(WxpParameterFile, WritesCrLfAndReadsBackUnchanged) {
  const QStringList labels{"1.1P1", "1.1P2", "2.1P1", "2.1P2"};
  const QStringList values{"10", "", "-0.5", "7"};
  // The first text has two lines and is written under "$1,2"; the empty one still takes one blank
  // line under "$2,1".
  const QStringList comments{"first\r\nsecond line", ""};
  const QByteArray bytes = WriteWxpParameterFile(labels, values, comments, 2);
  EXPECT_EQ(bytes,
            "1.1P1 10\r\n1.1P2 \r\n2.1P1 -0.5\r\n2.1P2 7\r\n$1,2\r\nfirst\r\nsecond line\r\n$2,1\r\n\r\n");
  // The error pointer may be null when the caller doesn't want the text.
  const auto content = ReadWxpParameterFile(bytes, QStringLiteral("x.apm"), nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->labels, labels);
  EXPECT_EQ(content->values, values);
  // HelpBlockTexts() drops the "$" headings and joins each block's lines with CR LF again, which
  // gives back the texts passed to the writer.
  EXPECT_EQ(HelpBlockTexts(content->comments), comments);
}

TEST(WxpParameterFile, LabelForm) {
  EXPECT_TRUE(IsWxpParameterLabel(QStringLiteral("1.1P1")));
  EXPECT_TRUE(IsWxpParameterLabel(QStringLiteral("12.4P64")));
  // The axis is a single digit, so "1.12P1" fails while the two-digit module in "12.4P64" passes.
  for (const char* bad : {"", "1P1", "1.1", "1.12P1", "a.1P1", "1.1P"})
    EXPECT_FALSE(IsWxpParameterLabel(QString::fromLatin1(bad))) << bad;
  EXPECT_EQ(FirstMalformedLabel({"1.1P1", "1.1P2"}), -1);
  // The result is the zero-based index of the first bad label, here "junk" at 1, and -1 when there
  // is none.
  EXPECT_EQ(FirstMalformedLabel({"1.1P1", "junk", "1"}), 1);
  EXPECT_EQ(SetOfLabel(QStringLiteral("12.3P7")), QStringLiteral("12.3"));
  EXPECT_FALSE(SetOfLabel(QStringLiteral("P7")));
}

TEST(WxpParameterFile, PlacesANewSetByModuleAndAxis) {
  const QStringList grid{"1.1P1", "1.1P2", "2.1P1", "2.1P2"};
  const struct {
    const char* set;
    int module, axis;
    SetInsertion::Kind kind;
    // A grid row, counted with the heading: 2.1P1 has list index 2 and so stands in row 3, where
    // 1.2 goes in. It is 0 for the kinds that don't insert.
    int row;
  } cases[] = {
      {"1.2", 1, 2, SetInsertion::Insert, 3},  // between module 1 and module 2
      {"1.4", 1, 4, SetInsertion::Append, 0},  // axis 4 never goes before a higher module
      {"1.1", 1, 1, SetInsertion::Exists, 0},
      {"2.2", 2, 2, SetInsertion::Append, 0},
      {"3.1", 3, 1, SetInsertion::Append, 0},
  };
  for (const auto& c : cases) {
    const SetInsertion place = FindSetInsertion(grid, QString::fromLatin1(c.set), c.module, c.axis);
    EXPECT_EQ(place.kind, c.kind) << c.set;
    EXPECT_EQ(place.row, c.row) << c.set;
  }
  // Within one module the axis decides: 1.1 goes before 1.2, at the first row below the heading.
  EXPECT_EQ(FindSetInsertion({"1.2P1", "1.3P1"}, QStringLiteral("1.1"), 1, 1).row, 1);
  EXPECT_EQ(FindSetInsertion({}, QStringLiteral("1.1"), 1, 1).kind, SetInsertion::Append);
  // A label that can't be read stops the search and is handed back, so the caller can name it
  // instead of placing the set by guesswork.
  const SetInsertion bad = FindSetInsertion({"1.1P1", "oops"}, QStringLiteral("2.1"), 2, 1);
  EXPECT_EQ(bad.kind, SetInsertion::BadLabel);
  EXPECT_EQ(bad.badLabel, "oops");
}

}  // namespace

TEST(WxpParameterFile, DollarLabelSurvivesOpenSaveOpen) {
  // The leading blank makes "$x" a parameter label, since a line that starts with "$" begins the
  // help texts.
  const auto first = ReadWxpParameterFile(" $x 5\r\n1.1P2 6\r\n$1,1\r\none\r\n$2,1\r\ntwo\r\n", QStringLiteral("x.apm"), nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->labels, (QStringList{"$x", "1.1P2"}));
  const QStringList help = HelpBlockTexts(first->comments);
  // The writer has to keep "$x" from starting its line. Otherwise the second read would take
  // everything from there on as help text and find no parameters.
  const auto again = ReadWxpParameterFile(WriteWxpParameterFile(first->labels, first->values, help, 2),
                                          QStringLiteral("x.apm"), nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->labels, first->labels);
  EXPECT_EQ(again->values, (QStringList{"5", "6"}));
  // The help texts must come through the second read unchanged as well.
  EXPECT_EQ(HelpBlockTexts(again->comments), (QStringList{"one", "two"}));
}
