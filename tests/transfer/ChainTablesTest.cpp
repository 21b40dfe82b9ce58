// The plain tables of the family chains: dispatch, command lists, the "S"
// answer, value files; and the program list's walk and name cutting.

#include "transfer/ChainTables.h"
#include "transfer/ProgramList.h"
#include "transfer/TransferTexts.h"
#include "shell/ShellIds.h"

#include <gtest/gtest.h>

using namespace transfer;
using comlink::JobReply;

namespace {

// One job name put through both families' lookups. An empty vector means that no step of that
// family may react to the name, and because the vectors are compared whole, the order of the steps
// counts as well.
struct DispatchCase {
  const char* job;
  std::vector<ChainStep> qtv;
  std::vector<ChainStep> zrb;
};

}  // namespace

TEST(ChainTables, DispatchOrderByJobName) {
  using S = ChainStep;
  const DispatchCase cases[] = {
      {"QTV_REG_RCV", {S::RegistersReceived}, {}},
      {"ZRB_REG_RCV", {}, {S::RegistersReceived}},
      {"QTV_REG_RCV_2", {}, {}},  // equality, not containment
      {"QTV_REG_SEND", {S::RegistersSent}, {}},
      {"QTV_PAR_RCV_1", {S::ParameterReceive}, {}},
      {"ZRB_PAR_RCV_2", {}, {S::ParameterReceive}},
      {"QTV_PAR_SEND_2", {S::ParameterSend}, {}},
      {"QTV_PROG_RCV_3", {S::ProgramReceive}, {}},
      {"ZRB_PROG_SEND_1", {}, {S::ProgramSend}},
      {"QTV_PROG_DEL_1", {S::ProgramDelete}, {}},
      {"QTV_FW_LOADSYS", {S::Firmware}, {}},
      {"ZRB_FW_LOAD_SYS_2", {}, {S::Firmware}},
      {"ZRB_FW_LOAD", {}, {}},
      // One name may reach several steps, in table order.
      {"QTV_PAR_SEND_QTV_PROG_DEL", {S::ParameterSend, S::ProgramDelete}, {}},
      {"WXP_REG_RCV", {}, {}},
  };
  for (const DispatchCase& c : cases) {
    // The firmware name is handed over apart from the prefix because the two families spell it
    // differently. "QTV_FW_LOADSYS" reaches the firmware step since it begins with "QTV_FW_LOAD",
    // while "ZRB_FW_LOAD" reaches nothing since it is shorter than "ZRB_FW_LOAD_SYS".
    EXPECT_EQ(StepsFor(c.job, "QTV_", "QTV_FW_LOAD"), c.qtv) << c.job;
    EXPECT_EQ(StepsFor(c.job, "ZRB_", "ZRB_FW_LOAD_SYS"), c.zrb) << c.job;
  }
}

// A job names the transfer it belongs to, and so what ending it leaves on
// the controller; the flash and text-register names, which hold the shorter
// ones, are told apart.
TEST(ChainTables, TheKindOfATransferByItsJob) {
  const struct {
    const char* job;
    TransferKind kind;
    // Id of the text that says what the controller is left with.
    unsigned left;
  } rows[] = {
      {"QTV_PROG_SEND_3", TransferKind::ProgramSend, IDS_LEFT_INCOMPLETE},
      {"WXP_PROG_SEND_END", TransferKind::ProgramSend, IDS_LEFT_INCOMPLETE},
      {"ZRB_PROG_RCV_3", TransferKind::ProgramReceive, IDS_LEFT_UNCHANGED},
      {"QTV_PROG_DEL_1", TransferKind::ProgramDelete, IDS_LEFT_DELETED_IN_PART},
      {"ZRB_PAR_SEND_1", TransferKind::ParameterSend, IDS_LEFT_VALUES_IN_PART},
      {"WXP_PAR_RCV_3", TransferKind::ParameterReceive, IDS_LEFT_UNCHANGED},
      {"QTV_REG_SEND", TransferKind::RegisterSend, IDS_LEFT_VALUES_IN_PART},
      {"WXP_TXTREG_RCV", TransferKind::RegisterReceive, IDS_LEFT_UNCHANGED},
      {"WXP_FREG_SEND_2", TransferKind::FlashSend, IDS_LEFT_INCOMPLETE},
      {"WXP_FTREG_SEND_1", TransferKind::FlashSend, IDS_LEFT_INCOMPLETE},
      {"WXP_FTREG_RCV_2", TransferKind::FlashReceive, IDS_LEFT_UNCHANGED},
      {"WXP_TREG_DEL", TransferKind::FlashDelete, IDS_LEFT_DELETED_IN_PART},
      {"WXP_REG_DEL", TransferKind::FlashDelete, IDS_LEFT_DELETED_IN_PART},
      {"WXP_FW_LOAD_LOAD", TransferKind::Firmware, shell::IDS_TRANSFER_ENDED},
      {"OTHER", TransferKind::Unknown, shell::IDS_TRANSFER_ENDED},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.job);
    EXPECT_EQ(TransferKindOf(QString::fromLatin1(row.job)), row.kind);
    // Looks the text up by the expected kind, not by the computed one, so a wrong kind for a job
    // does not also show up as a wrong text.
    EXPECT_EQ(TransferLeftId(row.kind), row.left);
  }
  EXPECT_EQ(TransferNameId(TransferKind::Unknown), shell::IDS_A_TRANSFER);
  EXPECT_EQ(TransferNameId(TransferKind::ProgramSend), IDS_TRANSFER_PROGRAM_SEND);
}

