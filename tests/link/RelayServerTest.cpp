// The relay window with a client on the loopback address: the client's
// commands reach the fake controller through the worker and come back in
// the relay's frame.

#include "LinkTestSupport.h"

#include "link/DlgServer.h"
#include "link/LinkTexts.h"
#include "link/LinkUiTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <ctime>

namespace linktest {
namespace {

// CPU time the calling thread has used, in milliseconds.
qint64 threadCpuMs() {
  timespec spent{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
  return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1000000;
}

TEST(RelayFrame, EndsByFamily) {
  EXPECT_EQ(RelayAnswerFrame(CONTROLLER_ZRB_YKD, 6, "42"), QByteArray("\x02\x06" "42\x03\r\n"));
  EXPECT_EQ(RelayAnswerFrame(CONTROLLER_QTV, 0xFF, ""), QByteArray("\x02\xFF\x03"));
  EXPECT_EQ(RelayAnswerFrame(CONTROLLER_WXP, 6, "7"), QByteArray("\x02\x06" "7\x03"));
}

class RelayServerTest : public SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
    fake.withDevice([](FakeDevice& d) { d.registers[5] = "42"; });
    server = std::make_unique<CDlgServer>(thread, CONTROLLER_ZRB_YKD);
    thread.SetTimeoutMs(kShortTimeoutMs);  // the window set 5000 ms
    server->findChild<QLineEdit*>(QString::number(CDlgServer::IDC_IP_ADDRESS))->setText("127.0.0.1");
    server->findChild<QLineEdit*>(QString::number(CDlgServer::IDC_PORT))->setText("0");
    listen()->click();
    ASSERT_NE(server->ListeningPort(), 0);
    client.connectToHost(QHostAddress::LocalHost, server->ListeningPort());
    ASSERT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    ASSERT_TRUE(waitFor([&] { return status().startsWith("Connected to  ") || status().startsWith("Verbunden"); }));
  }
  void TearDown() override {
    server.reset();
    SerialFixture::TearDown();
  }
  QPushButton* listen() { return server->findChild<QPushButton*>(QString::number(CDlgServer::IDC_LISTEN)); }
  QString status() { return server->findChild<QLabel*>(QString::number(CDlgServer::IDC_STATUS))->text(); }
  QByteArray exchange(const QByteArray& sent, qsizetype expectedSize) {
    received.clear();
    client.write(sent);
    waitFor([&] {
      received += client.readAll();
      return received.size() >= expectedSize;
    });
    return received;
  }

  std::unique_ptr<CDlgServer> server;
  QTcpSocket client;
  QByteArray received;
};

TEST_F(RelayServerTest, CommandIsAnsweredInTheRelayFrame) {
  EXPECT_EQ(exchange("R5R", 7), QByteArray("\x02\x06" "42\x03\r\n"));
  ASSERT_FALSE(fake.commands().isEmpty());
  EXPECT_EQ(fake.commands().last(), "R5R");
  EXPECT_TRUE(settledState().m_bRelayServer);
}

TEST_F(RelayServerTest, UnansweredCommandIsRelayedAsFailure) {
  fake.queueFault({FakeFault::NoAnswer});
  EXPECT_EQ(exchange("R5R", 5), QByteArray("\x02\xFF\x03\r\n"));
}

TEST_F(RelayServerTest, SendStartsABlockAndDropsTheRest) {
  fake.clearRecords();
  EXPECT_EQ(exchange("SENDxyz", 5), QByteArray("\x02\x06\x03\r\n"));
  EXPECT_EQ(exchange("1 line", 2), QByteArray("OK"));
  EXPECT_EQ(fake.frameCount(), 0);
}

// A command sent while the one before is on the wire waits unread and is
// answered after it.
TEST_F(RelayServerTest, CommandsAreAnsweredOneAtATimeInOrder) {
  thread.SetTimeoutMs(5000);  // the slow answer never times out on a busy machine
  fake.queueFault({FakeFault::Late, 150});
  received.clear();
  client.write("R5R");
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("R5R"); }));
  client.write("R6R");
  const QByteArray both = QByteArray("\x02\x06" "42\x03\r\n") + QByteArray("\x02\x06" "0\x03\r\n");
  EXPECT_TRUE(waitFor([&] {
    received += client.readAll();
    return received.size() >= both.size();
  }));
  EXPECT_EQ(received, both);
}

