#pragma once
// CZrb: the transfer engine of the ZRB/YKD family. Parameters and registers go
// through the family chains (transfer::FamilyEngine, prefix "ZRB_", 45
// parameters per axis set). A program (ZrbPrograms.cpp) goes as one command
// that the link sends in 32-byte pieces and comes back as one answer read
// until LF; programs are deleted one by one.
// The firmware chains are in ZrbFirmware.cpp.

#include "link/JobProtocol.h"
#include "transfer/FamilyEngine.h"
#include "transfer/OverwriteQuestion.h"

#include <optional>

class CMainFrame;

namespace transfer {
class FirmwareSession;
}

class CZrb : public transfer::FamilySteps {
 public:
  CZrb() {
    m_family.OnRefusedPost([this](const comlink::JobReply& reply, unsigned char status) { OnJobResult(reply, status); });
  }
  CZrb(const CZrb&) = delete;
  CZrb& operator=(const CZrb&) = delete;

  void SendPrograms();
  void SendParameters() { m_family.SendParameters(); }
  void SendRegisters() { m_family.SendRegisters(); }
  void ReceivePrograms();
  void ReceiveParameters() { m_family.ReceiveParameters(); }
  void ReceiveRegisters() { m_family.ReceiveRegisters(); }
  void DeletePrograms();
  // The size of the program text of the send under way (bytes).
  qsizetype SendTextBytes() const { return m_strSendText.size(); }
  // A reply of one of the engine's jobs; valid only during the call.
  void OnJobResult(const comlink::JobReply& reply, unsigned char status) {
    m_family.OnJobResult(reply, status, *this);
  }

  // Firmware (ZrbFirmware.cpp). The jobs are long jobs answered to the
  // firmware dialog, which hands them back here.
  enum class EraseStep { Running, Erased, Failed };
  bool CheckFirmwareFile(const QByteArray& file) const;
  // Refuses with a message: the loader code is not part of this system.
  bool PostBiosDownload(const QByteArray& file, transfer::FirmwareSession& session);
  // "OI", "OF" + date code, "OL"; with thenLoad the session stays running
  // once erased (the dialog starts the download after its wait).
  void EraseSystem(transfer::FirmwareSession& session, bool thenLoad);
  EraseStep OnFirmwareEraseReply(const comlink::JobReply& reply, unsigned char status);
  bool StartFirmwareDownload(const QByteArray& file, transfer::FirmwareSession& session);
  void OnFirmwareBlockReply(const comlink::JobReply& reply, unsigned char status);
  void OnFirmwareReply(const comlink::JobReply& reply, unsigned char status) override;
  // After the restart wait: "OO", answered in OnFirmwareCompleteReply.
  void CheckAfterRestart();
  void OnFirmwareCompleteReply(const comlink::JobReply& reply, unsigned char status);
  transfer::FirmwareSession* m_pFwSession = nullptr;

  // The answering window of the engine's jobs; set once the frame exists.
  CMainFrame* m_pFrame = nullptr;
  transfer::FamilyEngine m_family{transfer::ZrbProfile()};

  // ---- Programs (ZrbPrograms.cpp) ----
  void OnProgramSendReply(const comlink::JobReply& reply, unsigned char status) override;
  void OnProgramReceiveReply(const comlink::JobReply& reply, unsigned char status) override;
  void OnProgramDeleteReply(const comlink::JobReply& reply, unsigned char status) override;
  void OnProgramCancelled(const comlink::JobReply& reply) override;
  // The link has recognised the late answer of the program text whose send
  // was reported unanswered: the user learns what it said (ACK taken, NAK
  // refused; any other status adds nothing).
  void OnUnansweredTextAnswered(unsigned char status);
  // What quitting during the send under way leaves, where the text's
  // answer tells more than that the send was ended (none otherwise).
  std::optional<unsigned> LeftAtQuitId() const;

 private:
  void onAnnouncementAnswer(const QString& answer);
  void programReceived(const comlink::JobReply& reply);
  // Ends a program chain: busy flag clear (and the run, when its own send
  // ends so), the link's program modes off, the progress bar gone; with
  // closeTransfer "IFL" goes.
  void endPrograms(bool closeTransfer);

  QString m_strSendText;         // ACK ETB name lines EOT
  QString m_strAnnouncement;     // "QP<name> S<lines>"
  transfer::OverwriteQuestion m_question;
  bool m_bAnnouncedAlone = false;  // the announcement went again, as a job of its own
  QStringList m_names;           // programs to receive, or to delete
  int m_nNameIndex = 0;
  int m_nLines = 0;              // announced lines of the program being read
  bool m_bDamaged = false;       // a received program could not be read
  bool m_bProgress = false;
  transfer::RunSend m_runSend;   // the send under way is the one a run posted
  // What the program text of the last send got for an answer; whether the
  // user was told it went unanswered.
  enum class TextOutcome { None, Taken, Refused, Unanswered };
  TextOutcome m_textOutcome = TextOutcome::None;
  bool m_bUnansweredTold = false;
  void noteTextReply(const comlink::JobReply& reply);

  void sendNextBlock();
  EraseStep endErase(unsigned messageId);
  void failDownload();
  void finishDownload();

  QByteArray m_fwImage;        // the system file while its blocks go out
  quint32 m_nFwBlock = 0;      // the next 16-byte block
  quint32 m_nFwBlocks = 0;
  bool m_bFwEraseThenLoad = false;
};
