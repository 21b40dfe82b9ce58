// A stop comes first: no box a reply handler opens, no failed answer of an
// axis and no long answer of a transfer being ended holds a stop, or what
// ends a transfer, back. The real worker against the fake controller on a
// pseudo-terminal, the wire read.

#include "LinkTestSupport.h"

#include "platform/UserDialogs.h"
#include "support/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace linktest {
namespace {

using namespace std::chrono_literals;

// Any text id will do: the box's text is not what is tested.
constexpr unsigned kPressReset = 10604;

class StopFirst : public SerialFixture {
 protected:
  StopFirst() : SerialFixture(4) {}

  void SetUp() override {
    thread.SetTransferBusyFlag(&busy);
    SerialFixture::SetUp();
    openPort(CONTROLLER_QTV, FakeFamily::Qtv);
    thread.SetTimeoutMs(static_cast<unsigned>(ms(2000)));
  }
  bool onWire(const QByteArray& command) const { return fake.commands().contains(command); }

  std::atomic<bool> busy{false};
  ScriptedDialogs dialogs;
};

// What a reply handler opens while the user leaves it open.
struct BoxCase {
  const char* name;
  // Opens it; a loop of its own closes when closeWhen holds.
  std::function<void(const std::function<bool()>& closeWhen)> open;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class StopWhileABoxIsOpen : public StopFirst, public testing::WithParamInterface<BoxCase> {};

// The handler of a transfer's reply opens its box and is left there; a
// stop pressed meanwhile (from the event loop the box runs) is on the wire
// at once, all of its axes, while the box is still open.
TEST_P(StopWhileABoxIsOpen, TheStopGoesOutWhileTheBoxStaysOpen) {
  bool closedByTheStop = false;
  auto stopOnWire = [&] { return closedByTheStop = closedByTheStop || onWire("2S"); };
  dialogs.leaveBoxesOpen(stopOnWire, 10s);
  bool handlerReturned = false;
  window.onJob = [&](const JobResult& result) {
    if (result.reply.value(0) != "ASKS") return;
    QTimer::singleShot(50, &window, [&] { thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"})); });
    GetParam().open(stopOnWire);
    handlerReturned = true;
  };
  fake.clearRecords();
  ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("ASKS", {"S"})));
  ASSERT_TRUE(waitFor([&] { return handlerReturned && window.jobs.size() == 2; }, 20s));
  EXPECT_TRUE(closedByTheStop) << "the box was closed before the stop went out";
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"S", "1S", "2S"}));
  EXPECT_EQ(window.jobs.last().reply.value(0), "STOP");
  EXPECT_NE(window.jobs.last().status, JOB_STATUS_LINK_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, StopWhileABoxIsOpen,
    testing::Values(
        BoxCase{"Information",
                [](const auto&) { platform::AfxMessageBox(QStringLiteral("done"), platform::MB_OK); }},
        BoxCase{"Report",
                [](const auto&) {
                  platform::AfxMessageBox(QStringLiteral("done"), platform::MB_OK | platform::MB_REPORT);
                }},
        BoxCase{"AsksToAct", [](const auto&) { platform::AskUserToAct(kPressReset); }},
        BoxCase{"Question",
                [](const auto&) {
                  platform::AfxMessageBox(QStringLiteral("overwrite?"), platform::MB_YESNO | platform::MB_ICONQUESTION);
                }},
        BoxCase{"FileDialog", [](const auto&) { platform::userDialogs().openFileName(nullptr, "open", {}, {}); }},
        // A dialog's own modal loop, which passes through no box of the
        // program: the worker goes on all the same.
        BoxCase{"DialogLoop",
                [](const std::function<bool()>& closeWhen) {
                  QEventLoop loop;
                  QTimer poll;
                  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                    if (closeWhen()) loop.quit();
                  });
                  poll.start(10);
                  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
                  loop.exec();
                }}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// A box that only reports, asked for inside a reply handler, comes after
