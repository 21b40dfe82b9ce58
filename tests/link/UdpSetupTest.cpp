// Discovery and address setting over UDP, against a controller stand-in
// bound on the loopback address: nothing leaves the machine.

#include "LinkTestSupport.h"

#include "link/LinkUiTexts.h"
#include "link/TcpSettingsPage.h"
#include "link/UdpSetup.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTreeWidget>
#include <QUdpSocket>

namespace linktest {
namespace {

// A controller's answer: text, zero padding, address at 16, MAC at 26.
QByteArray answerDatagram(const QByteArray& text, Ipv4Octets address, MacAddress mac) {
  // The answer is 32 bytes, so the MAC fills the last six, 26 to 31. The address is written over
  // bytes 16 to 19 after the text, so a text must stay within 16 bytes to be kept whole; shorter
  // ones leave the zero bytes that end them.
  QByteArray datagram(32, '\0');
  datagram.replace(0, text.size(), text);
  for (int i = 0; i < 4; ++i) datagram[16 + i] = char(address[i]);
  for (int i = 0; i < 6; ++i) datagram[26 + i] = char(mac[i]);
  return datagram;
}

// Listens on 127.0.0.1 and answers every packet with its scripted datagrams.
class FakeResponder {
 public:
  // Port 0 lets the system choose a free port, which target() then reads back. The replies are
  // sent from a Qt slot, so they go out only while the test's event loop runs. EXPECT is used
  // since an ASSERT, which returns on failure, does not compile in a constructor.
  FakeResponder() {
    EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
      // One readyRead may stand for several datagrams, and Qt does not signal again while one is
      // left unread, so the queue is drained here.
      while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        received.append(datagram.data());
        senders.append(datagram.senderAddress().toString());
        // The whole script goes back to the address and port the packet came from: a PC asking
        // from two addresses gets every answer twice, one set on each socket.
        for (const QByteArray& answer : answers) socket.writeDatagram(answer, datagram.senderAddress(), datagram.senderPort());
      }
    });
  }
  // Packets go out from the loopback addresses given, on free ports.
  UdpSetupTarget target(QStringList from = {"127.0.0.1"}) const {
    UdpSetupTarget target{QHostAddress::LocalHost, socket.localPort(), 0};
    // The list is captured by value, as the function is called later, when the parameter is gone.
    target.localAddresses = [from] {
      QList<UdpLocalAddress> addresses;
      for (const QString& address : from) addresses.append({QHostAddress(address), 0});
      return addresses;
    };
    return target;
  }

  QUdpSocket socket;
  QList<QByteArray> received;
  QStringList senders;
  QList<QByteArray> answers;
};

const MacAddress kMac = {0x00, 0x1B, 0xD4, 0x7A, 0x12, 0xAB};

TEST(UdpPackets, AskAndSetAreByteExact) {
  // The six characters "0" stand where a SET carries the MAC; they are digits, not zero bytes. The
  // literal is split before ASK because a hex escape takes every hex digit that follows, and the A
  // would be drawn into the last \xFF.
  EXPECT_EQ(MakeAskPacket(), QByteArray("velnora(R) Trunvale000000\xFF\xFF\xFF\xFF" "ASK"));
  EXPECT_EQ(MakeSetPacket(kMac, {192, 168, 0, 77}),
            QByteArray("velnora(R) Trunvale\x00\x1B\xD4\x7A\x12\xAB\xC0\xA8\x00\x4D" "SET", 32));
}

TEST(UdpPackets, AnswersAreReadOnlyWhenWholeAndMarked) {
  const auto answer = ParseControllerAnswer(answerDatagram("Sorvantix-E", {10, 0, 0, 9}, kMac));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->AddressText(), "10.0.0.9");
  EXPECT_EQ(answer->DescriptionText(), "Sorvantix-E - 00:1B:D4:7A:12:AB");
  // Whole in length but without a mark, so the text alone refuses it.
  EXPECT_FALSE(ParseControllerAnswer(answerDatagram("other device", {10, 0, 0, 9}, kMac)));
  // The opposite case: the mark is there, but nine bytes cannot hold an address and a MAC.
  EXPECT_FALSE(ParseControllerAnswer(QByteArray("QTV short")));
  // The mark must lie before the first zero byte.
  QByteArray hidden = answerDatagram("x", {1, 2, 3, 4}, kMac);
  // Byte 0 is "x" and byte 1 stays zero, so the mark at bytes 2 to 4 lies behind the end of the
  // text. The length stays 32, which leaves the mark's place as the only ground for refusal.
  hidden.replace(2, 3, "QTV");
  EXPECT_FALSE(ParseControllerAnswer(hidden));
}

