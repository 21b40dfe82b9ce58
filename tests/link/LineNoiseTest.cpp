// Answers read from their STX, and waits that a peer cannot stretch: the
// real worker against the fake controller on a pseudo-terminal and on
// loopback TCP. Line noise before an answer and the late tail of an answer
// that timed out never become an answer; a trickle ends at its deadline, or
// at its time-out when its bytes never form a program line.

#include "LinkTestSupport.h"
#include "support/ScriptedDialogs.h"
#include "LinkTransport.h"
#include "link/LongAnswer.h"

#include <QElapsedTimer>

namespace linktest {
namespace {

using namespace std::chrono_literals;

// The answer time-out of these tests (LinkFixture's).
constexpr qint64 kTimeoutMs = 300;

// ---- Line noise and late tails ----

struct NoiseCase {
  const char* name;
  // Faults of the first frames, in order; the others are answered cleanly.
  std::function<QList<FakeFault>(const LinkCase&)> faults;
  bool firstFails;       // the first job times out (its answer's tail comes late)
  qint64 strayBytes;     // dropped before an answer's STX (-1: not counted here)
};

constexpr int kLateTailMs = int(kTimeoutMs) + 100;

const NoiseCase kNoiseCases[] = {
    {"OneStrayByte", [](const LinkCase&) { return QList<FakeFault>{{FakeFault::Prefix, 0, "Z"}}; }, false, 1},
    // A zero byte, CR LF (the ZRB/YKD event character), NAK and ACK: none
    // of it is the answer's.
    {"SeveralStrayBytes",
     [](const LinkCase&) {
       return QList<FakeFault>{{FakeFault::Prefix, 0, QByteArray("\xff\x00Z\r\n\x15\x06", 7)}};
     },
     false, 7},
    // A lone frame end on its own, the answer after it.
    {"LoneFrameEnd",
     [](const LinkCase& link) { return QList<FakeFault>{{FakeFault::Prefix, 60, frameEnd(link)}}; }, false,
     -1},
    // The first answer times out with its frame end missing; the end comes
    // late, while the next job waits for its answer (which comes half a
    // time-out after its command, so that a machine that holds the fake
    // back does not make it time out too).
    {"LateFrameEndAfterATimeout",
     [](const LinkCase& link) {
       return QList<FakeFault>{{FakeFault::LateTail, kLateTailMs, {}, frameEnd(link).size()},
                               {FakeFault::Late, int(kTimeoutMs) / 2}};
     },
     true, -1},
    {"LateDataAndFrameEndAfterATimeout",
     [](const LinkCase& link) {
       return QList<FakeFault>{{FakeFault::LateTail, kLateTailMs, {}, frameEnd(link).size() + 1},
                               {FakeFault::Late, int(kTimeoutMs) / 2}};
     },
     true, -1},
};

void PrintTo(const NoiseCase& noise, std::ostream* out) { *out << noise.name; }

class LineNoise : public LinkFixture, public testing::WithParamInterface<std::tuple<LinkCase, NoiseCase>> {};

TEST_P(LineNoise, EveryJobGetsItsOwnStatusAndData) {
  const auto& [link, noise] = GetParam();
  startLink(link);
  const qint64 strayBefore = settledState().m_nStrayInputBytes;
  for (const FakeFault& fault : noise.faults(link)) fake.queueFault(fault);

  const JobResult first = runJob("FIRST", {"S"});
  if (noise.firstFails) {
    EXPECT_EQ(first.status, JOB_STATUS_LINK_ERROR);
    EXPECT_EQ(first.reply, JobReply({"FIRST"}));
  } else {
    EXPECT_EQ(first.status, JOB_STATUS_ACK);
    EXPECT_EQ(first.reply, JobReply({"FIRST", "2"}));
  }
  const JobResult second = runJob("SECOND", {"1P3R", "S"});
  EXPECT_EQ(second.status, JOB_STATUS_ACK);
  EXPECT_EQ(second.reply, JobReply({"SECOND", "4000", "2"}));
  EXPECT_EQ(second.reply.m_answerStatus, QByteArray("\x06\x06"));
  const JobResult third = runJob("THIRD", {"NOSUCH", "1P3R"});
  EXPECT_EQ(third.reply, JobReply({"THIRD", "", "4000"}));
  EXPECT_EQ(third.reply.m_answerStatus, QByteArray("\x15\x06"));

  if (noise.strayBytes >= 0) EXPECT_EQ(settledState().m_nStrayInputBytes - strayBefore, noise.strayBytes);
  else EXPECT_GT(settledState().m_nStrayInputBytes + settledState().m_nDroppedInputBytes, strayBefore);
}

INSTANTIATE_TEST_SUITE_P(Links, LineNoise, testing::Combine(testing::ValuesIn(kLinks), testing::ValuesIn(kNoiseCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// ---- Trickles ----

// Which arrivals restart a long answer's wait: its first bytes, then each
// run of a stride's bytes since the last restart.
struct RestartCase {
  const char* name;
  qsizetype stride;
  QList<qsizetype> chunks;
  QList<bool> restarts;
};

const RestartCase kRestartCases[] = {
    {"FirstBytesRestart", 32, {1}, {true}},
    {"SingleBytesUntilALine", 32, QList<qsizetype>(33, 1), [] {
       QList<bool> r(33, false);
       r[0] = r[32] = true;
       return r;
     }()},
    {"WholeLines", 32, {2, 32, 32, 40}, {true, true, true, true}},
    {"HalfLines", 32, {16, 16, 16, 16, 16}, {true, false, true, false, true}},
    // A chunk beyond a line counts for that line alone.
    {"ExcessIsNotCarried", 32, {1, 63, 1, 31}, {true, true, false, true}},
    {"NothingCameRestartsNothing", 32, {0, 1, 0}, {false, true, false}},
    {"StrideZeroEveryArrival", 0, {1, 1, 1}, {true, true, true}},
    {"StrideOneEveryArrival", 1, {1, 1, 1}, {true, true, true}},
};

void PrintTo(const RestartCase& c, std::ostream* out) { *out << c.name; }

class ArrivalRestartRule : public testing::TestWithParam<RestartCase> {};

TEST_P(ArrivalRestartRule, RestartsOnTheFirstBytesAndEachWholeRun) {
  const RestartCase& c = GetParam();
  detail::ArrivalRestarts restarts(c.stride);
  QList<bool> seen;
  for (const qsizetype chunk : c.chunks) seen.append(restarts.Arrived(chunk));
  EXPECT_EQ(seen, c.restarts);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrivalRestartRule, testing::ValuesIn(kRestartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The run a long answer must bring within a time-out: a program line, less
// only on a line too slow to carry one in half a time-out.
TEST(LongAnswerRestart, IsAProgramLineUnlessTheLineIsTooSlowForOne) {
  struct Case {
    qint64 charactersPerSecond;
    qint64 timeoutMs;
    qsizetype bytes;
  };
  const Case cases[] = {
      {11520, 300, 32},  // 115200 baud: 1728 characters in half a time-out
      {960, 300, 32},    // 9600 baud: 144
      {960, 5000, 32},
      {120, 300, 18},    // 1200 baud: 18 characters in 150 ms
      {30, 300, 4},      // 300 baud
      {30, 20, 1},       // never less than a byte
      {960, 0, 1},
      {0, 300, 32},      // rate not known
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongAnswerRestartBytes(c.charactersPerSecond, c.timeoutMs), c.bytes)
        << c.charactersPerSecond << " characters a second, time-out " << c.timeoutMs;
  }
  EXPECT_EQ(kLongAnswerLineBytes, 32);
}

// A peer that starts an answer (STX, ACK) and then trickles, never sending
// its end. A read-until-LF answer's wait restarts when the answer begins
// and then with every program line's worth of bytes, up to its overall
// deadline: twice the time the line needs for the largest answer (65535
// bytes) at the port's rate, plus the time-out. Bytes that come one at a
// time, or half a line within a time-out, never form a line: that wait
// ends at its time-out, at 115200 baud as at 9600, where the overall
// deadline would let it take 11.7 s and 137 s. Every other wait ends at its
// time-out.
struct TrickleCase {
  const char* name;
  LinkCase link;
  bool readUntilLf;
  const char* mode;
  int pieceMs;          // a piece every this long
  qint64 pieceBytes;    // of this many bytes
  qint64 lineMs;        // the line's share of the deadline (0: the time-out alone)
  AnswerCut cut;        // unless the machine held the fake back
};

// 65535 characters of 10 bits (8 data bits, 1 start and 1 stop bit), twice.
constexpr qint64 lineTimeMs(qint64 rate) { return 2 * ((65535LL * 10 * 1000 + rate - 1) / rate); }

const TrickleCase kTrickles[] = {
    // More than a line every 100 ms: only the overall deadline ends it.
    {"ZrbReadUntilLfLinesAt3000000", kZrbPty, true, "3000000, n, 8, 1", 100, 40, lineTimeMs(3000000),
     AnswerCut::Deadline},
    {"ZrbReadUntilLfLinesAt921600", kZrbPty, true, "921600, n, 8, 1", 100, 40, lineTimeMs(921600),
     AnswerCut::Deadline},
    {"ZrbReadUntilLfBytesAt115200", kZrbPty, true, "115200, n, 8, 1", 200, 1, 0, AnswerCut::None},
    {"ZrbReadUntilLfBytesAt9600", kZrbPty, true, "9600, n, 8, 1", 200, 1, 0, AnswerCut::None},
    {"ZrbReadUntilLfHalfLinesAt115200", kZrbPty, true, "115200, n, 8, 1", 200, 16, 0, AnswerCut::None},
    {"ZrbFramedAnswer", kZrbPty, false, "115200, n, 8, 1", 200, 1, 0, AnswerCut::None},
    {"QtvPty", kQtvPty, false, "115200, n, 8, 1", 200, 1, 0, AnswerCut::None},
    {"QtvTcp", kQtvTcp, false, "", 200, 1, 0, AnswerCut::None},
};

void PrintTo(const TrickleCase& trickle, std::ostream* out) { *out << trickle.name; }

// The time-out and the pieces' pace run at half their lengths; the line's
// time is the port's rate and stays what it is. A piece still comes every
// 50 ms at the least, far from what a thread's scheduling can blur.
class Trickle : public LinkFixture, public testing::WithParamInterface<TrickleCase> {
 protected:
  Trickle() : LinkFixture(2) {}
};

TEST_P(Trickle, EndsAtItsDeadlineAndTheNextJobRuns) {
  const TrickleCase& trickle = GetParam();
  startLink(trickle.link, QString::fromLatin1(trickle.mode));
  const qint64 timeoutMs = ms(kTimeoutMs);
  const int pieceMs = static_cast<int>(ms(trickle.pieceMs));
  const qint64 deadlineMs = trickle.lineMs + timeoutMs;
  // Far more pieces than the deadline lets through: 20 s of them.
  const QByteArray bytes = "\x02\x06" + QByteArray(20000 / pieceMs * trickle.pieceBytes, 'x');
  fake.queueFault({FakeFault::Trickle, pieceMs, bytes, trickle.pieceBytes});
  thread.SetReadUntilLf(trickle.readUntilLf);
  QElapsedTimer clock;
  clock.start();
  const JobResult cut = runJob("TRICKLE", {"J"});
  const qint64 elapsed = clock.elapsed();
  EXPECT_EQ(cut.status, JOB_STATUS_LINK_ERROR);
  // A machine that held the fake back longer than the time-out between two
  // pieces made a real gap: the wait then rightly ends at its time-out.
  if (fake.longestOutputGapMs() <= timeoutMs) {
    EXPECT_EQ(cut.reply.m_answerCut, trickle.cut);
    EXPECT_GE(elapsed, deadlineMs - 20);
  }
  // The trickle would last 20 s; a loaded machine delivers the reply late.
  EXPECT_LT(elapsed, deadlineMs + 5000);
  const LinkState state = settledState();
  EXPECT_TRUE(state.m_bTimedOut);
  EXPECT_FALSE(state.m_bReadUntilLf);

  const JobResult next = runJob("NEXT", {"S"});
  EXPECT_EQ(next.status, JOB_STATUS_ACK);
  EXPECT_EQ(next.reply, JobReply({"NEXT", "2"}));
}

INSTANTIATE_TEST_SUITE_P(Links, Trickle, testing::ValuesIn(kTrickles),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's stop does not wait behind a long answer: the wait ends, the
// stop goes out and is answered, and the cut answer says it was stopped.
using StopDuringALongAnswer = LinkFixture;

TEST_F(StopDuringALongAnswer, EndsItsWaitAndTheStopGoesOut) {
  ScriptedDialogs dialogs;
  startLink({"ZrbPty", Road::Pty, CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd});
  // A line's worth and more every 100 ms: the answer goes on until stopped.
  fake.queueFault({FakeFault::Trickle, 100, "\x02\x06" + QByteArray(8000, 'x'), 40});
  QList<int> positions;
  QObject::connect(&thread, &CComThread::progressPosition, &window,
                   [&positions](int position) { positions.append(position); });
  thread.SetReadUntilLf(true);
  QElapsedTimer clock;
  clock.start();
  thread.PostJob(target(), MakeJobRequest("ZRB_PROG_RCV_3", {"J"}));
  ASSERT_TRUE(waitFor([&] { return positions.size() >= 2; }));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1P3R"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 15s));
  // Far sooner than the 11.7 s the line would be given at 115200 baud.
  EXPECT_LT(clock.elapsed(), 6000);
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(window.jobs[0].reply.m_answerCut, AnswerCut::Stopped);
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_ACK);
  EXPECT_EQ(window.jobs[1].reply, JobReply({"STOP", "4000"}));
  // The receive was cut after its STX: the rest of it can never read as a
  // frame, so the one frame that came is the stop's, counted at once; the
  // user is told nothing more.
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"J", "1P3R"}));
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
}

// A program receive still waiting in the queue when the user stops is not
// begun: the program is not asked for (the controller would send it while
// the stop waits), the stop goes out next, and the receive replies that it
// was stopped.
TEST_F(StopDuringALongAnswer, AReceiveQueuedBeforeTheStopIsNotBegun) {
  // The time-out is not what is tried here: long enough that the slow
  // answer never reaches it on a busy machine.
  startLink(kZrbPty, QStringLiteral("115200, n, 8, 1"), 5000);
  // The command on the wire when the user stops answers after a while.
  fake.queueFault({FakeFault::Late, 150});
  thread.PostJob(target(), MakeJobRequest("BUSY", {"S"}));
  // The command is on the wire: it began before the stop (one still queued
  // when the stop comes is older than the stop and is not sent at all).
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("S"); }, 5s));
  thread.SetReadUntilLf(true);
  thread.PostJob(target(), MakeJobRequest("ZRB_PROG_RCV_3", {"J"}));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1P3R"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 3; }));
  EXPECT_EQ(window.jobs[0].reply, JobReply({"BUSY", "2"}));
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(window.jobs[1].reply, JobReply({"ZRB_PROG_RCV_3"}));
  EXPECT_EQ(window.jobs[1].reply.m_answerCut, AnswerCut::Stopped);
  EXPECT_EQ(window.jobs[2].reply, JobReply({"STOP", "4000"}));
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"S", "1P3R"}));
  EXPECT_FALSE(settledState().m_bReadUntilLf);

  // A receive posted after the stop runs as usual.
  thread.SetReadUntilLf(true);
  EXPECT_EQ(runJob("ZRB_PROG_RCV_3", {"1P3R"}).reply, JobReply({"ZRB_PROG_RCV_3", "4000"}));
}

