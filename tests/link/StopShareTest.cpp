// A stop not confirmed holds only its own address, and only as long as it
// must: a job there is held at once and sends nothing, not even the stop;
// the tries of a silent address take a bounded share of the line; a new
// stop never waits behind a try; once the controller answers again, its
// stop goes within about a second. Two controllers on one bus: the fake
// answers at address 1, address 2 stays silent. The real worker on a
// pseudo-terminal; the wire is read.

#include "LinkTestSupport.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QElapsedTimer>

#include <mutex>

namespace linktest {
namespace {

using namespace std::chrono_literals;

// A panel polls at this pace: the next poll once the last is answered and
// this long after it was posted (at the program's pace; ms() scales it).
constexpr qint64 kPollPaceMs = 100;

// What is checked here is what the holds and tries do and their share of
// the line, not how long the link waits: its rules run faster by a
// divisor, and the test's own lengths go through ms().
class StopShare : public SerialFixture {
 protected:
  explicit StopShare(int ruleDivisor = 4) : SerialFixture(ruleDivisor) {}

  void SetUp() override {
    SerialFixture::SetUp();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    openPort(CONTROLLER_QTV, FakeFamily::Qtv);
    // A user who keeps the hold when asked whether commands go anyway.
    dialogs.answerQuestionsWith(platform::IDNO);
    fake.setAddress("1");
    thread.SetAddress("1");
    const auto ack = [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
      return FakeAnswer{kFakeAck, {}};
    };
    fake.addCommand("[0-9]S", ack);
    fake.addCommand("1A[0-9]+", ack);
    fake.addCommand("1P20R", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
      return FakeAnswer{kFakeAck, "12345"};
    });
    frames.watch(fake, clock);
    clock.start();
  }


  // A stop at address 2 the controller there never answers, then address 1
  // in use again.
  void leaveAStopUnconfirmedAtAddress2() {
    thread.SetTimeoutMs(static_cast<unsigned>(ms(1000)));
    thread.SetAddress("2");
    const qsizetype before = window.jobs.size();
    thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
    ASSERT_TRUE(waitFor([&] { return window.jobs.size() > before; }, span(15000)));
    ASSERT_EQ(window.jobs.last().status, JOB_STATUS_LINK_ERROR);
    thread.SetAddress("1");
  }

  // Polls address 1 at a panel's pace until `done`; returns when each
  // answered poll was answered.
  QList<qint64> pollUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    QList<qint64> answered;
    QElapsedTimer running;
    running.start();
    while (!done() && running.elapsed() < bound.count()) {
      const qint64 posted = clock.elapsed();
      if (runJob("POLL", {"1P20R"}).status == JOB_STATUS_ACK) answered << clock.elapsed();
      waitFor([&] { return clock.elapsed() >= posted + ms(kPollPaceMs); }, 1s);
    }
    return answered;
  }

  ScriptedDialogs dialogs;
  QElapsedTimer clock;
  TimedFrames frames;
};

qsizetype countIn(const QList<qint64>& times, qint64 from, qint64 to) {
  return std::count_if(times.begin(), times.end(), [&](qint64 at) { return at >= from && at < to; });
}

// The polls at address 1 keep at least three quarters of their pace beside
// a silent address 2 whose stop is not confirmed: counted from one try at
// address 2 to the next, against the same polls before the stop. The
// share leaves the polls four fifths; at a faster pace what a loaded
// machine adds to each poll eats too much of the rest, so these rules run
// only twice as fast.
class StopSharePace : public StopShare {
 protected:
  StopSharePace() : StopShare(2) {}
};

TEST_F(StopSharePace, PollsAtTheAddressInUseKeepThreeQuartersOfTheirPace) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(1000)));
  const qint64 baselineFrom = clock.elapsed();
  const QList<qint64> baseline = pollUntil([&] { return clock.elapsed() >= baselineFrom + ms(5000); }, span(10000));
  const double paceAlone = double(baseline.size()) / double(clock.elapsed() - baselineFrom);

  leaveAStopUnconfirmedAtAddress2();
  // The round's frame, then two tries of the retry plan.
  const QList<qint64> polls = pollUntil([&] { return frames.timesOf("2:1S").size() >= 3; }, span(40000));
  const QList<qint64> tries = frames.timesOf("2:1S");
  ASSERT_GE(tries.size(), 3);
  const qint64 from = tries[1];
  const qint64 to = tries[2];
  const double paceBeside = double(countIn(polls, from, to)) / double(to - from);
  EXPECT_GE(paceBeside, 0.75 * paceAlone) << countIn(polls, from, to) << " polls in " << (to - from)
                                          << " ms beside the silent address, " << baseline.size()
                                          << " in " << ms(5000) << " ms alone";
  // No poll waited for a try: each went to address 1, and address 2 got
  // nothing but its stop and, once, the question who answers there.
  QStringList addresses;
  for (const QString& frame : frames.from(0))
    if (!frame.startsWith("1:1P20R") && frame != "2:1S" && frame != "2:IVR") addresses << frame;
  EXPECT_LE(frames.timesOf("2:IVR").size(), 1);
  EXPECT_TRUE(addresses.isEmpty()) << addresses.join(' ').toStdString();
}

