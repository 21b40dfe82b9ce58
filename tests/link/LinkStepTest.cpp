// The link keeps step with the controller: an answer that comes after its
// command has timed out, bytes after an answer's end, a second answer in
// one read never make a later command take an answer that is not its own;
// a long program the line carries slower than its nominal rate still comes
// whole. The real worker against the fake controller on a pseudo-terminal
// and on loopback TCP, with jobs back to back as a transfer posts them.

#include "LinkTestSupport.h"

#include "link/LongAnswer.h"

#include <QElapsedTimer>

#include <iostream>

namespace linktest {
namespace {

using namespace std::chrono_literals;

constexpr int kTimeoutMs = 300;  // LinkFixture's
constexpr int kJobs = 12;
constexpr int kCommandsPerJob = 3;

// Register n holds "v<n>"; job k (from 0) reads registers 3k + 1 to 3k + 3.
QStringList jobCommands(int job) {
  QStringList commands;
  for (int i = 1; i <= kCommandsPerJob; ++i) commands << QStringLiteral("R%1R").arg(job * kCommandsPerJob + i);
  return commands;
}

QStringList jobAnswers(int job) {
  QStringList answers;
  for (int i = 1; i <= kCommandsPerJob; ++i) answers << QStringLiteral("v%1").arg(job * kCommandsPerJob + i);
  return answers;
}

QString jobName(int job) { return QStringLiteral("JOB%1").arg(job); }

std::unique_ptr<JobRequest> jobRequest(int job) {
  return std::make_unique<JobRequest>(QStringList{jobName(job)} + jobCommands(job));
}

struct StepCase {
  const char* name;
  // Arms the fault on the fake before the first job.
  std::function<void(FakeController&, const LinkCase&)> arm;
  int failingJob;  // the one job that fails (-1: none)
  // What the link has dropped for it, once the jobs are through.
  std::function<bool(const LinkState&)> dropped;
  // Why the failing job failed, as its reply says.
  AnswerCut cut = AnswerCut::None;
};

void PrintTo(const StepCase& step, std::ostream* out) { *out << step.name; }

// The first command of job 2 ("R7R") meets the fault.
const StepCase kSteps[] = {
    // The whole answer comes 50 ms after its time-out, and the controller
    // answers every later command in order after it: a command sent before
    // it came would take it.
    {"WholeAnswerJustAfterItsTimeOut",
     [](FakeController& fake, const LinkCase&) {
       fake.faultOnCommand("R7R", {FakeFault::Late, kTimeoutMs + 50, {}, 0, true});
     },
     2,
     [](const LinkState& state) { return state.m_nLateInputBytes >= 5; }},
    {"WholeAnswer150MsAfterItsTimeOut",
     [](FakeController& fake, const LinkCase&) {
       fake.faultOnCommand("R7R", {FakeFault::Late, kTimeoutMs + 150, {}, 0, true});
     },
     2,
     [](const LinkState& state) { return state.m_nLateInputBytes >= 5; }},
    // A byte after the end mark of every answer, in the same write.
    {"AByteAfterEveryEndMark",
     [](FakeController& fake, const LinkCase&) { fake.setStandingFault({FakeFault::Trailer, 0, "X"}); }, -1,
     [](const LinkState& state) { return state.m_nDroppedInputBytes == kJobs * kCommandsPerJob; }},
    // A stale answer and the command's own in one write: which is this
    // command's cannot be told, so it fails.
    {"TwoAnswersInOneRead",
     [](FakeController& fake, const LinkCase& link) {
       fake.faultOnCommand("R7R", {FakeFault::Prefix, 0, "\x02\x06stale" + frameEnd(link)});
     },
     2, [](const LinkState& state) { return state.m_nTrailingInputBytes >= 5; }, AnswerCut::OutOfStep},
};

class KeepingStep : public LinkFixture, public testing::WithParamInterface<std::tuple<LinkCase, StepCase>> {};

TEST_P(KeepingStep, EveryLaterJobGetsItsOwnAnswers) {
  const auto& [link, step] = GetParam();
  startLink(link);
  fake.withDevice([](FakeDevice& device) {
    for (int n = 1; n <= kJobs * kCommandsPerJob; ++n) device.registers[n] = "v" + QByteArray::number(n);
  });
  step.arm(fake, link);
  // Back to back, as a transfer chain posts them: each reply posts the
  // next job before it returns.
  int posted = 1;
  window.onJob = [&](const JobResult&) {
    if (posted == kJobs) return;
    thread.PostJob(target(), jobRequest(posted));
    ++posted;
  };
  thread.PostJob(target(), jobRequest(0));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == kJobs; }, 30s));

  for (int job = 0; job < kJobs; ++job) {
    SCOPED_TRACE(job);
    const JobResult& result = window.jobs[job];
    if (job == step.failingJob) {
      EXPECT_EQ(result.status, JOB_STATUS_LINK_ERROR);
      EXPECT_EQ(result.reply, JobReply({jobName(job)}));
      EXPECT_EQ(result.reply.m_answerCut, step.cut);
      continue;
    }
    EXPECT_EQ(result.status, JOB_STATUS_ACK);
    EXPECT_EQ(result.reply, JobReply(QStringList{jobName(job)} + jobAnswers(job)));
    EXPECT_EQ(result.reply.m_answerStatus, QByteArray(kCommandsPerJob, char(JOB_STATUS_ACK)));
  }
  EXPECT_TRUE(waitFor([&, &step = step] { return step.dropped(settledState()); }));
}

