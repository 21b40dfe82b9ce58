// A stop on a silent or lost line: each axis's stop follows the one before
// within the short stop wait, no wait started before the stop keeps it long,
// and a stop the controller did not confirm goes out again once the link
// answers, the user told both times. The stop line's own rules without the
// worker, then the real worker against the fake controller, the wire read.

#include "LinkTestSupport.h"

#include "StopLine.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QElapsedTimer>
#include <QTimer>

#include <mutex>

namespace linktest {
namespace {

using namespace std::chrono_literals;
using detail::StopLine;
using detail::UnconfirmedStop;

// ---- The stop line alone ----

TEST(StopLineRules, AStopUnansweredStaysUntilAnAnswerConfirmsIt) {
  StopLine line;
  const UnconfirmedStop axis1{"1S", "0"};
  const UnconfirmedStop axis1Elsewhere{"1S", "3"};
  EXPECT_FALSE(line.Answered(axis1, false));
  EXPECT_TRUE(line.Answered(axis1, false));  // told once only
  line.Answered(axis1Elsewhere, true);       // another controller's axis 1
  EXPECT_EQ(line.Unconfirmed(), std::vector<UnconfirmedStop>({axis1}));
  EXPECT_EQ(line.TakeNewlyUnconfirmed(), std::vector<UnconfirmedStop>({axis1}));
  EXPECT_TRUE(line.TakeNewlyUnconfirmed().empty());
  EXPECT_TRUE(line.Answered(axis1, true));
  EXPECT_FALSE(line.HasUnconfirmed());
}

TEST(StopLineRules, WhatIsLeftForTheEndHoldsTheUnsentAndTheUnconfirmed) {
  StopLine line;
  const quint64 sent = line.Queue({}, MakeJobRequest("STOP", {"1S", "2S"}), false);
  line.Queue({}, MakeJobRequest("STOP", {"3S", "", "4S"}), false);
  line.SentWhole(sent);
  line.Answered({"2S", ""}, false);
  line.Answered({"3S", ""}, false);
  const StopLine::ForTheEnd end = line.TakeForTheEnd();
  EXPECT_EQ(end.notSentWhole, std::vector<QByteArray>({"3S", "4S"}));
  EXPECT_EQ(end.unconfirmed, std::vector<QByteArray>({"2S"}));
  EXPECT_TRUE(line.TakeForTheEnd().notSentWhole.empty());
}

// A search try gives way at once, a long answer too; any other wait keeps
// a stop at most the short stop wait, but a transfer's; a stop's own wait
// is never cut.
TEST(StopLineRules, WhichWaitsGiveWayToAStop) {
  StopLine line;
  EXPECT_FALSE(line.CutsAnswerWait());
  EXPECT_FALSE(line.CutsLongAnswer());
  QElapsedTimer queued;
  queued.start();
  line.Queue({}, MakeJobRequest("STOP", {"1S"}), false);
  EXPECT_TRUE(line.CutsLongAnswer());
  if (queued.elapsed() < detail::kStopAnswerWaitMs / 2) {
    EXPECT_FALSE(line.CutsAnswerWait());
  }
  line.SetSearching(true);
  EXPECT_TRUE(line.CutsAnswerWait());
  line.SetSearching(false);
  EXPECT_TRUE(waitFor([&] { return line.CutsAnswerWait(); }, 5s));
  EXPECT_GE(queued.elapsed(), detail::kStopAnswerWaitMs);
  // A transfer's command is answered first: it may have opened a write.
  line.SetTransferRequest(true);
  EXPECT_FALSE(line.CutsAnswerWait());
  EXPECT_TRUE(line.CutsLongAnswer());
  line.SetTransferRequest(false);
  {
    const StopLine::Sending sending(line);
    EXPECT_FALSE(line.CutsAnswerWait());
    EXPECT_FALSE(line.CutsLongAnswer());
    EXPECT_TRUE(line.SkipsSettle());
  }
  EXPECT_FALSE(line.SkipsSettle());
  ASSERT_TRUE(line.TakeNext());
  EXPECT_FALSE(line.CutsAnswerWait());
  EXPECT_FALSE(line.CutsLongAnswer());
}

TEST(StopLineRules, TheAxisIsReadFromTheStopCommand) {
  const std::pair<QByteArray, QString> cases[] = {
      {"1S", "1"}, {"1S ", "1"}, {"8S", "8"}, {"12S", "12"}, {"1.2S", "1.2"}, {"QPE", ""}, {"SWBC", ""}, {"1L+", ""}, {"S", ""},
  };
  for (const auto& [command, axis] : cases) EXPECT_EQ(detail::StoppedAxis(command), axis) << command.constData();
}

// ---- The worker ----

// How many boxes so far hold the text.
qsizetype boxesSaying(const ScriptedDialogs& dialogs, const QString& text) {
  return std::count_if(dialogs.messages().begin(), dialogs.messages().end(),
                       [&text](const AskedMessage& message) { return message.text.contains(text); });
}

// The stops, the free run and the position read are answered.
void answerMotion(FakeController& fake) {
  const auto ack = [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return FakeAnswer{kFakeAck, {}};
  };
  fake.addCommand("[0-9]S", ack);
  fake.addCommand("1L\\+", ack);
  fake.addCommand("1P20R", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return FakeAnswer{kFakeAck, "0"};
  });
}

class StopOnTheLine : public SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    openPort(CONTROLLER_QTV, FakeFamily::Qtv);
    answerMotion(fake);
    // The link's usual time-out: a stop must not cost it per axis.
    thread.SetTimeoutMs(5000);
    fake.watchFrames([this](const QByteArray&, const QByteArray& command, FakeDevice&) {
      std::lock_guard lock(timesMutex);
      frameTimes.append({command, clock.elapsed()});
    });
    clock.start();
  }

  qint64 timeOf(const QByteArray& command) {
    std::lock_guard lock(timesMutex);
    for (const auto& [frame, at] : frameTimes)
      if (frame == command) return at;
    return -1;
  }
  bool onWire(const QByteArray& command) { return timeOf(command) >= 0; }
  qsizetype countOnWire(const QByteArray& command) const { return fake.commands().count(command); }

  ScriptedDialogs dialogs;
  QElapsedTimer clock;
  std::mutex timesMutex;
  QList<std::pair<QByteArray, qint64>> frameTimes;
};

