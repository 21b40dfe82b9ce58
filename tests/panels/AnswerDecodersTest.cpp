/*
 * Feeds literal answers to the decoders and literal inputs to the command builders, mostly through
 * tables of cases, and compares the results with fixed expectations. Where a poll is covered, a
 * plan is made from the axis count and the type strings, the commands are built from that plan,
 * and the reply is decoded by the same plan, so commands and answers must keep one order. A reply
 * list starts with the job's name; its answers begin at index 1, while the status bytes begin at
 * 0.
 */
#include "panels/AnswerDecoders.h"
#include "panels/CurrentSettings.h"
#include "panels/MoveCommands.h"

#include <gtest/gtest.h>

using namespace panels;

namespace {

// Strings rather than characters, so that "12" + ACK joins text. The tables below give the same
// two codes in decimal, 6 and 21.
const QString ACK(QChar(0x06));
const QString NAK(QChar(0x15));

// A separator gives its code to the field after it, so n separators make n + 1 fields, empty ones
// included. No separator stands before the first field; its status is 6 unless the caller passes
// another.
TEST(AnswerDecoders, SplitsAtAckAndNakKeepingEachFieldsStatus) {
  struct Case {
    QString answer;
    QList<AnswerField> fields;
  };
  const QList<Case> cases = {
      {"", {{6, ""}}},
      {"12", {{6, "12"}}},
      {"12" + ACK + "34", {{6, "12"}, {6, "34"}}},
      // A NAK in the middle keeps the fields after it in their places.
      {"12" + NAK + ACK + "34", {{6, "12"}, {21, ""}, {6, "34"}}},
      {"12" + NAK + "x" + ACK + "34", {{6, "12"}, {21, "x"}, {6, "34"}}},
      {ACK + ACK, {{6, ""}, {6, ""}, {6, ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitAnswerFields(c.answer), c.fields) << c.answer.toStdString();
  EXPECT_EQ(SplitAnswerFields("a", 21).front().status, 21);
}

// Leading blanks and a sign are accepted and reading stops at the first character that does not
// fit: "  -7x" gives -7, and "12.5" gives 12 as a whole number. Text without a number gives 0, and
// a number too large stays at the limit of its type.
TEST(AnswerDecoders, NumbersReadLikeTheCLibraryAndNeverThrow) {
  struct Case {
    QString text;
    std::int64_t value;
    double floating;
  };
  const QList<Case> cases = {
      {"", 0, 0.0},          {"abc", 0, 0.0},       {"12", 12, 12.0},      {"  -7x", -7, -7.0},
      {"+3", 3, 3.0},        {"12.5", 12, 12.5},    {"-", 0, 0.0},         {".5", 0, 0.5},
      {"2147483649", 2147483649LL, 2147483649.0},   {"99999999999999999999999", INT64_MAX, 1e23},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalValue(c.text), c.value) << c.text.toStdString();
    EXPECT_DOUBLE_EQ(FloatValue(c.text), c.floating) << c.text.toStdString();
  }
  // 2147483649 is one more than 2^31; it must end at the upper limit and not wrap round to a
  // negative number.
  EXPECT_EQ(DecimalInt("2147483649"), INT32_MAX);
  EXPECT_EQ(DecimalInt("-99999999999"), INT32_MIN);
}

// A value read to be written back is a whole number that came with an
// acknowledgement, or nothing.
TEST(AnswerDecoders, ReadNumbersAreWholeAcknowledgedAndFit) {
  struct Case {
    QString text;
    char status;
    std::optional<int> value;
  };
  // Stricter than DecimalValue: "12.5" and "7x" give nothing instead of their leading digits, and
  // 2147483648 gives nothing instead of the limit. Range is judged by value, not by length, so
  // twenty-one digits that amount to 12 pass. A status of 0x00 is accepted like 0x06.
  const QList<Case> cases = {
      {"401", 0x06, 401},   {" -7 ", 0x06, -7},  {"+3", 0x06, 3},     {"0", 0x00, 0},
      {"401", 0x15, {}},    {"", 0x06, {}},      {"-", 0x06, {}},     {"12.5", 0x06, {}},
      {"7x", 0x06, {}},     {"abc", 0x06, {}},   {"2147483647", 0x06, INT32_MAX},
      {"2147483648", 0x06, {}},                  {"-2147483648", 0x06, INT32_MIN},
      {"000000000000000000012", 0x06, 12},       {"1 2", 0x06, {}},
  };
  for (const Case& c : cases) {
    // Index 1 of the reply belongs to byte 0 of the statuses, because the job's name has no
    // status.
    EXPECT_EQ(ReadNumberAt({"JOB", c.text}, QByteArray(1, c.status), 1), c.value) << c.text.toStdString();
  }
  EXPECT_EQ(ReadNumberAt({"JOB", "5"}, {}, 1), 5);  // a reply without statuses
  EXPECT_EQ(ReadNumberAt({"JOB", "5"}, {}, 2), std::nullopt);
  EXPECT_EQ(ReadNumberAt({"JOB", "5"}, {}, 0), std::nullopt);
}

// Axis n is the nth character from the right: in "00IA" axis 2 is at index 4 - 2 = 2, the "I". An
// axis outside the string, 0 included, gives '0', the same as an axis without a power stage.
TEST(AnswerDecoders, TypeCharactersCountFromTheRightAndMissingIsZero) {
  struct Case {
    QString types;
    int axis;
    QChar type;
  };
  const QList<Case> cases = {
      {"00IA", 1, u'A'}, {"00IA", 2, u'I'}, {"00IA", 3, u'0'}, {"DCBA", 4, u'D'},
      {"IA", 1, u'A'},   {"IA", 2, u'I'},   {"IA", 3, u'0'},   {"", 1, u'0'},
      {"A", 0, u'0'},    {"A", 5, u'0'},
  };
  for (const Case& c : cases) EXPECT_EQ(AxisTypeChar(c.types, c.axis), c.type) << c.types.toStdString() << c.axis;
}

// The point decides: text without one passes unchanged, text with one is read as a number and
// written anew. So "x.y" becomes "0.000".
TEST(AnswerDecoders, CountersWithAPointGetThreeDecimals) {
  EXPECT_EQ(FormatCounter("12.5"), "12.500");
  EXPECT_EQ(FormatCounter("1200"), "1200");
  EXPECT_EQ(FormatCounter("-0.25"), "-0.250");
  EXPECT_EQ(FormatCounter("x.y"), "0.000");
}

// Rows do not follow the bit numbers: bit 0 lights row 0, but bits 12, 19, 30 and 31 light rows 9,
// 13, 15 and 16. The first word checks every row, so a lamp lit by mistake fails too.
TEST(AnswerDecoders, StatusWordLightsTheRowsOfItsBits) {
  const auto lamps = StatusLamps("2147483649");  // bits 0 and 31
  for (int row = 0; row < kStatusRows; ++row) EXPECT_EQ(lamps[row], row == 0 || row == 16) << row;
  const auto none = StatusLamps("garbage");
  for (bool on : none) EXPECT_FALSE(on);
  const auto rows = StatusLamps(QString::number((1ULL << 12) | (1ULL << 19) | (1ULL << 30)));
  EXPECT_TRUE(rows[9]);
  EXPECT_TRUE(rows[13]);
  EXPECT_TRUE(rows[15]);
}

// Answers are tenths of a degree. Stage colours change at 650 and 800; the motor is blue up to 0
// and green from 1.
TEST(AnswerDecoders, TemperaturesGetAColourAtEveryValue) {
  struct Case {
    QString answer;
    bool motor;
    // Whole degrees, cut off and not rounded: 649 gives 64. The motor's bar starts from 300, so
    // -50, which is -5 degrees, gives 300 - 5 = 295.
    int bar;
    std::uint32_t colour;
    QString text;
  };
  const QList<Case> cases = {
      {"649", false, 64, kBarGreen, "64.9 °C"},  {"650", false, 65, kBarOrange, "65.0 °C"},
      {"799", false, 79, kBarOrange, "79.9 °C"}, {"800", false, 80, kBarRed, "80.0 °C"},
      {"x", false, 0, kBarGreen, "0.0 °C"},      {"-50", true, 295, kBarBlue, "-5.0 °C"},
      {"0", true, 300, kBarBlue, "0.0 °C"},      {"1", true, 300, kBarGreen, "0.1 °C"},
  };
  for (const Case& c : cases) {
    const Temperature t = c.motor ? MotorTemperature(c.answer) : StageTemperature(c.answer);
    EXPECT_EQ(t.barPosition, c.bar) << c.answer.toStdString();
    EXPECT_EQ(t.colour, c.colour) << c.answer.toStdString();
    EXPECT_EQ(t.text, c.text);
  }
}

TEST(AnswerDecoders, StatusPollAsksAndDecodesByItsPlan) {
  // Axis 1: stage "I" (reports), motor "0" (no sensor); axis 2: stage "A", motor "K".
  const QList<StatusAxisPlan> plan = StatusPlan(2, "00AI", "00K0");
  // An axis always asks for its status word, but for a temperature only where its type character
  // calls for one, so the number of commands differs from axis to axis.
  EXPECT_EQ(StatusDataCommands(1, plan), (QStringList{"SE1.1", "1.1P49R", "SE1.2", "1.2P54R"}));
  // Decoding needs the plan to know whose answer comes next: "1" and "455" are axis 1's word and
  // stage, 2147483648 (bit 31, row 16) and "-50" are axis 2's word and motor.
  const QList<StatusAxisData> data = DecodeStatusData(plan, {"WXP_STATUS_DATA", "1", "455", "2147483648", "-50"});
  ASSERT_EQ(data.size(), 2);
  EXPECT_TRUE(data[0].lamps[0]);
  ASSERT_TRUE(data[0].stage);
  EXPECT_EQ(data[0].stage->text, "45.5 °C");
  EXPECT_FALSE(data[0].motor);
  EXPECT_TRUE(data[1].lamps[16]);
  ASSERT_TRUE(data[1].motor);
  EXPECT_EQ(data[1].motor->barPosition, 295);
  // A short reply decodes only the axes whose answers are all there.
  EXPECT_EQ(DecodeStatusData(plan, {"WXP_STATUS_DATA", "1", "455", "3"}).size(), 1);
  EXPECT_TRUE(DecodeStatusData(plan, {}).isEmpty());
}

TEST(CurrentSettings, ModelsTextsAndRawCodesOutsideTheLists) {
  struct Case {
    QChar model;
    int position;
    QString step;
    QString delay;
  };
  // Each model has its own list: position 13 is the last named step of "A", and 14 comes out as
  // the bare number. The delay of "X", "S" and the unknown "Q" stays empty instead of showing a
  // number.
  const QList<Case> cases = {
      {u'A', 2, "1/2.5 Step", "2 ms"},   {u'A', 13, "1/512 Step", "13 ms"}, {u'A', 14, "14", "14 ms"},
      {u'D', 0, "1/1 Step", "1 ms"},     {u'D', 15, "15", "1000 ms"},       {u'D', 16, "16", "16"},
      {u'L', 8, "1/256 Step", "8 ms"},   {u'X', 0, "1/1 Step (CS)", ""},    {u'X', 6, "1/2 Step", ""},
      {u'X', 11, "1/4 Step (CS+BU)", ""}, {u'X', 15, "1/2 Step (konv.)", ""}, {u'S', 3, "1/5 Step (CS)", ""},
      {u'Q', 1, "1", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepResolutionText(c.model, c.position), c.step) << QString(c.model).toStdString() << c.position;
    EXPECT_EQ(BoostDelayText(c.model, c.position), c.delay) << QString(c.model).toStdString() << c.position;
  }
  EXPECT_EQ(BoostModeText(2), "Boost Rampe");
  EXPECT_EQ(BoostModeText(7), "7");
  EXPECT_EQ(DirectionText(0), "negativ");
  EXPECT_EQ(CurrentTipText(63, 13), "5.00 A");
  EXPECT_EQ(CurrentTipText(350, 0), "3.50 A");
  EXPECT_FALSE(StageModelOf(u'0'));
  EXPECT_EQ(StageModelOf(u'Z')->stepMaxSlot2, 12);
}

TEST(CurrentSettings, ReadPlanDecodeAndSave) {
  // Type string 00IA: axis 1 "A", axis 2 "I".
  const CurrentReadPlan plan = PlanCurrentRead(1, 2, true, "00IA");
  EXPECT_EQ(plan.present, (std::array<bool, 2>{true, true}));
  // The three currents of both slots come first, then the other three parameters of both slots.
  // The decoder counts on this order: slot 1 takes answers 1 to 3 and 7 to 9, slot 2 takes 4 to 6
  // and 10 to 12.
  EXPECT_EQ(CurrentReadCommands(plan), (QStringList{"1.1P40R", "1.1P41R", "1.1P42R", "1.2P40R", "1.2P41R", "1.2P42R",
                                                    "1.1P17R", "1.1P45R", "1.1P43R", "1.2P17R", "1.2P45R", "1.2P43R"}));
  const auto values = DecodeCurrentRead(
      plan, {"WXP_STROM_READ", "100", "200", "300", "10", "20", "30", "1", "130", "5", "2", "7", "9"});
  ASSERT_TRUE(values[0] && values[1]);
  EXPECT_EQ(*values[0], (AxisCurrents{{100, 200, 300}, 1, 130, 5}));
  EXPECT_EQ(*values[1], (AxisCurrents{{10, 20, 30}, 2, 7, 9}));
  // Saved unchanged, the step code goes out as it came (130).
  EXPECT_EQ(CurrentSaveCommands(1, 1, *values[0]),
            (QStringList{"1.1P40S100", "1.1P17S1", "1.1P41S200", "1.1P45S130", "1.1P42S300", "1.1P43S5"}));
  // Slot 2 is not asked when the module lacks the axis or its power stage.
  const CurrentReadPlan single = PlanCurrentRead(3, 1, true, "00IA");
  EXPECT_EQ(single.present, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(CurrentReadCommands(single).size(), 6);
  // With false the pair is axes 3 and 4. Counted from the right, "0Z0A" has "Z" at axis 3 and '0'
  // at axis 4, so the second slot is absent although the module has four axes.
  const CurrentReadPlan pair34 = PlanCurrentRead(1, 4, false, "0Z0A");
  EXPECT_EQ(pair34.axes, (std::array<int, 2>{3, 4}));
  EXPECT_EQ(pair34.present, (std::array<bool, 2>{true, false}));
  // A short reply, a refused or a non-numeric answer leaves out its value
  // only; every other value stays in its place.
  const auto shortReply = DecodeCurrentRead(plan, {"WXP_STROM_READ", "1", "2"});
  ASSERT_TRUE(shortReply[0]);
  EXPECT_EQ(*shortReply[0], (AxisCurrents{{1, 2, std::nullopt}, std::nullopt, std::nullopt, std::nullopt}));
  QByteArray statuses(12, '\x06');
  // Byte 1 belongs to the second command, P41R, so the 200 is dropped. The "x" is answer 7, slot
  // 1's P17R. Neither value is written back below, which leaves the controller's own setting
  // alone.
  statuses[1] = '\x15';
  const auto refused = DecodeCurrentRead(
      plan, {"WXP_STROM_READ", "100", "200", "300", "10", "20", "30", "x", "130", "5", "2", "7", "9"}, statuses);
  EXPECT_EQ(*refused[0], (AxisCurrents{{100, std::nullopt, 300}, std::nullopt, 130, 5}));
  EXPECT_EQ(CurrentSaveCommands(1, 1, *refused[0]), (QStringList{"1.1P40S100", "1.1P45S130", "1.1P42S300", "1.1P43S5"}));
}

// The step code: as read until a spin moves; then the spins' bits over the
// read's upper bits; without a read only when both were set.
TEST(CurrentSettings, StepCodeToWrite) {
  // The step fills the low bits and direction 0 adds 128. From 300 = 256 + 44, step 5 with
  // direction 1 gives 256 + 5 = 261; without a read, step 4 with direction 0 gives 128 + 4 = 132.
  struct Case {
    std::optional<int> read;
    bool stepMoved, directionMoved;
    int step, direction;
    std::optional<int> written;
  } cases[] = {
      {130, false, false, 2, 0, 130},          {300, false, false, 44, 1, 300},
      {130, true, false, 3, 0, 131},           {130, false, true, 2, 1, 2},
      {300, true, false, 5, 1, 261},           {std::nullopt, false, false, 0, 0, std::nullopt},
      {std::nullopt, true, false, 4, 0, std::nullopt}, {std::nullopt, true, true, 4, 0, 132},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepCodeToWrite(c.read, c.stepMoved, c.directionMoved, c.step, c.direction), c.written)
        << c.read.value_or(-1) << " " << c.step << " " << c.direction;
  }
}

// Blanks around the number are cut off, but one inside is refused, since a blank separates
// commands on a line. A digit must come before the point.
TEST(MoveCommands, TargetsAreSignedNumbersOnly) {
  struct Case {
    QString typed;
    std::optional<QString> target;
  };
  const QList<Case> cases = {
      {"2000", "2000"}, {" -500 ", "-500"}, {"+12.5", "+12.5"}, {"", std::nullopt}, {"   ", std::nullopt},
      {"1 2", std::nullopt}, {"5S", std::nullopt}, {"1+2", std::nullopt}, {"--1", std::nullopt}, {".5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckedTarget(c.typed), c.target) << c.typed.toStdString();
  EXPECT_EQ(TargetPart("2000", true), "+2000");
  EXPECT_EQ(TargetPart("-500", true), "-500");
  EXPECT_EQ(TargetPart("500", false), "A500");
}

TEST(MoveCommands, OnlyReportedAxesCanBeMoved) {
  const struct {
    int axes;
    int movable;
  } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {8, 2}};
  for (const auto& c : cases) EXPECT_EQ(OperationMovableSlots(c.axes), c.movable) << c.axes;
}

TEST(MoveCommands, GroupsExpandIntoOneCommandLine) {
  // Indexed by axis number. Zero means no group, so axis 4 below is expanded to itself alone.
  AxisGroups groups{};
  groups[1] = 1;
  groups[3] = 1;
  groups[2] = 2;
  struct Case {
    QString axis;
    QString part;
    QString line;
  };
  // Members go out in ascending order whichever of them was asked for, each followed by a blank. A
  // single axis gets no blank, and an empty axis no number.
  const QList<Case> cases = {
      {"3", "+500", "1+500 3+500 "}, {"1", "S", "1S 3S "}, {"2", "0-", "20- "},
      {"4", "+500", "4+500"},        {"", "0-", "0-"},     {"1", "A100", "1A100 3A100 "},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandForGroup(groups, c.axis, c.part), c.line) << c.axis.toStdString();
  EXPECT_EQ(NextGroup(0), 1);
  EXPECT_EQ(NextGroup(2), 0);
}

// Empty strings hold the places of axes that are not asked, so entry i is axis i + 1. In the reply
// the job's name shifts this by one, and the index is the axis number itself.
TEST(MoveCommands, JogStepQueryPutsEachAnswerAtItsAxis) {
  AxisGroups groups{};
  EXPECT_EQ(JogStepQuery(groups, ""), QStringList{"P3R"});
  EXPECT_EQ(JogStepQuery(groups, "3"), (QStringList{"", "", "3P3R"}));
  groups[2] = 1;
  groups[5] = 1;
  EXPECT_EQ(JogStepQuery(groups, "5"), (QStringList{"", "2P3R", "", "", "5P3R", "", "", ""}));
  EXPECT_EQ(JogAxesFromAnswers({"BTN_GO", "", "100", "", "", "250"}),
            (QList<JogAxis>{{"2", "100"}, {"5", "250"}}));
  EXPECT_EQ(StopAllCommands(2), (QStringList{"1S", "2S"}));
  EXPECT_EQ(RunCheckCommands(2, "1."), (QStringList{"1.1=H", "1.2=H"}));
  // Only an answer of exactly "N" counts as moving; "n" and "NN" do not.
  EXPECT_TRUE(AnyAxisMoving({"CHKRUN", "E", "N"}));
  EXPECT_FALSE(AnyAxisMoving({"CHKRUN", "E", "n", "NN"}));
  // The lowest setting gives 1, never a frequency of 0.
  EXPECT_EQ(OperationFrequency(0), 1);
  EXPECT_EQ(OperationFrequency(400), 40000);
  EXPECT_EQ(ClampAxes(9, 8).shown, 8);
  EXPECT_TRUE(ClampAxes(9, 8).clamped);
  EXPECT_FALSE(ClampAxes(4, 4).clamped);
}

}  // namespace
