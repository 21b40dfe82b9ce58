#pragma once
// Rules of the serial interface page that need no window: the interval
// range by baud rate, the port settings text and the baud-rate command.

#include <QString>
#include <QStringList>

namespace comlink {

// The longest update interval of the polling panels, for every rate.
inline constexpr int kMaximumIntervalMs = 1000;
// The shortest update interval the line can carry at a baud rate.
int MinimumIntervalMs(int baudRate);

// The rates of the page's baud list and of the controller's new-rate lists.
const QStringList& PageBaudRates();

// "115200, n, 8, 1": rate, the first letter of the parity text, data bits,
// stop bits.
QString SerialSettingsText(const QString& baud, const QString& parityText, const QString& dataBits,
                           const QString& stopBits);

// The command that sets the rate of controller interface n (1 or 2):
// "IC<n>S<rate>", for WXP followed by " CR".
QString SetInterfaceBaudCommand(int controllerType, int interfaceNumber, const QString& rate);

}  // namespace comlink
