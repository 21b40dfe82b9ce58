// The plain parts of the WXP chains: dispatch, blocks, commands, answers
// and the files a send reads.

#include "transfer/WxpTables.h"

#include <gtest/gtest.h>

using namespace transfer;

namespace {

// Pads each number with zeros to ten characters, 7 becoming "0000000007", so that block sizes can
// be worked out by hand.
QStringList tenCharValues(int count) {
  QStringList values;
  for (int i = 0; i < count; ++i) values << QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
  return values;
}

// The numbered and _END jobs of a chain lead to the same step as the chain itself. Comparing with
// a list of one also catches a job that reaches two steps.
TEST(WxpTables, EveryJobReachesItsOneStep) {
  const std::pair<const char*, WxpStep> cases[] = {
      {"WXP_REG_RCV", WxpStep::RegistersReceived},      {"WXP_REG_SEND", WxpStep::RegistersSent},
      {"WXP_TXTREG_RCV", WxpStep::TextRegistersReceived}, {"WXP_FTREG_RCV_2", WxpStep::FlashTextReceive},
      {"WXP_FTREG_SEND_1", WxpStep::FlashTextSend},     {"WXP_FREG_RCV_3", WxpStep::FlashReceive},
      {"WXP_FREG_SEND_END", WxpStep::FlashSend},        {"WXP_PAR_RCV_2", WxpStep::ParameterReceive},
      {"WXP_PAR_SEND_1", WxpStep::ParameterSend},       {"WXP_PROG_RCV_END", WxpStep::ProgramReceive},
      {"WXP_PROG_SEND_END_X", WxpStep::ProgramSend},    {"WXP_PROG_DEL", WxpStep::ProgramDelete},
      {"WXP_REG_DEL", WxpStep::RegisterDelete},         {"WXP_TREG_DEL", WxpStep::TextRegisterDelete},
      {"WXP_FW_LOAD_2", WxpStep::Firmware},
  };
  for (const auto& [job, step] : cases) {
    EXPECT_EQ(WxpStepsFor(QLatin1String(job)), std::vector<WxpStep>{step}) << job;
  }
  // A number after a job that has no parts, or the prefix of another family, leads to no step at
  // all.
  EXPECT_TRUE(WxpStepsFor(QStringLiteral("WXP_REG_RCV_2")).empty());
  EXPECT_TRUE(WxpStepsFor(QStringLiteral("QTV_PROG_SEND_1")).empty());
}

TEST(WxpTables, ProgramBlocksAre250CharactersWithoutAnEmptyLastOne) {
  struct Case {
    qsizetype length;
    qsizetype blocks;
    qsizetype last;
  };
  // The lengths lie around the limit: 250 still fits one block, 251 leaves a second one with a
  // single character, and 0 gives no block.
  for (const Case c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{249, 1, 249}, Case{250, 1, 250}, Case{251, 2, 1},
                       Case{1000, 4, 250}, Case{1001, 5, 1}}) {
    const QString text(c.length, QLatin1Char('x'));
    const QStringList blocks = CutProgramBlocks(text);
    // Stops here on a wrong count, because last() must not be called on an empty list.
    ASSERT_EQ(blocks.size(), c.blocks) << c.length;
    if (c.blocks > 0) {
      EXPECT_EQ(blocks.last().size(), c.last);
    }
    // The blocks put together give the text again, so nothing is lost or doubled at the cuts.
    EXPECT_EQ(blocks.join(QString()), text);
  }
  EXPECT_EQ(ProgramAnnouncement(QStringLiteral("P1"), 1000), QStringLiteral("QPP1 S1000"));
}

TEST(WxpTables, ProgramNamesLoseOnlyATrailingMpr) {
  EXPECT_EQ(ProgramNameOf(QStringLiteral("Demo.MPR")), QStringLiteral("Demo"));
  EXPECT_EQ(ProgramNameOf(QStringLiteral("Demo.mpr")), QStringLiteral("Demo"));
  EXPECT_EQ(ProgramNameOf(QStringLiteral("a.mpr.bak")), QStringLiteral("a.mpr.bak"));
  EXPECT_EQ(ProgramNameOf(QStringLiteral("Demo")), QStringLiteral("Demo"));
  EXPECT_EQ(RegisterNameOf(QStringLiteral("Werte.ARE"), false), QStringLiteral("Werte"));
  // The flag chooses the extension that is removed: .are for registers, .art for text registers.
  // The other one stays part of the name.
  EXPECT_EQ(RegisterNameOf(QStringLiteral("Werte.are"), true), QStringLiteral("Werte.are"));
  EXPECT_EQ(RegisterNameOf(QStringLiteral("Texte.art"), true), QStringLiteral("Texte"));
}