TEST(ChainTables, AxisCountIsTheFirstDigit) {
  // Only the first character decides: "8AB" gives 8, while "A2" and " 2" give nothing because no
  // later digit is searched for and blanks are not skipped. "0" is a digit but no valid count. The
  // last row is a single character outside ASCII.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"2", 2}, {"8AB", 8}, {"1", 1}, {"0", std::nullopt}, {"", std::nullopt},
      {"A2", std::nullopt}, {" 2", std::nullopt}, {"-1", std::nullopt}, {"\xd9", std::nullopt},
  };
  for (const auto& [answer, axes] : cases) EXPECT_EQ(AxisCountOf(QString::fromLatin1(answer)), axes) << answer;
}

TEST(ChainTables, ParameterCommandsRunAxisByAxis) {
  const QStringList reads = ParameterReadCommands(2, 49);
  // Two axes of 49 parameters make 98 commands. Index 48 is therefore the last one of axis 1 and
  // index 49 the first one of axis 2.
  ASSERT_EQ(reads.size(), 98);
  EXPECT_EQ(reads.first(), "1P1R");
  EXPECT_EQ(reads.at(48), "1P49R");
  EXPECT_EQ(reads.at(49), "2P1R");
  EXPECT_EQ(reads.last(), "2P49R");
  EXPECT_EQ(ParameterReadCommands(2, 45).size(), 90);

  QStringList values;
  // Each value is ten times its position, so a command shows which value it was built from: the
  // 50th value, 500, must come out as parameter 1 of axis 2.
  for (int k = 1; k <= 98; ++k) values << QString::number(k * 10);
  const QStringList writes = ParameterWriteCommands(values, 49, 49);
  EXPECT_EQ(writes.at(48), "1P49S490");
  EXPECT_EQ(writes.at(49), "2P1S500");
  EXPECT_EQ(writes.last(), "2P49S980");
  // No set size (a file without "$" lines): numbered by the controller's.
  const QStringList fallback = ParameterWriteCommands(values.mid(0, 50), 0, 45);
  // With 45 parameters per axis, the 45th of the 50 values closes axis 1 and the 46th, 460, opens
  // axis 2, which stays only partly filled.
  EXPECT_EQ(fallback.at(44), "1P45S450");
  EXPECT_EQ(fallback.at(45), "2P1S460");
  // Neither size is positive here, yet the value must not get lost: it is numbered as parameter 1
  // of axis 1.
  EXPECT_EQ(ParameterWriteCommands({"7"}, -3, 0), QStringList{"1P1S7"});
}

