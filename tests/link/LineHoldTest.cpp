// One thing at a time on the line: a transfer's requests hold the worker
// from the first to the reply of the last, and every other request or line
// setting posted meanwhile is refused at once, with a word, and never goes
// out later. The real worker against the fake controller on a
// pseudo-terminal.

#include "LinkTestSupport.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>

namespace linktest {
namespace {

using namespace std::chrono_literals;

// What a requester other than the transfer may post; each is refused while
// the transfer holds the line.
struct OtherRequest {
  const char* name;
  std::function<bool(CComThread&, ReplyTarget)> post;
};

const OtherRequest kOtherRequests[] = {
    {"Job", [](CComThread& t, ReplyTarget r) { return t.PostJob(r, MakeJobRequest("OTHER", {"IVR"})); }},
    {"SingleCommand", [](CComThread& t, ReplyTarget r) { return t.PostSingleCommand(r, "IVR", {}); }},
    {"InterfaceInfo", [](CComThread& t, ReplyTarget r) { return t.PostInterfaceInfo(r); }},
    {"Search", [](CComThread& t, ReplyTarget r) { return t.PostSearch(r); }},
    {"AxisInfo", [](CComThread& t, ReplyTarget r) { return t.PostAxisInfo(r); }},
    {"Delay", [](CComThread& t, ReplyTarget r) { return t.PostDelay(r, 0); }},
    {"LongJob", [](CComThread& t, ReplyTarget r) { return t.PostLongJob(r, MakeJobRequest("OTHER", {"IVR"})); }},
    {"OpenPort", [](CComThread& t, ReplyTarget r) { return t.PostOpenPort(r, "/dev/null", "9600, n, 8, 1"); }},
    {"EraseIndexer", [](CComThread& t, ReplyTarget) { return t.PostEraseIndexer(1, {}); }},
    {"QtvFirmware",
     [](CComThread& t, ReplyTarget r) { return t.PostQtvFirmware(r, std::make_unique<QtvFirmwareRecord>()); }},
    {"ZrbBios", [](CComThread& t, ReplyTarget r) { return t.PostZrbBios(r, std::make_unique<ZrbBiosRecord>()); }},
    {"TimeOut", [](CComThread& t, ReplyTarget) { return t.SetTimeoutMs(100); }},
    {"Address", [](CComThread& t, ReplyTarget) { return t.SetAddress("5"); }},
    {"Checksum", [](CComThread& t, ReplyTarget) { return t.SetChecksum(true); }},
    {"EventChar", [](CComThread& t, ReplyTarget) { return t.SetEventChar(LF); }},
    {"BlockSend", [](CComThread& t, ReplyTarget) { return t.SetBlockSend(true); }},
    {"ReadUntilLf", [](CComThread& t, ReplyTarget) { return t.SetReadUntilLf(true); }},
    {"LinkKind", [](CComThread& t, ReplyTarget) { return t.SetLinkKind(LINK_CONTROLLER_TCP); }},
    {"ControllerType", [](CComThread& t, ReplyTarget) { return t.SetControllerType(CONTROLLER_ZRB_YKD); }},
    {"RelayServer", [](CComThread& t, ReplyTarget) { return t.SetRelayServer(true); }},
    {"OpenClose", [](CComThread& t, ReplyTarget) { return t.OpenClose({}, {}, ETX); }},
    {"ClosePort", [](CComThread& t, ReplyTarget) { return t.ClosePort(); }},
    {"Connect", [](CComThread& t, ReplyTarget) { return t.ConnectController("127.0.0.1", "1"); }},
    {"Disconnect", [](CComThread& t, ReplyTarget) { return t.DisconnectController(); }},
};

// The worker on the pseudo-terminal with a transfer-busy flag, answers
// slow enough to act between a chain's jobs, and the refusal's box scripted.
class LineHold : public SerialFixture {
 protected:
  void SetUp() override {
    thread.SetTransferBusyFlag(&busy);
    SerialFixture::SetUp();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    openPort(CONTROLLER_QTV, FakeFamily::Qtv);
    thread.SetTimeoutMs(2000);
    fake.setAnswerDelay(30);
  }
  void TearDown() override {
    SerialFixture::TearDown();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  }

