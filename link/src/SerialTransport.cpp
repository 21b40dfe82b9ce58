#include "SerialTransport.h"

#include "link/SerialMode.h"

#include <QFile>
#include <QObject>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace comlink::detail {
namespace {

// A bare device name ("ttyUSB0") lies under /dev; a path is used as it is.
QByteArray devicePath(const QString& portName) {
  const QString device = SerialDeviceName(portName);
  const bool path = device.startsWith(QLatin1Char('/')) || device.startsWith(QLatin1String("./")) ||
                    device.startsWith(QLatin1String("../"));
  return QFile::encodeName(path ? device : QStringLiteral("/dev/") + device);
}

// The descriptor of the device, opened for this program alone: the kernel
// refuses further opens of the terminal, and programs that lock serial
// ports with flock see it taken. -1 when any of it fails.
int openExclusive(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::ioctl(fd, TIOCEXCL) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

SerialTransport::SerialTransport() = default;

SerialTransport::~SerialTransport() {
  m_watcher.reset();
  Close();
}

bool SerialTransport::Open(const QString& portName, const QString& settings) {
  Close();
  const int fd = openExclusive(devicePath(portName));
  if (fd < 0) return false;
  const SerialMode mode = ParseSerialMode(settings).value_or(SerialMode{});
  const LineSettings saved = ReadLineSettings(fd);
  if (!ApplyLineMode(fd, saved, mode)) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_nBaudRate = mode.baudRate;
  m_savedLine = saved;
  m_watcher = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(m_watcher.get(), &QSocketNotifier::activated, [this] { DropArrived(); });
  return true;
}

// The port may be closed from inside its watcher's signal (a hang-up), so
// the watcher is deleted once that signal has returned.
void SerialTransport::Close() {
  if (m_fd < 0) return;
  if (m_watcher) {
    m_watcher->setEnabled(false);
    QObject::disconnect(m_watcher.get(), nullptr, nullptr, nullptr);
    m_watcher.release()->deleteLater();
  }
  RestoreLineSettings(m_fd, m_savedLine);
  ::ioctl(m_fd, TIOCNXCL);
  ::close(m_fd);
  m_fd = -1;
}

void SerialTransport::CancelPendingIo() {
  if (m_fd >= 0) ::tcflush(m_fd, TCIOFLUSH);
}

long SerialTransport::WriteSome(const char* data, qsizetype size) {
  return ::write(m_fd, data, static_cast<size_t>(size));
}

void SerialTransport::DropArrived() {
  if (m_fd < 0) return;
  const long got = ::read(m_fd, m_scratch.get(), kIdleHoldLimit);
  if (got > 0) {
    m_counters.receivedBytes += got;
    m_counters.droppedBytes += got;
    m_counters.peakHeldBytes = std::max<qint64>(m_counters.peakHeldBytes, got);
    return;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (got == 0 && !HungUp()) return;
  Lost();
}

}  // namespace comlink::detail
