/*
 * Drives the settings page for the controller's TCP link: address and port are typed or picked
 * from a list, then handed to CComThread, while CUdpSetup searches for controllers and gives one a
 * new address. Results from both come back as signals connected in the constructor, so the
 * handlers that start an action return before its outcome is known. The list serves two purposes,
 * and m_bDiscovery tells which: a row is either a found controller to connect to or a local
 * interface to send from. Searching and setting an address disconnect the controller first.
 */
#include "link/TcpSettingsPage.h"

#include "ControlIds.h"
#include "link/ComThread.h"
#include "link/LinkUiTexts.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace comlink {

namespace {

// The link's poll interval on the controller TCP link.
constexpr int kTcpPollIntervalMs = 50;

using detail::made;

QLabel* label(unsigned stringId, int id, QWidget* parent) {
  return made(new QLabel(platform::LoadResString(stringId), parent), id);
}

// Each field a number in the base, 0..255; nullopt when one is not.
template <std::size_t N>
std::optional<std::array<quint8, N>> fieldBytes(QLineEdit* const (&fields)[N], int base) {
  std::array<quint8, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) {
    bool ok = false;
    const uint value = fields[i]->text().trimmed().toUInt(&ok, base);
    // Empty text and placeholders such as "--" fail the conversion. The range check must come
    // before the cast, which would turn 256 into 0.
    if (!ok || value > 255) return std::nullopt;
    bytes[i] = quint8(value);
  }
  return bytes;
}

}  // namespace

QList<QPair<QString, QString>> LocalInterfaceRows() {
  QList<QPair<QString, QString>> rows;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      const QString address = entry.ip().toString();
      // Loopback and self-assigned addresses are left out of the rows offered as the sending
      // interface.
      if (address == QLatin1String("127.0.0.1") || address.startsWith(QLatin1String("169.254"))) continue;
      rows.append({address, entry.netmask().toString()});
    }
  }
  return rows;
}

// The page keeps a reference to comThread, which must outlive it.
CTCPSettingsStrg::CTCPSettingsStrg(CComThread& comThread, UdpSetupTarget udpTarget, QWidget* parent)
    : CSheetPage(parent), m_comThread(comThread), m_udp(udpTarget) {
  buildControls();
  connect(&m_comThread, &CComThread::controllerConnected, this, &CTCPSettingsStrg::onControllerConnected);
  // Column 0 must hold the bare address, because onRowChosen copies it into the address field and
  // connects to it.
  connect(&m_udp, &CUdpSetup::controllerFound, this, [this](const ControllerAnswer& answer) {
    m_list->addTopLevelItem(new QTreeWidgetItem({answer.AddressText(), answer.DescriptionText()}));
  });
  connect(&m_udp, &CUdpSetup::setAddressFinished, this, &CTCPSettingsStrg::onSetAddressFinished);
}

