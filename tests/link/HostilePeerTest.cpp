// The link against peers that misbehave, on a pseudo-terminal and on TCP:
// floods while idle and during a command, and a serial device that goes
// away while the port is open. Memory is checked through the link's own
// counters, never through the process size.

#include "LinkTestSupport.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>

#include <pthread.h>
#include <time.h>

namespace linktest {
namespace {

using namespace std::chrono_literals;

// What the link may hold of a peer's input between transactions.
constexpr qint64 kHeldBound = 4096;
constexpr qint64 kFloodBytes = 100 * 1024 * 1024;
// Floods are large: the deadlines leave room for a loaded machine.
constexpr auto kFloodDeadline = 60s;

// The terminal carries some 100 MB/s: the floods that only need to outlast
// a command are smaller there.
qint64 commandFloodBytes(Road road) { return road == Road::Tcp ? kFloodBytes : 8 * 1024 * 1024; }

class HostilePeer : public WorkerFixture, public testing::WithParamInterface<Road> {
 protected:
  void SetUp() override {
    if (GetParam() == Road::Pty) {
      path = fake.startPty();
      ASSERT_FALSE(path.isEmpty());
    } else {
      port = fake.startTcp();
      ASSERT_NE(port, 0);
    }
    WorkerFixture::SetUp();
    QObject::connect(&thread, &CComThread::controllerConnected, &window,
                     [this](ConnectResult result) { connected = result.connected; });
    thread.SetControllerType(CONTROLLER_QTV);
    if (GetParam() == Road::Pty) {
      thread.PostOpenPort(target(), path, "115200, n, 8, 1");
      ASSERT_TRUE(waitFor([&] { return !window.portOpened.isEmpty(); }));
      ASSERT_TRUE(window.portOpened.last());
    } else {
      thread.SetLinkKind(LINK_CONTROLLER_TCP);
      thread.ConnectController("127.0.0.1", QString::number(port));
      ASSERT_TRUE(waitFor([&] { return connected; }));
    }
    // The controller has taken the connection once it answers.
    ASSERT_EQ(runJob("QTV_X", {"S"}).status, JOB_STATUS_ACK);
  }

  // Waits until the flood has gone out and the link has read all of it.
  bool floodConsumed(qint64 atLeast) {
    return waitFor(
        [&] {
          if (fake.floodRemaining() > 0) return false;
          return settledState().m_nInputBytes >= atLeast;
        },
        kFloodDeadline);
  }

  QString path;
  quint16 port = 0;
  bool connected = false;
};

INSTANTIATE_TEST_SUITE_P(Roads, HostilePeer, testing::Values(Road::Pty, Road::Tcp),
                         [](const auto& info) { return info.param == Road::Pty ? "Pty" : "Tcp"; });

// Bytes the link must have read once a flood is out: on the terminal some
// may still wait in the line discipline's queue (a few KiB), to be purged by
// the next command.
qint64 expectedInput(Road road, qint64 sent) { return road == Road::Tcp ? sent : sent - 1024 * 1024; }

TEST_P(HostilePeer, FloodOnAnIdleLinkIsDroppedAndTheNextCommandIsAnswered) {
  fake.flood(kFloodBytes);
  ASSERT_TRUE(floodConsumed(expectedInput(GetParam(), kFloodBytes)));
  const LinkState state = settledState();
  EXPECT_LE(state.m_nPeakHeldInputBytes, kHeldBound);
  EXPECT_GT(state.m_nDroppedInputBytes, 0);
  const JobResult result = runJob("QTV_X", {"S"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply.value(1), "2");
}

TEST_P(HostilePeer, FloodInsteadOfAnAnswerFailsTheCommandInItsTime) {
  const qint64 size = commandFloodBytes(GetParam());
  fake.queueFault({FakeFault::Flood, 0, {}, size});
  QElapsedTimer clock;
  clock.start();
  const JobResult failed = runJob("QTV_X", {"S"});
  EXPECT_EQ(failed.status, JOB_STATUS_LINK_ERROR);
  EXPECT_LT(clock.elapsed(), qint64(kShortTimeoutMs) + 2000);
  ASSERT_TRUE(floodConsumed(expectedInput(GetParam(), size)));
  EXPECT_LE(settledState().m_nPeakHeldInputBytes, kHeldBound);
  EXPECT_EQ(runJob("QTV_X", {"S"}).status, JOB_STATUS_ACK);
}

TEST_P(HostilePeer, CommandDuringAFloodEndsWithinItsTimeout) {
  thread.SetTimeoutMs(1000);
  fake.flood(commandFloodBytes(GetParam()));
  ASSERT_TRUE(waitFor([&] { return settledState().m_nInputBytes > 0; }));
  QElapsedTimer clock;
  clock.start();
  runJob("QTV_X", {"S", "S", "S"});
  EXPECT_LT(clock.elapsed(), 3 * 1000 + 2000);
  EXPECT_LE(settledState().m_nPeakHeldInputBytes, kHeldBound);
  ASSERT_TRUE(floodConsumed(1));
}

// ---- A serial device that goes away ----

qint64 threadCpuNs(pthread_t thread) {
  clockid_t clock{};
  timespec spent{};
  if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &spent) != 0) return 0;
  return qint64(spent.tv_sec) * 1000000000 + spent.tv_nsec;
}

class PulledAdapter : public SerialFixture {
 protected:
  pthread_t workerThread() {
    pthread_t id{};
    QMetaObject::invokeMethod(thread.eventDispatcher(), [&id] { id = pthread_self(); },
                              Qt::BlockingQueuedConnection);
    return id;
  }
  testsupport::ScriptedDialogs dialogs;
};

TEST_F(PulledAdapter, PortClosesAtOnceWithOneMessageAndOpensAgain) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  int lost = 0;
  QObject::connect(&thread, &CComThread::serialPortLost, &window, [&] { ++lost; });
  const pthread_t worker = workerThread();