// the handler: what the handler posts after it (a chain's closing command)
// is on the wire before the user has closed the box.
TEST_F(StopFirst, AReportInAReplyHandlerHoldsNoClosingCommand) {
  bool closingWhileOpen = false;
  dialogs.leaveBoxesOpen([&] { return closingWhileOpen = closingWhileOpen || onWire("IFL"); }, 10s);
  window.onJob = [&](const JobResult& result) {
    if (result.reply.value(0) != "LAST") return;
    platform::AfxMessageBox(QStringLiteral("All programs transmitted"),
                            platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
    TransferLine(thread).PostJob(target(), MakeJobRequest("CLOSE", {"IFL"}));
  };
  fake.clearRecords();
  ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("LAST", {"S"})));
  ASSERT_TRUE(waitFor([&] { return dialogs.messages().size() == 1 && dialogs.openBoxes() == 0; }, 20s));
  EXPECT_TRUE(closingWhileOpen) << "the closing command waited for the box";
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("All programs transmitted"));
  // The box itself never sees the mark.
  ASSERT_FALSE(dialogs.messages().isEmpty());
  EXPECT_EQ(dialogs.messages().last().type, platform::MB_OK | platform::MB_ICONINFORMATION);
  EXPECT_TRUE(waitFor([&] { return !thread.TransferRuns(); }, 5s));
}

// A box that asks the user to act, or one whose kind its caller did not
// give, is shown inside the handler: the step the handler posts after it
// goes out only after the user's OK. The worker is free meanwhile: a stop
// pressed while the box is open goes out at once, and nothing else does.
struct AskCase {
  const char* name;
  std::function<void()> ask;
};

void PrintTo(const AskCase& c, std::ostream* out) { *out << c.name; }

class AStepWaitsForTheAnswer : public StopFirst, public testing::WithParamInterface<AskCase> {};

TEST_P(AStepWaitsForTheAnswer, OnlyAStopGoesOutWhileTheBoxIsOpen) {
  QElapsedTimer open;
  qint64 stopOnWireAfter = -1;
  QList<QByteArray> whileOpen;
  dialogs.leaveBoxesOpen([&] {
    if (stopOnWireAfter < 0 && onWire("2S")) stopOnWireAfter = open.elapsed();
    // Room for a step posted behind the box to have reached the wire, the
    // stop's round before it.
    if (stopOnWireAfter < 0 || open.elapsed() < ms(1000)) return false;
    whileOpen = fake.commands();
    return true;
  }, 20s);
  window.onJob = [&](const JobResult& result) {
    if (result.reply.value(0) != "LAST") return;
    open.start();
    QTimer::singleShot(50, &window, [&] { thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"})); });
    GetParam().ask();
    TransferLine(thread).PostJob(target(), MakeJobRequest("NEXT", {"IFL"}));
  };
  fake.clearRecords();
  ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("LAST", {"S"})));
  ASSERT_TRUE(waitFor([&] { return onWire("IFL") && dialogs.openBoxes() == 0; }, 30s));
  EXPECT_EQ(whileOpen, QList<QByteArray>({"S", "1S", "2S"})) << "the step went out before the user's answer";
  EXPECT_GE(stopOnWireAfter, 0);
  EXPECT_LT(stopOnWireAfter, 3000) << "the stop waited for the box";
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"S", "1S", "2S", "IFL"}));
  EXPECT_TRUE(waitFor([&] { return !thread.TransferRuns(); }, 5s));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, AStepWaitsForTheAnswer,
    testing::Values(AskCase{"AsksToAct", [] { platform::AskUserToAct(kPressReset); }},
                    AskCase{"KindNotGiven",
                            [] { platform::AfxMessageBox(QStringLiteral("switch it off"), platform::MB_OK); }},
                    AskCase{"Question",
                            [] {
                              platform::AfxMessageBox(QStringLiteral("go on?"),
                                                      platform::MB_OKCANCEL | platform::MB_ICONQUESTION);
                            }}),
    [](const testing::TestParamInfo<AskCase>& info) { return std::string(info.param.name); });

