#pragma once
// CWxp: the transfer engine of the WXP family: programs, parameters,
// registers and text registers, in RAM and in flash. The transfers
// themselves are not in this version yet: each operation says so.

#include "link/JobProtocol.h"

#include <QList>
#include <QString>

class CMainFrame;

namespace transfer {
class FirmwareSession;
}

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

  // Firmware of a module (WxpFirmware.cpp): builds and seals the image and
  // sends it block by block; false (with a message) when the file is
  // refused. The jobs are answered to the firmware dialog, which hands them
  // back to OnFirmwareReply; after a good download it waits for the restart.
  bool LoadFirmware(const QByteArray& file, transfer::FirmwareSession& session);
  void OnFirmwareReply(const comlink::JobReply& reply, unsigned char status);
  transfer::FirmwareSession* m_pFwSession = nullptr;

  CMainFrame* m_pFrame = nullptr;
  // The parameters of the last parameter receive, in the controller's order.
  QList<sPar> m_aParams;

 private:
  void nextFirmwareBlock();

  QByteArray m_fwImage;
  quint32 m_nFwImageSize = 0;
  quint32 m_nFwStartAddress = 0;
  quint32 m_nFwOffset = 0;
  quint32 m_nFwBlocksVisited = 0;
  bool m_bFwSuccess = true;
};
