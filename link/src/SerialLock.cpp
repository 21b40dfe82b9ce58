#include "SerialLock.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace comlink::detail {
namespace {

constexpr const char* kSystemLockFolder = "/var/lock";
// A lock file holds a number and a little more (a name, a host); what lies
// beyond this is not read.
constexpr qsizetype kLockFileReadLimit = 128;

std::mutex g_folderMutex;
QByteArray g_folder;

bool isText(const QByteArray& bytes) {
  for (const char c : bytes)
    if (!(c >= '0' && c <= '9') && c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

std::optional<pid_t> decimalPid(const QByteArray& contents) {
  const qsizetype lineEnd = contents.indexOf('\n');
  const QByteArray number = (lineEnd < 0 ? contents : contents.left(lineEnd)).trimmed();
  if (number.isEmpty() || number.size() > 10) return std::nullopt;
  long long value = 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value <= 0 || value > INT_MAX) return std::nullopt;
  return static_cast<pid_t>(value);
}

QString lockNameOf(const QByteArray& path) {
  QByteArray name;
  if (path.startsWith("/dev/")) {
    name = path.mid(5);
    name.replace('/', '_');
  } else {
    name = path.mid(path.lastIndexOf('/') + 1);
  }
  return name.isEmpty() ? QString() : QStringLiteral("LCK..") + QFile::decodeName(name);
}

// The file's first bytes, read without following a link and without
// waiting on anything that is not a plain file.
std::optional<QByteArray> readLockFile(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<QByteArray> contents;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    std::array<char, kLockFileReadLimit> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got >= 0) contents = QByteArray(buffer.data(), static_cast<qsizetype>(got));
  }
  ::close(fd);
  return contents;
}

// A process that exists, also one this program may not signal.
bool isLive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

QString commandName(pid_t pid) {
  QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.read(64)).trimmed();
}

}  // namespace

QByteArray SerialLockFolder() {
  std::lock_guard lock(g_folderMutex);
  return g_folder.isEmpty() ? QByteArray(kSystemLockFolder) : g_folder;
}

void SetSerialLockFolder(const QByteArray& folder) {
  std::lock_guard lock(g_folderMutex);
  g_folder = folder;
}

std::optional<pid_t> LockFilePid(const QByteArray& contents) {
  if (contents.size() == 4 && !isText(contents)) {
    std::int32_t value = 0;
    std::memcpy(&value, contents.constData(), sizeof value);
    if (value <= 0) return std::nullopt;
    return static_cast<pid_t>(value);
  }
  return decimalPid(contents);
}

QStringList LockFileNames(const QByteArray& devicePath) {
  QStringList names;
  if (char* real = ::realpath(devicePath.constData(), nullptr)) {
    names.append(lockNameOf(QByteArray(real)));
    std::free(real);
  }
  const QString given = lockNameOf(devicePath);
  if (!names.contains(given)) names.append(given);
  names.removeAll(QString());
  return names;
}

std::optional<PortHolder> LiveLockHolder(const QByteArray& folder, const QByteArray& devicePath) {
  for (const QString& name : LockFileNames(devicePath)) {
    const std::optional<QByteArray> contents = readLockFile(folder + '/' + QFile::encodeName(name));
    if (!contents) continue;
    const std::optional<pid_t> pid = LockFilePid(*contents);
    if (!pid || *pid == ::getpid() || !isLive(*pid)) continue;
    return PortHolder{*pid, commandName(*pid)};
  }
  return std::nullopt;
}

}  // namespace comlink::detail
