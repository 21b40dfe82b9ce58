#pragma once
// CQtv: the transfer engine of the QTV family. It sends, receives and
// deletes programs, parameters and registers as chains of jobs answered to
// the main frame. The transfers themselves are not in this version yet:
// each operation says so.

#include "link/JobProtocol.h"

class CMainFrame;

class CQtv {
 public:
  CQtv() = default;

  void SendPrograms();
  void SendParameters();
  void SendRegisters();
  void ReceivePrograms();
  void ReceiveParameters();
  void ReceiveRegisters();
  void DeletePrograms();
  // A reply of one of the engine's jobs; valid only during the call.
  void OnJobResult(const comlink::JobReply& reply, unsigned char status);

  // The answering window of the engine's jobs; set once the frame exists.
  CMainFrame* m_pFrame = nullptr;
};