TEST(UdpSetup, DiscoveryListsAnswersAndIgnoresGarbage) {
  FakeResponder responder;
  // One datagram is too short, one is good, and the last is long enough but carries no mark; the
  // good one between them must still be found.
  responder.answers = {QByteArray("garbage"), answerDatagram("QTV-E", {192, 168, 1, 20}, kMac),
                       QByteArray(40, '\x55')};
  CUdpSetup udp(responder.target());
  QList<ControllerAnswer> found;
  bool finished = false;
  QObject::connect(&udp, &CUdpSetup::controllerFound, [&](const ControllerAnswer& a) { found.append(a); });
  QObject::connect(&udp, &CUdpSetup::discoveryFinished, [&] { finished = true; });
  // A false result means the search has begun. The signals are connected before it, so no answer
  // can be missed.
  ASSERT_FALSE(udp.StartDiscovery(300));
  ASSERT_TRUE(waitFor([&] { return finished; }));
  EXPECT_EQ(responder.received, QList<QByteArray>{MakeAskPacket()});
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].AddressText(), "192.168.1.20");
  EXPECT_FALSE(udp.IsRunning());
}

// A PC with two networks: the ASK goes out once from each local address,
// and the controllers answering on either are listed.
TEST(UdpSetup, DiscoveryAsksFromEveryLocalAddress) {
  FakeResponder responder;
  responder.answers = {answerDatagram("QTV-E", {192, 168, 1, 20}, kMac)};
  CUdpSetup udp(responder.target({"127.0.0.1", "127.0.0.2"}));
  int found = 0;
  bool finished = false;
  QObject::connect(&udp, &CUdpSetup::controllerFound, [&] { ++found; });
  QObject::connect(&udp, &CUdpSetup::discoveryFinished, [&] { finished = true; });
  ASSERT_FALSE(udp.StartDiscovery(300));
  ASSERT_TRUE(waitFor([&] { return finished; }));
  EXPECT_EQ(responder.received, QList<QByteArray>({MakeAskPacket(), MakeAskPacket()}));
  QStringList senders = responder.senders;
  // The two packets leave from different sockets and may arrive in either order, so the senders
  // are sorted before they are compared.
  senders.sort();
  EXPECT_EQ(senders, QStringList({"127.0.0.1", "127.0.0.2"}));
  // Both answers carry the same MAC and address and are still reported one by one: answers are not
  // merged.
  EXPECT_EQ(found, 2);
}

TEST(UdpSetup, DiscoveryEndsWhenNobodyAnswers) {
  FakeResponder responder;
  CUdpSetup udp(responder.target());
  int found = 0;
  bool finished = false;
  QObject::connect(&udp, &CUdpSetup::controllerFound, [&] { ++found; });
  QObject::connect(&udp, &CUdpSetup::discoveryFinished, [&] { finished = true; });
  ASSERT_FALSE(udp.StartDiscovery(200));
  ASSERT_TRUE(waitFor([&] { return finished; }));
  EXPECT_EQ(found, 0);
}

// Each case asks for 192.168.1.50. An answer naming that address is Done, one naming .51 is
// WrongAddress, and a datagram that is no controller's answer counts as none, so the wait runs
// out. Both marks, "Sorvantix" and "QTV", are accepted.
TEST(UdpSetup, AddressSettingTellsTheOutcome) {
  struct Case {
    QList<QByteArray> answers;
    SetAddressResult expected;
  };
  const Case cases[] = {
      {{answerDatagram("Sorvantix", {192, 168, 1, 50}, kMac)}, SetAddressResult::Done},
      {{answerDatagram("QTV", {192, 168, 1, 51}, kMac)}, SetAddressResult::WrongAddress},
      {{QByteArray("noise")}, SetAddressResult::Timeout},
  };
  for (const Case& c : cases) {
    // Each case has its own sockets, so a datagram left over from one cannot decide the next.
    FakeResponder responder;
    responder.answers = c.answers;
    CUdpSetup udp(responder.target());
    // Empty until the signal comes, which keeps "not finished yet" apart from every outcome.
    std::optional<SetAddressResult> result;
    QObject::connect(&udp, &CUdpSetup::setAddressFinished, [&](SetAddressResult r) { result = r; });
    ASSERT_FALSE(udp.StartSetAddress(kMac, {192, 168, 1, 50}, 300));
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, c.expected);
    EXPECT_EQ(responder.received.value(0), MakeSetPacket(kMac, {192, 168, 1, 50}));
  }
}