// Builds the controls and wires them up. Whatever belongs to setting an address also goes into
// m_staticControls, so that showStaticControls can switch it as one group; that group and the list
// stay hidden until a search or the static mode shows them.
void CTCPSettingsStrg::buildControls() {
  using namespace uitext;
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  m_address = made(new QLineEdit(this), IDC_IP_ADDRESS);
  m_port = made(new QLineEdit(this), IDC_PORT);
  m_connect = made(new QPushButton(this), IDC_CONNECT);
  // A checkable button flips before it reports the click, so onConnectToggled receives the new
  // state, not the old one.
  m_connect->setCheckable(true);
  top->addWidget(label(kLabelIpAddress, IDC_LABEL_IP, this), 0, 0);
  top->addWidget(m_address, 0, 1);
  top->addWidget(label(kLabelTcpPort, IDC_LABEL_PORT, this), 1, 0);
  top->addWidget(m_port, 1, 1);
  top->addWidget(m_connect, 0, 2);
  auto* search = made(new QPushButton(platform::LoadResString(kSearchDhcp), this), IDC_SEARCH);
  auto* staticIp = made(new QPushButton(platform::LoadResString(kStaticIp), this), IDC_STATIC);
  top->addWidget(search, 2, 0);
  top->addWidget(staticIp, 2, 1);
  layout->addLayout(top);

  m_list = made(new QTreeWidget(this), IDC_LIST);
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({platform::LoadResString(kColumnIpAddress), platform::LoadResString(kColumnSubnetMask)});
  m_list->header()->resizeSection(0, 120);
  m_list->header()->resizeSection(1, 170);
  layout->addWidget(m_list);

  auto* fields = new QGridLayout;
  QLabel* macLabel = label(kLabelMac, IDC_LABEL_MAC, this);
  QLabel* ipLabel = label(kLabelNewIp, IDC_LABEL_NEW_IP, this);
  fields->addWidget(macLabel, 0, 0);
  fields->addWidget(ipLabel, 1, 0);
  m_staticControls = {macLabel, ipLabel};
  for (int i = 0; i < 6; ++i) {
    // The ids run on from the first one: six for the MAC fields here, four for the address fields
    // below, in field order.
    m_mac[i] = made(new QLineEdit(this), IDC_MAC_FIRST + i);
    m_mac[i]->setMaxLength(2);
    fields->addWidget(m_mac[i], 0, 1 + i);
    m_staticControls.append(m_mac[i]);
  }
  for (int i = 0; i < 4; ++i) {
    m_octets[i] = made(new QLineEdit(QStringLiteral("0"), this), IDC_IP_FIRST + i);
    // Three digits still allow 999; fieldBytes does the range check when the address is sent.
    m_octets[i]->setMaxLength(3);
    fields->addWidget(m_octets[i], 1, 1 + i);
    m_staticControls.append(m_octets[i]);
  }
  m_setIp = made(new QPushButton(platform::LoadResString(kSetIpAddress), this), IDC_SET_IP);
  m_deleteIp = made(new QPushButton(platform::LoadResString(kDeleteIpAddress), this), IDC_DELETE_IP);
  // Both stay disabled until chooseInterface has stored the local address that the packet is sent
  // from.
  m_setIp->setEnabled(false);
  m_deleteIp->setEnabled(false);
  fields->addWidget(m_setIp, 2, 1, 1, 3);
  fields->addWidget(m_deleteIp, 2, 4, 1, 3);
  m_staticControls << m_setIp << m_deleteIp;
  layout->addLayout(fields);
  layout->addStretch();
  m_list->hide();
  showStaticControls(false);

  // Uses clicked, not toggled: setChecked in showConnected does not emit clicked, so showing a
  // state cannot start a connect or disconnect.
  connect(m_connect, &QPushButton::clicked, this, &CTCPSettingsStrg::onConnectToggled);
  connect(search, &QPushButton::clicked, this, &CTCPSettingsStrg::onSearch);
  connect(staticIp, &QPushButton::clicked, this, &CTCPSettingsStrg::onStaticMode);
  connect(m_list, &QTreeWidget::itemClicked, this, &CTCPSettingsStrg::onRowChosen);
  connect(m_list, &QTreeWidget::itemActivated, this, &CTCPSettingsStrg::onRowChosen);
  connect(m_setIp, &QPushButton::clicked, this, &CTCPSettingsStrg::onSetIpAddress);
  connect(m_deleteIp, &QPushButton::clicked, this, &CTCPSettingsStrg::onDeleteIpAddress);
}

void CTCPSettingsStrg::OnInitDialog() {
  using namespace platform;
  m_address->setText(readString(settings::IpAddressStrg));
  m_port->setText(readString(settings::PortStrg));
  showConnected(m_comThread.State().m_bConnected);
  // Only the first four MAC bytes are filled in. The last two get "--", which fieldBytes refuses,
  // so nothing can be sent until the user has typed them.
  for (int i = 0; i < 4; ++i) m_mac[i]->setText(QLatin1String(kMacPrefix[i]));
  m_mac[4]->setText(QStringLiteral("--"));
  m_mac[5]->setText(QStringLiteral("--"));
  for (QLineEdit* octet : m_octets) octet->setText(QStringLiteral("0"));
}

// Takes effect as soon as the page is shown, without waiting for OnApply.
void CTCPSettingsStrg::OnSetActive() { m_comThread.SetLinkKind(LINK_CONTROLLER_TCP); }

void CTCPSettingsStrg::OnApply() {
  m_strIpAddress = m_address->text();
  m_strPort = m_port->text();
  m_comThread.SetPollInterval(kTcpPollIntervalMs);
  m_comThread.ClosePort();
}

void CTCPSettingsStrg::showConnected(bool connected) {
  m_connect->setChecked(connected);
  m_connect->setText(platform::LoadResString(connected ? uitext::kDisconnect : uitext::kConnect));
}

void CTCPSettingsStrg::onConnectToggled(bool checked) {
  if (checked) {
    connectController();
    return;
  }
  // The button is reset at once, without waiting for a signal from the worker.
  m_comThread.DisconnectController();
  showConnected(false);
}

// A connect from this page talks to the controller without the checksum
// until the sheet's OK says otherwise; queued behind the connect, so the
// connect's own handling cannot undo it.
void CTCPSettingsStrg::connectController() {
  m_comThread.ConnectController(m_address->text(), m_port->text());
  m_comThread.SetChecksum(false);
}

// A failed connect leaves the button unchecked: it shows what the link is.
void CTCPSettingsStrg::onControllerConnected(const ConnectResult& result) { showConnected(result.connected); }

void CTCPSettingsStrg::disconnectForUdp() {
  m_comThread.DisconnectController();
  showConnected(false);
}

void CTCPSettingsStrg::onSearch() {
  disconnectForUdp();
  // Set before any answer can arrive, so a click on a found row connects instead of choosing an
  // interface.
  m_bDiscovery = true;
  m_list->clear();
  m_list->headerItem()->setText(1, platform::LoadResString(uitext::kColumnController));
  showStaticControls(false);
  m_list->show();
  // Only a failure to send is reported here. Answers add their rows later, from the event loop; a
  // search without answers leaves the list empty.
  if (const std::optional<UdpFailure> failure = m_udp.StartDiscovery()) showUdpFailure(*failure);
}

