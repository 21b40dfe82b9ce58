#pragma once
// Serial port settings from the mode text ("115200, n, 8, 1") and the device
// a port name stands for.

#include <QString>
#include <QStringList>

#include <optional>

namespace comlink {

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

// A port opened with a mode text that cannot be read gets the defaults.
struct SerialMode {
  qint32 baudRate = 9600;
  Parity parity = Parity::None;
  int dataBits = 8;
  StopBits stopBits = StopBits::One;
};

// Parses "rate, parity, data bits, stop bits": the rate a positive decimal
// number, parity one of n e o m s (either case), data bits 5 to 8, stop bits
// 1, 1.5 or 2; blanks around the fields are ignored. nullopt when the text
// does not have that form.
std::optional<SerialMode> ParseSerialMode(const QString& text);

// Whether a serial line can carry the mode's stop bits: a UART makes 1.5
// stop bits only on a line of five data bits, and there in place of two;
// one stop bit goes with every width.
bool StopBitsFit(const SerialMode& mode);

// A character's length on the line in tenths of a bit: start bit, data
// bits, parity bit and stop bits, 1.5 stop bits as they are.
int CharacterTenthBits(const SerialMode& mode);
// The time the line needs to carry that many characters at the mode's
// rate, rounded up to whole milliseconds.
qint64 LineTimeMs(qint64 characters, const SerialMode& mode);

// The name to open for a port name: "COMn" (n >= 1, either case) is the
// n-th legacy serial port /dev/ttyS(n-1); any other name is a device name
// ("ttyUSB0", found under /dev) or a full device path, used as it is.
QString SerialDeviceName(const QString& portName);

// The serial ports the system lists, as device paths, in its order.
QStringList SystemSerialPorts();

// The port the link opens at start: the stored one; on a fresh profile the
// first port the system lists, and the stored value's default ("COM1") only
// where it lists none.
QString StartupPortName(const QStringList& systemPorts);

// A port name as the user is told it: the name, and for a legacy "COMn"
// name the device it stands for ("COM1 (/dev/ttyS0)").
QString PortNameForUser(const QString& portName);

}  // namespace comlink