INSTANTIATE_TEST_SUITE_P(Links, KeepingStep, testing::Combine(testing::ValuesIn(kLinks), testing::ValuesIn(kSteps)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// After a failed command the next one waits for the line to fall quiet; a
// peer that never does holds it back twice the settle time (the time-out)
// at most, then the command goes out into the flood.
class SettlingLine : public LinkFixture, public testing::WithParamInterface<LinkCase> {
 protected:
  SettlingLine() : LinkFixture(4) {}
};

TEST_P(SettlingLine, IsBoundedWhenThePeerNeverFallsQuiet) {
  startLink(GetParam());
  fake.queueFault({FakeFault::NoAnswer});
  EXPECT_EQ(runJob("SILENT", {"S"}).status, JOB_STATUS_LINK_ERROR);
  fake.flood(4 * 1024 * 1024 * 1024LL);
  ASSERT_TRUE(waitFor([&] { return settledState().m_nLateInputBytes > 0; }));
  const qsizetype framesBefore = fake.frameCount();
  QElapsedTimer clock;
  clock.start();
  // The answer may or may not get through the filler before the receive
  // limit; the command goes out either way.
  runJob("DURING", {"S"}, 10s);
  // At most twice the settle time, then the command's own time-out.
  EXPECT_LT(clock.elapsed(), ms(3 * kTimeoutMs) + 3000);
  // The reply may come (by the receive limit) before the fake has read the
  // command among its own filler.
  EXPECT_TRUE(waitFor([&] { return fake.frameCount() == framesBefore + 1; }));
  fake.stop();
}

INSTANTIATE_TEST_SUITE_P(Links, SettlingLine, testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

// A program read back whole (ZRB/YKD) that the controller sends slower than
// the line's nominal rate: a UART within its tolerance, or a controller
// that pauses between lines. A pseudo-terminal carries bytes at once
// whatever its rate, so the port is set to the rate the deadline is
// reckoned at and the fake paces the program at a share of it.
struct PaceCase {
  const char* name;
  int percent;
};

void PrintTo(const PaceCase& pace, std::ostream* out) { *out << pace.name; }

class PacedProgram : public LinkFixture, public testing::WithParamInterface<PaceCase> {};

TEST_P(PacedProgram, ComesWholeAndTheNextJobGetsItsOwnAnswer) {
  constexpr qint32 kNominalRate = 230400;
  // Longer than the serial receive limit, so that the announced size sets
  // the deadline, and long enough that at 60 % of the rate it outlasts the
  // line time plus the time-out. The time-out leaves room for a loaded
  // machine that holds a thread back for a moment.
  constexpr int kLines = 3000;
  constexpr qint64 kProgramTimeoutMs = 2000;
  startLink(kZrbPty, QString::number(kNominalRate) + ", n, 8, 1", kProgramTimeoutMs);
  QByteArray program;
  for (int line = 0; line < kLines; ++line) program += QByteArray("MOVE " + QByteArray::number(line)).leftJustified(32, ' ');
  fake.addCommand("J", [program](const QRegularExpressionMatch&, FakeDevice&) { return FakeAnswer{kFakeAck, program}; });
  const qint64 charactersPerSecond = kNominalRate / 10 * GetParam().percent / 100;
  fake.queueFault({FakeFault::Paced, 20, {}, charactersPerSecond});
  thread.SetReadUntilLf(true, program.size());
  QElapsedTimer clock;
  clock.start();
  const JobResult received = runJob("ZRB_PROG_RCV_3", {"J"}, 30s);
  // The link is judged against the gaps the controller really left on the
  // line: a busy machine can hold the fake's writing thread back longer
  // than the time-out, and then the receive rightly fails. Otherwise it
  // comes whole.
  const qint64 longestGap = fake.longestOutputGapMs();
  if (longestGap > kProgramTimeoutMs) {
    std::cerr << "[ NOTE     ] the machine held the fake controller back " << longestGap
              << " ms, longer than the time-out: the receive may fail\n";
  } else {
    EXPECT_EQ(received.status, JOB_STATUS_ACK) << "longest gap the controller made: " << longestGap << " ms";
  }
  if (received.status == JOB_STATUS_ACK) {
    EXPECT_EQ(received.reply.value(1), QString::fromLatin1(program));
    // The fake kept its pace: the program took at least the time it allows.
    EXPECT_GE(clock.elapsed(), qint64(program.size()) * 1000 / charactersPerSecond - 100);
  }

  EXPECT_EQ(runJob("NEXT", {"1P3R"}).reply, JobReply({"NEXT", "4000"}));
}

INSTANTIATE_TEST_SUITE_P(Paces, PacedProgram,
                         testing::Values(PaceCase{"At60Percent", 60}, PaceCase{"At98Percent", 98}),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest program the link takes comes whole; the transfer refuses a
// longer announcement before it asks for the program.
using LargestProgram = LinkFixture;

TEST_F(LargestProgram, TheLargestAnnouncedComesWhole) {
  startLink(kZrbPty);
  const QByteArray program(kLongAnswerMaxAnnounced, 'p');
  fake.addCommand("J", [program](const QRegularExpressionMatch&, FakeDevice&) { return FakeAnswer{kFakeAck, program}; });
  thread.SetReadUntilLf(true, program.size());
  const JobResult received = runJob("ZRB_PROG_RCV_3", {"J"}, 60s);
  EXPECT_EQ(received.status, JOB_STATUS_ACK);
  EXPECT_EQ(received.reply.value(1).size(), program.size());
  EXPECT_EQ(received.reply.value(1), QString::fromLatin1(program));
}

}  // namespace
}  // namespace linktest
