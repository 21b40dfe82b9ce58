#pragma once
// CWxp: the transfer engine of the WXP family: programs, parameters,
// registers and text registers, in RAM and in flash. The transfers
// themselves are not in this version yet: each operation says so.

#include "link/JobProtocol.h"

#include <QList>
#include <QString>

class CMainFrame;

class CWxp {
 public:
  // One received parameter.
  struct sPar {
    QString label;  // module "." axis "P" number, such as 1.1P5
    QString value;  // the controller's answer text
  };

  CWxp() = default;

  void SendPrograms(bool ignoreScreenDesigner);
  void SendParameters();
  void SendRegisters(bool flash);
  void SendTextRegisters(bool flash);
  void ReceivePrograms();
  void ReceiveParameters();
  void ReceiveRegisters();
  // kind 1: registers, 2: text registers.
  void ReceiveFlashRegisters(int kind);
  void ReceiveTextRegisters();
  // kind 0: programs, 1: flash registers, 2: flash text registers.
  void DeleteItems(int kind);
  // A reply of one of the engine's jobs; valid only during the call.
  void OnJobResult(const comlink::JobReply& reply, unsigned char status);

  CMainFrame* m_pFrame = nullptr;
  // The parameters of the last parameter receive, in the controller's order.
  QList<sPar> m_aParams;
};
