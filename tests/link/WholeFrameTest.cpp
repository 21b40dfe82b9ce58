// A long ZRB/YKD program frame, written in pieces to a controller that
// reads slowly or pauses, with the real worker between: no piece is ever
// left out, nothing follows the frame before it is complete, the answer
// wait starts once the line has taken it, and only a line that takes
// nothing for a whole time-out gives the frame up, ended so that the
// controller rejects it instead of reading the next frame into it. The
// wire is read through the fake controller.

#include "LinkTestSupport.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace linktest {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kTimeoutMs = 1000;
// Larger than what a pseudo-terminal holds for a reader that has not read
// yet (about 20 KB), so that the line pushes back.
constexpr int kLines = 1000;

QByteArray programText(int lines) {
  QByteArray text = QByteArray("\x06\x17") + QByteArray("HOLD").leftJustified(8, ' ');
  for (int k = 1; k <= lines; ++k) text += QByteArray("R" + QByteArray::number(k) + "S" + QByteArray::number(k)).leftJustified(32, ' ');
  return text + '\x04';
}

// The link's rules run four times faster here, and the line with them: its
// nominal rate and the controller's reading rate are four times the rates
// the cases name, and every time-out, pause and delay a quarter of its
// length, so that what the line carries in a time-out, a pause or a
// reader's second, in bytes, is what the case names. The terminal holds
// the same bytes at any pace.
class WholeFrame : public SerialFixture {
 protected:
  WholeFrame() : SerialFixture(4) {}

  void SetUp() override {
    SerialFixture::SetUp();
    installProgramCommands(fake, FakeFamily::ZrbYkd);
    fake.addCommand("[12]S", [](const QRegularExpressionMatch&, FakeDevice&) { return FakeAnswer{kFakeAck, {}}; });
    fake.setFamily(FakeFamily::ZrbYkd);
    thread.SetControllerType(CONTROLLER_ZRB_YKD);
    thread.PostOpenPort(target(), ptyPath, lineMode(kBaud));
    ASSERT_TRUE(waitFor([&] { return !window.portOpened.isEmpty(); }));
    ASSERT_TRUE(window.portOpened.last());
    thread.SetTimeoutMs(static_cast<unsigned>(ms(kTimeoutMs)));
    settledState();
    fake.clearRecords();
  }

  static constexpr qint64 kBaud = 115200;
  // A rate (baud, bytes a second) at this test's pace.
  qint64 rate(qint64 perSecond) const { return perSecond * rules.divisor(); }
  QString lineMode(qint64 baud) const { return QStringLiteral("%1, n, 8, 1").arg(rate(baud)); }
  // What the line's nominal rate carries a second (10 bits a character).
  qint64 nominalBytesPerSecond() const { return rate(kBaud) / 10; }

  // As the program send makes it: the announcement opens the write, the
  // text goes as one frame in pieces, its reply closes the write.
  void sendProgram(int lines = kLines) {
    window.onJob = [this, lines](const JobResult& result) {
      const QString job = result.reply.value(0);
      if (job == "ANNOUNCE") {
        thread.SetProgramWriteOpen(true);
        TransferLine(thread).SetBlockSend(true);
        TransferLine(thread).PostJob(target(), MakeJobRequest("TEXT", {QString::fromLatin1(programText(lines))}));
      }
      if (job == "TEXT") {
        TransferLine(thread).SetBlockSend(false);
        thread.SetProgramWriteOpen(false);
      }
    };
    ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("ANNOUNCE", {"QPHOLD S" + QString::number(lines)})));
  }
  bool textBegun() { return fake.received().contains("\x06\x17HOLD"); }

  // What a stop round tells is answered, not left open.
  ScriptedDialogs dialogs;
  std::optional<JobResult> textReply() {
    for (const JobResult& result : window.jobs)
      if (result.reply.value(0) == "TEXT") return result;
    return std::nullopt;
  }
  FakeDevice device() {
    FakeDevice copy;
    fake.withDevice([&](FakeDevice& d) { copy = d; });
    return copy;
  }
  // No frame the controller took holds the start of another inside it.
  void expectNoFrameJoined() {
    for (const QByteArray& frame : fake.frames()) EXPECT_EQ(frame.count('\x02'), 1) << frame.right(60).toStdString();
  }
  static QByteArray storedLines(int lines = kLines) { return programText(lines).mid(10, lines * 32); }
  // Every byte of the text the controller took is the text's own, in
  // order; returns how many it took.
  qsizetype expectTextInOrder(int lines) {
    const QByteArray received = fake.received();
    const QByteArray sent = programText(lines);
    const qsizetype at = received.indexOf(sent.left(10));
    EXPECT_GE(at, 0);
    if (at < 0) return 0;
    const QByteArray arrived = received.mid(at, sent.size());
    const qsizetype end = arrived.indexOf('\x03');
    const qsizetype length = end < 0 ? arrived.size() : end;
    EXPECT_EQ(arrived.left(length), sent.left(length));
    return length;
  }
};