void CTCPSettingsStrg::onStaticMode() {
  // Ends a running search first; a late answer would otherwise add a controller row among the
  // interfaces.
  m_udp.Cancel();
  m_bDiscovery = false;
  showStaticControls(true);
  m_list->show();
  m_list->headerItem()->setText(1, platform::LoadResString(uitext::kColumnSubnetMaske));
  ShowInterfaceRows(LocalInterfaceRows());
}

void CTCPSettingsStrg::ShowInterfaceRows(const QList<QPair<QString, QString>>& rows) {
  m_list->clear();
  for (const auto& [address, mask] : rows) m_list->addTopLevelItem(new QTreeWidgetItem({address, mask}));
  // A single interface leaves nothing to choose, so it is taken at once; with none or several the
  // user has to click. m_bDiscovery must already be false here, or the row would be taken for a
  // controller and connected to.
  if (m_list->topLevelItemCount() == 1) onRowChosen(m_list->topLevelItem(0));
}

void CTCPSettingsStrg::onRowChosen(QTreeWidgetItem* item) {
  if (!item) return;
  if (!m_bDiscovery) {
    chooseInterface(item->text(0), item->text(1));
    return;
  }
  m_address->setText(item->text(0));
  // Shows the connect as made before it is; onControllerConnected puts the button right if it
  // fails.
  showConnected(true);
  connectController();
}

// The network part of the address is fixed by the interface; the host part
// is typed in.
void CTCPSettingsStrg::chooseInterface(const QString& address, const QString& mask) {
  // Kept for onSetIpAddress, which sends the packet from this address.
  m_strLocalAddress = address;
  const QStringList addressOctets = address.split('.');
  const QStringList maskOctets = mask.split('.');
  for (int i = 0; i < 4; ++i) {
    const bool hostPart = maskOctets.value(i) != QLatin1String("255");
    m_octets[i]->setEnabled(hostPart);
    m_octets[i]->setText(hostPart ? QStringLiteral("0") : addressOctets.value(i));
  }
  m_setIp->setEnabled(true);
  m_deleteIp->setEnabled(true);
}

// A MAC or address field that is not a number is refused before anything
// goes out: the controller would otherwise get a byte nobody typed.
void CTCPSettingsStrg::onSetIpAddress() {
  // Comes before the fields are checked, so a refused field also leaves the controller
  // disconnected.
  disconnectForUdp();
  // MAC fields are read as hexadecimal, so "1A" gives 26; the address fields below are decimal.
  const std::optional<MacAddress> mac = fieldBytes(m_mac, 16);
  if (!mac) {
    platform::AfxMessageBox(uitext::kBadMacAddress, platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  const std::optional<Ipv4Octets> address = fieldBytes(m_octets, 10);
  if (!address) {
    platform::AfxMessageBox(uitext::kBadIpAddress, platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  // The wait for the controller's answer is the timeout currently set on the worker.
  const int waitMs = int(m_comThread.State().m_nTimeoutMs);
  if (const std::optional<UdpFailure> failure =
          m_udp.StartSetAddress(*mac, *address, waitMs, QHostAddress(m_strLocalAddress)))
    showUdpFailure(*failure);
}

void CTCPSettingsStrg::onDeleteIpAddress() {
  QStringList kept;
  for (QLineEdit* octet : m_octets) {
    kept.append(octet->text());
    octet->setText(QStringLiteral("0"));
  }
  onSetIpAddress();
  for (int i = 0; i < 4; ++i) m_octets[i]->setText(kept[i]);
}

void CTCPSettingsStrg::onSetAddressFinished(SetAddressResult result) {
  using namespace platform;
  // Done means the answer carried the requested address, WrongAddress that it carried another, and
  // Timeout that no controller answered within the wait.
  switch (result) {
    case SetAddressResult::Done: AfxMessageBox(uitext::kSetIpDone, MB_OK | MB_ICONINFORMATION); break;
    case SetAddressResult::WrongAddress: AfxMessageBox(uitext::kSetIpWrongAddress, MB_OK | MB_ICONERROR); break;
    case SetAddressResult::Timeout: AfxMessageBox(uitext::kSetIpTimeout, MB_OK | MB_ICONERROR); break;
  }
}

void CTCPSettingsStrg::showUdpFailure(const UdpFailure& failure) {
  QString message = platform::LoadResString(failure.stringId);
  // Only the send error has a system error code to put into its text.
  if (failure.stringId == uitext::kUdpSendError) message.replace(QLatin1String("%d"), QString::number(failure.errorCode));
  platform::AfxMessageBox(message, platform::MB_OK | platform::MB_ICONERROR);
}

void CTCPSettingsStrg::showStaticControls(bool shown) {
  for (QWidget* control : m_staticControls) control->setVisible(shown);
}

}  // namespace comlink
