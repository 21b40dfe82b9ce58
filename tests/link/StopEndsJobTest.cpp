// A job a stop went into ends there: the user's stop is the last word on
// the line until the user gives a new command. Nothing of the job after
// the stop (the rest of a move, a run's start, a download) goes out, and
// its reply says that a stop went first. The real worker against the fake
// controller on a pseudo-terminal and on loopback TCP, the wire read.

#include "LinkTestSupport.h"

#include "support/ScriptedDialogs.h"

#include <algorithm>

namespace linktest {
namespace {

using namespace std::chrono_literals;

// Every answer comes this late: long enough for a stop to be posted while
// a command of the job waits, short enough that the stop's own wait does
// not cut it. How late it comes is measured against this test's own
// thread, which posts the stop meanwhile, and is not divided; the link's
// waits run at a third of their lengths, which leaves the stop's short
// wait (and the time-out) about as far beyond the answer as the answer is
// beyond the command.
constexpr int kAnswerDelayMs = 150;
constexpr unsigned kLinkTimeoutMs = 1000;

class StopEndsJob : public LinkFixture, public testing::WithParamInterface<LinkCase> {
 protected:
  StopEndsJob() : LinkFixture(3) {}

  void SetUp() override {
    LinkFixture::SetUp();
    startLink(GetParam(), QStringLiteral("115200, n, 8, 1"), kLinkTimeoutMs);
    if (HasFatalFailure()) return;
    for (const char* command : {"[0-9]S", "ST", "IFR", "QPE", "QP\\w+ N1A", "[0-9]A-?[0-9]+"}) {
      fake.addCommand(QString::fromLatin1(command), [](const QRegularExpressionMatch&, FakeDevice&) {
        return std::optional<FakeAnswer>(FakeAnswer{kFakeAck, {}});
      });
    }
    fake.withDevice([](FakeDevice& device) {
      for (const char* parameter : {"1P1", "1P2", "1P3", "2P3"}) device.parameters[parameter] = "7";
    });
    fake.setAnswerDelay(kAnswerDelayMs);
    fake.clearRecords();
  }
  bool onWire(const QByteArray& command) const { return fake.commands().contains(command); }
  const JobResult* replyTo(const QString& job) const {
    for (const JobResult& result : window.jobs) {
      if (result.reply.value(0) == job) return &result;
    }
    return nullptr;
  }
  // The job's first command is on the wire; the stop is posted while it
  // waits for its answer, and both replies come.
  void stopDuring(const QByteArray& first, const QStringList& stop) {
    ASSERT_TRUE(waitFor([&] { return onWire(first); }, 5s));
    thread.PostStopJob(target(), std::make_unique<JobRequest>(QStringList{"STOP"} + stop));
    ASSERT_TRUE(waitFor([&] { return replyTo("JOB") && replyTo("STOP"); }, span(20000)));
  }
  // The user's next command goes out, and only it: the job posted before
  // the stop left nothing behind that could still follow.
  void nextCommandAlone() {
    const qsizetype before = fake.commands().size();
    const JobResult next = runJob("NEXT", {"2P3R"});
    EXPECT_EQ(next.status, JOB_STATUS_ACK);
    EXPECT_EQ(fake.commands().mid(before), QList<QByteArray>({"2P3R"}));
  }
};

// A move of several commands: the stop goes out after the answer on the
// wire, and none of the job's later commands goes after it.
TEST_P(StopEndsJob, NothingOfAMoveGoesOutAfterTheStop) {
  thread.PostJob(target(), MakeJobRequest("JOB", {"1P1R", "1P2R", "1P3R", "1A5000"}));
  stopDuring("1P1R", {"1S"});
  if (HasFatalFailure()) return;
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P1R", "1S"}));
  const JobResult* job = replyTo("JOB");
  EXPECT_EQ(job->status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(job->reply.m_answerCut, AnswerCut::EndedForStop);
  EXPECT_EQ(job->reply, QStringList({"JOB", "7"})) << "the answer taken before the stop is kept";
  EXPECT_EQ(replyTo("STOP")->status, JOB_STATUS_ACK);
  nextCommandAlone();
}

// The stop is never answered: it is told, held and tried again, but the
// job it went into still sends nothing more.
TEST_P(StopEndsJob, NothingOfTheJobFollowsAStopThatIsNotConfirmed) {
  ScriptedDialogs dialogs;
  fake.addCommand(QStringLiteral("1S"), [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return std::nullopt;
  });
  thread.PostJob(target(), MakeJobRequest("JOB", {"1P1R", "1P2R", "1P3R", "1A5000"}));
  stopDuring("1P1R", {"1S"});
  if (HasFatalFailure()) return;
  const JobResult* job = replyTo("JOB");
  EXPECT_EQ(job->reply.m_answerCut, AnswerCut::EndedForStop);
  EXPECT_EQ(replyTo("STOP")->reply.m_answerCut, AnswerCut::StopNotConfirmed);
  // Let a retry of the stop come and go: it is still held, and nothing of
  // the job follows it.
  ASSERT_TRUE(waitFor([&] { return fake.commands().count("1S") >= 2; }, span(10000)));
  for (const char* command : {"1P2R", "1P3R", "1A5000"})
    EXPECT_FALSE(onWire(command)) << command << " went out after the stop";
}

// The run's own start, posted as the run posts it, with the run's stop
// posted while "ST" waits: the program is never started after the stop.
TEST_P(StopEndsJob, ARunsStartEndsAtTheRunsStop) {
  TransferLine(thread).PostJob(target(), MakeJobRequest("JOB", {"ST", "IFR", "QPRUN N1A"}));
  stopDuring("ST", {"QPE"});
  if (HasFatalFailure()) return;
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"ST", "QPE"}));
  EXPECT_EQ(replyTo("JOB")->reply.m_answerCut, AnswerCut::EndedForStop);
  EXPECT_TRUE(waitFor([&] { return !thread.TransferRuns(); }));
  nextCommandAlone();
}

