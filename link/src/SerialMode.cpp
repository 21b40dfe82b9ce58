#include "link/SerialMode.h"

#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace comlink {
namespace {

std::optional<Parity> parityOf(QChar letter) {
  switch (letter.toLower().toLatin1()) {
    case 'n': return Parity::None;
    case 'e': return Parity::Even;
    case 'o': return Parity::Odd;
    case 'm': return Parity::Mark;
    case 's': return Parity::Space;
    default: return std::nullopt;
  }
}

std::optional<StopBits> stopBitsOf(const QString& text) {
  if (text == QLatin1String("1")) return StopBits::One;
  if (text == QLatin1String("1.5")) return StopBits::OneAndHalf;
  if (text == QLatin1String("2")) return StopBits::Two;
  return std::nullopt;
}

// The device manager's order: paths compared component by component.
bool pathBefore(const QString& a, const QString& b) {
  const QList<QStringView> left = QStringView(a).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  const QList<QStringView> right = QStringView(b).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                      [](QStringView x, QStringView y) { return x.compare(y) < 0; });
}

// The device file a device folder announces ("DEVNAME=" in its uevent).
QString deviceFileOf(const QString& folder) {
  QFile uevent(folder + QStringLiteral("/uevent"));
  if (!uevent.open(QIODevice::ReadOnly)) return {};
  // A uevent file holds a few short lines.
  for (const QByteArray& line : uevent.read(4096).split('\n')) {
    if (line.startsWith("DEVNAME=")) return QStringLiteral("/dev/") + QFile::decodeName(line.mid(8));
  }
  return {};
}

// The device a tty hangs from: the nearest enclosing folder that is a
// device itself (has a uevent file); none for the virtual terminals.
QString parentDevice(const QString& folder) {
  const QString devices = QStringLiteral("/sys/devices/");
  QString parent = folder.left(folder.lastIndexOf(QLatin1Char('/')));
  while (parent.startsWith(devices)) {
    if (QFileInfo::exists(parent + QStringLiteral("/uevent"))) return parent;
    parent.truncate(parent.lastIndexOf(QLatin1Char('/')));
  }
  return {};
}

// The legacy 8250 driver registers more ports than the machine has: only
// one whose hardware type is known is real.
bool isRealSerial8250(const QString& device) {
  const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  serial_struct info{};
  const bool known = ::ioctl(fd, TIOCGSERIAL, &info) != -1 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return known;
}

// The ttys without a device beneath them that are serial ports: the
// Bluetooth ports, the null-modem pairs and the USB gadget ports.
bool isSerialWithoutDevice(const QString& name) {
  static const QRegularExpression rfcomm(QStringLiteral("^rfcomm[0-9]+$"));
  return rfcomm.match(name).hasMatch() || name.startsWith(QLatin1String("tnt")) ||
         name.startsWith(QLatin1String("ttyGS"));
}

// A serial port is a tty with a device beneath it (a UART, a USB adapter),
// except unanswered 8250 ports, or one of the ttys above without one.
bool isListedPort(const QString& folder, const QString& name, const QString& device) {
  const QString parent = parentDevice(folder);
  if (parent.isEmpty()) return isSerialWithoutDevice(name);
  const QString driver =
      QFileInfo(parent + QStringLiteral("/driver")).symLinkTarget().section(QLatin1Char('/'), -1);
  return driver != QLatin1String("serial8250") || isRealSerial8250(device);
}

// Each tty the kernel knows with the device folder its class entry links
// to, read with one call per entry.
std::vector<std::pair<QString, QString>> ttyFolders() {
  constexpr const char* kClass = "/sys/class/tty";
  std::vector<std::pair<QString, QString>> ttys;
  DIR* dir = ::opendir(kClass);
  if (dir == nullptr) return ttys;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) continue;
    const QString link = QFile::decodeName(QByteArray(target, length));
    const QString folder =
        QDir::cleanPath(link.startsWith(QLatin1Char('/')) ? link : QLatin1String(kClass) + QLatin1Char('/') + link);
    ttys.emplace_back(QFile::decodeName(entry->d_name), folder);
  }
  ::closedir(dir);
  return ttys;
}

}  // namespace

std::optional<SerialMode> ParseSerialMode(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^\s*(\d+)\s*,\s*([A-Za-z])\s*,\s*([5-8])\s*,\s*(1\.5|1|2)\s*$)"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint32 rate = match.captured(1).toInt(&ok);
  const auto parity = parityOf(match.captured(2).at(0));
  const auto stopBits = stopBitsOf(match.captured(4));
  if (!ok || rate <= 0 || !parity || !stopBits) return std::nullopt;
  SerialMode mode;
  mode.baudRate = rate;
  mode.parity = *parity;
  mode.dataBits = match.captured(3).toInt();
  mode.stopBits = *stopBits;
  return mode;
}

int CharacterTenthBits(const SerialMode& mode) {
  const int stopTenths = mode.stopBits == StopBits::One ? 10 : mode.stopBits == StopBits::OneAndHalf ? 15 : 20;
  const int parityBits = mode.parity == Parity::None ? 0 : 1;
  return 10 * (1 + mode.dataBits + parityBits) + stopTenths;
}

qint64 LineTimeMs(qint64 characters, const SerialMode& mode) {
  const qint64 rate = std::max<qint64>(mode.baudRate, 1);
  return (std::max<qint64>(characters, 0) * CharacterTenthBits(mode) * 100 + rate - 1) / rate;
}

bool StopBitsFit(const SerialMode& mode) {
  switch (mode.stopBits) {
    case StopBits::One: return true;
    case StopBits::OneAndHalf: return mode.dataBits == 5;
    case StopBits::Two: return mode.dataBits != 5;
  }
  return false;
}

QString SerialDeviceName(const QString& portName) {
  static const QRegularExpression legacy(QStringLiteral("^COM([1-9][0-9]*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = legacy.match(portName.trimmed());
  if (!match.hasMatch()) return portName;
  return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
}

QStringList SystemSerialPorts() {
  // Read from the kernel's device folders directly: the device manager's
  // library resolves every path component by component, many thousand file
  // operations on each call, and the start asks for the list.
  QList<std::pair<QString, QString>> found;  // device folder, device file
  for (const auto& [name, folder] : ttyFolders()) {
    // The virtual terminals and the like, most of the list, hang from no
    // device: their names decide before any of their files is read.
    if (folder.startsWith(QLatin1String("/sys/devices/virtual/")) && !isSerialWithoutDevice(name)) continue;
    const QString device = deviceFileOf(folder);
    if (device.isEmpty() || !isListedPort(folder, name, device)) continue;
    found.append({folder, device});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return pathBefore(a.first, b.first); });
  QStringList ports;
  for (const auto& entry : found) ports.append(entry.second);
  return ports;
}

QString StartupPortName(const QStringList& systemPorts) {
  using namespace platform;
  if (isStored(settings::ActiveCom) || systemPorts.isEmpty()) return readString(settings::ActiveCom);
  return systemPorts.front();
}

QString PortNameForUser(const QString& portName) {
  const QString device = SerialDeviceName(portName);
  return device == portName ? portName : QStringLiteral("%1 (%2)").arg(portName, device);
}

}  // namespace comlink
