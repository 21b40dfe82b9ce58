#pragma once
// CTCPSettingsStrg: the network page of the interface settings sheet (QTV and
// WXP). It connects the worker's link to a controller's TCP port, finds
// Ethernet controllers by a UDP broadcast, and gives one a static address
// (or 0.0.0.0 for DHCP) by its MAC address. The UDP waits run on the event
// loop: the window stays responsive while controllers answer.

#include "link/SheetPage.h"
#include "link/UdpSetup.h"

#include <QList>
#include <QPair>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace comlink {

class CComThread;
struct ConnectResult;

// The local network interfaces offered for address setting: address and
// subnet mask of each IPv4 entry, without loopback and link-local ones.
QList<QPair<QString, QString>> LocalInterfaceRows();

class CTCPSettingsStrg : public CSheetPage {
  Q_OBJECT
 public:
  enum : int {
    IDC_IP_ADDRESS = 1402, IDC_PORT = 1403, IDC_CONNECT = 1404, IDC_LABEL_IP = 1405,
    IDC_LABEL_PORT = 1406, IDC_SEARCH = 1407, IDC_STATIC = 1408, IDC_LABEL_MAC = 1409,
    IDC_LABEL_NEW_IP = 1410, IDC_SET_IP = 1411, IDC_DELETE_IP = 1412, IDC_LIST = 1413,
    IDC_MAC_FIRST = 1414, IDC_IP_FIRST = 1420,
  };
  // The first four bytes of the controllers' MAC addresses.
  static constexpr const char* kMacPrefix[4] = {"00", "1B", "D4", "7A"};

  CTCPSettingsStrg(CComThread& comThread, UdpSetupTarget udpTarget = {}, QWidget* parent = nullptr);

  void OnInitDialog();
  void OnSetActive() override;
  void OnApply() override;

  // Static-address mode: one row per local network interface; exactly one
  // row is chosen at once.
  void ShowInterfaceRows(const QList<QPair<QString, QString>>& rows);

  // ---- Fields: read by the sheet's owner after OK ----
  QString m_strIpAddress;
  QString m_strPort;
  QString m_strLocalAddress;
  bool m_bDiscovery = false;

 private:
  void buildControls();
  void onConnectToggled(bool checked);
  void connectController();
  void onControllerConnected(const ConnectResult& result);
  void showConnected(bool connected);
  void disconnectForUdp();
  void onSearch();
  void onStaticMode();
  void onRowChosen(QTreeWidgetItem* item);
  void chooseInterface(const QString& address, const QString& mask);
  void onSetIpAddress();
  void onDeleteIpAddress();
  void onSetAddressFinished(SetAddressResult result);
  void showUdpFailure(const UdpFailure& failure);
  void showStaticControls(bool shown);

  CComThread& m_comThread;
  CUdpSetup m_udp;
  QLineEdit* m_address = nullptr;
  QLineEdit* m_port = nullptr;
  QPushButton* m_connect = nullptr;
  QTreeWidget* m_list = nullptr;
  QLineEdit* m_mac[6] = {};
  QLineEdit* m_octets[4] = {};
  QPushButton* m_setIp = nullptr;
  QPushButton* m_deleteIp = nullptr;
  QList<QWidget*> m_staticControls;
};

}  // namespace comlink