// A chain of jobs, the next posted from the reply of the one before (as a
// parameter receive posts its reads after the axis count), with the user's
// stop between two of its jobs: the stop ended none of them, yet nothing
// of the chain goes out after it. The next job is refused unsent with the
// word of a job the stop went into; the user's next command goes.
enum class StopComes {
  BeforeTheNextIsPosted,  // while the first job's answer was awaited
  AfterTheNextIsPosted,   // the next job queued, not begun
};

class StopEndsChain : public StopEndsJob {
 protected:
  void runChain(StopComes when, bool asTransfer) {
    const auto post = [this, asTransfer](const QString& job, const QStringList& commands) {
      auto request = std::make_unique<JobRequest>(QStringList{job} + commands);
      if (asTransfer) TransferLine(thread).PostJob(target(), std::move(request));
      else thread.PostJob(target(), std::move(request));
    };
    window.onJob = [this, when, post](const JobResult& result) {
      if (result.reply.value(0) != "FIRST") return;
      if (when == StopComes::BeforeTheNextIsPosted) {
        post("JOB", {"1P2R", "1P3R", "1A5000"});
        return;
      }
      post("JOB", {"1P2R", "1P3R", "1A5000"});
      thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
    };
    post("FIRST", {"1P1R"});
    if (when == StopComes::BeforeTheNextIsPosted) {
      ASSERT_TRUE(waitFor([&] { return onWire("1P1R"); }, 5s));
      thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
    }
    ASSERT_TRUE(waitFor([&] { return replyTo("JOB") && replyTo("STOP"); }, span(20000)));
  }
  void expectChainEnded() {
    EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P1R", "1S"}));
    const JobResult* job = replyTo("JOB");
    EXPECT_EQ(job->status, JOB_STATUS_LINK_ERROR);
    EXPECT_EQ(job->reply.m_answerCut, AnswerCut::EndedForStop);
    EXPECT_EQ(job->reply, QStringList({"JOB"})) << "nothing of it was sent";
    EXPECT_EQ(job->reply.m_failedCommand, "1P2R");
    EXPECT_EQ(replyTo("STOP")->status, JOB_STATUS_ACK);
    EXPECT_TRUE(waitFor([&] { return !thread.TransferRuns(); }));
    nextCommandAlone();
  }
};

TEST_P(StopEndsChain, ATransfersNextJobAfterTheStopIsNotSent) {
  runChain(StopComes::BeforeTheNextIsPosted, true);
  if (HasFatalFailure()) return;
  expectChainEnded();
}

TEST_P(StopEndsChain, AWindowsNextJobQueuedBeforeTheStopIsNotSent) {
  runChain(StopComes::AfterTheNextIsPosted, false);
  if (HasFatalFailure()) return;
  expectChainEnded();
}

// A move the user gave just before the stop still waits in the worker's
// queue behind a poll when the stop overtakes it: it is older than the
// stop and never goes after it. The user's next command goes.
TEST_P(StopEndsChain, AUsersCommandQueuedBeforeTheStopIsNotSent) {
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P1R"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1P1R"); }, 5s));
  thread.PostJob(target(), MakeJobRequest("JOB", {"1A5000"}));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return replyTo("JOB") && replyTo("STOP") && replyTo("POLL"); }, span(20000)));
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P1R", "1S"}));
  const JobResult* job = replyTo("JOB");
  EXPECT_EQ(job->status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(job->reply.m_answerCut, AnswerCut::EndedForStop);
  EXPECT_EQ(job->reply, QStringList({"JOB"})) << "nothing of it was sent";
  EXPECT_EQ(replyTo("STOP")->status, JOB_STATUS_ACK);
  nextCommandAlone();
}

