// The plain rules of running programs: status answers, halt and error
// positions, breakpoint commands, and the hovered words of WXP programs.

#include "documents/RunRules.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

TEST(RunRulesTest, StatusAnswerNeedsEightCharacters) {
  EXPECT_FALSE(ParseProgramStatus(QString()));
  // Seven characters are refused, not padded to eight. The answer below has three digits set to 1,
  // matching the three flags, and eight zeros are still a valid answer with running false.
  EXPECT_FALSE(ParseProgramStatus(QStringLiteral("0001000")));
  const auto state = ParseProgramStatus(QStringLiteral("00011001"));
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->programError);
  EXPECT_TRUE(state->powerStageError);
  EXPECT_TRUE(state->running);
  EXPECT_FALSE(ParseProgramStatus(QStringLiteral("00000000"))->running);
}

TEST(RunRulesTest, ProgramLinesOutsideTheGridAreNone) {
  const struct {
    const char* answer;
    // The second argument below is 5, the number of lines, so answers from 1 to 5 count and 0 and
    // 6 fall just outside. Blanks around the number are allowed; empty text and letters give no
    // line.
    std::optional<int> line;
  } rows[] = {{"1", 1}, {"5", 5}, {" 3 ", 3}, {"0", std::nullopt}, {"-2", std::nullopt},
              {"6", std::nullopt}, {"", std::nullopt}, {"x", std::nullopt}};
  for (const auto& row : rows) EXPECT_EQ(ProgramLineOf(QString::fromLatin1(row.answer), 5), row.line) << row.answer;
}

TEST(RunRulesTest, StatementAtAPositionCountedFromOne) {
  const QString line = QStringLiteral("A1 B22 C3");
  const struct {
    const char* position;
    // The span counts from 0 and excludes its end, while the position counts from 1. Position 5 is
    // index 4, inside "B22", and gives 4 to 6: the span starts at the position itself, not at the
    // word's first character. Position 10 is index 9, the length of the line, and finds nothing.
    int from, to;
    bool found;
  } rows[] = {{"1", 0, 2, true}, {"4", 3, 6, true}, {"5", 4, 6, true}, {"8", 7, 9, true},
              {"9", 8, 9, true}, {"10", 0, 0, false}, {"0", 0, 0, false}, {"-1", 0, 0, false},
              {"", 0, 0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.position);
    const auto span = StatementAt(line, QString::fromLatin1(row.position));
    ASSERT_EQ(span.has_value(), row.found);
    if (!span) continue;
    EXPECT_EQ(span->from, row.from);
    EXPECT_EQ(span->to, row.to);
  }
  EXPECT_FALSE(StatementAt(QString(), QStringLiteral("1")));
}

TEST(RunRulesTest, BreakpointCommandsByRowAndByCharacterPosition) {
  EXPECT_EQ(BreakpointCommands({}), QStringList{"SWBC"});
  // The clearing command comes first, then one command per row in ascending order, although the
  // rows are given as 7, 3.
  EXPECT_EQ(BreakpointCommands({7, 3}), (QStringList{"SWBC", "SWBS3", "SWBS7"}));
  const QByteArray text = "L0\r\nline1\r\nX2\r\n";
  EXPECT_EQ(WxpBreakpointCommands(text, {}), QStringList{"SWBC"});
  // Line 0 starts at 0, line 2 after "L0\r\n" + "line1\r\n" = 11 bytes.
  EXPECT_EQ(WxpBreakpointCommands(text, {2, 0}), (QStringList{"SWBC", "SWBS1", "SWBS12"}));
  EXPECT_EQ(WxpBreakpointCommands(text, {3}), (QStringList{"SWBC", "SWBS16"}));  // the empty last line
  EXPECT_EQ(WxpBreakpointCommands(text, {4, -1}), QStringList{"SWBC"});
}

