// A stop on the line's own rules, at the worker against the fake controller
// on each link (QTV and ZRB/YKD on a pseudo-terminal, QTV over TCP): a late
// answer is never a later command's, only an ACK confirms, what a round
// leaves unconfirmed is told before anything goes again, a command waits
// for the stop at its address and is never followed by it, a stop at
// another address is tried on its own, and a stop the controller ignores
// holds nothing for good. The wire is read, not only the window.

#include "LinkTestSupport.h"

#include "StopLine.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QElapsedTimer>

namespace linktest {
namespace {

using namespace std::chrono_literals;

std::optional<FakeAnswer> ack(const QRegularExpressionMatch&, FakeDevice&) { return FakeAnswer{kFakeAck, {}}; }
std::optional<FakeAnswer> silent(const QRegularExpressionMatch&, FakeDevice&) { return std::nullopt; }

// The link's rules run at a quarter of their length: every wait below is
// sized against them (through ms() and span()), so each relation a case
// depends on holds, with a quarter of a second of room where the program
// has a second.
class StopStep : public LinkFixture, public ::testing::WithParamInterface<LinkCase> {
 protected:
  StopStep() : LinkFixture(kDivisor) {}

  void SetUp() override {
    LinkFixture::SetUp();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    fake.addCommand("[0-9]S", ack);
    fake.addCommand("1P20R", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
      return FakeAnswer{kFakeAck, "12345"};
    });
    fake.addCommand("1A[0-9]+", ack);
  }
  void start(unsigned timeoutMs) { startLink(GetParam(), QStringLiteral("115200, n, 8, 1"), timeoutMs); }

  JobResult stop(const QStringList& axes) {
    const qsizetype before = window.jobs.size();
    thread.PostStopJob(target(), std::make_unique<JobRequest>(QStringList{"STOP"} + axes));
    EXPECT_TRUE(waitFor([&] { return window.jobs.size() > before; }, span(30000)));
    return window.jobs.size() > before ? window.jobs.last() : JobResult{};
  }
  qsizetype onWire(const QByteArray& command) const { return fake.commands().count(command); }
  // The controller answers this long after the command, at the test's pace.
  static FakeFault late(qint64 milliseconds) { return {FakeFault::Late, static_cast<int>(ms(milliseconds))}; }

  static constexpr int kDivisor = 4;

