// The link on a serial line: the real worker thread against the fake
// controller on a pseudo-terminal.

#include "LinkTestSupport.h"

#include "support/ScriptedDialogs.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace linktest {
namespace {

// Both sides of a frame comparison pass through this, so a mismatch prints as spaced hex pairs
// instead of raw control characters.
QByteArray hex(const QByteArray& bytes) { return bytes.toHex(' '); }

using SerialLink = SerialFixture;

// The frame is STX, the address, the command, a colon, two hex digits and ETX. The digits are the
// exclusive or of what stands between STX and them, the colon included: 31 xor 53 is 62, and 62
// xor 3A is 58, sent as the characters 35 38.
TEST_F(SerialLink, QtvCommandWithAddressAndChecksumIsByteExact) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.setAddress("1");
  thread.SetAddress("1");
  thread.SetChecksum(true);
  const JobResult result = runJob("QTV_PAR_RCV_1", {"S"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  // A job's reply starts with the job's name, so the answer to the first command stands at index
  // 1. Later checks with value(1) rely on this.
  EXPECT_EQ(result.reply, JobReply({"QTV_PAR_RCV_1", "2"}));
  ASSERT_EQ(fake.frames().size(), 1);
  EXPECT_EQ(hex(fake.frames()[0]), hex(QByteArray::fromHex("02 31 53 3A 35 38 03")));
}

// Without address and checksum the command stands bare between STX and ETX, and CR LF follows. The
// line therefore ends on LF, which is why the event character is LF here and not the ETX a QTV
// port waits for.
TEST_F(SerialLink, ZrbCommandEndsWithCrLf) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  const JobResult result = runJob("ZRB_PAR_RCV_1", {"S"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply.value(1), "2");
  ASSERT_EQ(fake.frames().size(), 1);
  EXPECT_EQ(hex(fake.frames()[0]), hex(QByteArray::fromHex("02 53 03 0D 0A")));
  EXPECT_EQ(settledState().m_cEventChar, LF);
}

// The checksum switch stays off throughout. The command still goes out with its digits (53 xor 3A
// is 69), while the answer is taken as carrying none, so its "12" comes back whole.
TEST_F(SerialLink, WxpAlwaysSendsTheChecksumAndCutsAnswersByTheSwitch) {
  openPort(CONTROLLER_WXP, FakeFamily::Wxp);
  fake.queueFault({FakeFault::Garbage, 0, QByteArray::fromHex("02 06 31 32 03")});
  const JobResult result = runJob("WXP_PAR_RCV_1", {"S"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply.value(1), "12");
  ASSERT_EQ(fake.frames().size(), 1);
  EXPECT_EQ(fake.frames()[0], QByteArray("\x02S:69\x03"));
}

// Between ACK and ETX the answer holds "AB:1F". With the switch set, the colon and the two digits
// after it are cut and "AB" is left.
TEST_F(SerialLink, ZrbAnswerChecksumIsCutWhenTheSwitchIsSet) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  thread.SetChecksum(true);
  fake.queueFault({FakeFault::Garbage, 0, QByteArray::fromHex("02 06 41 42 3A 31 46 03 0D 0A")});
  const JobResult result = runJob("ZRB_X", {"R1R"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply.value(1), "AB");
}

// The status of each answer is kept as one byte in command order: 06 for an ACK, 15 for a NAK, 00
// for an empty command that was never sent. A refusal does not stop the job, so the commands after
// it still run.
TEST_F(SerialLink, ReplyCarriesTheStatusOfEveryAnswer) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  // An unknown command is refused; the job's status is still the last one.
  const JobResult result = runJob("QTV_X", {"S", "NOSUCH", "", "1P1R"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply.m_answerStatus, QByteArray::fromHex("06 15 00 06"));
  // The index counts commands from zero, not reply entries: "NOSUCH" is command 1, though its text
  // stands at index 2 of the reply, behind the job's name.
  EXPECT_EQ(result.reply.FirstRefusedAnswer(), 1);

  // The job's status is that of its last command, so a trailing empty one ends it with NONE even
  // though "S" was answered. No refusal at all gives -1.
  const JobResult clean = runJob("QTV_Y", {"S", ""});
  EXPECT_EQ(clean.status, JOB_STATUS_NONE);
  EXPECT_EQ(clean.reply.FirstRefusedAnswer(), -1);

  // Each command takes one entry from the queue. The empty entry lets the first "S" be answered as
  // usual, so that the fault meets the second.
  fake.queueFault({});
  fake.queueFault({FakeFault::NoAnswer});
  const JobResult failed = runJob("QTV_Z", {"S", "S", "S"});
  EXPECT_EQ(failed.status, JOB_STATUS_LINK_ERROR);
  // The command that got no answer adds no byte, and the third is never sent, so three commands
  // leave a single status.
  EXPECT_EQ(failed.reply.m_answerStatus, QByteArray::fromHex("06"));
}

// Unlike a refusal, a missing answer ends the job: "1P2R" never reaches the controller, and the
// reply keeps only the name and the answers that came before the failure.
TEST_F(SerialLink, JobStopsAtTheFirstFailedCommand) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.queueFault({});
  fake.queueFault({FakeFault::NoAnswer});
  const JobResult result = runJob("QTV_PAR_RCV_2", {"S", "1P1R", "1P2R"});
  EXPECT_EQ(result.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(result.reply, JobReply({"QTV_PAR_RCV_2", "2"}));
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"S", "1P1R"}));
  const LinkState state = thread.State();
  EXPECT_TRUE(state.m_bTimedOut);
  EXPECT_EQ(state.m_nStatus, 0xFF);
}