// Every axis of a stop is told to stop, whatever the answer to the one
// before: the job fails once all of them have gone out. The controller
// missed the first and answered the later ones: which answer is whose
// cannot be counted, so they go once more in step; the first left
// unanswered ends that, and the retry plan's next try, those left
// unanswered last, confirms the others.
TEST_F(StopFirst, EveryCommandOfAStopGoesOutWhenOneIsNotAnswered) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.addCommand("1S", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return std::nullopt;
  });
  fake.clearRecords();
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S", "3S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  EXPECT_EQ(fake.commands().mid(0, 4), QList<QByteArray>({"1S", "2S", "3S", "1S"}));
  const JobResult& stop = window.jobs.last();
  EXPECT_EQ(stop.status, JOB_STATUS_LINK_ERROR);
  ASSERT_EQ(stop.reply.size(), 4);
  ASSERT_GE(stop.reply.m_answerStatus.size(), 2);
  EXPECT_EQ(static_cast<unsigned char>(stop.reply.m_answerStatus.at(0)), JOB_STATUS_LINK_ERROR);
  // The controller is asked who it is: it answers, so the stops the resend
  // did not reach go in the same try.
  ASSERT_TRUE(waitFor([&] { return fake.commands().size() >= 7; }, 5s));
  EXPECT_EQ(fake.commands().mid(4, 3), QList<QByteArray>({"IVR", "2S", "3S"}));
}

// A stop posted while a job of many commands runs (a parameter receive of
// a hundred reads) goes out before that job's next command, not after its
// last; the job ends there, and its reply says that a stop went first.
TEST_F(StopFirst, AStopGoesOutBetweenTheCommandsOfTheJobOnTheWire) {
  fake.setAnswerDelay(20);
  QStringList reads;
  for (int k = 1; k <= 100; ++k) reads << QStringLiteral("1P%1R").arg(k);
  fake.clearRecords();
  ASSERT_TRUE(TransferLine(thread).PostJob(target(), std::make_unique<JobRequest>(QStringList{"RECEIVE"} + reads)));
  ASSERT_TRUE(waitFor([&] { return onWire("1P3R"); }, 10s));
  const qsizetype atPost = fake.commands().size();
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 20s));
  const QList<QByteArray> wire = fake.commands();
  const qsizetype stopAt = wire.indexOf("1S");
  EXPECT_LE(stopAt, atPost + 1) << "the stop waited behind the job";
  EXPECT_EQ(wire.value(stopAt + 1), "2S");
  // The stop's reply came first; the job ended at the stop (nothing of it
  // after the stop), and the line's hold ended with it.
  EXPECT_EQ(window.jobs.first().reply.value(0), "STOP");
  const JobResult& receive = window.jobs.last();
  EXPECT_EQ(receive.reply.value(0), "RECEIVE");
  EXPECT_EQ(receive.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(receive.reply.m_answerCut, AnswerCut::EndedForStop);
  EXPECT_EQ(receive.reply.size(), stopAt + 1) << "one answer for each read before the stop";
  EXPECT_EQ(wire.size(), stopAt + 2) << wire.join(' ').toStdString();
  EXPECT_TRUE(waitFor([&] { return !thread.TransferRuns(); }));
}

// Ending a transfer cuts a long answer being read (a program receive) at
// once, whether the transfer is cancelled whole or only its long answer is
// cut: the job replies as cancelled, and what the transfer posts next reads
// its answer whole again.
struct CutCase {
  const char* name;
  void (CComThread::*cut)();
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class EndingATransfer : public StopFirst, public testing::WithParamInterface<CutCase> {};

TEST_P(EndingATransfer, CutsItsLongAnswerAtOnce) {
  fake.setFamily(FakeFamily::ZrbYkd);
  thread.SetControllerType(CONTROLLER_ZRB_YKD);
  const QByteArray program(3000, 'x');
  fake.addCommand("^J$", [program](const QRegularExpressionMatch&, FakeDevice&) {
    return std::optional<FakeAnswer>(FakeAnswer{kFakeAck, program});
  });
  // 300 bytes a second: the whole answer takes ten seconds.
  fake.faultOnCommand("J", FakeFault{FakeFault::Paced, 100, {}, 300});
  ASSERT_TRUE(TransferLine(thread).SetReadUntilLf(true, program.size()));
  ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("RCV_3", {"J"})));
  ASSERT_TRUE(waitFor([&] { return onWire("J"); }, 5s));
  const auto cutAt = std::chrono::steady_clock::now();
  (thread.*GetParam().cut)();
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 5s));
  EXPECT_LT(std::chrono::steady_clock::now() - cutAt, 2s);
  EXPECT_TRUE(window.jobs.last().reply.m_bCancelled);
  EXPECT_EQ(window.jobs.last().status, JOB_STATUS_LINK_ERROR);
  // The next request of the transfer reads its long answer whole.
  fake.addCommand("^K$", [](const QRegularExpressionMatch&, FakeDevice&) {
    return std::optional<FakeAnswer>(FakeAnswer{kFakeAck, QByteArray(200, 'y')});
  });
  fake.faultOnCommand("K", FakeFault{FakeFault::Paced, 100, {}, 400});
  ASSERT_TRUE(TransferLine(thread).SetReadUntilLf(true, 200));
  ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("RCV_4", {"K"})));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 10s));
  EXPECT_FALSE(window.jobs.last().reply.m_bCancelled);
  EXPECT_NE(window.jobs.last().status, JOB_STATUS_LINK_ERROR);
  ASSERT_TRUE(TransferLine(thread).SetReadUntilLf(false, 0));
  ASSERT_TRUE(waitFor([&] { return !thread.TransferRuns(); }, 5s));
}