// A controller that reads far slower than the line (a line under flow
// control, or one slow to store), the stop posted inside the text: the
// text arrives whole as one frame, its answer is taken, and the stop goes
// out right after it as a frame of its own, every axis; the pace the line
// takes the frame at is known meanwhile.
TEST_F(WholeFrame, ASlowReaderGetsTheWholeFrameAndTheStopAfterIt) {
  // Far below what the line's nominal rate carries (115200 baud, 11520
  // bytes a second).
  const qint64 readRate = rate(3000);
  fake.setTerminalReadRate(static_cast<int>(readRate));
  sendProgram();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return fake.received().size() > 4000; }, 10s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  // The pace is that of the reader, not of the line's nominal rate; read
  // once a few seconds of it have been measured, with room for a loaded
  // machine, whose reader catches up in bursts.
  ASSERT_TRUE(waitFor(
      [&] { return fake.received().size() > 10000 && thread.BlockSendPace().bytesPerSecond > 0; }, 20s));
  const qint64 pace = thread.BlockSendPace().bytesPerSecond;
  EXPECT_GT(pace, readRate / 2);
  EXPECT_LT(pace, readRate * 3);
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("2S"); }, 30s)) << fake.commands().size();

  ASSERT_TRUE(textReply().has_value());
  EXPECT_EQ(textReply()->status, JOB_STATUS_ACK);
  const QList<QByteArray> wire = fake.commands();
  const qsizetype stopAt = wire.indexOf("1S");
  ASSERT_GE(stopAt, 1);
  EXPECT_TRUE(wire.at(stopAt - 1).startsWith("\x06\x17HOLD"));
  EXPECT_EQ(wire.mid(stopAt), QList<QByteArray>({"1S", "2S"}));
  expectNoFrameJoined();
  const FakeDevice d = device();
  EXPECT_TRUE(d.writeViolations.isEmpty()) << d.writeViolations.join(' ').toStdString();
  EXPECT_EQ(d.abandonedWrites, 0);
  EXPECT_EQ(d.programs.value("HOLD"), storedLines());
}