// An empty command keeps its place in the reply as an empty text, so the answers still line up
// with the commands, but no frame goes out for it.
TEST_F(SerialLink, EmptyCommandsSendNothing) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  const JobResult allEmpty = runJob("EMPTY", {"", "", ""});
  EXPECT_EQ(allEmpty.status, JOB_STATUS_NONE);
  EXPECT_EQ(allEmpty.reply, JobReply({"EMPTY", "", "", ""}));
  EXPECT_EQ(fake.frameCount(), 0);

  // The refusal of "S" does not show in the job's status, because the empty command after it sets
  // NONE. Whoever needs to know of the refusal has to look at the status of each answer.
  fake.queueFault({FakeFault::Nak});
  const JobResult lastEmpty = runJob("LAST_EMPTY", {"S", ""});
  EXPECT_EQ(lastEmpty.status, JOB_STATUS_NONE);
  EXPECT_EQ(lastEmpty.reply.size(), 3);
}

// A closed port fails at the first command, before any byte is written. The reply then has one
// entry, whereas empty commands on an open port add an empty text each.
TEST_F(SerialLink, JobOnAClosedPortFailsWithTheNameAlone) {
  const JobResult result = runJob("QTV_PAR_RCV_1", {"S", "1P1R"});
  EXPECT_EQ(result.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(result.reply, JobReply({"QTV_PAR_RCV_1"}));
  EXPECT_EQ(fake.received().size(), 0);
}

// One way for the controller to misbehave, and the status a job of a single command must then end
// with.
struct FaultCase {
  const char* name;
  FakeFault fault;
  unsigned char status;
};

class SerialFaults : public SerialFixture, public testing::WithParamInterface<FaultCase> {
 protected:
  testsupport::ScriptedDialogs dialogs;  // a vanished device is reported
};

TEST_P(SerialFaults, EndInTheRightStatusWithinTheTimeout) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.queueFault(GetParam().fault);
  const JobResult result = runJob("FAULT", {"S"});
  EXPECT_EQ(result.status, GetParam().status);
  // Only a link error leaves the name alone in the reply; a refused command was still answered.
  if (result.status == JOB_STATUS_LINK_ERROR) {
    EXPECT_EQ(result.reply.size(), 1);
  }
}