TEST(RunRulesTest, WxpStatementAtAPosition) {
  const QByteArray text = "AB CD\r\n\tE1.1=1\tX\r\nLAST";
  const struct {
    const char* position;
    bool found;
    int line;
    long from, to;
    const char* statement;
  } rows[] = {{"0", true, 0, 0, 2, "AB"},       {"3", true, 0, 3, 5, "CD"},
              {"8", true, 1, 8, 14, "E1.1=1"},  {"18", true, 2, 18, 22, "LAST"},
              {"21", true, 2, 21, 22, "T"},     {"22", false, 0, 0, 0, ""},
              {"-1", false, 0, 0, 0, ""},       {"abc", false, 0, 0, 0, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.position);
    const auto statement = WxpStatementAt(text, QString::fromLatin1(row.position));
    ASSERT_EQ(statement.has_value(), row.found);
    if (!statement) continue;
    EXPECT_EQ(statement->line, row.line);
    EXPECT_EQ(statement->from, row.from);
    EXPECT_EQ(statement->to, row.to);
    EXPECT_EQ(statement->text, QByteArray(row.statement));
  }
}

TEST(RunRulesTest, HoveredWordsAskAReadOrNothing) {
  const struct {
    const char* word;
    // The command may differ from the name shown: "R12=R13+1" asks "R12R" but is named "R12",
    // while "A1.2" asks and shows "AZ1.2". What follows the first operand, such as "=100" or "S3",
    // is not sent, so hovering over an assignment does not write.
    const char* command;  // nullptr: nothing is asked
    const char* name;
  } rows[] = {
      {"R12=R13+1", "R12R", "R12"}, {"R12", nullptr, nullptr},     {"AG3S1", "AG3R", "AG3"},
      {"A1.2", "AZ1.2", "AZ1.2"},   {"E1.3^", "EZ1.3", "EZ1.3"},   {"EG1", nullptr, nullptr},
      {"1.2P5=100", "1.2P5R", "1.2P5"}, {"1.2X5=100", nullptr, nullptr},
      // Mended: a hover only reads, and short words are checked.
      {"A1.2=1", "AZ1.2", "AZ1.2"}, {"A", nullptr, nullptr},       {"A1", nullptr, nullptr},
      {"AG", nullptr, nullptr},     {"E1.3=0", "EZ1.3", "EZ1.3"},  {"R5S3", "R5R", "R5"},
      {"=5", nullptr, nullptr},     {"", nullptr, nullptr},        {"1", nullptr, nullptr},
      {"1.P", nullptr, nullptr},    {"12.1P3S5", "12.1P3R", "12.1P3"}, {"A12.3R1", "AZ12.3;1", "AZ12.3;1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    const auto request = DwellRequestFor(QString::fromLatin1(row.word));
    ASSERT_EQ(request.has_value(), row.command != nullptr);
    if (!request) continue;
    EXPECT_EQ(request->command, QString::fromLatin1(row.command));
    EXPECT_EQ(request->name, QString::fromLatin1(row.name));
  }
}

TEST(RunRulesTest, ValuesInHexOnRequest) {
  const struct {
    const char* answer;
    // Hex shows the low 32 bits, so 4294967296, which is 2 to the 32nd, becomes eight zeros.
    // Negative numbers, numbers too long for 64 bits and text that is no number come back
    // unchanged.
    bool hex;
    const char* shown;
  } rows[] = {{"255", true, "0x000000FF"}, {"255", false, "255"},          {"-5", true, "-5"},
              {"4294967296", true, "0x00000000"}, {"4294967295", true, "0xFFFFFFFF"},
              {"99999999999999999999999", true, "99999999999999999999999"}, {"", true, ""},
              {"12a", true, "12a"}};
  for (const auto& row : rows)
    EXPECT_EQ(DwellValueText(QString::fromLatin1(row.answer), row.hex), QString::fromLatin1(row.shown)) << row.answer;
}

}  // namespace
