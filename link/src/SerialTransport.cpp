#include "SerialTransport.h"

#include "PortOpenError.h"
#include "RuleTime.h"
#include "SerialLock.h"
#include "link/LinkTexts.h"
#include "link/SerialMode.h"

#include <QFile>
#include <QObject>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

// The device opened for this program alone: the terminal's exclusive mode
// (further opens fail, except for the superuser) and an flock lock, which
// programs that lock serial ports that way see taken. The exclusive flag is
// set only when it was clear and is cleared again on every way out, so a
// flag another program set is never cleared here.
class ExclusiveDevice {
 public:
  explicit ExclusiveDevice(const QByteArray& path)
      : m_fd(::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    if (m_fd < 0) {
      m_error = errno;
      return;
    }
    int exclusive = 0;
    if (::ioctl(m_fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
      m_error = EBUSY;
      closeFd();
      return;
    }
    if (::ioctl(m_fd, TIOCEXCL) != 0) {
      m_error = errno;  // ENOTTY: no terminal behind the name
      closeFd();
      return;
    }
    m_exclusiveSet = true;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      m_error = errno == EWOULDBLOCK ? EBUSY : errno;
      Release();
    }
  }
  ~ExclusiveDevice() { Release(); }
  ExclusiveDevice(const ExclusiveDevice&) = delete;
  ExclusiveDevice& operator=(const ExclusiveDevice&) = delete;

  int Descriptor() const { return m_fd; }
  // Why the device is not open: the system's error number, EBUSY where
  // another program has it (its exclusive mode or its lock).
  int Error() const { return m_error; }
  // The descriptor is the caller's now, exclusive until closeExclusiveDevice.
  int Take() { return std::exchange(m_fd, -1); }
  void Release() {
    if (m_fd < 0) return;
    if (std::exchange(m_exclusiveSet, false)) ::ioctl(m_fd, TIOCNXCL);
    closeFd();
  }

 private:
  void closeFd() { ::close(std::exchange(m_fd, -1)); }

  int m_fd = -1;
  int m_error = 0;
  bool m_exclusiveSet = false;
};

// A descriptor taken from an ExclusiveDevice: its exclusive flag is ours.
void closeExclusiveDevice(int fd) {
  ::ioctl(fd, TIOCNXCL);
  ::close(fd);
}

std::mutex g_driverMutex;
SerialDriverCalls g_driverCalls;

SerialDriverCalls driverCalls() {
  std::lock_guard lock(g_driverMutex);
  return g_driverCalls;
}

// ---- Closes still under way ----
// The driver's close of a device that holds output waits under the
// terminal's lock until the output has gone, up to its closing wait; an
// open of the same device takes that lock and would wait as long. Each
// such close is listed from the moment it is let go until it has ended,
// by the device's number (whatever name led to it).

using Clock = std::chrono::steady_clock;

struct ClosingDevice {
  quint64 id = 0;
  dev_t device = 0;
  // The driver's closing wait ends then; none: it waits until all is sent.
  std::optional<Clock::time_point> endsBy;
};

struct ClosingDevices {
  std::mutex mutex;
  std::vector<ClosingDevice> list;
  quint64 lastId = 0;
};

// Shared with every close thread, which may end after the program's own
// statics are gone.
const std::shared_ptr<ClosingDevices>& closingDevices() {
  static const auto devices = std::make_shared<ClosingDevices>();
  return devices;
}

std::optional<std::chrono::milliseconds> closingWait(int fd) {
  serial_struct serial{};
  if (::ioctl(fd, TIOCGSERIAL, &serial) != 0) return ClosingWaitOfDriver(std::nullopt);
  return ClosingWaitOfDriver(serial.closing_wait);
}