  ScriptedDialogs dialogs;
};

// The stop's answer comes after its round, while the poll that follows at
// once would still wait for its own (the controller answers the poll late
// too): taken on a line in step, the poll would read the stop's late ACK
// as its answer. The line is out of step after the round and settles
// before the next command, so the poll gets its own answer.
TEST_P(StopStep, ALateStopAnswerIsNeverTheNextCommands) {
  // A second of room either way (at the program's pace; the test's is a
  // quarter of it): the stop's answer comes a second after its round ends
  // and a second before the settle's quiet time would end;
  // on a line not let settle the poll goes out within that second, and its
  // own answer comes after the stop's.
  start(2000);
  fake.faultOnCommand("1S", late(3000));
  fake.faultOnCommand("1P20R", late(1600));
  EXPECT_EQ(stop({"1S"}).status, JOB_STATUS_LINK_ERROR);
  // Sent again without a settle (all the line owes is its own answer), it
  // is confirmed by whichever of its answers comes.
  ASSERT_TRUE(waitFor([&] { return !thread.HasUnconfirmedStops(); }, span(10000)));
  const JobResult poll = runJob("POLL", {"1P20R"});
  EXPECT_EQ(poll.status, JOB_STATUS_ACK);
  EXPECT_EQ(poll.reply.value(1), "12345");
}

// Axis 1's stop is lost, axis 2's answered after its time-out: that late
// answer never confirms axis 1's stop sent again, pressed once or twice
// (users do).
class LateAxisTwo : public StopStep {
 protected:
  void pressStop(int presses) {
    start(1000);
    fake.addCommand("1S", silent);
    fake.faultOnCommand("2S", late(1600));
    for (int press = 0; press < presses; ++press) thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
    ASSERT_TRUE(waitFor([&] { return window.jobs.size() == presses; }, span(30000)));
    // The rounds, then tries of their own, until it is given up as a stop
    // the controller ignores beside the one it answers.
    ASSERT_TRUE(waitFor([&] { return onWire("1S") >= presses + 2 || dialogs.boxesSaying("answers the other stops") == 1; }, span(30000)));
    settledState();
    // Axis 2's stop, sent again alone, may be confirmed by its own answer,
    // and axis 1's given up as one the controller ignores; axis 1's is
    // never called confirmed.
    for (const QStringList& confirmed : {QStringList{"Axis 1"}, QStringList{"Axis 1", "Axis 2"}})
      EXPECT_EQ(dialogs.boxesSaying(text::StopsConfirmedText(confirmed)), 0) << dialogs.lastMessage().toStdString();
    // Answered from now on: a stop left for the quit does not wait out a
    // silence.
    fake.addCommand("1S", ack);
  }
};

TEST_P(LateAxisTwo, NeverConfirmsAxisOnePressedOnce) { pressStop(1); }
TEST_P(LateAxisTwo, NeverConfirmsAxisOnePressedTwice) { pressStop(2); }

INSTANTIATE_TEST_SUITE_P(Links, LateAxisTwo, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Only an ACK confirms a stop: an echo of the command, an empty frame, a
// status 0 or "?" is told as not confirmed, and the job fails. The
// controller answers everything so, which shows it there: the stop is
// given up, never told confirmed.
TEST_P(StopStep, OnlyAnAckConfirms) {
  const QByteArray end = frameEnd(GetParam());
  const QByteArray answers[] = {QByteArray("\x02") + "1S" + end, QByteArray("\x02") + end,
                                QByteArray("\x02\x00", 2) + end, QByteArray("\x02?") + end};
  start(500);
  for (const QByteArray& answer : answers) {
    SCOPED_TRACE(answer.toHex().toStdString());
    dialogs.clear();
    fake.setStandingFault({FakeFault::Garbage, 0, answer});
    EXPECT_EQ(stop({"1S"}).status, JOB_STATUS_LINK_ERROR);
    ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("has not confirmed the stop: Axis 1") == 1; }));
    // What the tries send back confirms nothing either.
    fake.clearRecords();
    ASSERT_TRUE(waitFor([&] { return onWire("1S") >= 1; }, span(15000)));
    ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("answers, but it has not confirmed the stop of Axis 1") == 1; }, span(20000)))
        << dialogs.lastMessage().toStdString();
    settledState();
    EXPECT_EQ(dialogs.boxesSaying("now confirmed"), 0);
    EXPECT_FALSE(thread.HasUnconfirmedStops());
    // Answered again: confirmed before the next case.
    fake.setStandingFault({});
    ASSERT_TRUE(waitFor([&] { return !thread.HasUnconfirmedStops(); }, span(10000)));
  }
}

// A poll answered late, the stops never: the user learns which stops were
// not confirmed when the round ends, before any of them goes again.
TEST_P(StopStep, TheWarningComesBeforeAnyResend) {
  start(1000);
  fake.faultOnCommand("1P20R", late(1600));
  fake.addCommand("[12]S", silent);
  EXPECT_EQ(runJob("POLL", {"1P20R"}).status, JOB_STATUS_LINK_ERROR);
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("has not confirmed the stops: Axis 1, Axis 2") == 1; }, span(30000)));
  EXPECT_EQ(onWire("1S"), 1);
  EXPECT_EQ(onWire("2S"), 1);
  // Answered from now on: the quit's stops do not each wait out a silence.
  fake.addCommand("[12]S", ack);
}

// While the stop at its address is not confirmed, the user's command is
// not sent and the user is told once; once the controller answers again,
// the stop goes first and the command after it, and the old stop never
// follows the command.
TEST_P(StopStep, ACommandWaitsForTheStopAndIsNeverFollowedByIt) {
  start(300);
  fake.setStandingFault({FakeFault::NoAnswer});
  stop({"1S"});
  for (int press = 0; press < 2; ++press) {
    const JobResult held = runJob("DIRECT", {"1A5000"});
    EXPECT_EQ(held.status, JOB_STATUS_LINK_ERROR);
    EXPECT_EQ(held.reply.m_answerCut, AnswerCut::HeldForStop);
  }
  EXPECT_EQ(onWire("1A5000"), 0);
  EXPECT_EQ(dialogs.boxesSaying("Not sent: the controller"), 1) << dialogs.lastMessage().toStdString();

  fake.setStandingFault({});
  ASSERT_TRUE(waitFor([&] { return !thread.HasUnconfirmedStops(); }, span(20000)));
  // Held commands never go later by themselves.
  settledState();
  EXPECT_EQ(onWire("1A5000"), 0);
  EXPECT_EQ(runJob("DIRECT", {"1A5000"}).status, JOB_STATUS_ACK);
  runJob("POLL", {"1P20R"});
  const QList<QByteArray> commands = fake.commands();
  const qsizetype move = commands.indexOf("1A5000");
  ASSERT_GE(move, 0);
  EXPECT_FALSE(commands.mid(move).contains("1S")) << QByteArrayList(commands).join(' ').toStdString();
}