// The late answer has to come after the link has stopped waiting, and the split one has to be
// complete before that. A change to the answer timeout must keep it between these two delays, or
// the cases no longer test what they name.
INSTANTIATE_TEST_SUITE_P(
    Faults, SerialFaults,
    testing::Values(FaultCase{"NoAnswer", {FakeFault::NoAnswer}, JOB_STATUS_LINK_ERROR},
                    FaultCase{"LateAnswer", {FakeFault::Late, 800}, JOB_STATUS_LINK_ERROR},
                    FaultCase{"GarbageWithoutEnd", {FakeFault::Garbage, 0, "xyz\x01"},
                              JOB_STATUS_LINK_ERROR},
                    // A frame end is no answer without its STX.
                    FaultCase{"GarbageWithEndButNoStx", {FakeFault::Garbage, 0, "Q?zz\x03"},
                              JOB_STATUS_LINK_ERROR},
                    FaultCase{"Nak", {FakeFault::Nak}, JOB_STATUS_NAK},
                    FaultCase{"SplitAnswer", {FakeFault::Split, 50}, JOB_STATUS_ACK},
                    FaultCase{"Vanished", {FakeFault::Close}, JOB_STATUS_LINK_ERROR}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A request to open the port that is already open closes it. The flag the window receives tells
// whether the request succeeded, not whether the port is now open, so the second request reports
// true while the state says closed.
TEST_F(SerialLink, OpenRequestTogglesThePort) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  LinkState state = settledState();
  EXPECT_TRUE(state.m_bOpen);
  EXPECT_EQ(state.m_strPortName, ptyPath);
  EXPECT_EQ(state.m_strSettings, "115200, n, 8, 1");
  EXPECT_EQ(state.m_cEventChar, ETX);

  thread.PostOpenPort(target(), ptyPath, "115200, n, 8, 1");
  ASSERT_TRUE(waitFor([&] { return window.portOpened.size() == 2; }));
  EXPECT_TRUE(window.portOpened[1]);
  state = thread.State();
  EXPECT_FALSE(state.m_bOpen);
  EXPECT_TRUE(state.m_strPortName.isEmpty());
  EXPECT_FALSE(state.IsUsable());

  // The port is closed by now, so this request is a real attempt to open. It fails, and the window
  // is told so with false.
  thread.PostOpenPort(target(), "/dev/kalvorin-no-such-port", "115200, n, 8, 1");
  ASSERT_TRUE(waitFor([&] { return window.portOpened.size() == 3; }));
  EXPECT_FALSE(window.portOpened[2]);
  EXPECT_FALSE(thread.State().m_bOpen);
}

// The mode text asked for and the line that must result. The two differ where a pseudo-terminal
// cannot carry the format or where the text cannot be read.
struct LineCase {
  const char* name;
  const char* modeText;
  const char* line;  // as the terminal reports it
};

class SerialLineModes : public SerialFixture, public testing::WithParamInterface<LineCase> {};

// Every byte passes unchanged, at the rate the mode text names, the rates a
// C library cannot name (14400) included. A pseudo-terminal keeps
// the rate and the stop bits a port sets; it always carries eight data bits
// without parity (the format itself is checked in SerialModeTest).
TEST_P(SerialLineModes, PortRunsTheLineTheModeTextNames) {
  // The port is opened by a direct request because the mode text comes from the case.
  thread.SetControllerType(CONTROLLER_QTV);
  thread.PostOpenPort(target(), ptyPath, GetParam().modeText);
  ASSERT_TRUE(waitFor([&] { return !window.portOpened.isEmpty(); }));
  ASSERT_TRUE(window.portOpened.last());
  EXPECT_EQ(fake.lineMode(), GetParam().line);
}

// A mode text that cannot be read does not refuse the port: the line then runs at 9600, n, 8, 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, SerialLineModes,
    testing::Values(LineCase{"Common", "115200, n, 8, 1", "115200, n, 8, 1 raw"},
                    LineCase{"RateWithoutAName", "14400, e, 7, 2", "14400, n, 8, 2 raw"},
                    LineCase{"UnreadableText", "fast please", "9600, n, 8, 1 raw"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(SerialLink, ClosingThePortGivesTheLineItsOwnSettingsBack) {
  const QString before = fake.lineMode();
  ASSERT_FALSE(before.isEmpty());
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  ASSERT_EQ(fake.lineMode(), "115200, n, 8, 1 raw");
  // Were the line's own settings the same as the port's, the last check would hold even if closing
  // restored nothing.
  ASSERT_NE(before, fake.lineMode());

  // The same request again closes the port.
  thread.PostOpenPort(target(), ptyPath, "115200, n, 8, 1");
  ASSERT_TRUE(waitFor([&] { return window.portOpened.size() == 2; }));
  ASSERT_FALSE(thread.State().m_bOpen);
  EXPECT_EQ(fake.lineMode(), before);
}

// The third argument names a switch to be set along with the command: CS1 turns the checksum on,
// CS0 off. It takes effect only after an answer, so when CS0 goes unanswered the checksum stays
// on.
TEST_F(SerialLink, SingleCommandSwitchesTheChecksumOnlyWhenAnswered) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  thread.PostSingleCommand(target(), "S", "CS1");
  ASSERT_TRUE(waitFor([&] { return window.singles.size() == 1; }));
  EXPECT_EQ(window.singles[0], std::make_pair(JOB_STATUS_ACK, QString("2")));
  EXPECT_TRUE(thread.State().m_bChecksum);

  fake.queueFault({FakeFault::NoAnswer});
  thread.PostSingleCommand(target(), "S", "CS0");
  ASSERT_TRUE(waitFor([&] { return window.singles.size() == 2; }));
  EXPECT_EQ(window.singles[1], std::make_pair(JOB_STATUS_LINK_ERROR, QString()));
  EXPECT_TRUE(thread.State().m_bChecksum);
}

TEST_F(SerialLink, ZrbTimeoutLeavesThePortOpenWithLf) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  // Both settings are put to what a ZRB port does not use, so the LF found after the timeout was
  // set by the link and is not merely left over from the opening.
  thread.SetEventChar(ETX);
  thread.SetReadUntilLf(false);
  fake.queueFault({FakeFault::NoAnswer});
  EXPECT_EQ(runJob("ZRB_X", {"S"}).status, JOB_STATUS_LINK_ERROR);
  const LinkState state = thread.State();
  EXPECT_TRUE(state.m_bOpen);
  EXPECT_EQ(state.m_cEventChar, LF);
  EXPECT_TRUE(state.m_bTimedOut);
  EXPECT_EQ(state.m_strPortName, ptyPath);

  // The timeout neither closes the port nor blocks the next job, and an answered command clears
  // the flag.
  const JobResult next = runJob("ZRB_Y", {"S"});
  EXPECT_EQ(next.status, JOB_STATUS_ACK);
  EXPECT_FALSE(thread.State().m_bTimedOut);
}

TEST_F(SerialLink, BlockSendGoesOutInPiecesOf32) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  // The signals come from the worker thread. With the window as their context, the lambdas run in
  // the window's thread, so the two locals need no lock.
  QList<int> positions;
  int acks = 0;
  QObject::connect(&thread, &CComThread::progressPosition, &window,
                   [&](int position) { positions.append(position); });
  QObject::connect(&thread, &CComThread::serverBlockAck, &window, [&] { ++acks; });
  thread.SetBlockSend(true);
  thread.SetRelayServer(true);
  const QByteArray value(63, 'v');
  const QByteArray command = "R1S" + value;  // framed: 66 + STX ETX CR LF = 70 bytes
  const JobResult result = runJob("ZRB_BLOCK", {QString::fromLatin1(command)});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  ASSERT_EQ(fake.frames().size(), 1);
  EXPECT_EQ(fake.frames()[0], "\x02" + command + "\x03\r\n");
  // The frame of 70 bytes goes out as 32, 32 and 6, yet four acknowledgements and four positions
  // are reported. Positions advance by whole pieces, so the last is 96 and not 70. They arrive as
  // events, hence the wait before the list is compared.
  ASSERT_TRUE(waitFor([&] { return acks == 4; }));
  EXPECT_EQ(positions, QList<int>({0, 32, 64, 96}));
}