class NetworkPageTest : public WorkerFixture {
 protected:
  // The settings are written before the page is built and initialised, because its fields are
  // filled from them.
  void SetUp() override {
    WorkerFixture::SetUp();
    platform::writeString(platform::settings::IpAddressStrg, "10.9.8.7");
    platform::writeString(platform::settings::PortStrg, "22222");
    page = std::make_unique<CTCPSettingsStrg>(thread, responder.target({"127.0.0.1", "127.0.0.2"}));
    page->OnInitDialog();
  }
  void click(int id) { control<QPushButton>(*page, id)->click(); }
  // The six MAC fields have consecutive ids, so the list must hold six entries, one for each byte.
  void typeMac(const QStringList& bytes) {
    for (int i = 0; i < 6; ++i) control<QLineEdit>(*page, CTCPSettingsStrg::IDC_MAC_FIRST + i)->setText(bytes[i]);
  }
  QString octet(int i) { return control<QLineEdit>(*page, CTCPSettingsStrg::IDC_IP_FIRST + i)->text(); }

  FakeResponder responder;
  testsupport::ScriptedDialogs dialogs;
  // Declared last and so destroyed first, while the responder and the dialogs still exist.
  std::unique_ptr<CTCPSettingsStrg> page;
};

TEST_F(NetworkPageTest, FilledFromSettings) {
  EXPECT_EQ(control<QLineEdit>(*page, CTCPSettingsStrg::IDC_IP_ADDRESS)->text(), "10.9.8.7");
  EXPECT_EQ(control<QLineEdit>(*page, CTCPSettingsStrg::IDC_PORT)->text(), "22222");
  EXPECT_EQ(control<QPushButton>(*page, CTCPSettingsStrg::IDC_CONNECT)->text(),
            platform::LoadResString(uitext::kConnect));
  EXPECT_EQ(control<QLineEdit>(*page, CTCPSettingsStrg::IDC_MAC_FIRST + 4)->text(), "--");
}

TEST_F(NetworkPageTest, DiscoveryFillsTheListAndAChosenRowIsTheAddress) {
  responder.answers = {answerDatagram("QTV-E", {192, 168, 1, 20}, kMac)};
  click(CTCPSettingsStrg::IDC_SEARCH);
  auto* list = control<QTreeWidget>(*page, CTCPSettingsStrg::IDC_LIST);
  // Asked from both local addresses, the controller answers both.
  ASSERT_TRUE(waitFor([&] { return list->topLevelItemCount() == 2; }));
  EXPECT_EQ(list->topLevelItem(0)->text(1), "QTV-E - 00:1B:D4:7A:12:AB");
  EXPECT_EQ(list->headerItem()->text(1), platform::LoadResString(uitext::kColumnController));
  emit list->itemClicked(list->topLevelItem(0), 0);
  EXPECT_EQ(control<QLineEdit>(*page, CTCPSettingsStrg::IDC_IP_ADDRESS)->text(), "192.168.1.20");
}

TEST_F(NetworkPageTest, ChosenInterfaceFixesTheNetworkPart) {
  page->ShowInterfaceRows({{"192.168.10.5", "255.255.255.0"}});
  EXPECT_EQ(page->m_strLocalAddress, "192.168.10.5");
  EXPECT_EQ(octet(0), "192");
  EXPECT_FALSE(control<QLineEdit>(*page, CTCPSettingsStrg::IDC_IP_FIRST)->isEnabled());
  EXPECT_EQ(octet(3), "0");
  EXPECT_TRUE(control<QLineEdit>(*page, CTCPSettingsStrg::IDC_IP_FIRST + 3)->isEnabled());
  EXPECT_TRUE(control<QPushButton>(*page, CTCPSettingsStrg::IDC_SET_IP)->isEnabled());
}

// The SET packet goes out on the network interface chosen on the page.
TEST_F(NetworkPageTest, SetIpAddressSendsTheFieldsFromTheChosenInterface) {
  responder.answers = {answerDatagram("Sorvantix", {127, 0, 0, 77}, kMac)};
  page->ShowInterfaceRows({{"127.0.0.1", "255.255.255.0"}, {"127.0.0.2", "255.255.255.0"}});
  auto* list = control<QTreeWidget>(*page, CTCPSettingsStrg::IDC_LIST);
  // The first row was already chosen, so the second must be clicked for the packet to leave from
  // 127.0.0.2.
  emit list->itemClicked(list->topLevelItem(1), 0);
  // The last byte is typed in lower case and must still be read as AB.
  typeMac({"00", "1B", "D4", "7A", "12", "ab"});
  control<QLineEdit>(*page, CTCPSettingsStrg::IDC_IP_FIRST + 3)->setText("77");
  click(CTCPSettingsStrg::IDC_SET_IP);
  ASSERT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_EQ(responder.received, QList<QByteArray>{MakeSetPacket(kMac, {127, 0, 0, 77})});
  // Exactly one sender: unlike the search, a SET does not go out from every local address.
  EXPECT_EQ(responder.senders, QStringList{"127.0.0.2"});
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(uitext::kSetIpDone));
}

