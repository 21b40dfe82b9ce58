#pragma once
// Shared by the transfer benchmarks: the process's CPU time, and message
// boxes that answer at once.

#include "platform/UserDialogs.h"

#include <ctime>

namespace transferbench {

inline qint64 processCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Every message box answers its first button at once.
class SilentDialogs final : public platform::UserDialogs {
 public:
  int messages = 0;
  int messageBox(QWidget*, const QString&, const QString&, unsigned) override {
    ++messages;
    return platform::IDOK;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

}  // namespace transferbench
