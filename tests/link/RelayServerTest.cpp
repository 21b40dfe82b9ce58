// The relay window with a client on the loopback address: the client's
// commands reach the fake controller through the worker and come back in
// the relay's frame.

#include "LinkTestSupport.h"

#include "link/DlgServer.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>

namespace linktest {
namespace {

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