TEST(WxpTables, MprTextLosesCommentsAndSections) {
  const QByteArray file =
      "X=1   // set x\r\n// whole line\r\nGOTO 5\t \r\nA=\"//\"\r\n$1,1\r\nold comment\r\n\r\n<BREAKPOINT>\r\n2\r\n"
      "</BREAKPOINT>\r\n";
  // A line that is all comment stays as an empty line, and blanks at the end go. The cut at "//"
  // also happens inside quotes, so A="//" becomes A=". From "$1,1" on everything is dropped.
  EXPECT_EQ(ProgramTextOfMpr(file), QStringLiteral("X=1\r\n\r\nGOTO 5\r\nA=\"\r\n"));
  // The blank line before a section goes with the section.
  EXPECT_EQ(ProgramTextOfMpr("A\r\nB\r\n\r\n<BOOKMARK>\r\n0\r\n</BOOKMARK>"), QStringLiteral("A\r\nB\r\n"));
  EXPECT_EQ(ProgramTextOfMpr(""), QString());
  // The preview puts fixed lines before and after the program and leaves its own text as it is.
  EXPECT_EQ(PreviewProgramText(QStringLiteral("S\r\n")),
            QStringLiteral("TA=1\r\nwhile (TA!=1) {} T10\r\n\r\nS\r\n*LOOP*\r\n\r\nN*LOOP*"));
}

TEST(WxpTables, ReceivedTextKeepsWhatCameBeforeTheEot) {
  ReceiveAssembly received;
  EXPECT_FALSE(received.Add(QStringLiteral("abc")));
  // Add() returns true once the EOT, character 4, has come; what follows it is dropped. The escape
  // ends before the "g", which is no hex digit.
  EXPECT_TRUE(received.Add(QStringLiteral("de\x04garbage")));
  EXPECT_EQ(received.Text(), QStringLiteral("abcde"));
  received.Clear();
  EXPECT_TRUE(received.Add(QStringLiteral("\x04")));
  EXPECT_EQ(received.Text(), QString());
  EXPECT_EQ(ProgramSizeOf(QStringLiteral("O1234")), 1234);
  EXPECT_EQ(ProgramSizeOf(QStringLiteral("N")), std::nullopt);
}

TEST(WxpTables, AxisSetsAndParameterReadsFollowTheModuleTable) {
  // The first number counts; text that does not start with a number gives 0.
  EXPECT_EQ(WxpAxisSetsOf(QStringLiteral("2 4")), 2);
  EXPECT_EQ(WxpAxisSetsOf(QStringLiteral("3")), 3);
  EXPECT_EQ(WxpAxisSetsOf(QStringLiteral("x 1")), 0);
  EXPECT_EQ(WxpAxisSetsOf(QString()), 0);

  // Two modules with one axis each and 64 parameters make 128 reads; index 64 is where the second
  // module begins.
  const WxpParameterRead two = WxpParameterReads(2, 64, {1, 1});
  ASSERT_EQ(two.commands.size(), 128);
  EXPECT_EQ(two.commands.front(), QStringLiteral("1.1P1R"));
  EXPECT_EQ(two.commands.at(63), QStringLiteral("1.1P64R"));
  EXPECT_EQ(two.commands.at(64), QStringLiteral("2.1P1R"));
  EXPECT_EQ(two.labels.last(), QStringLiteral("2.1P64"));
  EXPECT_EQ(WxpParameterReads(2, 1, {2}).commands, QStringList({"1.1P1R", "1.2P1R"}));
  // Without a module table the axes are all counted under module 1.
  EXPECT_EQ(WxpParameterReads(3, 1, {}).commands, QStringList({"1.1P1R", "1.2P1R", "1.3P1R"}));
}

TEST(WxpTables, ApmLinesTurnOnlyTheirFirstBlankIntoS) {
  const ApmFile file = ParseApmFile("1.1P1 100\r\n1.1P2 a b\r\n$1,1\r\nhelp\r\n$2,1\r\n");
  // Later blanks belong to the value, so "1.1P2 a b" becomes "1.1P2Sa b". Reading stops at the
  // first "$" line, yet both such lines are counted.
  EXPECT_EQ(file.commands, QStringList({"1.1P1S100", "1.1P2Sa b"}));
  EXPECT_EQ(file.setCheckCount, 2);
  EXPECT_TRUE(ParseApmFile("$1,1\r\n1.1P1 5\r\n").commands.isEmpty());
}

TEST(WxpTables, RegisterAndTextRegisterCommands) {
  // An empty value is still written, as "R102S", so the values after it keep their register
  // numbers.
  EXPECT_EQ(WxpRegisterWriteCommands({"5", "", "7"}, 101), QStringList({"R101S5", "R102S", "R103S7"}));
  const TextRegisterCommands texts = WxpTextRegisterWriteCommands({"first line", "x"}, 1);
  EXPECT_EQ(texts.commands, QStringList({"TR1=\"first line\"", "TR2=\"x\""}));
  const TextRegisterCommands quoted = WxpTextRegisterWriteCommands({"ok", "say \"hi\""}, 1);
  // One text with a quotation mark holds back the whole list, even the good lines before it;
  // badLine counts from 0.
  EXPECT_TRUE(quoted.commands.isEmpty());
  EXPECT_EQ(quoted.badLine, 1);
  const TextRegisterCommands many = WxpTextRegisterWriteCommands(QStringList(1005, QStringLiteral("t")), 1);
  // The list is cut at 1000 commands and the remaining 5 are reported in leftOut.
  EXPECT_EQ(many.commands.size(), 1000);
  EXPECT_EQ(many.leftOut, 5);
  EXPECT_EQ(WxpRegisterReadCommands(false).size(), 1000);
  EXPECT_EQ(WxpRegisterReadCommands(true).last(), QStringLiteral("TR100R"));
}