std::optional<dev_t> deviceOfPath(const QByteArray& path) {
  struct stat info {};
  if (::stat(path.constData(), &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
  return info.st_rdev;
}

// Lists the close of the descriptor about to be let go; its id, 0 when the
// descriptor names no device.
quint64 beginClose(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return 0;
  const std::optional<std::chrono::milliseconds> wait = closingWait(fd);
  ClosingDevices& devices = *closingDevices();
  std::lock_guard lock(devices.mutex);
  ClosingDevice entry{++devices.lastId, info.st_rdev, std::nullopt};
  if (wait) entry.endsBy = Clock::now() + *wait;
  devices.list.push_back(entry);
  return entry.id;
}

void endClose(ClosingDevices& devices, quint64 id) {
  std::lock_guard lock(devices.mutex);
  std::erase_if(devices.list, [id](const ClosingDevice& entry) { return entry.id == id; });
}

// Why the device cannot be opened now, when a close of it still runs: with
// the seconds that close may still take, or without when its driver waits
// until all is sent.
std::optional<QString> stillClosingText(const QByteArray& path) {
  const std::optional<dev_t> device = deviceOfPath(path);
  if (!device) return std::nullopt;
  ClosingDevices& devices = *closingDevices();
  std::lock_guard lock(devices.mutex);
  bool found = false;
  bool bounded = true;
  Clock::time_point latest = Clock::time_point::min();
  for (const ClosingDevice& entry : devices.list) {
    if (entry.device != *device) continue;
    found = true;
    bounded = bounded && entry.endsBy.has_value();
    if (entry.endsBy) latest = std::max(latest, *entry.endsBy);
  }
  if (!found) return std::nullopt;
  if (!bounded) return text::PortStillClosingText(std::nullopt);
  // The driver gives up waiting at its bound and then ends the close: one
  // past it is at its very end.
  const qint64 left = std::chrono::ceil<std::chrono::seconds>(latest - Clock::now()).count();
  return text::PortStillClosingText(std::max<qint64>(1, left));
}

}  // namespace

std::optional<std::chrono::milliseconds> ClosingWaitOfDriver(std::optional<unsigned> hundredths) {
  // What a driver that does not say waits (the kernel's default).
  if (!hundredths) return std::chrono::seconds(30);
  if (*hundredths == ASYNC_CLOSING_WAIT_INF) return std::nullopt;
  if (*hundredths == ASYNC_CLOSING_WAIT_NONE) return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(qint64(*hundredths) * 10);
}

void SetSerialDriverCalls(SerialDriverCalls calls) {
  std::lock_guard lock(g_driverMutex);
  g_driverCalls = std::move(calls);
}

bool DeviceCloseRuns(const QString& portName) {
  const std::optional<dev_t> device = deviceOfPath(devicePath(portName));
  if (!device) return false;
  ClosingDevices& devices = *closingDevices();
  std::lock_guard lock(devices.mutex);
  return std::any_of(devices.list.begin(), devices.list.end(),
                     [&](const ClosingDevice& entry) { return entry.device == *device; });
}

SerialTransport::SerialTransport() = default;

SerialTransport::~SerialTransport() {
  m_watcher.reset();
  Close();
}

// What can be refused without the device is refused before it is opened:
// opening a serial port raises its modem lines, which the program holding
// it would notice.
bool SerialTransport::Open(const QString& portName, const QString& settings) {
  Close();
  m_strOpenError.clear();
  const SerialMode mode = ParseSerialMode(settings).value_or(SerialMode{});
  if (!StopBitsFit(mode)) {
    m_strOpenError = text::StopBitsNotCarriedText(
        mode.stopBits == StopBits::OneAndHalf ? QStringLiteral("1.5") : QStringLiteral("2"), mode.dataBits);
    return false;
  }
  const QByteArray path = devicePath(portName);
  // Before anything that opens the device: that open would wait for the
  // close still under way, and the worker with it.
  if (std::optional<QString> closing = stillClosingText(path)) {
    m_strOpenError = std::move(*closing);
    return false;
  }
  if (const std::optional<PortHolder> holder = LiveLockHolder(SerialLockFolder(), path)) {
    m_strOpenError = holder->unreadableLockFile.isEmpty() ? text::PortHeldText(holder->pid, holder->name)
                                                          : text::LockFileUnreadableText(holder->unreadableLockFile);
    return false;
  }
  ExclusiveDevice device(path);
  const int fd = device.Descriptor();
  if (fd < 0) {
    m_strOpenError = OpenFailureText(device.Error(), DeviceAccessOf(path));
    return false;
  }
  const LineSettings saved = ReadLineSettings(fd);
  if (!ApplyLineMode(fd, saved, mode)) {
    m_strOpenError = LineRefusedText(errno, settings);
    return false;
  }
  if (const qint32 rate = readLineRate(fd); !RateTaken(mode.baudRate, rate)) {
    RestoreLineSettings(fd, saved, OutputDrain{mode});
    m_strOpenError = text::RateNotTakenText(mode.baudRate, rate);
    return false;
  }
  m_fd = device.Take();
  // What the controller sends late at the rate the port ran at before comes
  // out as noise at another rate (or on another device): it cannot form an
  // answer, so the line starts in step. Reopened at the same rate, a late
  // answer can still come whole, and the line still settles.
  // An end mark owed to the old line is nothing to a controller on another
  // device or rate.
  if (mode.baudRate != m_nBaudRate || path != m_openedPath) {
    ForgetOutOfStep();
    ForgetOwedEnd();
  }
  m_openedPath = path;
  m_nBaudRate = mode.baudRate;
  m_mode = mode;
  m_savedLine = saved;
  m_watcher = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(m_watcher.get(), &QSocketNotifier::activated, [this] { DropArrived(); });
  return true;
}

void SerialTransport::Close() { CloseBy(QDeadlineTimer(RuleMs(kCloseDrainMs))); }

// The port may be closed from inside its watcher's signal (a hang-up), so
// the watcher is deleted once that signal has returned. Nothing handed to
// the device is dropped here: what it still holds at `until` goes out as
// the driver sends it, at the rate it was handed at.
bool SerialTransport::CloseBy(QDeadlineTimer until) {
  if (m_fd < 0) return true;
  if (m_watcher) {
    m_watcher->setEnabled(false);
    QObject::disconnect(m_watcher.get(), nullptr, nullptr, nullptr);
    m_watcher.release()->deleteLater();
  }
  // What the device holds may not reach the line once it is closed (a
  // pseudo-terminal drops it): an end mark not sent yet is owed again.
  OutputDropped();
  const SerialDriverCalls driver = DriverCalls();
  const OutputDrain drain{m_mode, std::chrono::milliseconds(std::max<qint64>(0, until.remainingTime())),
                          driver.queuedOutputBytes};
  const bool sent = RestoreLineSettings(m_fd, m_savedLine, drain);
  const int fd = std::exchange(m_fd, -1);
  if (sent) {
    driver.releaseDevice(fd);
    return true;
  }
  // Listed before the thread begins, so that no open can come between. The
  // thread touches nothing but what it is handed: it may outlast the
  // program's own statics.
  const quint64 closeId = beginClose(fd);
  std::thread([release = driver.releaseDevice, fd, devices = closingDevices(), closeId] {
    release(fd);
    endClose(*devices, closeId);
  }).detach();
  return false;
}

SerialDriverCalls SerialTransport::DriverCalls() const {
  SerialDriverCalls calls = driverCalls();
  if (queuedOutputBytes) calls.queuedOutputBytes = queuedOutputBytes;
  if (releaseDevice) calls.releaseDevice = releaseDevice;
  if (!calls.queuedOutputBytes) calls.queuedOutputBytes = QueuedOutputBytes;
  if (!calls.releaseDevice) calls.releaseDevice = closeExclusiveDevice;
  return calls;
}

// Output is never dropped here: a frame still queued would be cut, and
// the next frame read into it (a pseudo-terminal drops even what it holds
// for a slow reader). A frame is given up only through AbandonFrame, which
// ends it behind what the device holds.
void SerialTransport::CancelPendingIo() {
  if (m_fd >= 0) ::tcflush(m_fd, TCIFLUSH);
}

qint64 SerialTransport::NominalBytesPerSecond() const {
  return IsOpen() ? qint64(m_mode.baudRate) * 10 / std::max(1, CharacterTenthBits(m_mode)) : 0;
}

long SerialTransport::WriteSome(const char* data, qsizetype size) {
  return ::write(m_fd, data, static_cast<size_t>(size));
}

void SerialTransport::DropArrived() {
  if (m_fd < 0) return;
  const long got = ::read(m_fd, m_scratch.get(), kIdleHoldLimit);
  if (got > 0) {
    CountDropped(m_scratch.get(), got);
    m_counters.peakHeldBytes = std::max<qint64>(m_counters.peakHeldBytes, got);
    return;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (got == 0 && !HungUp()) return;
  Lost();
}

}  // namespace comlink::detail