  // A transfer of three jobs, each posted from the reply of the one before.
  void startChain() {
    window.onJob = [this](const JobResult& result) {
      const QString job = result.reply.value(0);
      if (job == "CHAIN_1") TransferLine(thread).PostJob(target(), MakeJobRequest("CHAIN_2", {"1P2R"}));
      if (job == "CHAIN_2") TransferLine(thread).PostJob(target(), MakeJobRequest("CHAIN_3", {"1P3R"}));
    };
    ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("CHAIN_1", {"1P1R"})));
  }
  bool chainEnded() const {
    return !window.jobs.isEmpty() && window.jobs.last().reply.value(0) == "CHAIN_3";
  }
  int refusals() const {
    const QString text = platform::LoadResString(text::kTransferRunning);
    return static_cast<int>(std::count_if(dialogs.messages().begin(), dialogs.messages().end(),
                                          [&](const AskedMessage& m) { return m.text == text; }));
  }

  std::atomic<bool> busy{false};
  ScriptedDialogs dialogs;
};

TEST_F(LineHold, EveryOtherRequestIsRefusedWhileATransferRunsAndNothingOfItGoesOutLater) {
  const LinkState before = thread.State();
  fake.clearRecords();
  startChain();
  // Between the transfer's jobs, whichever is on the wire or being answered.
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("1P2R"); }, 10s));
  ASSERT_TRUE(thread.TransferRuns());
  for (const OtherRequest& request : kOtherRequests)
    EXPECT_FALSE(request.post(thread, target())) << request.name;
  ASSERT_TRUE(waitFor([&] { return chainEnded(); }, 10s));
  EXPECT_FALSE(thread.TransferRuns());
  // One box for the lot, in the current language.
  EXPECT_TRUE(waitFor([&] { return refusals() == 1; }));
  const LinkState after = settledState();
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P1R", "1P2R", "1P3R"}));
  EXPECT_EQ(after.m_strAddress, before.m_strAddress);
  EXPECT_EQ(after.m_nTimeoutMs, 2000u);
  EXPECT_EQ(after.m_bChecksum, before.m_bChecksum);
  EXPECT_EQ(after.m_nLinkKind, LINK_SERIAL);
  EXPECT_EQ(after.m_nControllerType, CONTROLLER_QTV);
  EXPECT_TRUE(after.m_bOpen);
  EXPECT_FALSE(after.m_bBlockSend);
  // Only the chain's replies and the last delay came.
  EXPECT_EQ(window.jobs.size(), 3);
  EXPECT_TRUE(window.singles.isEmpty() && window.interfaceInfos.isEmpty() && window.searches.isEmpty() &&
              window.axisInfos.isEmpty() && window.longJobs.isEmpty());
  // Free again: the same requests go out.
  const JobResult later = runJob("OTHER", {"IVR"});
  EXPECT_EQ(later.status, JOB_STATUS_ACK);
  ASSERT_FALSE(fake.commands().isEmpty());
  EXPECT_EQ(fake.commands().last(), "IVR");
}

// What waits for the line runs right after the reply handler of the
// transfer's last request has returned, before any other event; once the
// line is free it runs at once.
TEST_F(LineHold, WhatWaitsForTheLineRunsRightAfterTheLastReplyHandler) {
  QStringList order;
  startChain();
  window.onJob = [this, &order, chain = window.onJob](const JobResult& result) {
    const QString job = result.reply.value(0);
    order << job;
    chain(result);
    if (job == "CHAIN_1") {
      thread.RunWhenLineFree([&] {
        order << "free";
        // The line is free now: a request of anyone goes out.
        EXPECT_TRUE(thread.PostJob(target(), MakeJobRequest("AFTER", {"S"})));
      });
    }
    if (job == "CHAIN_1" || job == "CHAIN_3")
      QMetaObject::invokeMethod(&window, [&order, job] { order << "event after " + job; }, Qt::QueuedConnection);
  };
  ASSERT_TRUE(waitFor([&] { return order.contains("AFTER"); }, 10s));
  EXPECT_EQ(order, (QStringList{"CHAIN_1", "event after CHAIN_1", "CHAIN_2", "CHAIN_3", "free",
                                "event after CHAIN_3", "AFTER"}));
  ASSERT_FALSE(fake.commands().isEmpty());
  EXPECT_EQ(fake.commands().last(), "S");
  bool ranAtOnce = false;
  thread.RunWhenLineFree([&] { ranAtOnce = true; });
  EXPECT_TRUE(ranAtOnce);
}

