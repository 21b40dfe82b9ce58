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

// The number at the start of the first line: blanks before it, and after
// it the line's end or a blank (a program name, a user name may follow).
std::optional<pid_t> decimalPid(const QByteArray& contents) {
  const qsizetype lineEnd = contents.indexOf('\n');
  const QByteArray line = (lineEnd < 0 ? contents : contents.left(lineEnd)).trimmed();
  qsizetype digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits == 0 || digits > 10) return std::nullopt;
  if (digits < line.size() && line[digits] != ' ' && line[digits] != '\t') return std::nullopt;
  long long value = 0;
  for (qsizetype i = 0; i < digits; ++i) value = value * 10 + (line[i] - '0');
  if (value <= 0 || value > INT_MAX) return std::nullopt;
  return static_cast<pid_t>(value);
}

QString lockName(const QByteArray& name) {
  return name.isEmpty() ? QString() : QStringLiteral("LCK..") + QFile::decodeName(name);
}

// Below /dev the path with '/' written '_', and for a device in a folder
// there its file name alone too (programs name the lock of /dev/pts/5 either
// way); elsewhere the file name.
QStringList lockNamesOf(const QByteArray& path) {
  const QByteArray fileName = path.mid(path.lastIndexOf('/') + 1);
  if (!path.startsWith("/dev/")) return {lockName(fileName)};
  QByteArray belowDev = path.mid(5);
  belowDev.replace('/', '_');
  QStringList names{lockName(belowDev)};
  if (belowDev != fileName) names.append(lockName(fileName));
  return names;
}

// The file's first bytes, read without following a link and without
// waiting on anything that is not a plain file; nullopt when it holds no
// lock. A file that is there and may not be read is reported as such.
struct LockFileRead {
  std::optional<QByteArray> contents;
  bool unreadable = false;
};

LockFileRead readLockFile(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    struct stat status {};
    const bool exists = ::lstat(path.constData(), &status) == 0;
    return {std::nullopt, LockFileOpenFailureOf(error, exists) == LockFileOpenFailure::Unreadable};
  }
  struct stat status {};
  LockFileRead read;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    std::array<char, kLockFileReadLimit> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got >= 0) read.contents = QByteArray(buffer.data(), static_cast<qsizetype>(got));
  }
  ::close(fd);
  return read;
}

bool isLive(pid_t pid) {
  const int result = ::kill(pid, 0);
  return ProcessExists(result, result == 0 ? 0 : errno);
}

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
    names.append(lockNamesOf(QByteArray(real)));
    std::free(real);
  }
  for (const QString& name : lockNamesOf(devicePath))
    if (!names.contains(name)) names.append(name);
  names.removeAll(QString());
  return names;
}

bool ProcessExists(int killResult, int error) { return killResult == 0 || error == EPERM; }

LockFileOpenFailure LockFileOpenFailureOf(int error, bool exists) {
  return exists && (error == EACCES || error == EPERM) ? LockFileOpenFailure::Unreadable : LockFileOpenFailure::NoLock;
}

std::optional<PortHolder> LiveLockHolder(const QByteArray& folder, const QByteArray& devicePath) {
  for (const QString& name : LockFileNames(devicePath)) {
    const QByteArray path = folder + '/' + QFile::encodeName(name);
    const LockFileRead read = readLockFile(path);
    if (read.unreadable) return PortHolder{0, {}, QFile::decodeName(path)};
    if (!read.contents) continue;
    const std::optional<pid_t> pid = LockFilePid(*read.contents);
    if (!pid || *pid == ::getpid() || !isLive(*pid)) continue;
    return PortHolder{*pid, commandName(*pid), {}};
  }
  return std::nullopt;
}

}  // namespace comlink::detail
