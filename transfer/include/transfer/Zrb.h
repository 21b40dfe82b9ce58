#pragma once
// CZrb: the transfer engine of the ZRB/YKD family. Parameters and registers go
// through the family chains (transfer::FamilyEngine, prefix "ZRB_", 45
// parameters per axis set); the program and firmware chains are not in this
// version yet: those operations say so.

#include "link/JobProtocol.h"
#include "transfer/FamilyEngine.h"

class CMainFrame;

class CZrb : public transfer::FamilySteps {
 public:
  CZrb() = default;

  void SendPrograms();
  void SendParameters() { m_family.SendParameters(); }
  void SendRegisters() { m_family.SendRegisters(); }
  void ReceivePrograms();
  void ReceiveParameters() { m_family.ReceiveParameters(); }
  void ReceiveRegisters() { m_family.ReceiveRegisters(); }
  void DeletePrograms();
  // A reply of one of the engine's jobs; valid only during the call.
  void OnJobResult(const comlink::JobReply& reply, unsigned char status) {
    m_family.OnJobResult(reply, status, *this);
  }

  // The answering window of the engine's jobs; set once the frame exists.
  CMainFrame* m_pFrame = nullptr;
  transfer::FamilyEngine m_family{transfer::ZrbProfile()};
};
