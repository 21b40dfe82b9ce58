#pragma once
// The main frame's commands that address the controller as a whole: the
// jobs they post, the texts their replies show, their enable rules and the
// panel slots of the saved window positions. The frame's handlers
// (ControllerCommands.cpp) are thin over these.

#include "shell/ShellIds.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {


// Texts of the controller commands (resources/strings/controller_cmds.tsv).
inline constexpr unsigned IDS_SEARCHING = 10028;
inline constexpr unsigned IDS_FOUND_ON = 10029;
inline constexpr unsigned IDS_FOUND_WITH = 10030;
inline constexpr unsigned IDS_FOUND_BAUD = 10031;
inline constexpr unsigned IDS_NOT_FOUND_ON = 10032;
inline constexpr unsigned IDS_NOT_FOUND_END = 10033;
inline constexpr unsigned IDS_REGISTERS_DELETED = 10043;
inline constexpr unsigned IDS_FUNCTION_NOT_AVAILABLE = 19020;
inline constexpr unsigned IDS_SEARCH_CANCEL = 19040;
// The bus search needs a serial link.
inline constexpr unsigned IDS_SEARCH_NEEDS_SERIAL = 19050;

// Whether the family may run a command (commands not listed: always).
bool ControllerCommandEnabled(int commandId, int controllerType);

// The address button shows pressed: the link's address text is the one
// hexadecimal digit of the button.
bool AddressButtonChecked(const QString& address, int commandId);

// The job a search posts on a controller TCP link: the version query.
QStringList VersionJob(int controllerType);

// {"FW_INFO", "IVR", ...} for the family; empty for WXP, which has no
// firmware information to show.
QStringList FirmwareInfoJob(int controllerType);
// The information text from the answers a1 .. a5 (reply without its name).
QString FirmwareInfoText(int controllerType, const QStringList& answers);

// Number of axes in the current-settings answer: its leading decimal number
// (blanks and a sign allowed, 0 when there is none), low eight bits.
int PowerStageAxes(const QString& answer);

// The search messages.
QString SearchFoundText(const QString& port, const QString& rate, const QString& version);
QString SearchNotFoundText(const QString& port);
// The version answer of a controller on Ethernet.
QString VersionFoundText(const QString& address, const QString& version);

// The slot 1..6 a panel's view class is saved under, none for other views.
std::optional<int> WindowPositionSlot(const QString& viewClass);
// The class a saved position opens when no panel of that class is open:
// the family's own I/O monitor in place of the other one's.
QString WindowPositionFallbackClass(const QString& viewClass, int controllerType);

}  // namespace shell