// The busy flag set before the transfer's first request (a file being
// picked) holds nothing; from its first request on it keeps the hold
// between requests, until it is clear.
TEST_F(LineHold, TheBusyFlagKeepsAHoldThatARequestTook) {
  busy = true;
  EXPECT_FALSE(thread.TransferRuns());
  EXPECT_TRUE(thread.SetTimeoutMs(1500));
  ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("FIRST", {"S"})));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  QCoreApplication::processEvents();
  EXPECT_TRUE(thread.TransferRuns());
  EXPECT_FALSE(thread.PostJob(target(), MakeJobRequest("OTHER", {"IVR"})));
  busy = false;
  EXPECT_FALSE(thread.TransferRuns());
  EXPECT_EQ(runJob("OTHER", {"IVR"}).status, JOB_STATUS_ACK);
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"S", "IVR"}));
}

// Stopping what moves comes before any transfer: a stop goes out between
// its jobs, as the next request, and the transfer ends there: its next job
// is refused unsent with the word of a stop, and the hold ends.
TEST_F(LineHold, AStopPassesTheHold) {
  fake.clearRecords();
  startChain();
  const auto chainGoesOn = window.onJob;
  window.onJob = [&chainGoesOn](const JobResult& result) {
    if (result.status != JOB_STATUS_LINK_ERROR) chainGoesOn(result);
  };
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("1P1R"); }, 10s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S "}));
  const auto endedForStop = [&] {
    return std::count_if(window.jobs.begin(), window.jobs.end(),
                         [](const JobResult& job) { return job.reply.m_answerCut == AnswerCut::EndedForStop; });
  };
  ASSERT_TRUE(waitFor([&] { return endedForStop() == 1 && !thread.TransferRuns(); }, 10s));
  settledState();
  const QList<QByteArray> wire = fake.commands();
  ASSERT_TRUE(wire.contains("1S ")) << wire.join(' ').toStdString();
  EXPECT_EQ(wire.last(), "1S ") << "the transfer went on after the stop: " << wire.join(' ').toStdString();
  EXPECT_EQ(endedForStop(), 1);
  EXPECT_EQ(refusals(), 0);
}

// While the controller takes every frame as program text, a stop would stop
// nothing and land in the program: it waits for the write to close (the
// transfer ends the write when asked to, see StopFirstTest), then goes out
// before the transfer's next request; a transfer that ends with the write
// still open closes it. The stop is posted with two jobs of the write still
// to come, so that a stop that did not wait would show. What the transfer
// posts after the write has closed is refused unsent: nothing of it follows
// the stop.
struct WriteCase {
  const char* name;
  int closedAfterJob;  // 0: by the end of the transfer
  QList<QByteArray> wire;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class StopDuringAWrite : public LineHold, public testing::WithParamInterface<WriteCase> {};

TEST_P(StopDuringAWrite, TheStopWaitsUntilTheWriteIsClosed) {
  const WriteCase& c = GetParam();
  window.onJob = [this, &c](const JobResult& result) {
    const QString job = result.reply.value(0);
    const int number = job.startsWith("CHAIN_") ? job.mid(6).toInt() : 0;
    if (number == 1) thread.SetProgramWriteOpen(true);
    if (number == c.closedAfterJob) thread.SetProgramWriteOpen(false);
    if (number >= 1 && number < 4)
      TransferLine(thread).PostJob(target(), MakeJobRequest(QStringLiteral("CHAIN_%1").arg(number + 1),
                                                            {QStringLiteral("1P%1R").arg(number + 1)}));
  };
  fake.clearRecords();
  ASSERT_TRUE(TransferLine(thread).PostJob(target(), MakeJobRequest("CHAIN_1", {"1P1R"})));
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("1P2R"); }, 10s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 5; }, 10s));
  settledState();
  EXPECT_EQ(fake.commands(), c.wire);
  EXPECT_EQ(std::count_if(window.jobs.begin(), window.jobs.end(),
                          [](const JobResult& job) { return job.reply.value(0) == "STOP"; }),
            1);
  EXPECT_EQ(refusals(), 0);
  // The next stop goes out at once again.
  fake.clearRecords();
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 6; }, 10s));
  EXPECT_EQ(fake.commands(), QList<QByteArray>{"1S"});
}

