// A lock file another program left in the lock folder. Properties: a
// process id read from it is positive; a file of text names the number on
// its first line, and nothing when that line holds anything else.

#include "SerialLock.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<pid_t> pid = comlink::detail::LockFilePid(contents);
  if (!pid) return 0;
  check(*pid > 0);
  if (contents.size() != 4) {
    const qsizetype lineEnd = contents.indexOf('\n');
    const QByteArray line = (lineEnd < 0 ? contents : contents.left(lineEnd)).trimmed();
    long long value = 0;
    for (const char c : line) {
      check(c >= '0' && c <= '9');
      value = value * 10 + (c - '0');
    }
    check(value == *pid);
  }
  return 0;
}