// A program read until LF begins at its STX too: a lone frame end (ETX CR
// LF, the tail of an answer that timed out) before it does not end it.
TEST_F(StopDuringALongAnswer, ALongAnswerBeginsAtItsStx) {
  startLink(kZrbPty);
  QByteArray program;
  for (int line = 0; line < 300; ++line) program += QByteArray("LINE " + QByteArray::number(line)).leftJustified(32, ' ');
  fake.addCommand("J", [program](const QRegularExpressionMatch&, FakeDevice&) { return FakeAnswer{kFakeAck, program}; });
  fake.queueFault({FakeFault::Prefix, 60, "Z\x03\r\n"});
  thread.SetReadUntilLf(true);
  const JobResult result = runJob("ZRB_PROG_RCV_3", {"J"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply.value(1), QString::fromLatin1(program));
  EXPECT_EQ(settledState().m_nStrayInputBytes, 4);
}

// Once an answer has begun, an STX among its data is data: an answer that
// comes in two pieces, the second beginning with an STX, is kept whole.
class StxInsideAnAnswer : public LinkFixture, public testing::WithParamInterface<LinkCase> {};

TEST_P(StxInsideAnAnswer, IsData) {
  startLink(GetParam());
  fake.withDevice([](FakeDevice& device) { device.registers[9] = "AB\x02" "CD"; });
  // The frame STX ACK A B | STX C D ETX [CR LF] split in the middle.
  fake.queueFault({FakeFault::Split, 60});
  const JobResult result = runJob("STX_DATA", {"R9R"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply.value(1), QString::fromLatin1("AB\x02" "CD"));
  EXPECT_EQ(runJob("NEXT", {"1P3R"}).reply, JobReply({"NEXT", "4000"}));
}

INSTANTIATE_TEST_SUITE_P(Links, StxInsideAnAnswer, testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace linktest
