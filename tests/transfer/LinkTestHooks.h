#pragma once
// What the transfer link tests share: the program's hooks without the
// desktop file types and with the worker in reach, the two transports, and
// an empty settings store for each test.

#include "link/ComThread.h"
#include "platform/Settings.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "support/FakeController.h"
#include "support/WaitFor.h"
#include "transfer/EngineHooks.h"

#include <QSettings>

#include <vector>

namespace transfertest {

class LinkTestHooks : public transfer::EngineHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  comlink::CComThread* Worker() const { return worker(); }
};

enum class Transport { Pty, Tcp };

inline void clearSettingsStore() {
  QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey).clear();
}

// Starts the fake on the transport and stores the link settings the
// program opens it with (the serial port, or the controller's TCP
// address); false when the fake could not start.
inline bool linkSettingsFor(testsupport::FakeController& fake, Transport transport) {
  namespace settings = platform::settings;
  if (transport == Transport::Pty) {
    const QString path = fake.startPty();
    platform::writeString(settings::ActiveCom, path);
    platform::writeInt(settings::IsEthernet, 0);
    return !path.isEmpty();
  }
  const quint16 port = fake.startTcp();
  platform::writeInt(settings::IsEthernet, 2);
  platform::writeString(settings::IpAddressStrg, QStringLiteral("127.0.0.1"));
  platform::writeString(settings::PortStrg, QString::number(port));
  return port != 0;
}

// The program has opened its link as its start does: connected over TCP,
// or on a serial port whose open the main frame has handled (the port's
// settings applied, pane 6 naming it open). A transfer started before would
// find those settings refused as changes of the line under it.
inline bool linkOpened(CMainFrame& frame, comlink::CComThread& worker, Transport transport) {
  using namespace std::chrono_literals;
  return testsupport::waitFor([&] {
    if (transport == Transport::Tcp) return worker.State().m_bConnected;
    return worker.State().m_bOpen &&
           frame.m_wndStatusBar->GetPaneText(shell::STATUS_PANE_CONNECTION).contains(QLatin1String(" <Open> "));
  }, 20s);
}

}  // namespace transfertest