// Pauses of the reader: one shorter than the time-out loses nothing; one
// of a whole time-out and more gives the frame up, ended early, and the
// requester learns so; the next frame follows the broken one, never
// inside it.
struct PauseCase {
  const char* name;
  int pauseMs;
  bool givenUp;
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class WholeFrameAcrossAPause : public WholeFrame, public testing::WithParamInterface<PauseCase> {};

TEST_P(WholeFrameAcrossAPause, LosesNoPieceAndGivesUpOnlyAfterAWholeTimeOut) {
  const PauseCase& c = GetParam();
  fake.setTerminalReadRate(static_cast<int>(rate(16000)));
  fake.pauseTerminalReading(8000, static_cast<int>(ms(c.pauseMs)));
  sendProgram();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return textReply().has_value(); }, 30s));
  const JobResult text = *textReply();
  if (!c.givenUp) {
    EXPECT_EQ(text.status, JOB_STATUS_ACK);
    EXPECT_EQ(device().programs.value("HOLD"), storedLines());
    EXPECT_EQ(device().abandonedWrites, 0);
  } else {
    EXPECT_EQ(text.status, JOB_STATUS_LINK_ERROR);
    EXPECT_EQ(text.reply.m_answerCut, AnswerCut::FrameGivenUp);
    // The next command, once the reader reads on: the broken frame comes
    // first, ended, and the controller rejects it and its write. (Its late
    // answer to the broken frame may pass for this command's: the reply is
    // not what is looked at here.)
    runJob("NEXT", {"1S"}, 30s);
    ASSERT_TRUE(waitFor([&] { return fake.commands().contains("1S"); }, 10s));
    const QList<QByteArray> wire = fake.commands();
    ASSERT_GE(wire.size(), 3);
    EXPECT_TRUE(wire.at(wire.size() - 2).startsWith("\x06\x17HOLD"));
    EXPECT_FALSE(wire.at(wire.size() - 2).endsWith('\x04'));
    EXPECT_EQ(wire.last(), "1S");
    EXPECT_FALSE(device().programs.contains("HOLD"));
    EXPECT_EQ(device().abandonedWrites, 1);
  }
  // Whatever came of it, every byte the controller took is the text's own,
  // in order: no piece was left out.
  const QByteArray received = fake.received();
  const QByteArray sent = programText(kLines);
  const qsizetype at = received.indexOf(sent.left(10));
  ASSERT_GE(at, 0);
  const QByteArray arrived = received.mid(at, sent.size());
  const qsizetype end = arrived.indexOf('\x03');
  EXPECT_EQ(arrived.left(end < 0 ? arrived.size() : end), sent.left(end < 0 ? arrived.size() : end));
  expectNoFrameJoined();
  EXPECT_TRUE(device().writeViolations.isEmpty()) << device().writeViolations.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pauses, WholeFrameAcrossAPause,
                         testing::Values(PauseCase{"ShorterThanTheTimeOut", 600, false},
                                         PauseCase{"LongerThanTheTimeOut", 2600, true}),
                         [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// The program ends while the frame is on the line, a stop waiting for it:
// the frame is given up, ended, and the stop goes out as a frame of its
// own after it, before the port closes.
TEST_F(WholeFrame, TheEndOfTheProgramEndsTheFrameBeforeTheStop) {
  fake.setTerminalReadRate(static_cast<int>(rate(16000)));
  sendProgram();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return fake.received().size() > 4000; }, 10s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  EXPECT_TRUE(thread.Shutdown());
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("2S"); }, 10s)) << fake.commands().size();
  const QList<QByteArray> wire = fake.commands();
  const qsizetype stopAt = wire.indexOf("1S");
  ASSERT_GE(stopAt, 1) << wire.join('|').right(100).toHex(' ').toStdString();
  EXPECT_TRUE(wire.at(stopAt - 1).startsWith("\x06\x17HOLD"));
  EXPECT_EQ(wire.mid(stopAt), QList<QByteArray>({"1S", "2S"}));
  expectNoFrameJoined();
  EXPECT_TRUE(device().writeViolations.isEmpty()) << device().writeViolations.join(' ').toStdString();
}

// The program ends while a text given up still owes its end mark and the
// line takes nothing more (the controller stopped reading, the device is
// full): the mark and the stops behind it wait for the line within the
// quit's bound only, the worker ends and the port closes in time, and the
// stops are named. Once the controller reads again, what reached it joins
// nothing: no stop went ahead of the mark owed.
TEST_F(WholeFrame, AQuitWithAnOwedEndMarkIntoAStalledLineEndsWithinItsBound) {
  // The stops named at the quit are read in English.
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  fake.setTerminalReadRate(static_cast<int>(rate(4000)));
  fake.pauseTerminalReading(6000, 600000);
  sendProgram();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return textReply().has_value(); }, 30s));
  ASSERT_EQ(textReply()->reply.m_answerCut, AnswerCut::FrameGivenUp);
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_LT(clock.elapsed(), ms(8700));
  EXPECT_FALSE(thread.isRunning());
  const QStringList left = thread.StopsLeftAtQuit();
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(left[0].startsWith("Axis 1, Axis 2 (")) << left[0].toStdString();

  // The controller reads what the device still holds.
  const qsizetype before = fake.received().size();
  fake.resumeTerminal();
  ASSERT_TRUE(waitFor([&] { return fake.received().size() > before; }));
  EXPECT_FALSE(fake.commands().contains("1S"));
  EXPECT_FALSE(fake.commands().contains("2S"));
  expectNoFrameJoined();
  EXPECT_TRUE(device().writeViolations.isEmpty()) << device().writeViolations.join(' ').toStdString();
}

