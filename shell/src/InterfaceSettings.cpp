// The main frame's interface settings sheet: the link as the user leaves
// it, stored and reopened.

#include "shell/MainFrame.h"

#include "link/ComThread.h"
#include "link/ControllerQueries.h"
#include "link/DlgInterface.h"
#include "link/InterfaceSheet.h"
#include "link/LinkUiTexts.h"
#include "link/SerialMode.h"
#include "link/TcpSettingsPage.h"
#include "platform/Settings.h"
#include "platform/UserDialogs.h"
#include "shell/TavriloCommApp.h"

namespace {

using namespace platform;

// Answers the reopen of the serial port: the frame shows the outcome as at
// start-up, and the port and its settings are stored only once they opened.
class PortReopenReply : public QObject, public comlink::JobReplyReceiver {
 public:
  PortReopenReply(CMainFrame& frame, bool storeOnSuccess)
      : QObject(&frame), m_frame(frame), m_bStore(storeOnSuccess) {}
  void OnPortOpened(bool success) override {
    if (success && m_bStore) {
      const comlink::LinkState link = m_worker ? m_worker->State() : comlink::LinkState{};
      writeString(settings::ActiveCom, link.m_strPortName);
      writeString(settings::ComParameter, link.m_strSettings);
    }
    m_frame.OnPortOpened(success);
    deleteLater();
  }
  comlink::CComThread* m_worker = nullptr;

 private:
  CMainFrame& m_frame;
  bool m_bStore;
};

// The serial page's format codes from a mode text.
void fillSerialFormat(comlink::CDlgInterface& page, const comlink::SerialMode& mode) {
  page.m_strSettings = QString::number(mode.baudRate);
  page.m_nDataBits = mode.dataBits;
  switch (mode.parity) {
    case comlink::Parity::Odd: page.m_nParity = 1; break;
    case comlink::Parity::Even: page.m_nParity = 2; break;
    case comlink::Parity::Mark: page.m_nParity = 3; break;
    case comlink::Parity::Space: page.m_nParity = 4; break;
    case comlink::Parity::None: page.m_nParity = 0; break;
  }
  page.m_nStopBits = mode.stopBits == comlink::StopBits::OneAndHalf ? 1 : mode.stopBits == comlink::StopBits::Two ? 2 : 0;
}

// A closed port (never opened, or its device pulled) shows what is stored,
// so that OK without changes keeps the port talking as before. Only a
// stored text that is no mode at all falls back to 9600, 8, n, 1.
void showStoredSerialSettings(comlink::CDlgInterface& page, const QString& portName) {
  page.m_strPortName = portName;
  page.m_nInterval = readInt(settings::Interval);
  if (const auto stored = comlink::ParseSerialMode(readString(settings::ComParameter))) {
    fillSerialFormat(page, *stored);
  } else {
    page.m_strSettings = QStringLiteral("9600");
  }
}

}  // namespace

void CMainFrame::OnInterfaceSettings() {
  if (!m_pComThread) return;
  // The sheet's pages switch the link as they show: never under a transfer.
  if (m_theApp.hooks().RefuseWhileTransferRuns()) return;
  const int type = m_theApp.m_nControllerType;
  comlink::CInterfaceSheet sheet(*m_pComThread, type, this);
  const comlink::LinkState before = m_pComThread->State();
  comlink::CDlgInterface& serial = sheet.SerialPage();
  const std::optional<comlink::SerialMode> mode = comlink::ParseSerialMode(before.m_strSettings);
  if (before.m_bOpen && mode) {
    serial.m_strPortName = before.m_strPortName;
    serial.m_nInterval = before.m_nPollIntervalMs;
    fillSerialFormat(serial, *mode);
  } else {
    if (before.m_bOpen) {
      AfxMessageBox(comlink::uitext::kDcbNotValid, MB_OK);
      m_pComThread->ClosePort();
    }
    showStoredSerialSettings(serial, before.m_strPortName.isEmpty()
                                         ? comlink::StartupPortName(m_theApp.hooks().SystemSerialPorts())
                                         : before.m_strPortName);
  }
  sheet.Prepare(before.m_nLinkKind == comlink::LINK_CONTROLLER_TCP);
  if (sheet.exec() == QDialog::Accepted)
    applyInterfaceSheet(sheet);
  else
    cancelInterfaceSheet(before);
}

void CMainFrame::reopenSerialPort(const QString& portName, const QString& settingsText, bool store) {
  auto* reply = new PortReopenReply(*this, store);
  reply->m_worker = m_pComThread;
  m_pComThread->ClosePort();
  m_pComThread->PostOpenPort(comlink::ReplyTarget(reply), portName, settingsText);
}

void CMainFrame::applyInterfaceSheet(comlink::CInterfaceSheet& sheet) {
  const int type = m_theApp.m_nControllerType;
  if (type == comlink::CONTROLLER_WXP) m_pComThread->SetChecksum(true);
  if (comlink::CTCPSettingsStrg* network = sheet.NetworkPage(); network && sheet.NetworkPageShown()) {
    m_pComThread->SetLinkKind(comlink::LINK_CONTROLLER_TCP);
    writeString(settings::IpAddressStrg, network->m_strIpAddress);
    writeString(settings::PortStrg, network->m_strPort);
    writeInt(settings::IsEthernet, 2);
    showControllerConnection();
    if (m_pComThread->State().m_strAddress != "0")
      m_theApp.hooks().OnControllerAddress(comlink::ID_CONTROLLER_ADDRESS_0);
    return;
  }
  const comlink::CDlgInterface& serial = sheet.SerialPage();
  m_pComThread->SetLinkKind(comlink::LINK_SERIAL);
  writeInt(settings::Interval, serial.m_nInterval);
  writeInt(settings::IsEthernet, 0);
  writeInt(settings::WithChkSum, serial.m_nChecksum);
  reopenSerialPort(serial.m_strPortName, serial.m_strSettings, true);
  m_pComThread->SetPollInterval(serial.m_nInterval);
  if (type != comlink::CONTROLLER_WXP) {
    const bool checksum = serial.m_nChecksum != 0;
    m_pComThread->PostSingleCommand(comlink::ReplyTarget(), checksum ? "ITS1" : "ITS0", checksum ? "CS1" : "CS0");
  }
  m_pComThread->SetTimeoutMs(5000);
}

// The sheet's pages switched the link kind as they were shown: put back what
// the link was. The serial port is reopened as it was before, not with the
// page's unapplied texts.
void CMainFrame::cancelInterfaceSheet(const comlink::LinkState& before) {
  m_pComThread->SetLinkKind(before.m_nLinkKind);
  if (before.m_nLinkKind != comlink::LINK_SERIAL || m_pComThread->State().m_bOpen) return;
  if (before.m_strPortName.isEmpty()) return;
  reopenSerialPort(before.m_strPortName, before.m_strSettings, false);
}
