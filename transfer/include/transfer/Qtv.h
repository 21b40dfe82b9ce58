#pragma once
// CQtv: the transfer engine of the QTV family. Parameters and registers go
// through the family chains (transfer::FamilyEngine, prefix "QTV_", 49
// parameters per axis set). Programs (QtvPrograms.cpp) go as 256-character
// blocks, one job each; the controller can neither overwrite nor delete one
// program, so a replacement or deletion reads back the programs that stay,
// deletes all ("QDP*.*") and sends the kept ones again. The firmware chains
// are in QtvFirmware.cpp.

#include "link/JobProtocol.h"
#include "transfer/FamilyEngine.h"
#include "transfer/ProgramBlocks.h"

class CMainFrame;

namespace transfer {
class FirmwareSession;
}

class CQtv : public transfer::FamilySteps {
 public:
  CQtv() {
    m_family.OnRefusedPost([this](const comlink::JobReply& reply, unsigned char status) { OnJobResult(reply, status); });
  }
  CQtv(const CQtv&) = delete;
  CQtv& operator=(const CQtv&) = delete;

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

  // ---- Programs (QtvPrograms.cpp) ----
  // Appends one program to the send queue.
  void QueueProgram(const QString& text, const QString& name);
  void OnProgramSendReply(const comlink::JobReply& reply, unsigned char status) override;
  void OnProgramReceiveReply(const comlink::JobReply& reply, unsigned char status) override;
  void OnProgramDeleteReply(const comlink::JobReply& reply, unsigned char status) override;
  void OnProgramCancelled(const comlink::JobReply& reply) override;
  // The transfer the job in flight belongs to: a replacement reads programs
  // back within a send, a deletion sends the kept ones back within itself.
  transfer::TransferKind TransferUnderWay() const;
  // The transfer under way has changed nothing on the controller yet: it
  // opens a send, or a replacement or deletion still lists and reads back
  // the programs it keeps ("QDP*.*" has not gone).
  bool ChangedNothingYet() const;
  // The program whose text the controller is taking now.
  QString ProgramInWrite() const { return m_astrSendList.value(m_nSendIndex).name; }
  // A deletion runs: the send chain that puts the kept programs back ends
  // with "Selected programs deleted".
  bool m_bQtvDeleteMode = false;
  // The programs to send, in order; m_nSendIndex is the one going out.
  QList<transfer::QtvQueuedProgram> m_astrSendList;

 private:
  void postProgramJob(const char* step, const QStringList& commands);
  void sendCurrentAnnouncement();
  void sendProgramsDone();
  void onAnnouncementAnswer(const comlink::JobReply& reply);
  void onKeepListing(const comlink::JobReply& reply, unsigned char status);
  void deleteAllAndResend();
  void receiveNextLine(const comlink::JobReply& reply);
  void receivedProgramEnd();
  // Ends a program chain: busy flag and deletion mode clear (and the run,
  // when its own send ends so), the progress bar gone; with closeTransfer
  // "IFL" goes; programs deleted on the controller and not yet sent back
  // open in editors.
  void endPrograms(bool closeTransfer);
  void failPrograms(const QString& message, bool closeTransfer);

  int m_nSendIndex = 0;         // queue entry being sent
  int m_nBlock = 0;             // blocks of it already posted
  bool m_bAllDeleted = false;   // "QDP*.*" has gone: the queue is all there is
  int m_nListing = 0;           // the last "IP" number asked
  QStringList m_names;          // programs to read (receive, kept ones)
  int m_nNameIndex = 0;
  QStringList m_keep;           // a deletion's listing: programs that stay
  QStringList m_toDelete;
  bool m_bKeep = false;         // received programs go into the queue
  QString m_keepText;
  QStringList m_received;       // lines of the program being received
  int m_nLinesRead = 0;         // of the program being received
  bool m_bProgress = false;
  transfer::RunSend m_runSend;  // the send under way is the one a run posted
};