// A line typed in Direct mode just before the stop, still queued: it does
// not go after the stop either, and the link says it went unsent.
TEST_P(StopEndsChain, ASingleCommandQueuedBeforeTheStopIsNotSent) {
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P1R"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1P1R"); }, 5s));
  thread.PostSingleCommand(target(), "1A5000", {});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return !window.singles.isEmpty() && replyTo("STOP") && replyTo("POLL"); }, span(20000)));
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P1R", "1S"}));
  EXPECT_EQ(window.singles.first().first, JOB_STATUS_LINK_ERROR);
  const LinkState state = settledState();
  EXPECT_EQ(state.m_answerCut, AnswerCut::GaveWayToStop);
  EXPECT_TRUE(state.m_bCutCommandUnsent);
  nextCommandAlone();
}

// The receiver told that its chain ended may act on it anew (a panel sets
// itself up again): what it posts then goes, once, and is not refused for
// ever. A chain that posts a stop of its own (the run's halt before its
// next step) goes on under it.
TEST_P(StopEndsChain, WhatTheChainDoesOnTheWordOrAfterItsOwnStopGoes) {
  window.onJob = [this](const JobResult& result) {
    const QString job = result.reply.value(0);
    if (job == "FIRST") {
      thread.PostJob(target(), MakeJobRequest("JOB", {"1P2R"}));
      thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
    } else if (job == "JOB") {
      thread.PostJob(target(), MakeJobRequest("AGAIN", {"1P3R"}));
    } else if (job == "AGAIN") {
      thread.PostStopJob(target(), MakeJobRequest("HALT", {"1S"}));
      thread.PostJob(target(), MakeJobRequest("AFTER_HALT", {"2P3R"}));
    }
  };
  thread.PostJob(target(), MakeJobRequest("FIRST", {"1P1R"}));
  ASSERT_TRUE(waitFor([&] { return replyTo("AFTER_HALT") != nullptr; }, span(20000)));
  EXPECT_EQ(replyTo("JOB")->reply.m_answerCut, AnswerCut::EndedForStop);
  EXPECT_EQ(replyTo("AGAIN")->status, JOB_STATUS_ACK);
  EXPECT_EQ(replyTo("AFTER_HALT")->status, JOB_STATUS_ACK);
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P1R", "1S", "1P3R", "1S", "2P3R"}));
  EXPECT_EQ(std::count_if(window.jobs.begin(), window.jobs.end(),
                          [](const JobResult& r) { return r.reply.m_answerCut == AnswerCut::EndedForStop; }),
            1);
}

// A chain that waits between its jobs, and one whose next job is a long
// job (a program receive's, on the serial line): the wait is no new
// beginning, and the long job is refused as a job.
TEST_P(StopEndsChain, AWaitOrALongJobDoesNotCarryTheChainPastTheStop) {
  const bool longJob = GetParam().road == Road::Pty;
  window.onJob = [this](const JobResult& result) {
    if (result.reply.value(0) == "FIRST") TransferLine(thread).PostDelay(target(), 20);
  };
  window.onDelay = [this, longJob](unsigned) {
    TransferLine(thread).PostJob(target(), MakeJobRequest("JOB", {"1P2R", "1A5000"}));
    if (longJob) TransferLine(thread).PostLongJob(target(), MakeJobRequest("LONG", {"1P3R"}));
  };
  TransferLine(thread).PostJob(target(), MakeJobRequest("FIRST", {"1P1R"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1P1R"); }, 5s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor(
      [&] { return replyTo("JOB") && (!longJob || !window.longJobs.isEmpty()) && !thread.TransferRuns(); },
      span(20000)));
  EXPECT_EQ(window.delays, QList<unsigned>({20}));
  EXPECT_EQ(replyTo("JOB")->reply.m_answerCut, AnswerCut::EndedForStop);
  if (longJob) {
    EXPECT_EQ(window.longJobs.last().status, JOB_STATUS_LINK_ERROR);
    EXPECT_EQ(window.longJobs.last().reply.m_answerCut, AnswerCut::EndedForStop);
  }
  nextCommandAlone();
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P1R", "1S", "2P3R"}));
}

INSTANTIATE_TEST_SUITE_P(Links, StopEndsChain, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Links, StopEndsJob, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace linktest