TEST(WxpTables, FlashBlocksCloseAbove400Characters) {
  const QStringList blocks = CutFlashBlocks(tenCharValues(80), false);
  ASSERT_EQ(blocks.size(), 3);
  // A value and its separator take 11 characters, so the 37th takes a block from 396 to 407 and
  // closes it: 37, 37 and 6 values.
  EXPECT_EQ(blocks.at(0).split(QLatin1Char(';')).size(), 37);
  EXPECT_FALSE(blocks.at(0).endsWith(QLatin1Char(';')));
  EXPECT_EQ(blocks.at(2).split(QLatin1Char(';')).size(), 6);
  const QStringList texts = CutFlashBlocks({"a", "b"}, true);
  // Text lines each keep their CR LF, while register blocks end without a separator.
  EXPECT_EQ(texts, QStringList({"a\r\nb\r\n"}));
  EXPECT_TRUE(CutFlashBlocks({}, false).isEmpty());
  EXPECT_EQ(FlashAnnouncement(false, QStringLiteral("W"), 3, 101), QStringLiteral("QRW S3;101"));
  EXPECT_EQ(FlashAnnouncement(true, QStringLiteral("T"), 1, 1), QStringLiteral("QTRT S1;1"));
}

TEST(WxpTables, FlashAnswersAndContent) {
  EXPECT_EQ(FlashFirstRegisterOf(QStringLiteral("O;20")), 20);
  // An answer that does not begin with "O" gives no register number, even if one follows.
  EXPECT_EQ(FlashFirstRegisterOf(QStringLiteral("N;20")), std::nullopt);
}

// Each answer of a flash read holds whole values and is split on its own.
TEST(WxpTables, FlashContentIsSplitPieceByPiece) {
  // Splitting the joined text would turn "1;2;3" and "4;5" into a value 34. Separators at the end
  // of a piece add nothing, but an empty value between two others keeps its place.
  const struct {
    const char* name;
    QStringList answers;  // as the controller gives them, the last one with EOT
    bool text;
    QStringList values;
  } rows[] = {
      {"registers in two pieces", {"1;2;3", "4;5", "\x04"}, false, {"1", "2", "3", "4", "5"}},
      {"trailing separators", {"1;2;3;;", "4;", "\x04"}, false, {"1", "2", "3", "4"}},
      {"values before the EOT", {"1;2", "3\x04junk"}, false, {"1", "2", "3"}},
      {"empty value kept in place", {"1;;3", "\x04"}, false, {"1", "", "3"}},
      {"nothing", {"\x04"}, false, {}},
      {"text lines in blocks", {"a\r\nb\r\n", "c\r\n", "\x04"}, true, {"a", "b", "c"}},
      {"empty text line", {"a\r\n\r\n", "\r\n", "\x04"}, true, {"a", "", ""}},
      {"text without closing line end", {"a\r\nb", "c", "\x04"}, true, {"a", "b", "c"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ReceiveAssembly received;
    // Stops at the answer with the EOT, as nothing after it belongs to the content.
    for (const QString& answer : row.answers)
      if (received.Add(answer)) break;
    EXPECT_EQ(SplitFlashContent(received.Pieces(), row.text), row.values);
  }
}

TEST(WxpTables, RegisterFilesGiveValuesAndTheirFirstNumber) {
  const auto withStart = ParseRegisterContent("1\r\n2\r\n$1,1\r\nc\r\n<START>\r\n5\r\n</START>", false);
  ASSERT_TRUE(withStart);
  EXPECT_EQ(withStart->values, QStringList({"1", "2"}));
  // The number in the <START> section; a file without one begins at register 1, as the next case
  // shows.
  EXPECT_EQ(withStart->firstRegister, 5);
  const auto plain = ParseRegisterContent("7\r\n8\r\n", false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->firstRegister, 1);
  // The length is given because the bytes start with a zero, where a plain string would end. Such
  // binary content yields no result at all.
  EXPECT_FALSE(ParseRegisterContent(QByteArray("\x00\x01\x02", 3), false));
  EXPECT_EQ(WxpDeleteCommands(2, {"A", "B"}), QStringList({"QDTRA", "QDTRB"}));
  EXPECT_EQ(WxpDeleteCommands(0, {"A"}), QStringList({"QDPA"}));
}

}  // namespace
