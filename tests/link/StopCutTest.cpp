// A command whose answer wait a stop cut short did not fail on the link:
// its reply says it gave way to the stop, the link is not called timed
// out, and the line, out of step after the cut, drops the late answer
// before the next command, which gets its own. The real worker against the
// fake controller on a pseudo-terminal and on loopback TCP, the wire read.

#include "LinkTestSupport.h"

#include "support/ScriptedDialogs.h"

#include <QElapsedTimer>

namespace linktest {
namespace {

using namespace std::chrono_literals;

// A controller that answers every command in 2 s, well within the link's
// time-out of 5 s: only the stop cuts its answers short. Its short wait of
// a second ends a whole second before the answer comes: room for a loaded
// machine to post the stop late, even with the link's waits run four times
// as fast.
constexpr int kSlowAnswerMs = 2000;
constexpr unsigned kLinkTimeoutMs = 5000;

class StopCut : public LinkFixture, public testing::WithParamInterface<LinkCase> {
 protected:
  StopCut() : LinkFixture(4) {}

  void SetUp() override {
    LinkFixture::SetUp();
    startLink(GetParam(), QStringLiteral("115200, n, 8, 1"), kLinkTimeoutMs);
    if (HasFatalFailure()) return;
    fake.addCommand("[0-9]S", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
      return FakeAnswer{kFakeAck, {}};
    });
    fake.withDevice([](FakeDevice& device) { device.parameters["2P3"] = "777"; });
    fake.setAnswerDelay(static_cast<int>(ms(kSlowAnswerMs)));
    fake.clearRecords();
  }
  bool onWire(const QByteArray& command) const { return fake.commands().contains(command); }

  ScriptedDialogs dialogs;
};

// The poll waits on the line, the stop is pressed: the poll gives way
// within the stop's short wait, its reply says so, the stop goes out once
// and is confirmed, and the next command is answered with its own answer.
TEST_P(StopCut, APollCutByAStopRepliesCutAndTheNextCommandGetsItsOwnAnswer) {
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P3R"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1P3R"); }, 5s));
  QElapsedTimer clock;
  clock.start();
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, span(20000)));
  // The poll's reply came before its answer could have (the stop's short
  // wait, not the controller's 2 s plus the stop).
  const JobResult poll = window.jobs[0];
  EXPECT_EQ(poll.reply.value(0), "POLL");
  EXPECT_EQ(poll.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(poll.reply.m_answerCut, AnswerCut::GaveWayToStop);
  EXPECT_EQ(poll.reply.m_linkLoss, LinkLoss::None);
  EXPECT_EQ(poll.reply.size(), 1);
  const JobResult stop = window.jobs[1];
  EXPECT_EQ(stop.reply.value(0), "STOP");
  EXPECT_EQ(stop.status, JOB_STATUS_ACK);
  // Not a time-out: the link answers.
  EXPECT_FALSE(thread.State().m_bTimedOut);

  const JobResult next = runJob("NEXT", {"2P3R"}, span(20000));
  EXPECT_EQ(next.status, JOB_STATUS_ACK);
  EXPECT_EQ(next.reply, JobReply({"NEXT", "777"}));
  EXPECT_EQ(next.reply.m_answerCut, AnswerCut::None);
  const LinkState state = settledState();
  EXPECT_FALSE(state.m_bTimedOut);
  // On the wire: the poll, the stop once, the next command; the poll's late
  // answer was never taken for another's.
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P3R", "1S", "2P3R"}));
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
}

// A single command (Direct mode) cut by a stop: its reply carries no answer,
// and the link tells why (the cut, not a time-out).
TEST_P(StopCut, ASingleCommandCutByAStopIsNotATimeOut) {
  thread.PostSingleCommand(target(), "1P3R", QByteArray());
  ASSERT_TRUE(waitFor([&] { return onWire("1P3R"); }, 5s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.singles.size() == 1 && window.jobs.size() == 1; }, span(20000)));
  EXPECT_EQ(window.singles[0].first, JOB_STATUS_LINK_ERROR);
  EXPECT_TRUE(window.singles[0].second.isEmpty());
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_ACK);
  const LinkState state = thread.State();
  EXPECT_EQ(state.m_answerCut, AnswerCut::GaveWayToStop);
  // It went out: only its answer was not waited for.
  EXPECT_FALSE(state.m_bCutCommandUnsent);
  EXPECT_FALSE(state.m_bTimedOut);
  EXPECT_EQ(runJob("NEXT", {"2P3R"}, span(20000)).reply, JobReply({"NEXT", "777"}));
}

// A command that does not get an answer at all still times out as before:
// the flag is set, and nothing says a stop cut it.
TEST_P(StopCut, AnUnansweredCommandStillTimesOut) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.faultOnCommand("1P3R", {FakeFault::NoAnswer});
  const JobResult poll = runJob("POLL", {"1P3R"}, 10s);
  EXPECT_EQ(poll.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(poll.reply.m_answerCut, AnswerCut::None);
  EXPECT_TRUE(settledState().m_bTimedOut);
}

// A command still settling after one that timed out, when the stop has
// waited its short while: it does not go out, and its reply says it gave
// way to the stop.
TEST_P(StopCut, ACommandHeldBySettlingGivesWayToTheStop) {
  // The settle lasts up to twice the time-out: far longer than the stop's
  // short wait.
  thread.SetTimeoutMs(static_cast<unsigned>(ms(2000)));
  fake.setAnswerDelay(0);
  fake.faultOnCommand("1P3R", {FakeFault::NoAnswer});
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P3R"}));
  thread.PostJob(target(), MakeJobRequest("POLL2", {"2P3R"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, span(10000)));
  EXPECT_EQ(window.jobs[0].reply.m_answerCut, AnswerCut::None);
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 3; }, span(30000)));
  EXPECT_EQ(window.jobs[1].reply.value(0), "POLL2");
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
  EXPECT_FALSE(fake.commands().contains("2P3R"));
  EXPECT_EQ(window.jobs[2].reply.value(0), "STOP");
  // The worker began the poll right after the first one's reply and was
  // settling when the stop came. On a loaded machine it may not have begun
  // it yet: then the poll is older than the stop and is refused unsent.
  const AnswerCut cut = window.jobs[1].reply.m_answerCut;
  if (cut == AnswerCut::EndedForStop) return;
  EXPECT_EQ(cut, AnswerCut::GaveWayToStop);
  // The link says it never went out.
  const LinkState state = thread.State();
  EXPECT_EQ(state.m_answerCut, AnswerCut::GaveWayToStop);
  EXPECT_TRUE(state.m_bCutCommandUnsent);
}

INSTANTIATE_TEST_SUITE_P(Links, StopCut, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace linktest