// While a transfer of the program holds the line, a client's command is
// answered as failed at once and goes out neither then nor later; the
// window says why, and the client is served again once the line is free.
TEST_F(RelayServerTest, ACommandDuringATransferIsAnsweredAsFailedAndNotSent) {
  RecordingReceiver transfer;
  transfer.onJob = [&](const JobResult& result) {
    if (result.reply.value(0) == "T1")
      TransferLine(thread).PostJob(ReplyTarget(&transfer), MakeJobRequest("T2", {"R2R"}));
  };
  const QString serving = status();
  ASSERT_TRUE(serving.startsWith(platform::LoadResString(uitext::kConnectedTo))) << serving.toStdString();
  thread.SetTimeoutMs(5000);  // the slow answer never times out on a busy machine
  fake.queueFault({FakeFault::Late, 150});
  fake.clearRecords();
  ASSERT_TRUE(TransferLine(thread).PostJob(ReplyTarget(&transfer), MakeJobRequest("T1", {"R1R"})));
  ASSERT_TRUE(waitFor([&] { return fake.commands().contains("R1R"); }));
  EXPECT_EQ(exchange("R5R", 5), QByteArray("\x02\xFF\x03\r\n"));
  EXPECT_EQ(status(), platform::LoadResString(text::kTransferRunning));
  ASSERT_TRUE(waitFor([&] { return transfer.jobs.size() == 2; }));
  // The transfer is over: the status line says again what the window does.
  EXPECT_TRUE(waitFor([&] { return status() == serving; })) << status().toStdString();
  EXPECT_EQ(exchange("R5R", 7), QByteArray("\x02\x06" "42\x03\r\n"));
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"R1R", "R2R", "R5R"}));
}

TEST_F(RelayServerTest, OverlongCommandIsRefusedWithoutSendingIt) {
  fake.clearRecords();
  EXPECT_EQ(exchange(QByteArray(CDlgServer::kCommandLimit + 1, 'R'), 5), QByteArray("\x02\xFF\x03\r\n"));
  EXPECT_EQ(fake.frameCount(), 0);
  EXPECT_EQ(exchange("R5R", 7), QByteArray("\x02\x06" "42\x03\r\n"));
}

TEST_F(RelayServerTest, BlockWithoutEndIsRefusedAndItsClientClosed) {
  EXPECT_EQ(exchange("SEND", 5), QByteArray("\x02\x06\x03\r\n"));
  fake.clearRecords();
  received.clear();
  const QByteArray piece(1000, 'x');
  qint64 sent = 0;
  ASSERT_TRUE(waitFor([&] {
    received += client.readAll();
    if (client.state() != QAbstractSocket::ConnectedState) return true;
    if (sent <= CDlgServer::kBlockLimit && client.bytesToWrite() == 0) {
      client.write(piece);
      sent += piece.size();
    }
    return false;
  }, 10s));
  EXPECT_TRUE(received.endsWith("\x02\xFF\x03\r\n"));
  EXPECT_EQ(fake.frameCount(), 0);
  EXPECT_TRUE(waitFor([&] { return !listen()->isChecked(); }));
}

TEST_F(RelayServerTest, SecondClientIsClosedAtOnceAndTheFirstStillServed) {
  QTcpSocket second;
  bool closed = false;
  QObject::connect(&second, &QTcpSocket::disconnected, [&] { closed = true; });
  second.connectToHost(QHostAddress::LocalHost, server->ListeningPort());
  ASSERT_TRUE(waitFor([&] { return closed || second.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(exchange("R5R", 7), QByteArray("\x02\x06" "42\x03\r\n"));
}

// A client that floods: it is read one chunk at a time, never more than one
// command of it in flight, and the window keeps answering its event loop.
TEST_F(RelayServerTest, FloodingClientIsReadInBoundedChunksAndStaysServed) {
  constexpr qint64 kFlood = 100 * 1024 * 1024;
  const QByteArray piece(1024 * 1024, 'Z');
  // The UI thread never works through the flood in one go: between two
  // beats of a 5 ms timer it spends little time on the CPU (a window that
  // queued the flood spent over a second). The wall time between beats
  // also holds what a loaded machine gives other programs: it is bounded
  // loosely.
  QElapsedTimer beat;
  qint64 longestGapMs = 0;
  qint64 cpuAtBeat = threadCpuMs();
  qint64 longestCpuGapMs = 0;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    longestGapMs = std::max(longestGapMs, beat.restart());
    const qint64 cpu = threadCpuMs();
    longestCpuGapMs = std::max(longestCpuGapMs, cpu - cpuAtBeat);
    cpuAtBeat = cpu;
  });
  beat.start();
  heartbeat.start(5);
  qint64 sent = 0;
  ASSERT_TRUE(waitFor([&] {
    client.readAll();  // the refusals
    if (sent < kFlood && client.bytesToWrite() < piece.size()) {
      client.write(piece);
      sent += piece.size();
    }
    return server->ClientBytesRead() >= kFlood;
  }, 60s));
  heartbeat.stop();
  EXPECT_LE(server->PeakHeldClientBytes(), 65535);
  EXPECT_LT(longestCpuGapMs, 250);
  EXPECT_LT(longestGapMs, 5000);
  RecordProperty("longestCpuGapMs", int(longestCpuGapMs));
  RecordProperty("longestGapMs", int(longestGapMs));
  QByteArray tail;
  client.write("R5R");
  EXPECT_TRUE(waitFor([&] {
    tail += client.readAll();
    return tail.endsWith("\x02\x06" "42\x03\r\n");
  }));
}

TEST_F(RelayServerTest, ClientClosingStopsListening) {
  client.disconnectFromHost();
  ASSERT_TRUE(waitFor([&] { return !listen()->isChecked(); }));
  EXPECT_EQ(server->ListeningPort(), 0);
}

TEST_F(RelayServerTest, ClosingTheWindowEndsRelayMode) {
  server.reset();
  EXPECT_FALSE(settledState().m_bRelayServer);
}

}  // namespace
}  // namespace linktest