// Texts the device takes whole at once (a pseudo-terminal holds some 20 KB
// for a reader that has not read them, and tells nothing of it): the answer
// wait begins no sooner than the line's nominal rate could have carried the
// text, an answer that comes while the line settles after the time-out is
// still the text's, and one that does not come leaves the text whole in
// the device: the next frame follows it, never inside it, and the
// requester learns that the text went unanswered.
struct HeldTextCase {
  const char* name;
  int lines;
  int readRate;
  int pauseMs;  // after 2000 bytes; 0: none
  unsigned timeoutMs;
  bool answered;
  bool stopInside;
};
void PrintTo(const HeldTextCase& c, std::ostream* os) { *os << c.name; }

class WholeFrameTheDeviceHolds : public WholeFrame, public testing::WithParamInterface<HeldTextCase> {};

TEST_P(WholeFrameTheDeviceHolds, ArrivesWholeAndNothingJoinsIt) {
  const HeldTextCase& c = GetParam();
  thread.SetTimeoutMs(static_cast<unsigned>(ms(c.timeoutMs)));
  fake.setTerminalReadRate(static_cast<int>(rate(c.readRate)));
  if (c.pauseMs > 0) fake.pauseTerminalReading(2000, static_cast<int>(ms(c.pauseMs)));
  sendProgram(c.lines);
  if (HasFatalFailure()) return;
  if (c.stopInside) {
    ASSERT_TRUE(waitFor([&] { return fake.received().size() > 2000; }, 10s));
    thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  }
  ASSERT_TRUE(waitFor([&] { return textReply().has_value(); }, 30s));
  const JobResult text = *textReply();
  if (c.answered) {
    EXPECT_EQ(text.status, JOB_STATUS_ACK);
    EXPECT_EQ(text.reply.m_answerCut, AnswerCut::None);
  } else {
    EXPECT_EQ(text.status, JOB_STATUS_LINK_ERROR);
    EXPECT_EQ(text.reply.m_answerCut, AnswerCut::FrameUnanswered);
  }
  if (!c.stopInside) runJob("NEXT", {"1S"}, 30s);
  const QByteArray last = c.stopInside ? "2S" : "1S";
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains(last); }, 30s)) << fake.commands().size();
  // The text is whole on the controller, its own frame, and what came
  // after it follows it.
  const QList<QByteArray> wire = fake.commands();
  const qsizetype nextAt = wire.indexOf("1S");
  ASSERT_GE(nextAt, 1);
  EXPECT_TRUE(wire.at(nextAt - 1).startsWith("\x06\x17HOLD"));
  EXPECT_TRUE(wire.at(nextAt - 1).endsWith('\x04'));
  EXPECT_EQ(wire.last(), last);
  expectNoFrameJoined();
  const FakeDevice d = device();
  EXPECT_TRUE(d.writeViolations.isEmpty()) << d.writeViolations.join(' ').toStdString();
  EXPECT_EQ(d.abandonedWrites, 0);
  EXPECT_EQ(d.programs.value("HOLD"), storedLines(c.lines));
}

// 4800 bytes: some 0.4 s at the line's nominal rate (115200 baud), 1.6 s
// at the reader's 3000 bytes a second.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeFrameTheDeviceHolds,
    testing::Values(HeldTextCase{"ToAReaderSlowerThanTheLine", 150, 3000, 0, 1500, true, false},
                    HeldTextCase{"PausingShorterThanTheTimeOut", 150, 3000, 600, 1500, true, false},
                    HeldTextCase{"PausingLongerThanTheTimeOut", 150, 3000, 5000, 1000, false, false},
                    HeldTextCase{"PausingLongerThanTheTimeOutWithAStop", 150, 3000, 5000, 1000, false, true}),
    [](const testing::TestParamInfo<HeldTextCase>& info) { return std::string(info.param.name); });

