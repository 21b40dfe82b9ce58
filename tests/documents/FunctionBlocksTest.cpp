// The text generators of the function-block wizards, byte-exact.

#include "documents/FunctionBlocks.h"

#include <gtest/gtest.h>

using namespace documents::fb;

namespace {

// Pins the exact texts that the function-block generators return by comparing them with literals,
// so blanks, line ends and the order of the parts all count. The generator tests fill an input
// struct or pass plain arguments and call one generator; members left untouched keep their
// defaults, which the expected texts therefore pin as well. Other tests run the opposite way and
// parse a controller answer or a parameter name file. The tests share no changing state, so their
// order does not matter.
const QString kRelative = QStringLiteral("[R-]     Initialise on reference minus");

TEST(FunctionBlockTextTest, Positioning) {
  struct Case {
    const char* name;
    PositioningInput in;
    const char* text;
  };
  // Module, motion and the wait flag keep their defaults here, which gives the leading "1.", the
  // signed relative move and the closing " H".
  PositioningInput example;
  example.axis = "2";
  example.changeParameters = true;
  example.position = "500";
  auto with = [](Motion motion, const char* position, bool wait) {
    PositioningInput in;
    in.motion = motion;
    in.position = QString::fromLatin1(position);
    in.waitForStop = wait;
    return in;
  };
  // A relative move needs a sign: "250" becomes "+250", a typed sign is not doubled, and an empty
  // position leaves a bare "+". Free runs drop the position, and without a motion only the wait
  // suffix remains.
  const Case cases[] = {
      {"example", example, "1.2P14S2000 1.2P15S4000 1.2+500 H\r\n"},
      {"relative unsigned", with(Motion::Relative, "250", false), "1.1+250\r\n"},
      {"relative minus", with(Motion::Relative, "-250", true), "1.1-250 H\r\n"},
      {"relative plus typed", with(Motion::Relative, "+250", true), "1.1+250 H\r\n"},
      {"relative empty", with(Motion::Relative, "", true), "1.1+ H\r\n"},
      {"absolute", with(Motion::Absolute, "-12.5", true), "1.1A-12.5 H\r\n"},
      {"free run plus", with(Motion::FreeRunPlus, "99", true), "1.1L+ H\r\n"},
      {"free run minus", with(Motion::FreeRunMinus, "99", false), "1.1L-\r\n"},
      {"no command", with(Motion::None, "99", true), " H\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(PositioningText(c.in), QByteArray(c.text)) << c.name;
}

TEST(FunctionBlockTextTest, ReferenceRun) {
  ReferenceInput defaults;
  defaults.command = kRelative;
  EXPECT_EQ(ReferenceText(defaults), "1.1R- H\r\n");

  // Parameters come before the run command, each with its own module and axis prefix. Offsets are
  // written as typed, so "-5" ends up as P11S-5.
  ReferenceInput all = defaults;
  all.module = "3";
  all.axis = "4";
  all.changeParameters = true;
  all.changeOffset = true;
  all.offsetPlus = "-5";
  all.offsetMinus = "7.5";
  EXPECT_EQ(ReferenceText(all), "3.4P08S4000 3.4P09S4000 3.4P10S400 3.4P11S-5 3.4P12S7.5 3.4R- H\r\n");

  ReferenceInput bare = defaults;
  bare.command = QStringLiteral("[R-C^I]  Ref. center and ref. encoder");
  bare.waitForStop = false;
  EXPECT_EQ(ReferenceText(bare), "1.1R-C^I\r\n");
}

TEST(FunctionBlockTextTest, BracketCodes) {
  // Only the text between the square brackets counts; the description after it may hold signs and
  // parentheses of its own. A null string gives an empty code.
  EXPECT_EQ(BracketCode(QStringLiteral("[RCCW^I] Ref. center CCW")), "RCCW^I");
  EXPECT_EQ(BracketCode(QStringLiteral("[++]   Incrementing (+1)")), "++");
  EXPECT_EQ(BracketCode(QStringLiteral("[=]    Assign a value")), "=");
  EXPECT_EQ(BracketCode(QString()), "");
}

TEST(FunctionBlockTextTest, ParameterHasAClosingBlankAndNoLineEnd) {
  // The closing blank lets further commands follow on the same line, as in the positioning example
  // above.
  EXPECT_EQ(ParameterText({"1", "1", "14", "2000"}), "1.1P14S2000 ");
  EXPECT_EQ(ParameterText({"2", "3", "7", "-1.5"}), "2.3P7S-1.5 ");
}

TEST(FunctionBlockTextTest, Registers) {
  struct Case {
    const char* function;
    bool takesOperand, registerOperand;
    const char* value;
    const char* text;
  };
  // takesOperand decides whether the value appears at all, and registerOperand only puts an "R"
  // before it. The sine case shows the precedence: registerOperand is set, yet nothing follows the
  // function code.
  const Case cases[] = {
      {"[=]    Assign a value", true, false, "0", "R1=0 "},
      {"[=]    Assign a value", true, true, "5", "R1=R5 "},
      {"[=]    Assign a value", true, false, "5", "R1=5 "},
      {"[++]   Incrementing (+1)", false, false, "", "R1++ "},
      {"[SIN]  Sine", false, true, "", "R1SIN "},
      {"[E]    Power", true, true, "3", "R1ER3 "},
      {"[!=]   Compared to value unequal", true, false, "-2.5", "R1!=-2.5 "},
  };
  for (const Case& c : cases) {
    const RegisterInput in{"1", QString::fromLatin1(c.function), c.takesOperand, c.registerOperand,
                           QString::fromLatin1(c.value)};
    EXPECT_EQ(RegisterText(in), QByteArray(c.text)) << c.text;
  }
  EXPECT_EQ(RegisterText({"120", "[/]    Divide", true, true, "17"}), "R120/R17 ");
}

TEST(FunctionBlockTextTest, ArithmeticFunctionsWithOperand) {
  // The position in this table is the function index: 2 to 5 and 13 take an operand.
  const bool expected[] = {false, false, true, true, true, true, false, false,
                           false, false, false, false, false, true, false};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ArithmeticTakesOperand(i), expected[i]) << i;
}

TEST(FunctionBlockTextTest, LinearInterpolation) {
  LinearInput example;
  example.end = {"100", "200", "0", "0"};
  EXPECT_EQ(LinearText(example), "1.1P18S100 1.2P18S200\r\n1I1R;2R\r\n");

  LinearInput withStart = example;
  // The start positions get a line of their own ahead of the end positions. Entries of unselected
  // axes are skipped, so they may stay empty.
  withStart.changeStart = true;
  withStart.start = {"5", "-6", "", ""};
  EXPECT_EQ(LinearText(withStart), "1.1P20S5 1.2P20S-6\r\n1.1P18S100 1.2P18S200\r\n1I1R;2R\r\n");

  LinearInput three;
  three.module = "12";
  // Values belong to the axis number, not to the order of selection: with axis 2 off, axis 3 still
  // takes "3" and the "2" is dropped.
  three.axes = {true, false, true, true};
  three.end = {"1", "2", "3", "4"};
  three.waitForStop = true;
  EXPECT_EQ(LinearText(three), "12.1P18S1 12.3P18S3 12.4P18S4\r\n12I1R;3R;4R H\r\n");
}

TEST(FunctionBlockTextTest, CircularInterpolation) {
  EXPECT_EQ(CircularText(CircularInput{}), "1KR100 1KS0 1KW+90\r\n1KG1;2\r\n");
  CircularInput clockwise;
  clockwise.module = "2";
  clockwise.axes = {false, false, true, true};
  clockwise.radius = "50.5";
  clockwise.start = "45";
  clockwise.sweep = "180";
  // The direction only sets the sign of the sweep: 180 becomes W-180, while the default sweep is
  // written as W+90.
  clockwise.clockwise = true;
  clockwise.waitForStop = true;
  EXPECT_EQ(CircularText(clockwise), "2KR50.5 2KS45 2KW-180\r\n2KG3;4 H\r\n");
  CircularInput none;
  // With no axis selected the text is still produced, and the axis list after "KG" is simply
  // empty.
  none.axes = {false, false, false, false};
  EXPECT_EQ(CircularText(none), "1KR100 1KS0 1KW+90\r\n1KG\r\n");
}

TEST(FunctionBlockTextTest, PositionTakeOver) {
  EXPECT_EQ(PositionsCommand("1"), "1.1P20R 1.2P20R 1.3P20R 1.4P20R");
  EXPECT_EQ(PositionsCommand("10"), "10.1P20R 10.2P20R 10.3P20R 10.4P20R");

  using Positions = std::array<std::optional<QString>, kAxes>;
  const auto P = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };
  struct Case {
    const char* name;
    unsigned char status;
    QString answer;
    Positions positions;
  };
  // 6 and 21 are the ASCII codes ACK and NAK. ACK separates the positions, a NAK in the text ends
  // the reading, and places without a position stay empty. The literals are split after \x06
  // because a hex escape would otherwise swallow the digits that follow.
  const Case cases[] = {
      {"all four", 6, QStringLiteral("10\x06-20\x06" "30\x06" "40"), {P("10"), P("-20"), P("30"), P("40")}},
      {"two parts", 6, QStringLiteral("10\x06" "20"), {P("10"), P("20"), {}, {}}},
      {"NAK inside", 6, QStringLiteral("10\x06" "20\x15"), {P("10"), P("20"), {}, {}}},
      {"NAK ends the line", 6, QStringLiteral("10\x15\x06" "30\x06" "40"), {P("10"), {}, {}, {}}},
      {"first refused", 21, QStringLiteral("10\x06" "20"), {}},
      {"no answer", 6, QString(), {}},
      {"more than four", 6, QStringLiteral("1\x06" "2\x06" "3\x06" "4\x06" "5"), {P("1"), P("2"), P("3"), P("4")}},
  };
  for (const Case& c : cases) EXPECT_EQ(PositionsOfAnswer(c.status, c.answer), c.positions) << c.name;
}

TEST(FunctionBlockTextTest, DigitalConditionGrowsTermByTerm) {
  Condition c;
  // The second argument says that the text box is empty: true starts a new text with "E" and the
  // operator sign, false appends the bare term.
  c = AddTerm(c, true, DigitalFunction::And, "1", "1", true);
  EXPECT_EQ(c.text, "E^1.1S");
  c = AddTerm(c, false, DigitalFunction::And, "1", "2", false);
  EXPECT_EQ(c.text, "E^1.1S1.2R");
  EXPECT_EQ(FramedCondition(c.text, Frame::If), "if (E^1.1S1.2R)\r\n{\r\n\r\n}\r\n");
  // An emptied text box starts a new condition with its prefix.
  c = AddTerm(c, true, DigitalFunction::Or, "2", "8", true);
  EXPECT_EQ(c.text, "Ev2.8S");
  c = AddTerm({}, true, DigitalFunction::WaitForStatus, "1", "3", true);
  EXPECT_EQ(c.text, "E1.3S");
  EXPECT_TRUE(c.addEnabled);
  // A query stands alone, so adding further terms is switched off after it.
  c = AddTerm({}, true, DigitalFunction::Query, "1", "4", true);
  EXPECT_EQ(c.text, "E1.4==S");
  EXPECT_FALSE(c.addEnabled);
  // A query replaces the existing text even though the box is not reported as empty.
  c = AddTerm({"E^1.1S", true}, false, DigitalFunction::Query, "12", "7", false);
  EXPECT_EQ(c.text, "E12.7==R");
}

TEST(FunctionBlockTextTest, Frames) {
  // The loop with its test at the end puts the condition behind the closing brace; the plain
  // command gets a line end and no block.
  const struct {
    Frame frame;
    const char* text;
  } cases[] = {{Frame::If, "if (c)\r\n{\r\n\r\n}\r\n"},
               {Frame::While, "while (c)\r\n{\r\n\r\n}\r\n"},
               {Frame::DoWhile, "do\r\n{\r\n\r\n} while (c)\r\n"},
               {Frame::CommandOnly, "c\r\n"}};
  for (const auto& c : cases) EXPECT_EQ(FramedCondition("c", c.frame), QString::fromLatin1(c.text));
}

TEST(FunctionBlockTextTest, AnalogInputs) {
  struct Case {
    AnalogInput in;
    const char* text;
  };
  // The waits read the input into R100 and loop on the opposite condition: waiting for more than
  // 500 gives while (R100<=500). The flag puts "R" before the limit, but has no effect when the
  // target is a register.
  const Case cases[] = {
      {{AnalogFunction::ToRegister, true, "1", "1", "1"}, "R1=AD1.1\r\n"},
      {{AnalogFunction::ToRegister, false, "25", "3", "4"}, "R25=AD3.4\r\n"},
      {{AnalogFunction::WaitGreater, false, "500", "2", "3"}, "R100=AD2.3 while (R100<=500) { }\r\n"},
      {{AnalogFunction::WaitGreater, true, "17", "2", "3"}, "R100=AD2.3 while (R100<=R17) { }\r\n"},
      {{AnalogFunction::WaitLess, false, "-1.25", "1", "1"}, "R100=AD1.1 while (R100>=-1.25) { }\r\n"},
      {{AnalogFunction::WaitLess, true, "1234", "11", "2"}, "R100=AD11.2 while (R100>=R1234) { }\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnalogText(c.in), QByteArray(c.text)) << c.text;
}

TEST(WizardParameterNamesTest, ValuesHelpBlocksAndTrimming) {
  // Values run up to the first "$" line. The second number in such a line counts the help lines
  // that follow, and blanks around values and help lines are trimmed.
  const QByteArray file = " 200 \r\n8\r\n  20\r\n$1,2\r\n  Speed  \r\n   of the axis \r\n$2,1\r\nRamp\r\n";
  const WizardParameterNames names = ReadWizardParameterNames(file);
  EXPECT_EQ(names.values, QStringList({"200", "8", "20"}));
  ASSERT_EQ(names.help.size(), 2);
  EXPECT_EQ(names.help[0], "Speed\r\nof the axis\r\n");
  // The first help line becomes the title without its line end; the remaining lines keep theirs.
  const ParameterHelp first = HelpOf(names, 0);
  EXPECT_EQ(first.title, "Speed");
  EXPECT_EQ(first.text, "of the axis\r\n");
  EXPECT_EQ(HelpOf(names, 1).title, "Ramp");
  EXPECT_EQ(HelpOf(names, 1).text, "");
  // Fewer help blocks than values: the third parameter has no help.
  EXPECT_EQ(HelpOf(names, 2).title, "");
  EXPECT_EQ(HelpOf(names, 2).text, "");
}

TEST(WizardParameterNamesTest, ABlockCountPastTheEndStopsAtTheFileEnd) {
  // The header promises 40 lines but two exist, so the block ends with the file. Bare line feeds
  // in the input come out as CR LF.
  const WizardParameterNames names = ReadWizardParameterNames("1\n2\n$1,40\nTitle\nmore\n");
  ASSERT_EQ(names.help.size(), 1);
  EXPECT_EQ(names.help[0], "Title\r\nmore\r\n");
  EXPECT_TRUE(ReadWizardParameterNames("5\n6\n").help.isEmpty());
  EXPECT_EQ(HelpOf(ReadWizardParameterNames("5\n6\n"), 1).title, "");
}

}  // namespace
