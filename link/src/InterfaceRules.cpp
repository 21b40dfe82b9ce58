/*
 * Holds the fixed rules of the serial interface: the shortest interval for a baud rate, the rates
 * on offer, and the texts built from its settings.
 */
#include "link/InterfaceRules.h"

#include "link/JobProtocol.h"

namespace comlink {

int MinimumIntervalMs(int baudRate) {
  // The rules apply in this order: a rate of 19200 or less ends at 500 ms.
  int minimum = 350;
  // Later matches overwrite earlier ones, so the thresholds must rise: 115200 passes two tests and
  // ends at 50, while 38400 passes none and keeps 350.
  if (baudRate >= 57600) minimum = 150;
  if (baudRate >= 115200) minimum = 50;
  if (baudRate >= 230400) minimum = 25;
  if (baudRate >= 460800) minimum = 15;
  if (baudRate <= 19200) minimum = 500;
  return minimum;
}

const QStringList& PageBaudRates() {
  static const QStringList rates = {"1200",  "2400",  "4800",  "9600",   "14400",  "19200",
                                    "28800", "38400", "57600", "115200", "230400", "460800"};
  return rates;
}

QString SerialSettingsText(const QString& baud, const QString& parityText, const QString& dataBits,
                           const QString& stopBits) {
  // Only the first letter of the parity text is used, as in "9600, N, 8, 1".
  return baud + QStringLiteral(", ") + parityText.left(1) + QStringLiteral(", ") + dataBits +
         QStringLiteral(", ") + stopBits;
}

QString SetInterfaceBaudCommand(int controllerType, int interfaceNumber, const QString& rate) {
  QString command = QStringLiteral("IC%1S%2").arg(interfaceNumber).arg(rate);
  if (controllerType == CONTROLLER_WXP) command += QStringLiteral(" CR");
  return command;
}

}  // namespace comlink
