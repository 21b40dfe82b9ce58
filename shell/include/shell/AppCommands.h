#pragma once
// The application's menu commands as tables: which transfer engine operation
// each Transmission command runs for a controller family, which commands
// test the link first, the device panels, and the enable rules by family.

#include "shell/ReplyRouting.h"

#include <QString>

#include <optional>

namespace shell {

// The operations of the transfer engines.
enum class TransferOp {
  SendPrograms,           // CWxp: argument 1 = ignore the screen designer
  SendParameters,
  SendRegisters,          // CWxp: argument 1 = flash
  SendTextRegisters,      // CWxp only: argument 1 = flash
  ReceivePrograms,
  ReceiveParameters,
  ReceiveRegisters,
  ReceiveFlashRegisters,  // CWxp only: argument 1 registers, 2 text registers
  ReceiveTextRegisters,   // CWxp only
  DeletePrograms,         // CQtv, CZrb
  DeleteItems,            // CWxp only: argument 0 programs, 1 flash registers, 2 flash text registers
};

struct TransferCall {
  Engine engine;
  TransferOp op;
  int argument = 0;
  bool operator==(const TransferCall&) const = default;
};

// Whether a Transmission command (engine command or deletion job) tests the
// link first.
bool NeedsLinkTest(int commandId);
// Whether the command empties the program name before the engine runs
// (the received lines are not a program).
bool ClearsProgramName(int commandId);
// The engine call of a Transmission command for a controller family;
// nothing for a family outside 0-2, for the deletion jobs and for other ids.
std::optional<TransferCall> TransferCallFor(int commandId, int controllerType);

// The one-command job of Delete > Register and Delete > Text Register.
struct DeleteJob {
  QString name;
  QString command;
};
std::optional<DeleteJob> DeleteJobFor(int commandId);

// A device panel: the title its window has and the template it opens.
struct PanelCommand {
  unsigned titleId;
  QString documentName;
};
std::optional<PanelCommand> PanelFor(int commandId, int controllerType);

// Enabled state of a family-dependent command; true for commands without
// a rule.
bool IsEnabledForFamily(int commandId, int controllerType);

// The filter pattern a File > New command looks for in the templates'
// filter names; empty for other ids.
QString FileNewPattern(int commandId, int controllerType);

}  // namespace shell
