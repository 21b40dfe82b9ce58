#pragma once
// CQtv: the transfer engine of the QTV family. Parameters and registers go
// through the family chains (transfer::FamilyEngine, prefix "QTV_", 49
// parameters per axis set); the firmware chains are in QtvFirmware.cpp; the
// program chains are not in this version yet: those operations say so.

#include "link/JobProtocol.h"
#include "transfer/FamilyEngine.h"

class CMainFrame;

namespace transfer {
class FirmwareSession;
}

class CQtv : public transfer::FamilySteps {
 public:
  CQtv() = default;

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

  // Firmware (QtvFirmware.cpp): builds and seals the image, posts it to the
  // worker; false (with a message) when the file is refused. The session is
  // the running dialog's; the engine keeps it until the worker's reply.
  bool LoadIndexerFirmware(char selection, const QByteArray& file, transfer::FirmwareSession& session);
  bool LoadSystemFirmware(const QByteArray& file, transfer::FirmwareSession& session);
  void OnFirmwareReply(const comlink::JobReply& reply, unsigned char status) override;
  transfer::FirmwareSession* m_pFwSession = nullptr;

  // The answering window of the engine's jobs; set once the frame exists.
  CMainFrame* m_pFrame = nullptr;
  transfer::FamilyEngine m_family{transfer::QtvProfile()};
};
