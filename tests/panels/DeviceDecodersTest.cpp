// The decoders of the extended status, direct mode, the I/O monitors, the
// power-stage sheet and the password dialog, as tables.

#include "panels/DeviceDecoders.h"
#include "panels/EndstufenSettings.h"

#include <gtest/gtest.h>

using namespace panels;

namespace {

// Each axis owns four digits, starting at four times its index: axis 1 reads characters 4 to 7,
// "000A". A word that is cut short or holds a character that is no hex digit gives nothing, not a
// partial value.
TEST(ExtendedStatus, FourHexDigitsPerAxis) {
  // "0100000A": X has bit 8, Y bits 1 and 3.
  EXPECT_EQ(ExtendedAxisWord("0100000A", 0), 0x0100);
  EXPECT_EQ(ExtendedAxisWord("0100000A", 1), 0x000A);
  // Lower-case digits count the same.
  EXPECT_EQ(ExtendedAxisWord("0100000a", 1), 0x000A);
  // Missing or broken digits leave the axis as it was.
  EXPECT_EQ(ExtendedAxisWord("0100000", 1), std::nullopt);
  EXPECT_EQ(ExtendedAxisWord("01000G0A", 1), std::nullopt);
  EXPECT_EQ(ExtendedAxisWord("", 0), std::nullopt);
  EXPECT_EQ(ExtendedAxisWord("0100", -1), std::nullopt);
}

TEST(ExtendedStatus, LampColours) {
  for (int bit = 0; bit < 10; ++bit) {
    // Bits 3, 8 and 9 are the green ones; a set bit anywhere else in the word is red.
    const bool green = bit == 3 || bit == 8 || bit == 9;
    EXPECT_EQ(ExtendedAxisBitColour(bit), green ? LampColour::Green : LampColour::Red) << bit;
  }
  const LampColour general[] = {LampColour::Green, LampColour::Yellow, LampColour::Red,   LampColour::Red,
                                LampColour::Red,   LampColour::Green,  LampColour::Yellow, LampColour::Green};
  for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(GeneralStatusColour(bit), general[bit]) << bit;
}

// Bit 4 (value 16) is held by the latch once seen, while the other bits follow the latest word.
// After 16 and then 1, lamps 4 and 0 are both lit; only Reset lets lamp 4 go out with the next
// word.
TEST(ExtendedStatus, ProgrammingErrorStaysUntilReset) {
  GeneralStatusLatch latch;
  EXPECT_FALSE(latch.Apply(1)[4]);
  EXPECT_TRUE(latch.Apply(16)[4]);
  const auto after = latch.Apply(1);
  EXPECT_TRUE(after[4]);
  EXPECT_TRUE(after[0]);
  latch.Reset();
  EXPECT_FALSE(latch.Apply(0)[4]);
}

// Whole degrees here, not the tenths that StageTemperature takes. Orange covers 70 to 79, and a
// negative value is red like one from 80 up.
TEST(ExtendedStatus, TemperatureColours) {
  const struct {
    std::int64_t degrees;
    std::uint32_t colour;
  } cases[] = {{0, kBarGreen},   {69, kBarGreen}, {70, kBarOrange}, {75, kBarOrange},
               {79, kBarOrange}, {80, kBarRed},   {85, kBarRed},    {-1, kBarRed}};
  for (const auto& c : cases) EXPECT_EQ(ExtendedTemperatureColour(c.degrees), c.colour) << c.degrees;
}

TEST(DirectMode, HistoryKeepsTwentyNewestFirst) {
  QStringList history;
  // Of the 25 entries 0 to 24 the five oldest fall out, which leaves 24 at the front and 5 at the
  // back.
  for (int i = 0; i < 25; ++i) history = PushHistory(history, QString::number(i));
  EXPECT_EQ(history.size(), kDirectHistory);
  EXPECT_EQ(history.front(), "24");
  EXPECT_EQ(history.back(), "5");
  // A line already in the list moves to the front instead of being added again, so the size stays
  // the same and no other entry is lost.
  history = PushHistory(history, "10");
  EXPECT_EQ(history.size(), kDirectHistory);
  EXPECT_EQ(history.front(), "10");
  EXPECT_EQ(history.count("10"), 1);
  EXPECT_EQ(PushHistory({"a"}, "A"), (QStringList{"A", "a"}));  // case counts
}

TEST(DirectMode, SentWords) {
  // Several blanks separate like one and leading blanks vanish, but a blank at the end leaves an
  // empty last word. An empty line is one empty word, so a status that comes back still has an
  // entry to belong to.
  const struct {
    const char* line;
    QStringList words;
  } cases[] = {{"", {""}},
               {"1P3R", {"1P3R"}},
               {"1P3R  2P3R", {"1P3R", "2P3R"}},
               {"1P3R ", {"1P3R", ""}},
               {" A", {"A"}}};
  for (const auto& c : cases) EXPECT_EQ(SentWords(c.line), c.words) << c.line;
}

// The value is shown as eight digits in two groups of four. 4294967296 is 2^32, whose low 32 bits
// are all zero. Signs, points and blanks give no hex text at all.
TEST(DirectMode, HexOnlyForDigits) {
  EXPECT_EQ(HexAnswerText("255"), QStringLiteral("0000 00FF"));
  EXPECT_EQ(HexAnswerText("4294967296"), QStringLiteral("0000 0000"));  // low 32 bits
  EXPECT_EQ(HexAnswerText("3735928559"), QStringLiteral("DEAD BEEF"));
  for (const char* data : {"", "-1", "1.5", "12a", "+3", " 5"}) EXPECT_EQ(HexAnswerText(data), std::nullopt) << data;
}

TEST(DirectMode, LogEntriesPerStatus) {
  // The first status is passed separately; the 0x15 inside the text is the status of the second
  // answer. So "500" goes with "1P3R" as accepted, and "E" with "9P3R" as refused.
  const QString answer = QStringLiteral("500") + QChar(0x15) + QStringLiteral("E");
  const QList<DirectLogEntry> entries = DirectLogEntries("1P3R 9P3R", 0x06, answer, false);
  EXPECT_EQ(entries, (QList<DirectLogEntry>{{true, "1P3R", "500"}, {false, "9P3R", "E"}}));
  EXPECT_EQ(DirectLogEntries("P1R", 0x06, "255", true), (QList<DirectLogEntry>{{true, "P1R", "0000 00FF"}}));
  EXPECT_EQ(DirectLogEntries("P1R", 0x06, "", false), (QList<DirectLogEntry>{{true, "P1R", ""}}));
  // More statuses than words: the later ones have no word.
  EXPECT_EQ(DirectLogEntries("X", 0x15, QString(QChar(0x06)), false),
            (QList<DirectLogEntry>{{false, "X", ""}, {true, "", ""}}));
  // A status that is neither: nothing to split.
  EXPECT_TRUE(DirectLogEntries("X", 0x02, "abc", false).isEmpty());
}

TEST(DirectMode, ControlCharactersDoNotGoOut) {
  EXPECT_TRUE(IsSendableLine("1P3R 2P3R"));
  EXPECT_TRUE(IsSendableLine(""));
  // One such character anywhere is enough to refuse the line, and 0x7F counts as well as the codes
  // below the blank.
  for (const QString& line : {QStringLiteral("A\tB"), QStringLiteral("A\x03"), QStringLiteral("\r"),
                              QString(QChar(0x7F))}) {
    EXPECT_FALSE(IsSendableLine(line));
  }
}

TEST(IoMonitor, BitsAndLimits) {
  // The leftmost character is entry 0. Only '1' switches a bit on; other characters and places
  // beyond the end of the answer are off.
  EXPECT_EQ(IoBits("10100001", 8), (QList<bool>{true, false, true, false, false, false, false, true}));
  EXPECT_EQ(IoBits("1", 3), (QList<bool>{true, false, false}));
  EXPECT_EQ(IoBits("2x1", 3), (QList<bool>{false, false, true}));
  EXPECT_EQ(LimitOf(u'2'), (LimitPair{true, true}));
  EXPECT_EQ(LimitOf(u'+'), (LimitPair{true, false}));
  EXPECT_EQ(LimitOf(u'-'), (LimitPair{false, true}));
  EXPECT_EQ(LimitOf(u'0'), (LimitPair{false, false}));
  // An unknown character gives nothing, which differs from '0': that one reports both limits as
  // off.
  EXPECT_EQ(LimitOf(u'x'), std::nullopt);
  // From position 2, as many as the panel shows; missing ones change nothing.
  const auto limits = DecodeLimits("AB+0-2?", 2);
  // The first two characters are skipped and two axes are asked for, so '+' and '0' are used and
  // "-2?" is ignored.
  ASSERT_EQ(limits.size(), 2);
  EXPECT_EQ(limits[0], (LimitPair{true, false}));
  EXPECT_EQ(limits[1], (LimitPair{false, false}));
  const auto shortAnswer = DecodeLimits("AB-", 3);
  EXPECT_EQ(shortAnswer[0], (LimitPair{false, true}));
  EXPECT_EQ(shortAnswer[1], std::nullopt);
  EXPECT_EQ(shortAnswer[2], std::nullopt);
}

TEST(IoMonitor, QtvCommands) {
  EXPECT_EQ(QtvIoDataCommands(1), (QStringList{"EG1R", "AG1R", "SUI", "ST", "AD1R", "XP22R"}));
  // The second axis adds its commands at the end, so the first six answers keep their places.
  EXPECT_EQ(QtvIoDataCommands(2).mid(6), (QStringList{"AD2R", "YP22R"}));
  EXPECT_EQ(OutputSwitchCommand(3, true), "A3S");
  EXPECT_EQ(OutputSwitchCommand(3, false), "A3R");
  EXPECT_EQ(AnalogVoltText("512"), "2.500");
  EXPECT_EQ(AnalogVoltText("x"), "0.000");
}

// The five places are fixed, two for outputs, two for inputs and one for SUI; a command that does
// not apply leaves an empty string so that the answers after it do not shift. Bank b covers axes
// 2b + 1 and 2b + 2: with five axes, bank 2 asks axis 5 and leaves axis 6 empty.
TEST(IoMonitor, ZrbPollCommands) {
  const struct {
    int axes, outBank, inBank;
    bool zrb;
    QStringList commands;
  } cases[] = {
      {1, 0, 0, true, {"AG1R", "", "EG1R", "", "SUI"}},
      {2, 0, 0, true, {"AG1R", "AG2R", "EG1R", "EG2R", "SUI"}},
      {6, 2, 0, true, {"AG5R", "AG6R", "EG1R", "EG2R", "SUI"}},
      {5, 2, 2, true, {"AG5R", "", "EG5R", "", "SUI"}},
      {2, 0, 0, false, {"", "", "", "", "SUI"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZrbIoPollCommands(c.axes, c.outBank, c.inBank, c.zrb), c.commands) << c.axes;
  // Sixteen outputs to a bank, counted from 1: 1 * 16 + 2 + 1 = 19.
  EXPECT_EQ(ZrbOutputNumber(1, 2), 19);  // lamp 3 of "O17 - 32"
  EXPECT_EQ(ZrbOutputNumber(0, 0), 1);
  EXPECT_EQ(ZrbOutputNumber(3, 15), 64);
}

TEST(StageSheet, ScalesAndTexts) {
  EXPECT_EQ(StageScaleOf(0, false)->sliderMax, 63);
  EXPECT_EQ(StageScaleOf(0, false)->stepResolutionMax, 6);
  EXPECT_EQ(StageScaleOf(1, true)->sliderMax, 25);
  // The flag changes the scale of type 1 only in its amps: 25 steps of 0.04 make 1.00 A, while
  // without it the same 25 steps read 2.5 A.
  EXPECT_DOUBLE_EQ(StageScaleOf(1, true)->ampsPerStep, 0.04);
  EXPECT_EQ(StageScaleOf(2, false), std::nullopt);
  EXPECT_EQ(StageTipText(1, true, 25), "1.00 A");
  EXPECT_EQ(StageTipText(1, false, 25), "2.5 A");
  EXPECT_EQ(StageTipText(0, true, 63), "6.3 A");
  EXPECT_EQ(StageStepResolutionText(1, 0, "old", " Step"), "variabel");
  EXPECT_EQ(StageStepResolutionText(1, 4, "old", " Step"), "1/4 Step");
  EXPECT_EQ(StageStepResolutionText(0, 6, "old", " Step"), "1/8  Step");
  // Position 7 is above this type's maximum of 6, so the text passed in comes back unchanged.
  EXPECT_EQ(StageStepResolutionText(0, 7, "old", " Step"), "old");
  EXPECT_EQ(StageDelayText(150), "150 ms");
  EXPECT_EQ(StageScaleLabels(0, false), (QStringList{"0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.3A"}));
  EXPECT_EQ(StageScaleLabels(1, false), (QStringList{"0", "0.5", "1.0", "1.5", "2.0", "2.5A"}));
  EXPECT_EQ(StageScaleLabels(1, true), (QStringList{"0", "0.2", "0.4", "0.6", "0.8", "1.0A"}));
}

TEST(StageSheet, CommandsAndRead) {
  EXPECT_EQ(StageReadCommands("2"), (QStringList{"2P40R", "2P41R", "2P42R", "2P45R", "2P43R"}));
  EXPECT_EQ(StageWriteCommands("1", {10, 20, 30, 4, 100}),
            (QStringList{"1P40S10", "1P41S20", "1P42S30", "1P45S4", "1P43S100"}));
  // A value that is missing leaves out its own command only; the others go out as they are,
  // without being limited to the slider's range.
  EXPECT_EQ(StageWriteCommands("1", {401, std::nullopt, -3, std::nullopt, 2500}),
            (QStringList{"1P40S401", "1P42S-3", "1P43S2500"}));
  const QByteArray ack(5, '\x06');
  EXPECT_EQ(DecodeStageRead({"CUR_READ_DATA", "10", "20", "30", "4", "100"}, ack),
            (StageValues{10, 20, 30, 4, 100}));
  // The statuses match the answers one to one after the job's name: the second byte, 0x15,
  // discards "20" and nothing else.
  EXPECT_EQ(DecodeStageRead({"CUR_READ_DATA", "10", "20", "30", "4", "100"}, QByteArray("\x06\x15\x06\x06\x06")),
            (StageValues{10, std::nullopt, 30, 4, 100}));
  EXPECT_EQ(DecodeStageRead({"CUR_READ_DATA", "10", "20"}, {}),
            (StageValues{10, 20, std::nullopt, std::nullopt, std::nullopt}));
  // Blanks around a number are accepted. One too large for an int is dropped, not cut to the
  // limit, so it cannot be written back as a different number.
  EXPECT_EQ(DecodeStageRead({"CUR_READ_DATA", "401", " 7 ", "x", "", "99999999999"}, {}),
            (StageValues{401, 7, std::nullopt, std::nullopt, std::nullopt}));
  // The sheet has at least one page and at most eight, whatever count is reported.
  for (const auto& [reported, pages] : {std::pair{0, 1}, {1, 1}, {2, 2}, {8, 8}, {9, 8}, {255, 8}, {-3, 1}}) {
    EXPECT_EQ(StageSheetPages(reported), pages) << reported;
  }
}

TEST(StageSheet, OkWaitsForReadsAndSavesOnlyAfterEveryWrite) {
  StageSheetFlow flow(3);
  flow.Activated(0);
  flow.ReadDone(0, true);
  flow.Activated(1);  // its read still on the way
  // Refused for now because page 1 is still being read. The request is kept, so once that read is
  // done the writes can start without asking again.
  EXPECT_FALSE(flow.RequestConfirm(StageSheetFlow::Confirm::Ok));
  flow.ReadDone(1, true);
  EXPECT_FALSE(flow.ReadsPending());
  EXPECT_EQ(flow.StartWrites(), (std::vector<int>{0, 1}));  // page 2 never shown
  // True comes only with the last outstanding write; page 1 is still to come.
  EXPECT_FALSE(flow.WriteDone(0, true));
  EXPECT_TRUE(flow.WriteDone(1, true));
  EXPECT_TRUE(flow.Save());

  StageSheetFlow failed(2);
  failed.Activated(0);
  failed.ReadDone(0, true);
  failed.Activated(1);
  failed.ReadDone(1, false);  // refused: nothing of it is written
  // A failed read is no longer pending, so it does not hold up the confirmation; its page is only
  // left out of the writes.
  ASSERT_TRUE(failed.RequestConfirm(StageSheetFlow::Confirm::Ok));
  EXPECT_EQ(failed.StartWrites(), (std::vector<int>{0}));
  // True here means that all writes have come back, not that they succeeded. Save tells that, and
  // one failed write is enough to prevent it.
  EXPECT_TRUE(failed.WriteDone(0, false));
  EXPECT_FALSE(failed.Save());

  StageSheetFlow none(1);
  ASSERT_TRUE(none.RequestConfirm(StageSheetFlow::Confirm::Ok));
  EXPECT_TRUE(none.StartWrites().empty());
  // With no page shown there is nothing to write, and so nothing to save.
  EXPECT_FALSE(none.Save());
}

// The first character is the unlocked flag, on only for '1'; the second is the mask of rights. A
// missing second character gives mask 1, and so does the 9. An empty or refused answer gives no
// status.
TEST(Password, StatusTable) {
  const struct {
    unsigned char status;
    const char* answer;
    std::optional<PasswordStatus> decoded;
  } cases[] = {{0x06, "15", PasswordStatus{true, 5}},
               {0x06, "05", PasswordStatus{false, 5}},
               {0x06, "1", PasswordStatus{true, 1}},
               {0x06, "10", PasswordStatus{true, 0}},
               {0x06, "x9", PasswordStatus{false, 1}},
               {0x06, "", std::nullopt},
               {0x15, "15", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(DecodePasswordStatus(c.status, c.answer), c.decoded) << c.answer;

  // Mask 5 is 4 + 1, the bits of registers and programs, so those two show the first mark and
  // parameters shows the second. While locked, neither mark is set, whatever the mask says.
  const PasswordStatus unlocked{true, 5};
  EXPECT_EQ(RightsOf(unlocked, kRightsPrograms), (RightsDisplay{true, false}));
  EXPECT_EQ(RightsOf(unlocked, kRightsParameters), (RightsDisplay{false, true}));
  EXPECT_EQ(RightsOf(unlocked, kRightsRegisters), (RightsDisplay{true, false}));
  const PasswordStatus locked{false, 5};
  EXPECT_EQ(RightsOf(locked, kRightsParameters), (RightsDisplay{false, false}));
}

TEST(Password, MaskAndChecks) {
  const struct {
    bool programs, parameters, registers;
    int mask;
  } masks[] = {{true, true, true, 0}, {true, false, true, 2}, {false, false, false, 7}, {false, true, true, 1},
               {true, true, false, 4}};
  for (const auto& m : masks) EXPECT_EQ(PermissionMask(m.programs, m.parameters, m.registers), m.mask);
  EXPECT_EQ(CheckPassword("abc"), PasswordCheck::Ok);
  EXPECT_EQ(CheckPassword(""), PasswordCheck::Empty);
  EXPECT_EQ(CheckPassword("ab cd"), PasswordCheck::Blank);
  EXPECT_EQ(CheckPassword(" ab"), PasswordCheck::Blank);
  EXPECT_EQ(CheckPassword("ab\x01"), PasswordCheck::Control);
}

TEST(AutorunName, OneWordWithoutControlCharactersGoesOut) {
  // Unlike a password, the name may be empty. A no-break space counts as a blank, but a tab is
  // reported as a control character. The last case would otherwise carry a second line to the
  // controller. "\x06" stands apart from "B" because B is a hex digit and would join the escape.
  const struct {
    const char* name;
    PasswordCheck check;
  } cases[] = {{"MAIN", PasswordCheck::Ok},     {"", PasswordCheck::Ok},
               {"A B", PasswordCheck::Blank},   {"A\u00a0B", PasswordCheck::Blank},
               {"A\tB", PasswordCheck::Control}, {"A\x06" "B", PasswordCheck::Control},
               {"A\r\nIBSX", PasswordCheck::Control}};
  for (const auto& c : cases) EXPECT_EQ(CheckCommandWord(QString::fromUtf8(c.name)), c.check) << c.name;
}

}  // namespace