  fake.closePty();
  ASSERT_TRUE(waitFor([&] { return !thread.State().m_bOpen; }, 1s));
  ASSERT_TRUE(waitFor([&] { return dialogs.messages().size() == 1; }));
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(text::kSerialPortLost));
  EXPECT_EQ(lost, 1);

  // Idle, not spinning on the dead descriptor: a short measuring window.
  const qint64 cpuBefore = threadCpuNs(worker);
  QElapsedTimer window250;
  window250.start();
  waitFor([&] { return window250.elapsed() >= 250; });
  EXPECT_LT(threadCpuNs(worker) - cpuBefore, 100'000'000);
  EXPECT_EQ(thread.CurrentRequest(), 0u);
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(runJob("QTV_X", {"S"}).status, JOB_STATUS_LINK_ERROR);

  // The device is back (a new terminal): opening works again.
  ptyPath = fake.startPty();
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  EXPECT_EQ(runJob("QTV_X", {"S"}).status, JOB_STATUS_ACK);
  EXPECT_EQ(lost, 1);
}

TEST_F(PulledAdapter, DeviceGoneDuringACommandFailsItAndClosesThePort) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  fake.queueFault({FakeFault::Close});
  EXPECT_EQ(runJob("ZRB_X", {"S"}).status, JOB_STATUS_LINK_ERROR);
  ASSERT_TRUE(waitFor([&] { return !thread.State().m_bOpen; }, 1s));
  ASSERT_TRUE(waitFor([&] { return dialogs.messages().size() == 1; }));
  // Not reopened behind the user's back as after a plain ZRB/YKD time-out.
  EXPECT_FALSE(settledState().m_bOpen);
}

// A receiver may ask to tell the loss of the device during its job itself
// (a panel that names the axes it showed moving in the same box): the link
// then says nothing, and the reply says the telling is the receiver's. When
// that receiver is gone before its reply, the link tells after all: a loss
// is told once, never not at all.
TEST_F(PulledAdapter, ALossDuringAJobIsToldOnceByTheLinkOrByTheReceiverThatAskedTo) {
  const struct {
    const char* name;
    bool receiverTells;
    bool receiverGone;
  } cases[] = {{"link tells", false, false}, {"receiver tells", true, false}, {"receiver gone", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openPort(CONTROLLER_QTV, FakeFamily::Qtv);
    dialogs.clear();
    auto asking = std::make_unique<RecordingReceiver>();
    ReplyTarget to(asking.get());
    if (c.receiverTells) to.ReportLinkLoss();
    fake.queueFault({FakeFault::Close});
    thread.PostJob(to, std::make_unique<JobRequest>(QStringList{"QTV_X", "S"}));
    if (c.receiverGone) asking.reset();
    ASSERT_TRUE(waitFor([&] { return !thread.State().m_bOpen; }, 5s));
    if (!c.receiverGone) {
      ASSERT_TRUE(waitFor([&] { return asking->jobs.size() == 1; }));
      EXPECT_EQ(asking->jobs[0].status, JOB_STATUS_LINK_ERROR);
      EXPECT_EQ(asking->jobs[0].reply.m_linkLoss, LinkLoss::DuringThisJob);
      EXPECT_EQ(asking->jobs[0].reply.m_bLossLeftToReceiver, c.receiverTells);
    }
    settledState();
    const bool linkTells = !c.receiverTells || c.receiverGone;
    if (linkTells) {
      EXPECT_TRUE(waitFor([&] { return dialogs.messages().size() == 1; }));
    }
    settledState();
    EXPECT_EQ(dialogs.messages().size(), linkTells ? 1 : 0);
    if (linkTells && !dialogs.messages().isEmpty()) {
      EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(text::kSerialPortLost));
    }
    // The device is back (a new terminal) for the next case.
    ptyPath = fake.startPty();
    ASSERT_FALSE(ptyPath.isEmpty());
  }
}

}  // namespace
}  // namespace linktest
