// The controller TCP link: the real worker thread against the fake
// controller's loopback port.

#include "LinkTestSupport.h"

#include "link/LinkTexts.h"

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

}  // namespace
}  // namespace linktest