TEST(ChainTables, RegisterCommandsStopAtRegister1000) {
  const QStringList reads = RegisterReadCommands(kRegisterCount);
  // Stops the test on a wrong size, since first() and last() below need a list that is not empty.
  ASSERT_EQ(reads.size(), 1000);
  EXPECT_EQ(reads.first(), "R1R");
  EXPECT_EQ(reads.last(), "R1000R");
  QStringList values;
  // 200 values more than there are registers, and negative ones, so that the sign is seen to pass
  // into the command unchanged ("R1S-1").
  for (int k = 1; k <= 1200; ++k) values << QString::number(-k);
  const QStringList writes = RegisterWriteCommands(values);
  // Values 1001 to 1200 are dropped without an error; no command may name a register above 1000.
  ASSERT_EQ(writes.size(), 1000);
  EXPECT_EQ(writes.first(), "R1S-1");
  EXPECT_EQ(writes.last(), "R1000S-1000");
}

TEST(ChainTables, ValueFileEndsAtTheFirstHeader) {
  // Line ends are mixed on purpose: "20" ends in a bare line feed, the others in CR LF. The "30"
  // is a number too, but it stands after the first "$" line and so is no value.
  const ValueFile file = ParseValueFile("10\r\n20\n$1,2\r\nhelp\r\n30\r\n$2,1\r\nmore\r\n");
  EXPECT_EQ(file.values, QStringList({"10", "20"}));
  // Counting goes on after the values have ended: "$1,2" and "$2,1" both count, the text lines
  // between them do not.
  EXPECT_EQ(file.headerLines, 2);
  const ValueFile noHeaders = ParseValueFile("1\r\n2\r\n");
  EXPECT_EQ(noHeaders.values, QStringList({"1", "2"}));
  EXPECT_EQ(noHeaders.headerLines, 0);
  EXPECT_TRUE(ParseValueFile("").values.isEmpty());
  // A file that opens with a header has no values at all, even though a number follows.
  EXPECT_TRUE(ParseValueFile("$1,1\r\n5\r\n").values.isEmpty());
  // A file that cannot be read gives no result, which callers can tell from an empty file that was
  // read and gave an empty list.
  EXPECT_FALSE(ReadValueFile("/nonexistent/file.apa").has_value());
}