// A text given up while the device still holds kilobytes of it, its end
// mark handed behind them: the mark stays owed until the line has taken
// it, so that the port closed and opened again meanwhile (which drops what
// the device holds) sends it again before the next frame, which never
// joins the broken text. The port runs at 1200 baud: by its nominal rate
// the line needs minutes for what the device holds, so the mark is still
// owed when the port closes.
TEST_F(WholeFrame, AHandedEndMarkStaysOwedWhileTheLineHoldsIt) {
  const QString slowLine = lineMode(1200);
  for (int toggle = 0; toggle < 2; ++toggle) {
    const qsizetype before = window.portOpened.size();
    thread.PostOpenPort(target(), ptyPath, slowLine);
    ASSERT_TRUE(waitFor([&] { return window.portOpened.size() > before; }));
  }
  ASSERT_TRUE(window.portOpened.last());
  ASSERT_TRUE(settledState().m_bOpen);
  // The reader pauses after 6000 bytes, longer than the write's stall
  // bound (the time-out, and as much again for what the device may hold
  // out of sight: at this rate any burst the device took needs more than
  // a time-out), and reads on while the end mark waits for room: the mark
  // goes into the device behind the kilobytes it holds.
  thread.SetTimeoutMs(static_cast<unsigned>(ms(1500)));
  fake.setTerminalReadRate(static_cast<int>(rate(4000)));
  fake.pauseTerminalReading(6000, static_cast<int>(ms(3400)));
  sendProgram();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return textReply().has_value(); }, 30s));
  ASSERT_EQ(textReply()->reply.m_answerCut, AnswerCut::FrameGivenUp);
  // The device still holds much of the text.
  EXPECT_LT(fake.received().size(), 14000);
  for (int toggle = 0; toggle < 2; ++toggle) {
    const qsizetype before = window.portOpened.size();
    thread.PostOpenPort(target(), ptyPath, slowLine);
    ASSERT_TRUE(waitFor([&] { return window.portOpened.size() > before; }));
  }
  ASSERT_TRUE(window.portOpened.last());
  runJob("NEXT", {"1S"}, 30s);
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("1S"); }, 30s)) << fake.commands().size();
  const QList<QByteArray> wire = fake.commands();
  ASSERT_GE(wire.size(), 2);
  EXPECT_TRUE(wire.at(wire.size() - 2).startsWith("\x06\x17HOLD"));
  EXPECT_FALSE(wire.at(wire.size() - 2).endsWith('\x04'));
  EXPECT_EQ(wire.last(), "1S");
  expectNoFrameJoined();
  const FakeDevice d = device();
  EXPECT_EQ(d.abandonedWrites, 1);
  EXPECT_FALSE(d.programs.contains("HOLD"));
}

// A text the device holds kilobytes of when its answer wait times out (a
// reader that pauses far longer than the time-out): the time-out neither
// drops what the device holds nor reopens the port, so the controller
// still reads the text whole, every byte in order, the port stays open,
// and the text's answer, when it comes, is told as the text's.
TEST_F(WholeFrame, ATimeOutDropsNothingTheDeviceHoldsOfTheText) {
  // Some 18 KB: about what the terminal holds, so that the text goes into
  // the device nearly whole, and a pause that outlasts the reader's pace,
  // the time-out and the late answer's wait.
  constexpr int kHeldLines = 560;
  constexpr int kReadRate = 4000;
  fake.setTerminalReadRate(static_cast<int>(rate(kReadRate)));
  // After a second's reading.
  fake.pauseTerminalReading(kReadRate, static_cast<int>(ms(10000)));
  QList<unsigned char> late;
  QObject::connect(&thread, &CComThread::unansweredTextAnswered, &window,
                   [&late](unsigned char status) { late.append(status); });
  const qsizetype opens = window.portOpened.size();
  sendProgram(kHeldLines);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return textReply().has_value(); }, 30s));
  EXPECT_EQ(textReply()->status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(textReply()->reply.m_answerCut, AnswerCut::FrameUnanswered);
  // The time-out came while the device still held much of the text.
  EXPECT_LT(fake.received().size(), programText(kHeldLines).size() - 4096);
  const QByteArray sent = programText(kHeldLines);
  ASSERT_TRUE(waitFor([&] { return fake.received().contains(sent); }, 30s))
      << fake.received().size() << " of " << sent.size() << " bytes";
  EXPECT_EQ(expectTextInOrder(kHeldLines), sent.size());
  EXPECT_TRUE(settledState().m_bOpen);
  EXPECT_EQ(window.portOpened.size(), opens);
  const FakeDevice d = device();
  EXPECT_EQ(d.abandonedWrites, 0);
  EXPECT_EQ(d.programs.value("HOLD"), storedLines(kHeldLines));
  EXPECT_TRUE(waitFor([&] { return !late.isEmpty(); }, 10s));
  EXPECT_EQ(late, QList<unsigned char>({JOB_STATUS_ACK}));
}