// A controller that answers every stop but one (an axis it does not have):
// after a bounded number of tries the user is told once, with the axis and
// the address, and the polls go on without it.
TEST_P(StopStep, AStopTheControllerIgnoresHoldsNothingForGood) {
  start(500);
  fake.addCommand("3S", silent);
  stop({"1S", "2S", "3S"});
  const QString address = QString::fromLatin1(settledState().m_strAddress);
  const QString where = GetParam().road == Road::Pty ? thread.State().m_strPortName
                                                      : "127.0.0.1:" + thread.State().m_strControllerPort;
  // The retry plan tries it about once a second; the polls meanwhile are
  // held at once.
  ASSERT_TRUE(waitFor([&] {
    return dialogs.boxesSaying(text::StopsGivenUpText({"Axis 3"}, address, where, detail::kStopTriesShown)) == 1;
  }, span(15000)))
      << dialogs.lastMessage().toStdString();
  EXPECT_FALSE(thread.HasUnconfirmedStops());
  int answered = 0;
  for (int poll = 0; poll < 10; ++poll) answered += runJob("POLL", {"1P20R"}).status == JOB_STATUS_ACK ? 1 : 0;
  EXPECT_EQ(answered, 10);
  EXPECT_LE(onWire("3S"), 4);
  EXPECT_EQ(dialogs.boxesSaying(text::StopsGivenUpText({"Axis 3"}, address, where, detail::kStopTriesShown)), 1);
  // The last polls had no stop between them.
  const QList<QByteArray> commands = fake.commands();
  EXPECT_EQ(commands.mid(commands.size() - 3), QList<QByteArray>(3, "1P20R"));
}

INSTANTIATE_TEST_SUITE_P(Links, StopStep, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Two controllers on one line: the stop at address 2 is not confirmed while
// the user works at address 1. Once address 2 answers, its stop goes there
// again on its own, while address 1's polls go on.
// The rules at a quarter of their length, as for StopStep.
class StopAtAnotherAddress : public SerialFixture {
 protected:
  StopAtAnotherAddress() : SerialFixture(4) {}
};

TEST_F(StopAtAnotherAddress, IsSentAgainThereWhileTheUserWorksHere) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  ScriptedDialogs dialogs;
  fake.addCommand("[0-9]S", ack);
  fake.addCommand("1P20R", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return FakeAnswer{kFakeAck, "12345"};
  });
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  thread.SetTimeoutMs(static_cast<unsigned>(ms(500)));
  fake.setAddress("1");
  thread.SetAddress("2");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, span(15000)));
  thread.SetAddress("1");
  fake.setAddress("");  // address 2 answers again
  fake.clearRecords();
  int polls = 0;
  QElapsedTimer working;
  working.start();
  while (thread.HasUnconfirmedStops() && !working.hasExpired(ms(30000))) {
    ASSERT_EQ(runJob("POLL", {"1P20R"}).status, JOB_STATUS_ACK);
    ++polls;
  }
  EXPECT_FALSE(thread.HasUnconfirmedStops());
  QStringList sent;
  for (const QByteArray& frame : fake.frames()) sent << QString::fromLatin1(frame.mid(1, frame.size() - 2));
  EXPECT_EQ(sent.count("21S"), 1) << sent.join(' ').toStdString();
  EXPECT_EQ(sent.count("11P20R"), polls);
  ASSERT_TRUE(waitFor([&] {
    return std::any_of(dialogs.messages().begin(), dialogs.messages().end(),
                       [](const AskedMessage& m) { return m.text.contains("now confirmed the stop sent again: Axis 1"); });
  }));
}

}  // namespace
}  // namespace linktest
