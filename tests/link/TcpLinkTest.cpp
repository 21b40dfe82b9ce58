// The controller TCP link: the real worker thread against the fake
// controller's loopback port.

#include "LinkTestSupport.h"

#include "link/LinkTexts.h"
#include "TcpTransport.h"

#include <QDeadlineTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace linktest {
namespace {

using TcpLink = TcpFixture;

TEST_F(TcpLink, ConnectsAndFramesWithoutCrLf) {
  connectController();
  const LinkState state = settledState();
  EXPECT_TRUE(state.m_bConnected);
  EXPECT_TRUE(state.IsUsable());
  EXPECT_EQ(connectionChanges.value(0), true);

  // The family does not change the TCP frame.
  thread.SetControllerType(CONTROLLER_ZRB_YKD);
  thread.SetAddress("1");
  thread.SetChecksum(true);
  fake.setAddress("1");
  const JobResult result = runJob("QTV_PAR_RCV_1", {"S"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply, JobReply({"QTV_PAR_RCV_1", "2"}));
  ASSERT_EQ(fake.frames().size(), 1);
  EXPECT_EQ(fake.frames()[0].toHex(' '), QByteArray::fromHex("02 31 53 3A 35 38 03").toHex(' '));
}

TEST_F(TcpLink, AnswerSplitOverTwoSegmentsIsReadWhole) {
  connectController();
  fake.withDevice([](FakeDevice& device) { device.parameters["1P7"] = "123456789"; });
  fake.queueFault({FakeFault::Split, 100});
  const JobResult result = runJob("SPLIT", {"1P7R"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  EXPECT_EQ(result.reply.value(1), "123456789");
}

TEST_F(TcpLink, LateAnswerTimesOutAndIsNotTakenForTheNextCommand) {
  connectController();
  fake.withDevice([](FakeDevice& device) { device.parameters["1P1"] = "77"; });
  fake.queueFault({FakeFault::Late, 2 * kShortTimeoutMs});
  thread.PostJob(target(), MakeJobRequest("FIRST", {"S"}));
  thread.PostDelay(target(), 4 * kShortTimeoutMs);  // the late answer arrives meanwhile
  thread.PostJob(target(), MakeJobRequest("SECOND", {"1P1R"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }));
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_ACK);
  EXPECT_EQ(window.jobs[1].reply.value(1), "77");
  EXPECT_FALSE(thread.State().m_bTimedOut);
}

TEST_F(TcpLink, TimeoutSetsTheTimedOutFlag) {
  connectController();
  fake.queueFault({FakeFault::NoAnswer});
  EXPECT_EQ(runJob("LOST", {"S"}).status, JOB_STATUS_LINK_ERROR);
  const LinkState state = thread.State();
  EXPECT_TRUE(state.m_bTimedOut);
  EXPECT_EQ(state.m_nStatus, 0xFF);
  EXPECT_TRUE(state.m_bConnected);  // a missing answer leaves the connection
}

TEST_F(TcpLink, GarbageAndNakEndInTheirStatus) {
  connectController();
  fake.queueFault({FakeFault::Nak});
  EXPECT_EQ(runJob("NAK", {"S"}).status, JOB_STATUS_NAK);
  fake.queueFault({FakeFault::Garbage, 0, "no frame end"});
  EXPECT_EQ(runJob("GARBAGE", {"S"}).status, JOB_STATUS_LINK_ERROR);
  fake.queueFault({FakeFault::Garbage, 0, QByteArray(5000, 'g')});
  EXPECT_EQ(runJob("FLOOD", {"S"}).status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(runJob("AFTER", {"S"}).status, JOB_STATUS_ACK);
}

TEST_F(TcpLink, VanishedPeerFailsAndLaterJobsStayOffTheWire) {
  connectController();
  fake.queueFault({FakeFault::Close});
  const JobResult result = runJob("GONE", {"S", "S"});
  EXPECT_EQ(result.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(result.reply.size(), 1);
  ASSERT_TRUE(waitFor([&] { return !thread.State().m_bConnected; }));
  EXPECT_TRUE(waitFor([&] { return connectionChanges.endsWith(false); }));
  EXPECT_EQ(runJob("AFTER", {"S"}).status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(fake.frameCount(), 1);
}

TEST_F(TcpLink, WritingToAStoppedPeerNeverEndsTheProcess) {
  connectController();
  fake.stop();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(runJob("DEAD", {"S"}).status, JOB_STATUS_LINK_ERROR);
}

TEST_F(TcpLink, NotConnectedFailsAtOnce) {
  thread.SetLinkKind(LINK_CONTROLLER_TCP);
  const JobResult result = runJob("OFF", {"S"});
  EXPECT_EQ(result.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(result.reply, JobReply({"OFF"}));
  EXPECT_EQ(fake.frameCount(), 0);
}

TEST_F(TcpLink, RefusedConnectReportsItsError) {
  fake.stop();
  thread.SetLinkKind(LINK_CONTROLLER_TCP);
  thread.ConnectController("127.0.0.1", QString::number(port));
  ASSERT_TRUE(waitFor([&] { return !connects.isEmpty(); }));
  EXPECT_FALSE(connects[0].connected);
  EXPECT_EQ(connects[0].errorCode, 10061);
  EXPECT_EQ(ConnectErrorText(connects[0].errorCode), "The attempt to connect was forcefully rejected.\n");
  EXPECT_FALSE(thread.State().m_bConnected);
}

TEST_F(TcpLink, ConnectClosesTheSerialPortFirst) {
  FakeController serial;
  const QString pty = serial.startPty();
  thread.PostOpenPort(target(), pty, "115200, n, 8, 1");
  ASSERT_TRUE(waitFor([&] { return window.portOpened.size() == 1; }));
  ASSERT_TRUE(thread.State().m_bOpen);
  connectController();
  const LinkState state = settledState();
  EXPECT_FALSE(state.m_bOpen);
  EXPECT_TRUE(state.m_bConnected);
}

TEST_F(TcpLink, DisconnectLeavesTheLinkOffline) {
  connectController();
  thread.DisconnectController();
  const LinkState state = settledState();
  EXPECT_FALSE(state.m_bConnected);
  EXPECT_EQ(runJob("OFF", {"S"}).status, JOB_STATUS_LINK_ERROR);
}


// A peer on loopback that takes what comes a small piece at a time and
// answers each piece with a byte, as a controller still busy with a long
// text does; it counts what it took until the connection ends. Its small
// receive buffer keeps most of the text in the sender's queue for a while.
class SlowPeer {
 public:
  SlowPeer() {
    m_listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    ::setsockopt(m_listening, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listening, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_listening, 1) == 0 &&
        ::getsockname(m_listening, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      m_port = ntohs(address.sin_port);
    if (m_port != 0) m_reader = std::thread([this] { take(); });
  }
  ~SlowPeer() {
    if (m_reader.joinable()) m_reader.join();
    ::close(m_listening);
  }
  SlowPeer(const SlowPeer&) = delete;
  SlowPeer& operator=(const SlowPeer&) = delete;

  quint16 port() const { return m_port; }
  // Once the connection has ended (or nothing came for a while).
  qint64 taken() {
    if (m_reader.joinable()) m_reader.join();
    return m_taken;
  }

 private:
  void take() {
    pollfd listening{m_listening, POLLIN, 0};
    if (::poll(&listening, 1, 5000) <= 0) return;
    const int fd = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    char piece[512];
    for (;;) {
      pollfd polled{fd, POLLIN, 0};
      if (::poll(&polled, 1, 5000) <= 0) break;
      const long got = ::recv(fd, piece, sizeof piece, 0);
      if (got <= 0) break;
      m_taken += got;
      ::send(fd, "\x06", 1, MSG_NOSIGNAL);
      // The controller's pace: a piece every few milliseconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    ::close(fd);
  }

  int m_listening = -1;
  quint16 m_port = 0;
  qint64 m_taken = 0;
  std::thread m_reader;
};

// The last close of the controller's TCP link, at the program's end: what
// was handed to the socket reaches the peer whole, though the peer takes it
// slowly and talks meanwhile. The close waits for the peer to take it,
// within its bound, and reads what comes meanwhile (closed with that input
// unread, the socket would reset the connection and drop what it had not
// sent yet).
TEST(TcpLastClose, WaitsUntilThePeerHasTakenWhatWasSent) {
  SlowPeer peer;
  ASSERT_NE(peer.port(), 0);
  detail::TcpTransport link;
  const std::atomic<bool> abort{false};
  ASSERT_TRUE(link.Connect(QStringLiteral("127.0.0.1"), peer.port(), 5000, abort).connected);
  // Room for the whole text at once: the write ends at once, the text
  // waits in the socket's queue.
  const int room = 1 << 20;
  ::setsockopt(link.Descriptor(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  const QByteArray text(64 * 1024, 'T');
  ASSERT_TRUE(link.Write(text, QDeadlineTimer(5000), abort));
  EXPECT_TRUE(link.CloseBy(QDeadlineTimer(10000)));
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(peer.taken(), text.size());
}

}  // namespace
}  // namespace linktest