// A text of some 19 KB, more than the terminal holds, to a controller that
// reads 3000 characters a second: the device fills at once and then takes
// the rest at the reader's pace, and the answer wait covers what it still
// holds at that pace (some 6.5 s, where the line's nominal rate would need
// 1.7 s): the text is answered, never called unanswered, at either
// time-out.
class WholeFrameAtTheReadersPace : public WholeFrame, public testing::WithParamInterface<unsigned> {};

TEST_P(WholeFrameAtTheReadersPace, IsAnsweredWithinItsWait) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(GetParam())));
  fake.setTerminalReadRate(static_cast<int>(rate(3000)));
  constexpr int kLines19K = 600;
  sendProgram(kLines19K);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return textReply().has_value(); }, 30s));
  EXPECT_EQ(textReply()->status, JOB_STATUS_ACK);
  EXPECT_EQ(textReply()->reply.m_answerCut, AnswerCut::None);
  EXPECT_EQ(device().programs.value("HOLD"), storedLines(kLines19K));
  expectNoFrameJoined();
}

INSTANTIATE_TEST_SUITE_P(TimeOuts, WholeFrameAtTheReadersPace, testing::Values(1000u, 2000u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return "TimeOut" + std::to_string(info.param) + "Ms";
                         });

// The same text to a reader that pauses 8 s inside it: the text is reported
// unanswered (the pause outlasts the pace it showed and the time-out), its
// answer, when the reader has read on, is told as the text's, once, and
// the poll that follows gets its own answer: posted after the text's
// answer, or right after the report, when it waits for the text's answer
// before it goes out behind the text.
struct LateCase {
  const char* name;
  bool pollBeforeTheAnswer;
};
void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class WholeFrameAnsweredLate : public WholeFrame, public testing::WithParamInterface<LateCase> {};

