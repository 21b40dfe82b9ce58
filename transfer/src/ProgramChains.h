#pragma once
// What the QTV and ZRB/YKD program chains share: the link test, the source
// of a send and the messages.

#include "transfer/EngineServices.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace transfer {

// The link can carry a command; otherwise "Interface is not open".
bool ProgramLinkUsable(EngineServices& services);

// One of the program's panels shows an axis moving, or a stop waits for the
// controller's confirmation: true after telling the user that a program is
// sent only once the axis stands or the stop is confirmed (a program write
// would hold the axis's stop back or be cut short by it).
bool RefuseSendWhileAxesMove(EngineServices& services);

// The program of a send: the active program view's rows and its frame's
// title, or the lines of an ".apr" file the user picks (before the first
// "$" line) and its name without the extension. Nothing when the user
// cancelled or the file cannot be read (said so).
struct ProgramSource {
  QStringList rows;
  QString name;
  bool fromView = false;
};
std::optional<ProgramSource> ProgramSendSource(EngineServices& services);

void InformUser(unsigned stringId);
// "Program can't be transmitted! Status = " and the answer, its control
// characters by their names ("<EOT>"), in the current language; shown.
QString NotTransmittedText(const QString& answer);
void ShowNotTransmitted(const QString& answer);

}  // namespace transfer