INSTANTIATE_TEST_SUITE_P(
    Writes, StopDuringAWrite,
    testing::Values(WriteCase{"ClosedByTheTransfer", 3, {"1P1R", "1P2R", "1P3R", "1S", "2S"}},
                    WriteCase{"ClosedByTheEndOfTheTransfer", 0, {"1P1R", "1P2R", "1P3R", "1P4R", "1S", "2S"}}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A transfer's post once the program closes is refused: nothing would
// answer it, and the chain learns so at once.
TEST_F(LineHold, ATransferPostIsRefusedOnceTheProgramCloses) {
  thread.MarkClosing();
  EXPECT_FALSE(TransferLine(thread).PostJob(target(), MakeJobRequest("LATE", {"S"})));
  EXPECT_FALSE(TransferLine(thread).PostDelay(target(), 0));
  EXPECT_FALSE(thread.TransferRuns());
}

// Ending a transfer (the user quits during it): a job of many commands
// stops after the one being answered and says so; what the transfer posts
// afterwards (the command that closes it) goes whole, and the line is free
// once its reply is handled.
TEST_F(LineHold, CancellingEndsTheJobAfterTheCommandOnTheWire) {
  QStringList reads;
  for (int k = 1; k <= 40; ++k) reads << QStringLiteral("1P%1R").arg(k);
  auto request = std::make_unique<JobRequest>(QStringList{"LONG"} + reads);
  window.onJob = [this](const JobResult& result) {
    if (result.reply.value(0) == "LONG")
      TransferLine(thread).PostJob(target(), MakeJobRequest("CLOSE", {"IFL", "IFL"}));
  };
  fake.clearRecords();
  ASSERT_TRUE(TransferLine(thread).PostJob(target(), std::move(request)));
  ASSERT_TRUE(waitFor([&] { return fake.commands().size() >= 3; }, 10s));
  thread.CancelTransferRequests();
  // Read after the cancel: the fake has seen every command answered before
  // it and perhaps the one on the wire, however long this thread was held
  // back before the cancel.
  const qsizetype seenAtCancel = fake.commands().size();
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 10s));
  const JobResult& ended = window.jobs.first();
  EXPECT_TRUE(ended.reply.m_bCancelled);
  EXPECT_EQ(ended.status, JOB_STATUS_LINK_ERROR);
  // The command on the wire at the cancel is the last one answered.
  EXPECT_LE(ended.reply.size() - 1, seenAtCancel + 1);
  EXPECT_GE(ended.reply.size() - 1, std::max<qsizetype>(3, seenAtCancel));
  EXPECT_LT(ended.reply.size() - 1, 40);
  const JobResult& closing = window.jobs.last();
  EXPECT_FALSE(closing.reply.m_bCancelled);
  EXPECT_EQ(closing.reply.size(), 3);
  EXPECT_EQ(fake.commands().size(), ended.reply.size() - 1 + 2);
  EXPECT_FALSE(thread.TransferRuns());
}

}  // namespace
}  // namespace linktest
