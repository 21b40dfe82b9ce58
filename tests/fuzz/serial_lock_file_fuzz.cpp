// A lock file another program left in the lock folder. Properties: a
// process id read from it is positive; a file of text names the number that
// begins its first line (blanks before it, a blank or the line's end after
// it), and nothing when the line begins otherwise.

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
    qsizetype digits = 0;
    for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits)
      value = value * 10 + (line[digits] - '0');
    check(digits > 0);
    check(digits == line.size() || line[digits] == ' ' || line[digits] == '\t');
    check(value == *pid);
  }
  return 0;
}
