#include "link/SerialMode.h"

#include "platform/Settings.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

namespace comlink {
namespace {

std::optional<QSerialPort::Parity> parityOf(QChar letter) {
  switch (letter.toLower().toLatin1()) {
    case 'n': return QSerialPort::NoParity;
    case 'e': return QSerialPort::EvenParity;
    case 'o': return QSerialPort::OddParity;
    case 'm': return QSerialPort::MarkParity;
    case 's': return QSerialPort::SpaceParity;
    default: return std::nullopt;
  }
}

std::optional<QSerialPort::StopBits> stopBitsOf(const QString& text) {
  if (text == QLatin1String("1")) return QSerialPort::OneStop;
  if (text == QLatin1String("1.5")) return QSerialPort::OneAndHalfStop;
  if (text == QLatin1String("2")) return QSerialPort::TwoStop;
  return std::nullopt;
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
  mode.dataBits = static_cast<QSerialPort::DataBits>(match.captured(3).toInt());
  mode.stopBits = *stopBits;
  return mode;
}

QString SerialDeviceName(const QString& portName) {
  static const QRegularExpression legacy(QStringLiteral("^COM([1-9][0-9]*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = legacy.match(portName.trimmed());
  if (!match.hasMatch()) return portName;
  return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
}

QStringList SystemSerialPorts() {
  QStringList ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) ports.append(info.systemLocation());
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