// Nothing answers (the controller is busy, or the line is dead at its far
// end): each axis's stop follows the one before within about a second, not
// the link's five; the user learns that none was confirmed.
TEST_F(StopOnTheLine, OnASilentLineEveryAxisStopFollowsWithinTheShortWait) {
  fake.setStandingFault({FakeFault::NoAnswer});
  QStringList axes;
  for (int axis = 1; axis <= 8; ++axis) axes << QStringLiteral("%1S").arg(axis);
  const qint64 postedAt = clock.elapsed();
  thread.PostStopJob(target(), std::make_unique<JobRequest>(QStringList{"STOP"} + axes));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 45s));
  qint64 before = postedAt;
  for (const QString& axis : axes) {
    const qint64 at = timeOf(axis.toLatin1());
    ASSERT_GE(at, 0) << axis.toStdString();
    // The short wait and room for a loaded machine, far from the time-out.
    EXPECT_LT(at - before, 2500) << axis.toStdString();
    before = at;
  }
  EXPECT_LT(timeOf("8S") - postedAt, 8 * 1000 + 4000);
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  ASSERT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_TRUE(dialogs.lastMessage().contains("has not confirmed the stops: Axis 1, Axis 2, Axis 3"))
      << dialogs.lastMessage().toStdString();
  // The link's own time-out is what it was.
  EXPECT_EQ(settledState().m_nTimeoutMs, 5000u);
}

// A command of another job whose answer does not come keeps a stop posted
// meanwhile at most the short stop wait, not its whole time-out.
TEST_F(StopOnTheLine, AnUnansweredCommandKeepsAStopAtMostTheShortWait) {
  fake.faultOnCommand("1P20R", {FakeFault::NoAnswer});
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P20R"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1P20R"); }));
  const qint64 postedAt = clock.elapsed();
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1S"); }, 10s));
  EXPECT_LT(timeOf("1S") - postedAt, 2500);
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }));
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(window.jobs[1].reply.value(0), "STOP");
  EXPECT_NE(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
}

// A command that waits for the line to settle after one that was not
// answered keeps a stop posted meanwhile at most the short stop wait: it
// does not go out, the stop does.
TEST_F(StopOnTheLine, ASettleStartedBeforeTheStopKeepsItAtMostTheShortWait) {
  thread.SetTimeoutMs(4000);
  fake.faultOnCommand("1P20R", {FakeFault::NoAnswer});
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P20R"}));
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P20R"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  const qint64 postedAt = clock.elapsed();
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1S"); }, 10s));
  EXPECT_LT(timeOf("1S") - postedAt, 2500);
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 3; }, 10s));
  EXPECT_EQ(window.jobs[1].reply.value(0), "POLL");
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P20R", "1S"}));
}