TEST_F(SerialLink, ReadUntilLfCollectsALongAnswerInChunks) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  QByteArray program;
  // The lines end in CR alone. An LF inside the program would end the answer early, as the link
  // reads until the first one.
  for (int line = 0; line < 200; ++line) program += "MOVE " + QByteArray::number(line) + "\r";
  fake.withDevice([&](FakeDevice& device) { device.programs["P1"] = program; });
  fake.addCommand("PR(.+)", [](const QRegularExpressionMatch& m, FakeDevice& device) {
    return FakeAnswer{kFakeAck, device.programs.value(m.captured(1).toLatin1())};
  });
  fake.queueFault({FakeFault::Split, 100});
  thread.SetReadUntilLf(true);
  const JobResult result = runJob("ZRB_PROG_RCV", {"PRP1"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply.value(1), QString::fromLatin1(program));
  // The setting holds for one job only, so it has to be set anew before each long answer.
  EXPECT_FALSE(thread.State().m_bReadUntilLf);
}

// A program longer than the serial receive limit comes whole when its
// size was announced (the controller tells the line count first); without
// that, the limit holds and the answer fails rather than grow unbounded.
struct AnnouncedSizeCase {
  const char* name;
  // The size in bytes the link is told to expect; zero means none was announced.
  qsizetype announced;
  unsigned char status;
};