TEST_P(WholeFrameAnsweredLate, TheAnswerIsTheTextsAndThePollKeepsItsOwn) {
  fake.addCommand("3P20R", [](const QRegularExpressionMatch&, FakeDevice&) { return FakeAnswer{kFakeAck, "4711"}; });
  fake.setTerminalReadRate(static_cast<int>(rate(3000)));
  fake.pauseTerminalReading(3000, static_cast<int>(ms(8000)));
  QList<unsigned char> late;
  QObject::connect(&thread, &CComThread::unansweredTextAnswered, &window,
                   [&late](unsigned char status) { late.append(status); });
  constexpr int kLines19K = 600;
  sendProgram(kLines19K);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return textReply().has_value(); }, 30s));
  EXPECT_EQ(textReply()->status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(textReply()->reply.m_answerCut, AnswerCut::FrameUnanswered);
  const QByteArray sent = programText(kLines19K);
  EXPECT_FALSE(fake.received().contains(sent));
  EXPECT_TRUE(late.isEmpty());
  if (!GetParam().pollBeforeTheAnswer) {
    ASSERT_TRUE(waitFor([&] { return !late.isEmpty(); }, 30s));
    EXPECT_TRUE(fake.received().contains(sent));
  }
  const JobResult poll = runJob("POLL", {"3P20R"}, 40s);
  EXPECT_EQ(poll.status, JOB_STATUS_ACK);
  EXPECT_EQ(poll.reply.value(1), "4711");
  ASSERT_TRUE(waitFor([&] { return !late.isEmpty(); }, 10s));
  EXPECT_EQ(late, QList<unsigned char>({JOB_STATUS_ACK}));
  // On the wire: the text, whole, then the poll.
  const QList<QByteArray> wire = fake.commands();
  ASSERT_GE(wire.size(), 2);
  EXPECT_TRUE(wire.at(wire.size() - 2).startsWith("\x06\x17HOLD"));
  EXPECT_TRUE(wire.at(wire.size() - 2).endsWith('\x04'));
  EXPECT_EQ(wire.last(), "3P20R");
  expectNoFrameJoined();
  EXPECT_EQ(device().programs.value("HOLD"), storedLines(kLines19K));
  // Nothing more is told of it.
  settledState();
  EXPECT_EQ(late.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Polls, WholeFrameAnsweredLate,
                         testing::Values(LateCase{"PollAfterTheAnswer", false}, LateCase{"PollRightAfterTheReport", true}),
                         [](const testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// The text of some 19 KB is taken by the device at once and read whole by
// the controller, which answers it late (5.5 s after it came), in order
// with what follows; a stop posted inside the text: the text is reported
// unanswered once the stop has waited two time-outs for its answer, and
// the stop goes out behind it. The first frame the stop's exchange reads
// is the text's answer: told as the text's, never taken as a stop's. A
// controller that answers the stops has them confirmed by their own
// answers; one that does not leaves them unconfirmed.
struct StopAfterTextCase {
  const char* name;
  bool stopsAnswered;
};
void PrintTo(const StopAfterTextCase& c, std::ostream* os) { *os << c.name; }

class WholeFrameStoppedUnanswered : public WholeFrame, public testing::WithParamInterface<StopAfterTextCase> {};

TEST_P(WholeFrameStoppedUnanswered, TheTextsAnswerReadByTheStopIsTheTexts) {
  constexpr int kLines19K = 600;
  fake.faultOnCommandStarting(QByteArray("\x06\x17HOLD"), {FakeFault::Late, static_cast<int>(ms(5500)), {}, 0, true});
  if (!GetParam().stopsAnswered)
    fake.addCommand("[12]S", [](const QRegularExpressionMatch&, FakeDevice&) { return std::optional<FakeAnswer>(); });
  QList<unsigned char> late;
  QObject::connect(&thread, &CComThread::unansweredTextAnswered, &window,
                   [&late](unsigned char status) { late.append(status); });
  sendProgram(kLines19K);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return textBegun(); }, 10s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  const auto stopReply = [&]() -> std::optional<JobResult> {
    for (const JobResult& result : window.jobs)
      if (result.reply.value(0) == "STOP") return result;
    return std::nullopt;
  };
  ASSERT_TRUE(waitFor([&] { return stopReply().has_value(); }, 30s));
  ASSERT_TRUE(textReply().has_value());
  EXPECT_EQ(textReply()->reply.m_answerCut, AnswerCut::FrameUnanswered);
  ASSERT_TRUE(waitFor([&] { return !late.isEmpty(); }, 10s)) << "the text's answer was not told";
  EXPECT_EQ(late, QList<unsigned char>({JOB_STATUS_ACK}));
  const QList<QByteArray> wire = fake.commands();
  const qsizetype stopAt = wire.indexOf("1S");
  ASSERT_GE(stopAt, 1);
  EXPECT_TRUE(wire.at(stopAt - 1).startsWith("\x06\x17HOLD"));
  EXPECT_EQ(wire.mid(stopAt, 2), QList<QByteArray>({"1S", "2S"}));
  if (GetParam().stopsAnswered) {
    EXPECT_EQ(stopReply()->status, JOB_STATUS_ACK);
    EXPECT_FALSE(thread.HasUnconfirmedStops());
  } else {
    EXPECT_NE(stopReply()->status, JOB_STATUS_ACK);
    EXPECT_TRUE(thread.HasUnconfirmedStops());
  }
  expectNoFrameJoined();
  EXPECT_EQ(device().programs.value("HOLD"), storedLines(kLines19K));
  settledState();
  EXPECT_EQ(late.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Stops, WholeFrameStoppedUnanswered,
                         testing::Values(StopAfterTextCase{"StopsAnswered", true},
                                         StopAfterTextCase{"StopsUnanswered", false}),
                         [](const testing::TestParamInfo<StopAfterTextCase>& info) { return std::string(info.param.name); });

// A text of some 19 KB the controller never answers: once it is reported
// unanswered the link says that it listens for its answer, and until when
// (the text at the slowest pace a line is taken to go, and two time-outs).
// The user's sending again ends that: the poll posted then goes out after a
// settle, not when the listening would have ended, and gets its own answer.
TEST_F(WholeFrame, TheListeningForATextsAnswerShowsAndEndsWhenTheUserSendsAgain) {
  constexpr int kLines19K = 600;
  fake.faultOnCommandStarting(QByteArray("\x06\x17HOLD"), {FakeFault::NoAnswer});
  fake.addCommand("3P20R", [](const QRegularExpressionMatch&, FakeDevice&) { return FakeAnswer{kFakeAck, "4711"}; });
  sendProgram(kLines19K);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return textReply().has_value(); }, 30s));
  ASSERT_EQ(textReply()->reply.m_answerCut, AnswerCut::FrameUnanswered);
  // A sixteenth of the line's nominal rate at the slowest.
  const qint64 listenMs = programText(kLines19K).size() * 1000 * 16 / nominalBytesPerSecond() + 2 * ms(kTimeoutMs);
  const qint64 leftMs = thread.State().m_textAnswerListenUntil.remainingTime();
  EXPECT_GT(leftMs, listenMs - ms(5000));
  EXPECT_LE(leftMs, listenMs + 100);

  QElapsedTimer clock;
  clock.start();
  thread.EndTextAnswerListening();
  EXPECT_LE(thread.State().m_textAnswerListenUntil.remainingTime(), ms(kTimeoutMs));
  const JobResult poll = runJob("POLL", {"3P20R"}, 10s);
  EXPECT_EQ(poll.status, JOB_STATUS_ACK);
  EXPECT_EQ(poll.reply.value(1), "4711");
  // A settle of the time-out and the poll's answer, with room for a loaded
  // machine; far below the listening's end.
  EXPECT_LT(clock.elapsed(), ms(4 * qint64(kTimeoutMs) + 2000));
  EXPECT_TRUE(thread.State().m_textAnswerListenUntil.hasExpired());
  const QList<QByteArray> wire = fake.commands();
  ASSERT_GE(wire.size(), 2);
  EXPECT_TRUE(wire.at(wire.size() - 2).startsWith("\x06\x17HOLD"));
  EXPECT_EQ(wire.last(), "3P20R");
}