// The free run is on the wire, then the link is lost: the stop finds no
// port. The user is told at once; once the port is open again the stop goes
// out, and the user learns it was confirmed.
TEST_F(StopOnTheLine, AStopLostWithThePortGoesOutWhenThePortIsBack) {
  const JobResult run = runJob("JOG", {"1L+"});
  ASSERT_NE(run.status, JOB_STATUS_LINK_ERROR);
  fake.closePty();
  ASSERT_TRUE(waitFor([&] { return !thread.State().m_bOpen; }));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }));
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
  ASSERT_TRUE(waitFor([&] { return boxesSaying(dialogs, "has not confirmed the stop: Axis 1 may still be moving") == 1; }));
  EXPECT_FALSE(onWire("1S"));

  const QString path = fake.startPty();
  ASSERT_FALSE(path.isEmpty());
  thread.PostOpenPort(target(), path, "115200, n, 8, 1");
  ASSERT_TRUE(waitFor([&] { return onWire("1S"); }));
  ASSERT_TRUE(waitFor([&] { return boxesSaying(dialogs, "now confirmed the stop sent again: Axis 1") == 1; }));
  // Confirmed: it is not sent again, neither by later commands nor at the end.
  runJob("POLL", {"1P20R"});
  settledState();
  EXPECT_EQ(countOnWire("1S"), 1);
}

// On the controller's network link: the controller stops answering, the
// stop goes unanswered and the user is told. Once the controller answers
// again, the stop goes out once more (after the next answered command, or
// on the worker's own retry, whichever comes first) and the user learns it
// is confirmed.
TEST(StopOnTcp, AStopUnansweredGoesOutAgainOnceTheLinkAnswers) {
  FakeController fake;
  CComThread thread;
  RecordingReceiver window;
  ScriptedDialogs dialogs;
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  answerMotion(fake);
  const quint16 port = fake.startTcp();
  ASSERT_NE(port, 0);
  thread.start();
  thread.SetTimeoutMs(1500);
  bool connected = false;
  QObject::connect(&thread, &CComThread::controllerConnected, &window,
                   [&connected](ConnectResult result) { connected = result.connected; });
  thread.SetControllerType(CONTROLLER_QTV);
  thread.SetLinkKind(LINK_CONTROLLER_TCP);
  thread.ConnectController("127.0.0.1", QString::number(port));
  ASSERT_TRUE(waitFor([&] { return connected; }));

  fake.setStandingFault({FakeFault::NoAnswer});
  QElapsedTimer clock;
  clock.start();
  thread.PostStopJob(ReplyTarget(&window), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  EXPECT_LT(clock.elapsed(), 2 * 1000 + 2500);
  ASSERT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_TRUE(dialogs.lastMessage().contains("Achse 1, Achse 2 können sich noch bewegen"))
      << dialogs.lastMessage().toStdString();

  fake.setStandingFault({});
  fake.clearRecords();
  thread.PostJob(ReplyTarget(&window), MakeJobRequest("POLL", {"1P20R"}));
  ASSERT_TRUE(waitFor([&] { return dialogs.messages().size() == 2; }, 15s));
  EXPECT_TRUE(dialogs.lastMessage().contains("jetzt bestätigt: Achse 1, Achse 2")) << dialogs.lastMessage().toStdString();
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 10s));
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_EQ(fake.commands().count("1S"), 1);
  EXPECT_EQ(fake.commands().count("2S"), 1);
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
}

// A stop whose first command is answered twice in one read: the job's
// reason is that first failure (an answer out of step), not the time-out of
// a later command.
TEST_F(StopOnTheLine, AStopJobTellsItsFirstFailure) {
  fake.faultOnCommand("1S", {FakeFault::Trailer, 0, QByteArray("\x02\x06\x03")});
  fake.faultOnCommand("2S", {FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(window.jobs[0].reply.m_answerCut, AnswerCut::OutOfStep);
}

// A stop posted while a search that finds nothing runs goes out well within
// one answer time-out, wherever in the search's tries it is posted: also
// when a panel's poll was posted during the search, before the stop, and
// goes out first on a line where nothing answers it.
TEST_F(StopOnTheLine, AStopDuringASearchGoesOutAtOnceWhereverItComes) {
  thread.SetSearchTimeoutMs(250);
  fake.addCommand("IVR", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return std::nullopt;
  });
  fake.addCommand("IAR", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return std::nullopt;
  });
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const bool withPoll = round % 2 == 1;
    fake.clearRecords();
    {
      std::lock_guard lock(timesMutex);
      frameTimes.clear();
    }
    const qsizetype searches = window.searches.size();
    const qsizetype jobs = window.jobs.size();
    thread.PostSearch(target());
    // Posted at a different point of a try each round.
    qint64 postedAt = -1;
    QTimer::singleShot(300 + round * 47, &window, [&] {
      if (withPoll) thread.PostJob(target(), MakeJobRequest("POLL", {"IAR"}));
      postedAt = clock.elapsed();
      thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
    });
    const qsizetype replies = withPoll ? 2 : 1;
    ASSERT_TRUE(waitFor([&] { return window.jobs.size() == jobs + replies && window.searches.size() > searches; }, 20s));
    ASSERT_GE(timeOf("2S"), 0);
    // The short stop wait at most, and room for a loaded machine; the
    // link's time-out is five seconds.
    EXPECT_LT(timeOf("1S") - postedAt, 2500);
  }
}

}  // namespace
}  // namespace linktest