INSTANTIATE_TEST_SUITE_P(Cuts, EndingATransfer,
                         testing::Values(CutCase{"Cancel", &CComThread::CancelTransferRequests},
                                         CutCase{"CutLongAnswer", &CComThread::CutLongAnswer}),
                         [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// A program write as a transfer makes it: an announcement whose answer
// opens the write, then the text as one job of 200 blocks; a cancelled text
// is closed with "IFL". The transfer ends its write when the worker asks.
class StopInAWrite : public StopFirst {
 protected:
  void startWrite(int answerDelayMs) {
    fake.setAnswerDelay(answerDelayMs);
    thread.SetStopInsideWriteHandler([this] {
      ++endings;
      thread.CancelTransferRequests();
    });
    QStringList blocks;
    for (int k = 1; k <= 200; ++k) blocks << QStringLiteral("R%1S%1").arg(k);
    window.onJob = [this, blocks](const JobResult& result) {
      const QString job = result.reply.value(0);
      if (job == "ANNOUNCE") {
        thread.SetProgramWriteOpen(true);
        TransferLine(thread).PostJob(target(), std::make_unique<JobRequest>(QStringList{"TEXT"} + blocks));
      }
      if (job == "TEXT" && result.reply.m_bCancelled)
        TransferLine(thread).PostJob(target(), MakeJobRequest("CLOSE", {"IFL"}));
    };
    fake.clearRecords();
    ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("ANNOUNCE", {"S"})));
  }

  int endings = 0;
};

// A stop inside the write: the transfer's job on the wire stops after its
// block, the transfer closes with its last command, and the stop goes out
// then, long before the rest of the blocks would have.
TEST_F(StopInAWrite, EndsItAfterTheBlockOnTheWire) {
  startWrite(20);
  ASSERT_TRUE(waitFor([&] { return onWire("R3S3"); }, 10s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return onWire("2S"); }, 10s));
  const QList<QByteArray> wire = fake.commands();
  const qsizetype stopAt = wire.indexOf("1S");
  EXPECT_EQ(endings, 1);
  EXPECT_EQ(wire.mid(stopAt - 1), QList<QByteArray>({"IFL", "1S", "2S"}));
  EXPECT_LT(stopAt, 20) << "the stop waited for the whole text";
  ASSERT_TRUE(waitFor([&] { return !thread.TransferRuns() && window.jobs.size() == 4; }, 10s));
  // Outside a write a stop asks nothing of the transfer.
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 5; }, 10s));
  EXPECT_EQ(endings, 1);
}

// A stop posted while the announcement is on the wire, whose answer opens
// the write: the transfer is asked to end the write then, and the stop goes
// out after its end, not after the whole text.
TEST_F(StopInAWrite, PostedJustBeforeTheWriteOpensEndsItToo) {
  startWrite(100);
  ASSERT_TRUE(waitFor([&] { return onWire("S"); }, 10s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return onWire("2S"); }, 30s));
  const QList<QByteArray> wire = fake.commands();
  const qsizetype stopAt = wire.indexOf("1S");
  EXPECT_EQ(endings, 1);
  EXPECT_EQ(wire.value(stopAt - 1), "IFL");
  EXPECT_LT(stopAt, 10) << "the stop waited for the whole text";
  ASSERT_TRUE(waitFor([&] { return !thread.TransferRuns(); }, 10s));
}

}  // namespace
}  // namespace linktest