// A text given up while the reader pauses, a stop waiting for it: nothing
// the device holds of the text is dropped, the text's end mark follows it
// once the reader reads on, and the stops follow that, in order, each a
// frame of its own.
TEST_F(WholeFrame, AGivenUpTextIsEndedBehindWhatTheDeviceHoldsAndTheStopsFollowInOrder) {
  constexpr int kLongLines = 2000;
  constexpr int kPauseAfter = 8000;
  fake.setTerminalReadRate(static_cast<int>(rate(16000)));
  fake.pauseTerminalReading(kPauseAfter, static_cast<int>(ms(2500)));
  sendProgram(kLongLines);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([&] { return fake.received().size() >= kPauseAfter; }, 10s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("2S"); }, 30s)) << fake.commands().size();
  ASSERT_TRUE(textReply().has_value());
  EXPECT_EQ(textReply()->reply.m_answerCut, AnswerCut::FrameGivenUp);
  const QList<QByteArray> wire = fake.commands();
  const qsizetype stopAt = wire.indexOf("1S");
  ASSERT_GE(stopAt, 1);
  EXPECT_TRUE(wire.at(stopAt - 1).startsWith("\x06\x17HOLD"));
  EXPECT_FALSE(wire.at(stopAt - 1).endsWith('\x04'));
  EXPECT_EQ(wire.mid(stopAt), QList<QByteArray>({"1S", "2S"}));
  expectNoFrameJoined();
  // The reader had read 8000 bytes when it paused; what the device held for
  // it then (kilobytes) came after the pause, not dropped.
  EXPECT_GT(expectTextInOrder(kLongLines), kPauseAfter + 4096);
  const FakeDevice d = device();
  EXPECT_TRUE(d.writeViolations.isEmpty()) << d.writeViolations.join(' ').toStdString();
  EXPECT_EQ(d.abandonedWrites, 1);
}

}  // namespace
}  // namespace linktest