// A stop at address 1 posted while a try at the silent address 2 waits for
// its answer goes out at once: the try gives way.
TEST_F(StopShare, TheUsersStopNeverWaitsBehindATry) {
  leaveAStopUnconfirmedAtAddress2();
  thread.SetTimeoutMs(static_cast<unsigned>(ms(5000)));
  const qsizetype tried = frames.timesOf("2:1S").size();
  ASSERT_TRUE(waitFor([&] { return frames.timesOf("2:1S").size() > tried; }, span(20000)));
  const qint64 postedAt = clock.elapsed();
  const qsizetype before = window.jobs.size();
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return !frames.timesOf("1:1S").isEmpty(); }, span(10000)));
  // Well inside the try's own wait (its time-out), which it does not wait out.
  EXPECT_LT(frames.timesOf("1:1S").first() - postedAt, ms(1500));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() > before; }, span(30000)));
}

// Jobs for the silent address 2 are held at once, each with a reply that
// says so and nothing on the wire; the switch to address 1 and its poll do
// not wait behind them.
TEST_F(StopShare, JobsForAnAddressWhoseStopIsUnconfirmedAreHeldAtOnce) {
  const qint64 timeoutMs = ms(2000);
  leaveAStopUnconfirmedAtAddress2();
  thread.SetTimeoutMs(static_cast<unsigned>(timeoutMs));
  thread.SetAddress("2");
  const qint64 postedAt = clock.elapsed();
  const JobResult held = runJob("POLL", {"1P20R"});
  EXPECT_LT(clock.elapsed() - postedAt, timeoutMs);
  EXPECT_EQ(held.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(held.reply.m_answerCut, AnswerCut::HeldForStop);
  const qsizetype before = window.jobs.size();
  for (int job = 0; job < 5; ++job) thread.PostJob(target(), MakeJobRequest("POLL", {"1P20R"}));
  thread.SetAddress("1");
  const qint64 switchedAt = clock.elapsed();
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P20R"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == before + 6; }, span(30000)));
  // At most the try at address 2 on the wire and the settle it leaves.
  EXPECT_LT(clock.elapsed() - switchedAt, 2 * timeoutMs + ms(1000));
  EXPECT_EQ(window.jobs.last().status, JOB_STATUS_ACK);
  for (qsizetype job = before; job < before + 5; ++job)
    EXPECT_EQ(window.jobs[job].reply.m_answerCut, AnswerCut::HeldForStop) << job;
  EXPECT_TRUE(frames.timesOf("2:1P20R").isEmpty());
  // Told once for the hold.
  const QString held2 = text::StopsHoldCommandsText({"Axis 1"}, "2", ptyPath);
  EXPECT_TRUE(waitFor([&] { return dialogs.boxesSaying(held2) >= 1; }));
  settledState();
  EXPECT_EQ(dialogs.boxesSaying(held2), 1);
}

// A command given while the stop at its address is not confirmed is
// refused at once and never sent later, even when the line answers again
// right after it and the stop is then confirmed.
TEST_F(StopShare, ACommandGivenDuringAHoldIsNeverSentLater) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, span(15000)));
  thread.SetTimeoutMs(static_cast<unsigned>(ms(5000)));
  thread.PostJob(target(), MakeJobRequest("DIRECT", {"1A5000"}));
  fake.setStandingFault({});
  // Refused at once: well before the stop's first try, which waits for the
  // line to stay quiet a time-out and a second after the round.
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, span(2000)));
  EXPECT_EQ(window.jobs[1].reply.m_answerCut, AnswerCut::HeldForStop);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stop sent again: Axis 1") == 1; }, span(10000)));
  EXPECT_EQ(runJob("POLL", {"1P20R"}, span(20000)).status, JOB_STATUS_ACK);
  EXPECT_TRUE(frames.timesOf("1:1A5000").isEmpty());
}

// The controller answers again at some moment of a try at the address in
// use: the stop goes within about a second, at the 5 s time-out too (the
// next try goes without a settle: the line owes only that stop's answer).
class AnsweringAgain : public StopShare, public testing::WithParamInterface<int> {};

TEST_P(AnsweringAgain, TheStopGoesWithinAboutASecond) {
  // How far into the try, at the program's pace (ms() gives it at this test's).
  const int intoTheTryMs = GetParam();
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, span(15000)));
  thread.SetTimeoutMs(static_cast<unsigned>(ms(5000)));
  // A try after the round, and the one after it.
  ASSERT_TRUE(waitFor([&] { return frames.timesOf("1:1S").size() >= 3; }, span(15000)));
  const qint64 tryAt = frames.timesOf("1:1S").last();
  ASSERT_TRUE(waitFor([&] { return clock.elapsed() >= tryAt + ms(intoTheTryMs); }, span(5000)));
  const qint64 answersAgainAt = clock.elapsed();
  fake.setStandingFault({});
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stop sent again: Axis 1") == 1; }, span(15000)));
  const QList<qint64> sent = frames.timesOf("1:1S");
  const auto next = std::find_if(sent.begin(), sent.end(), [&](qint64 at) { return at >= answersAgainAt; });
  ASSERT_NE(next, sent.end());
  EXPECT_LT(*next - answersAgainAt, ms(2000)) << "at " << intoTheTryMs << " ms into the try";
}

INSTANTIATE_TEST_SUITE_P(IntoTheTry, AnsweringAgain, testing::Values(50, 500, 950),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });

}  // namespace
}  // namespace linktest
