#pragma once
// Rules of the controller queries the worker runs by itself: the bus search
// and the axis information.

#include <QString>
#include <QStringList>

namespace comlink {

// Baud rates the bus search tries at each address, in order.
const QStringList& SearchBaudRates();
// The port settings text of a search rate: "<rate>, n, 8, 1".
QString SearchSettingsText(const QString& rate);
// An identification answer names a controller family: it contains "ZRB",
// "QTV", "F7U" or "WXP".
bool ContainsFamilyMark(const QString& answer);
// A count in an answer: its leading signed decimal number (0 when there is
// none), taken as a signed byte.
int AnswerCount(const QString& answer);
// The answer to "IA" + module: that module's number of axes, the leading
// decimal number of the answer as a byte (0 to 255; 0 when there is none).
// Every reader of these answers reads them this way.
int ModuleAxisCount(const QString& answer);

// Bus-address command ids: 32800 + address 0..15; -1 clears the address.
inline constexpr int ID_CONTROLLER_ADDRESS_0 = 32800;
inline constexpr int kClearAddressCommand = -1;

}  // namespace comlink
