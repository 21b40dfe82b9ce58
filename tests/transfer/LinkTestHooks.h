#pragma once
// What the transfer link tests share: the program's hooks without the
// desktop file types and with the worker in reach, the two transports, and
// an empty settings store for each test.

#include "platform/Settings.h"
#include "support/FakeController.h"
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

}  // namespace transfertest