// A register file ends its values at the comment part or at the closing
// start block; the block is never a value.
TEST(ChainTables, RegisterFileValuesEndBeforeTheStartBlock) {
  const struct {
    const char* name;
    // A byte array, so that a row can hold a zero byte: the binary row passes its length of 5, as
    // the text would otherwise end after "10".
    QByteArray bytes;
    // An empty list is a different outcome from nothing: the file with only the start block is
    // accepted and has no values, the one whose block holds no number is refused.
    std::optional<QStringList> values;  // nothing: not a register file
  } rows[] = {
      {"saved without comments", "10\r\n20\r\n30\r\n<START>\r\n1\r\n</START>", QStringList{"10", "20", "30"}},
      {"saved with comments", "10\r\n20\r\n$2,1\r\nset point\r\n<START>\r\n1\r\n</START>", QStringList{"10", "20"}},
      {"no start block", "10\r\n20\r\n", QStringList{"10", "20"}},
      {"only the start block", "<START>\r\n1\r\n</START>", QStringList{}},
      {"start block without number", "10\r\n<START>\r\nx\r\n</START>", std::nullopt},
      {"binary", QByteArray("10\0\x01\x02", 5), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<ValueFile> file = ParseRegisterValueFile(row.bytes);
    // Must be an ASSERT: past it, a parsed file guarantees that row.values can be dereferenced as
    // well.
    ASSERT_EQ(file.has_value(), row.values.has_value());
    if (file) {
      EXPECT_EQ(file->values, *row.values);
    }
  }
}

TEST(ProgramList, StemsAndCutting) {
  EXPECT_EQ(ListingStem(kListPrograms), "IP");
  EXPECT_EQ(ListingStem(kListRegisters), "IR");
  EXPECT_EQ(ListingStem(kListTextRegisters), "ITR");
  EXPECT_EQ(ListingCommand("ITR", 1), "ITR1");
  using comlink::CONTROLLER_QTV, comlink::CONTROLLER_WXP, comlink::CONTROLLER_ZRB_YKD;
  // The leading blank is dropped and the name ends at the next blank, so the number behind it does
  // not become part of the name.
  EXPECT_EQ(CutEntryName(" PROG1  12345", CONTROLLER_ZRB_YKD), "PROG1");
  EXPECT_EQ(CutEntryName("ABCDEFGHIJ", CONTROLLER_ZRB_YKD), "ABCDEFGH");
  // Blanks inside the name are kept here, unlike in the ZRB case. The result has 14 characters, or
  // 16 together with the two leading blanks that are dropped.
  EXPECT_EQ(CutEntryName("  name of sixteen+tail", CONTROLLER_WXP), "name of sixtee");
  // For this family the entry comes back untouched, outer blanks included.
  EXPECT_EQ(CutEntryName(" QTV  keeps all ", CONTROLLER_QTV), " QTV  keeps all ");
}

TEST(ProgramList, WalkListsUntilNakAndStopsAtTheLimit) {
  ProgramListWalk walk(kListTextRegisters, false);
  EXPECT_EQ(walk.Start(), comlink::JobRequest({"GET_PROGNAME", "ITR1"}));
  // One reply does two things: it delivers the entry and carries the request for the following
  // number, which the caller has to post.
  auto step = walk.OnReply(comlink::JOB_STATUS_ACK, {"GET_PROGNAME", "T1"});
  EXPECT_EQ(step.entry, "T1");
  EXPECT_EQ(step.next, comlink::JobRequest({"GET_PROGNAME", "ITR2"}));
  step = walk.OnReply(comlink::JOB_STATUS_ACK, {"GET_PROGNAME", "T2"});
  EXPECT_EQ(step.next, comlink::JobRequest({"GET_PROGNAME", "ITR3"}));
  // A NAK is the regular end of the list and no failure; the step then holds neither an entry nor
  // a further request.
  step = walk.OnReply(comlink::JOB_STATUS_NAK, {"GET_PROGNAME", ""});
  EXPECT_TRUE(step.listComplete);
  EXPECT_FALSE(step.entry);
  EXPECT_FALSE(step.next);
  // A link error is reported apart from the end of the list, so a broken link cannot pass for a
  // complete listing.
  EXPECT_TRUE(walk.OnReply(comlink::JOB_STATUS_LINK_ERROR, {"GET_PROGNAME"}).linkFailed);

  ProgramListWalk endless(kListPrograms, false);
  endless.Start();
  // Starts at 1 because the request from Start() counts too. With a limit of N entries, N replies
  // bring N - 1 further requests, so posted ends at N.
  int posted = 1;
  for (;;) {
    step = endless.OnReply(comlink::JOB_STATUS_ACK, {"GET_PROGNAME", "P"});
    if (!step.next) break;
    ++posted;
    // Keeps the loop finite: a walk that ignored its limit would fail here instead of running
    // forever.
    ASSERT_LE(posted, kMaxListEntries);
  }
  // The step is declared outside the loop so that the last reply, the one without a next request,
  // can still be looked at here.
  EXPECT_TRUE(step.cutOff);
  EXPECT_EQ(endless.Entries(), kMaxListEntries);
}

TEST(ProgramList, AutorunWalk) {
  ProgramListWalk walk(kListRegisters, true);  // autorun lists programs whatever the kind
  EXPECT_EQ(walk.Start(), comlink::JobRequest({"AUTO_GET_AKTUAL", "IBR"}));
  // A NAK to this job does not end the walk, as it would for a list entry: the name is still taken
  // from the answer and the listing begins.
  auto step = walk.OnReply(comlink::JOB_STATUS_NAK, {"AUTO_GET_AKTUAL", "OLD"});
  EXPECT_EQ(step.currentAutorun, "OLD");
  EXPECT_EQ(step.next, comlink::JobRequest({"GET_PROGNAME", "IP1"}));
  EXPECT_EQ(ProgramListWalk::SetAutorun("MAIN"), comlink::JobRequest({"AUTO_SET_PROG", "IBSMAIN"}));
  step = walk.OnReply(comlink::JOB_STATUS_NAK, {"AUTO_SET_PROG", ""});
  // Done only says that the setting has been answered. Whether it was accepted stands in
  // autorunRefused, so both have to be read.
  EXPECT_TRUE(step.autorunDone);
  EXPECT_TRUE(step.autorunRefused);
  step = walk.OnReply(comlink::JOB_STATUS_ACK, {"AUTO_SET_PROG", ""});
  EXPECT_TRUE(step.autorunDone);
  EXPECT_FALSE(step.autorunRefused);
}
