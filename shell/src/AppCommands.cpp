/*
 * Maps command ids to what they mean for the controller family in use: the transfer to run, the
 * delete job, the panel to open, whether the command is enabled and the file pattern of a new
 * document. The Transmission commands come from one constant table, searched by id, with a column
 * per family; the other answers are plain case distinctions. Nothing is remembered between calls,
 * so the caller passes the controller type wherever the answer depends on it.
 */
#include "shell/AppCommands.h"

#include "shell/ShellIds.h"

#include <array>

namespace shell {
namespace {

// One Transmission command: the call for ZRB/YKD, QTV and WXP. Rows without
// link test are the WXP-only commands, whose call is the same for every
// family.
struct TransmissionRow {
  int id;
  bool linkTest;
  std::optional<TransferCall> zrb;
  std::optional<TransferCall> qtv;
  std::optional<TransferCall> wxp;
};

TransferCall qtv(TransferOp op) { return {Engine::Qtv, op, 0}; }
TransferCall zrb(TransferOp op) { return {Engine::Zrb, op, 0}; }
TransferCall wxp(TransferOp op, int argument = 0) { return {Engine::Wxp, op, argument}; }

// ZRB/YKD and QTV share one operation with argument 0. WXP brings its own call because the
// operation can differ too: deleting programs is DeletePrograms for the first two, but DeleteItems
// with argument 0 for WXP.
TransmissionRow allFamilies(int id, TransferOp op, TransferCall forWxp) {
  return {id, true, zrb(op), qtv(op), forWxp};
}
// All three columns hold the WXP call, so the lookup itself does not turn away another family;
// IsEnabledForFamily is what ties these commands to WXP.
TransmissionRow wxpOnly(int id, TransferCall call) { return {id, false, call, call, call}; }

const std::array<TransmissionRow, 17>& transmissionRows() {
  using Op = TransferOp;
  // The size has to follow the list: a surplus row does not compile, but a missing one leaves a
  // zeroed row with id 0 at the end.
  static const std::array<TransmissionRow, 17> rows = {
      allFamilies(ID_SEND_PROGRAM, Op::SendPrograms, wxp(Op::SendPrograms, 1)),
      allFamilies(ID_SEND_PARAMETER, Op::SendParameters, wxp(Op::SendParameters)),
      allFamilies(ID_SEND_REGISTER, Op::SendRegisters, wxp(Op::SendRegisters, 0)),
      wxpOnly(ID_SEND_REGISTER_FLASH, wxp(Op::SendRegisters, 1)),
      wxpOnly(ID_SEND_TEXT_REGISTER, wxp(Op::SendTextRegisters, 0)),
      wxpOnly(ID_SEND_TEXT_REGISTER_FLASH, wxp(Op::SendTextRegisters, 1)),
      allFamilies(ID_RECEIVE_PROGRAM, Op::ReceivePrograms, wxp(Op::ReceivePrograms)),
      allFamilies(ID_RECEIVE_PARAMETER, Op::ReceiveParameters, wxp(Op::ReceiveParameters)),
      allFamilies(ID_RECEIVE_REGISTER, Op::ReceiveRegisters, wxp(Op::ReceiveRegisters)),
      wxpOnly(ID_RECEIVE_REGISTER_FLASH, wxp(Op::ReceiveFlashRegisters, 1)),
      wxpOnly(ID_RECEIVE_TEXT_REGISTER, wxp(Op::ReceiveTextRegisters)),
      wxpOnly(ID_RECEIVE_TEXT_REGISTER_FLASH, wxp(Op::ReceiveFlashRegisters, 2)),
      allFamilies(ID_DELETE_PROGRAM, Op::DeletePrograms, wxp(Op::DeleteItems, 0)),
      TransmissionRow{ID_DELETE_REGISTER, true, {}, {}, {}},
      wxpOnly(ID_DELETE_REGISTER_FLASH, wxp(Op::DeleteItems, 1)),
      TransmissionRow{ID_DELETE_TEXT_REGISTER, true, {}, {}, {}},
      wxpOnly(ID_DELETE_TEXT_REGISTER_FLASH, wxp(Op::DeleteItems, 2)),
  };
  return rows;
}

const TransmissionRow* findRow(int commandId) {
  for (const TransmissionRow& row : transmissionRows()) {
    if (row.id == commandId) return &row;
  }
  return nullptr;
}

}  // namespace

bool NeedsLinkTest(int commandId) {
  const TransmissionRow* row = findRow(commandId);
  return row && row->linkTest;
}

bool ClearsProgramName(int commandId) {
  return commandId == ID_RECEIVE_PARAMETER || commandId == ID_RECEIVE_REGISTER;
}

// Nullopt can mean an id outside the table, an unknown controller type or an empty column. The two
// register deletes have empty columns: they still need the link test, but their work comes from
// DeleteJobFor.
std::optional<TransferCall> TransferCallFor(int commandId, int controllerType) {
  const TransmissionRow* row = findRow(commandId);
  if (!row) return std::nullopt;
  switch (controllerType) {
    case CONTROLLER_ZRB_YKD: return row->zrb;
    case CONTROLLER_QTV: return row->qtv;
    case CONTROLLER_WXP: return row->wxp;
    default: return std::nullopt;
  }
}

// Covers exactly the two ids whose table rows hold no transfer call, so at most one of the two
// lookups yields work for a command.
std::optional<DeleteJob> DeleteJobFor(int commandId) {
  if (commandId == ID_DELETE_REGISTER) return DeleteJob{QStringLiteral("DEL_REG"), QStringLiteral("QDR")};
  if (commandId == ID_DELETE_TEXT_REGISTER) {
    return DeleteJob{QStringLiteral("DEL_TXTREG"), QStringLiteral("QDTR*.*")};
  }
  return std::nullopt;
}

std::optional<PanelCommand> PanelFor(int commandId, int controllerType) {
  switch (commandId) {
    case ID_DIRECT_MODE: return PanelCommand{IDS_TITLE_DIREKT_BETRIEB, QStringLiteral("DirektBetrieb")};
    case ID_OPERATION: return PanelCommand{IDS_TITLE_FAHR_BETRIEB, QStringLiteral("FahrBetrieb")};
    case ID_IO_MONITOR:
      if (controllerType == CONTROLLER_QTV) {
        return PanelCommand{IDS_TITLE_IO_MONITOR, QStringLiteral("IoMonitor")};
      }
      // Every type other than QTV gets this panel, an unknown one included.
      return PanelCommand{IDS_TITLE_IO_MON_ZRB, QStringLiteral("IoMonZRB")};
    case ID_SHOW_POSITION: return PanelCommand{IDS_TITLE_SHOW_POSITION, QStringLiteral("ShowPosition")};
    case ID_STATUS_MONITOR:
      return PanelCommand{IDS_TITLE_STATUS_ERWEITERT, QStringLiteral("StatusErweitert")};
    default: return std::nullopt;
  }
}

// Ids not listed stay enabled for every type, so a new command that belongs to one family needs a
// case here.
bool IsEnabledForFamily(int commandId, int controllerType) {
  switch (commandId) {
    case ID_RECEIVE_TEXT_REGISTER:
    case ID_SEND_TEXT_REGISTER:
    case ID_DELETE_TEXT_REGISTER:
    case ID_RECEIVE_REGISTER_FLASH:
    case ID_SEND_REGISTER_FLASH:
    case ID_DELETE_REGISTER_FLASH:
    case ID_RECEIVE_TEXT_REGISTER_FLASH:
    case ID_SEND_TEXT_REGISTER_FLASH:
    case ID_DELETE_TEXT_REGISTER_FLASH: return controllerType == CONTROLLER_WXP;
    case ID_IO_MONITOR:
    case ID_OPERATION:
    case ID_STATUS_MONITOR: return controllerType != CONTROLLER_WXP;
    default: return true;
  }
}

// WXP changes the pattern for programs and parameters alone; an id not listed gives a null string.
QString FileNewPattern(int commandId, int controllerType) {
  const bool wxpFamily = controllerType == CONTROLLER_WXP;
  switch (commandId) {
    case ID_FILE_NEW_PROGRAM: return wxpFamily ? QStringLiteral("*.mpr") : QStringLiteral("*.apr");
    case ID_FILE_NEW_PARAMETER: return wxpFamily ? QStringLiteral("*.apm") : QStringLiteral("*.apa");
    case ID_FILE_NEW_REGISTER: return QStringLiteral("*.are");
    case ID_FILE_NEW_TEXT_REGISTER: return QStringLiteral("*.art");
    case ID_FILE_NEW_MOTION: return QStringLiteral("*.mcf");
    case ID_FILE_NEW_HMI: return QStringLiteral("*.vnHmi");
    default: return {};
  }
}

}  // namespace shell
