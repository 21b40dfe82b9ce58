// The worker's queue, replies and shutdown.

#include "LinkTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <memory>

namespace linktest {
namespace {

using Worker = SerialFixture;

// Setting changes travel through the same queue as the jobs, so each job is sent with the settings
// in force at its place in the queue: A without an address, B with address 1, C without an address
// but with a checksum.
TEST_F(Worker, SettingsTakeEffectInOrderWithTheJobs) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  thread.PostJob(target(), MakeJobRequest("A", {"S"}));
  thread.SetAddress("1");
  thread.PostJob(target(), MakeJobRequest("B", {"S"}));
  thread.SetAddress("");
  thread.SetChecksum(true);
  thread.PostJob(target(), MakeJobRequest("C", {"S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 3; }));
  // The checksum 69 is the XOR of the characters before it: 'S' is 0x53, ':' is 0x3A, and together
  // they give 0x69. The second literal is split because "\x021" would be read as one hex escape
  // that swallows the address digit.
  EXPECT_EQ(fake.frames(), QList<QByteArray>({"\x02S\x03", "\x02" "1S\x03", "\x02S:69\x03"}));
  EXPECT_EQ(window.jobs[0].reply.value(0), "A");
  EXPECT_EQ(window.jobs[2].reply.value(0), "C");
}

TEST_F(Worker, ReplyHandlerPostsTheNextJobOfItsChain) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  // The handler posts from inside the reply callback. The reply to CHAIN_2 does not match the name
  // it looks for, so the chain ends after two jobs.
  window.onJob = [this](const JobResult& result) {
    if (result.reply.value(0) == "CHAIN_1")
      thread.PostJob(target(), MakeJobRequest("CHAIN_2", {"1P1R", "1P2R"}));
  };
  thread.PostJob(target(), MakeJobRequest("CHAIN_1", {"S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }));
  // A reply starts with the name of its job, followed by one answer per command in the order sent.
  EXPECT_EQ(window.jobs[1].reply, JobReply({"CHAIN_2", "0", "0"}));
}

TEST_F(Worker, WorkerWaitsWhileTheReplyIsHandled) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  unsigned requestDuringReply = 0;
  qsizetype framesDuringReply = 0;
  window.onJob = [&](const JobResult& result) {
    // SECOND's reply must leave the recorded values alone; by then two frames are out and the
    // count of 1 expected below would be overwritten.
    if (result.reply.value(0) != "FIRST") return;
    QThread::msleep(50);  // give a worker that did not wait the time to run ahead
    requestDuringReply = thread.CurrentRequest();
    framesDuringReply = fake.frameCount();
  };
  thread.PostJob(target(), MakeJobRequest("FIRST", {"S"}));
  thread.PostJob(target(), MakeJobRequest("SECOND", {"S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }));
  EXPECT_EQ(requestDuringReply, UM_COMTHREAD_JOB);
  EXPECT_EQ(framesDuringReply, 1);
}

TEST_F(Worker, ProgressStepsOnlyWhileATransferRuns) {
  std::atomic<bool> transferBusy{false};
  CComThread worker;
  // The worker gets a pointer to the flag. The flag is declared before the worker, so it is
  // destroyed after it and the pointer stays valid.
  worker.SetTransferBusyFlag(&transferBusy);
  worker.start();
  int steps = 0;
  QObject::connect(&worker, &CComThread::progressStep, &window, [&] { ++steps; });
  worker.SetControllerType(CONTROLLER_QTV);
  worker.PostOpenPort(target(), ptyPath, "115200, n, 8, 1");
  worker.PostJob(target(), MakeJobRequest("IDLE", {"S", "S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }));
  transferBusy = true;
  TransferLine(worker).PostJob(target(), MakeJobRequest("BUSY", {"S", "", "S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }));
  // IDLE's two commands ran with the flag down and must add nothing. BUSY has three entries, one
  // of them empty, and two steps are expected.
  EXPECT_TRUE(waitFor([&] { return steps == 2; }));
  EXPECT_TRUE(worker.Shutdown());
}

TEST_F(Worker, ReplyToADestroyedWindowIsDropped) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  auto doomed = std::make_unique<RecordingReceiver>();
  fake.queueFault({FakeFault::Late, 100});
  thread.PostJob(ReplyTarget(doomed.get()), MakeJobRequest("DOOMED", {"S"}));
  // The command has to be on the wire before the window goes. The answer comes 100 ms late, which
  // leaves time to destroy the receiver in between.
  ASSERT_TRUE(waitFor([&] { return fake.frameCount() == 1; }));
  doomed.reset();
  const JobResult after = runJob("AFTER", {"S"});
  EXPECT_EQ(after.status, JOB_STATUS_ACK);
  EXPECT_EQ(window.jobs.size(), 1);
}

TEST_F(Worker, ShutdownWithAJobOnTheWireEnds) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  thread.SetTimeoutMs(5000);
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.PostJob(target(), MakeJobRequest("STUCK", {"S", "S", "S"}));
  ASSERT_TRUE(waitFor([&] { return fake.frameCount() == 1; }));
  // The job has two more commands and a 5 second time-out pending. Shutdown has to break off the
  // wait, and the frame count below proves that the remaining commands were never sent.
  EXPECT_TRUE(thread.Shutdown());
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.jobs.isEmpty());
  EXPECT_EQ(fake.frameCount(), 1);
}

TEST_F(Worker, AStopPostedBeforeShutdownGoesOutBeforeThePortCloses) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  thread.SetTimeoutMs(5000);
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.PostJob(target(), MakeJobRequest("STUCK", {"S"}));
  ASSERT_TRUE(waitFor([&] { return fake.frameCount() == 1; }));
  // The poll and the stop are both queued behind a job that gets no answer, so neither has been
  // sent when Shutdown is called.
  thread.PostJob(target(), MakeJobRequest("POLL", {"P20R"}));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S "}));
  EXPECT_TRUE(thread.Shutdown());
  // The transaction on the wire and the poll are given up, the stop is not.
  EXPECT_TRUE(waitFor([&] { return fake.commands().size() == 2; }));
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"S", "1S "}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.jobs.isEmpty());
}

TEST_F(Worker, AStopHandledBeforeShutdownIsNotSentAgain) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S "}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }));
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1S "}));
}

TEST_F(Worker, ShutdownWhileAReplyWaitsForTheUiThread) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  thread.PostJob(target(), MakeJobRequest("PENDING", {"S"}));
  // The UI thread is busy (no events are processed) while the worker has
  // its reply ready and waits for it to be handled.
  // Looked at each millisecond without running the event loop; sleeping in
  // between leaves the core to the worker.
  const QDeadlineTimer deadline(std::chrono::seconds(10));
  while (thread.State().m_nStatus != JOB_STATUS_ACK && !deadline.hasExpired()) QThread::msleep(1);
  ASSERT_EQ(thread.State().m_nStatus, JOB_STATUS_ACK);
  // Shutdown runs on the very thread that would handle the reply, so it must release the waiting
  // worker itself; waiting for the reply to be handled would block both threads.
  EXPECT_TRUE(thread.Shutdown());
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.jobs.isEmpty());
}

TEST_F(Worker, DelayRepliesWithItsMilliseconds) {
  // No port is opened here: a delay needs no link, and a delay of 0 is answered like any other.
  thread.PostDelay(target(), 0);
  thread.PostDelay(target(), 20);
  ASSERT_TRUE(waitFor([&] { return window.delays.size() == 2; }));
  EXPECT_EQ(window.delays, QList<unsigned>({0, 20}));
}

TEST_F(Worker, SearchOnAClosedPortIsNotAnswered) {
  thread.PostSearch(target());
  EXPECT_FALSE(settledState().m_bOpen);
  EXPECT_TRUE(window.searches.isEmpty());
}

}  // namespace
}  // namespace linktest