class SerialLinkAnnouncedSize : public SerialLink, public testing::WithParamInterface<AnnouncedSizeCase> {};

TEST_P(SerialLinkAnnouncedSize, WidensTheLimitOfAnAnswerReadUntilLf) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  const int lines = 3000;
  QByteArray program;
  // Each line is padded to exactly 32 bytes, so 3000 lines make 96000 bytes, the very size the
  // first case announces.
  for (int line = 0; line < lines; ++line) program += QByteArray("MOVE " + QByteArray::number(line)).leftJustified(32, ' ');
  // If the limit were ever raised above the program's size, the case without an announcement would
  // get its answer and prove nothing. This stops the test first.
  ASSERT_GT(program.size(), CComPort::kSerialReceiveLimit);
  fake.withDevice([&](FakeDevice& device) { device.programs["P1"] = program; });
  fake.addCommand("PR(.+)", [](const QRegularExpressionMatch& m, FakeDevice& device) {
    return FakeAnswer{kFakeAck, device.programs.value(m.captured(1).toLatin1())};
  });
  thread.SetReadUntilLf(true, GetParam().announced);
  const JobResult result = runJob("ZRB_PROG_RCV", {"PRP1"});
  EXPECT_EQ(result.status, GetParam().status);
  if (GetParam().status == JOB_STATUS_ACK) {
    EXPECT_EQ(result.reply.value(1), QString::fromLatin1(program));
  }
  // The setting is cleared after a failed job as well, so a refused long answer does not change
  // how the next one is read.
  EXPECT_FALSE(thread.State().m_bReadUntilLf);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SerialLinkAnnouncedSize,
                         testing::Values(AnnouncedSizeCase{"Announced", 3000 * 32, JOB_STATUS_ACK},
                                         AnnouncedSizeCase{"NotAnnounced", 0, JOB_STATUS_LINK_ERROR}),
                         [](const testing::TestParamInfo<AnnouncedSizeCase>& info) {
                           return std::string(info.param.name);
                         });

// A frame that does not fit is refused whole: not even its first bytes reach the line, where a cut
// command could be taken for another one.
TEST_F(SerialLink, FrameLongerThanTheSendBufferIsRefused) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  const JobResult result = runJob("LONG", {QString(1100, 'x')});
  EXPECT_EQ(result.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(fake.received().size(), 0);
}

// The flood holds neither STX nor ETX, so no part of it can pass for an answer, and the job has to
// end with a link error.
TEST_F(SerialLink, AnswerOverflowingTheReceiveBufferFails) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.queueFault({FakeFault::Garbage, 0, QByteArray(70000, 'g')});
  EXPECT_EQ(runJob("FLOOD", {"S"}).status, JOB_STATUS_LINK_ERROR);
}

}  // namespace
}  // namespace linktest
