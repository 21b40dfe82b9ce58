#pragma once
// What the transfer link tests share: the program's hooks without the
// desktop file types and with the worker in reach, the two transports, and
// an empty settings store for each test.

#include "platform/Settings.h"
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

}  // namespace transfertest