TEST_F(NetworkPageTest, DeleteSendsZeroAndKeepsTheFields) {
  responder.answers = {answerDatagram("QTV", {127, 0, 0, 77}, kMac)};
  page->ShowInterfaceRows({{"127.0.0.2", "255.255.255.0"}});
  typeMac({"00", "1B", "D4", "7A", "12", "AB"});
  control<QLineEdit>(*page, CTCPSettingsStrg::IDC_IP_FIRST + 3)->setText("77");
  click(CTCPSettingsStrg::IDC_DELETE_IP);
  ASSERT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_EQ(responder.received.value(0), MakeSetPacket(kMac, {0, 0, 0, 0}));
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(uitext::kSetIpWrongAddress));
  EXPECT_EQ(octet(0), "127");
  EXPECT_EQ(octet(3), "77");
}

TEST_F(NetworkPageTest, UnfilledMacIsRefusedAndNothingIsSent) {
  page->ShowInterfaceRows({{"192.168.10.5", "255.255.255.0"}});
  click(CTCPSettingsStrg::IDC_SET_IP);  // the prefilled "--" bytes
  // The refusal is shown within the click itself, so there is nothing to wait for.
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(uitext::kBadMacAddress));
  EXPECT_TRUE(responder.received.isEmpty());
}

TEST_F(NetworkPageTest, UnansweredSetShowsTheTimeout) {
  // The responder has no answers scripted, so the SET arrives and is left unanswered. The short
  // time-out is settled before the click.
  thread.SetTimeoutMs(200);
  settledState();
  page->ShowInterfaceRows({{"127.0.0.2", "255.0.0.0"}});
  typeMac({"00", "1B", "D4", "7A", "12", "AB"});
  click(CTCPSettingsStrg::IDC_SET_IP);
  ASSERT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(uitext::kSetIpTimeout));
}

TEST_F(NetworkPageTest, ActivationAndApplySetTheLink) {
  page->OnSetActive();
  control<QLineEdit>(*page, CTCPSettingsStrg::IDC_IP_ADDRESS)->setText("10.1.2.3");
  page->OnApply();
  const LinkState state = settledState();
  EXPECT_EQ(state.m_nLinkKind, LINK_CONTROLLER_TCP);
  EXPECT_EQ(state.m_nPollIntervalMs, 50);
  EXPECT_EQ(page->m_strIpAddress, "10.1.2.3");
  // Only the address was edited; the port keeps the value read from the settings.
  EXPECT_EQ(page->m_strPort, "22222");
}

}  // namespace
}  // namespace linktest

namespace linktest {
namespace {

class NetworkConnectTest : public TcpFixture {};

TEST_F(NetworkConnectTest, ConnectButtonFollowsTheController) {
  // The fake controller's port is known only at run time, so it is stored before the page reads
  // its settings.
  platform::writeString(platform::settings::PortStrg, QString::number(port));
  platform::writeString(platform::settings::IpAddressStrg, "127.0.0.1");
  CTCPSettingsStrg page(thread);
  page.OnInitDialog();
  page.OnSetActive();
  auto* button = control<QPushButton>(page, CTCPSettingsStrg::IDC_CONNECT);
  button->click();
  // The page hears of the connection through its own queued signal, which
  // may come after the fixture's.
  ASSERT_TRUE(waitFor([&] {
    return !connects.isEmpty() && button->text() == platform::LoadResString(uitext::kDisconnect);
  }));
  EXPECT_TRUE(button->isChecked());
  EXPECT_EQ(button->text(), platform::LoadResString(uitext::kDisconnect));
  // The same button now disconnects. It is released at once, while the link's own state is read
  // after it has settled.
  button->click();
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(settledState().m_bConnected);
}

TEST_F(NetworkConnectTest, ConnectFromThePageClearsTheChecksum) {
  thread.SetChecksum(true);
  CTCPSettingsStrg page(thread);
  page.OnInitDialog();
  page.OnSetActive();
  control<QLineEdit>(page, CTCPSettingsStrg::IDC_IP_ADDRESS)->setText("127.0.0.1");
  control<QLineEdit>(page, CTCPSettingsStrg::IDC_PORT)->setText(QString::number(port));
  control<QPushButton>(page, CTCPSettingsStrg::IDC_CONNECT)->click();
  ASSERT_TRUE(waitFor([&] { return !connects.isEmpty(); }));
  const LinkState state = settledState();
  EXPECT_TRUE(state.m_bConnected);
  EXPECT_FALSE(state.m_bChecksum);
  // Drops what was recorded so far, so that the first frame below is the job's.
  fake.clearRecords();
  EXPECT_EQ(runJob("QTV_X", {"S"}).status, JOB_STATUS_ACK);
  // The bare frame: STX, the command, ETX. With the checksum still on, a colon and two check
  // digits would stand before the ETX.
  EXPECT_EQ(fake.frames().value(0), QByteArray("\x02S\x03"));
}

}  // namespace
}  // namespace linktest
