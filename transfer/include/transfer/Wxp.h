#pragma once
// CWxp: the transfer engine of the WXP family: programs, parameters,
// registers and text registers, in working memory and in flash.
//
// Chains (job names; one job in flight at a time, the next posted from the
// reply of the previous one):
//   program send      PROG_SEND_1 {"IFR" | "S"} -> PROG_SEND_2 {"QP<name> S<len>" | "J"}
//                     -> PROG_SEND_END {blocks of 250 | "N"} -> ... -> PROG_SEND_END_X {"IFL"}
//                     or the notice to the running program's view (a preview that fails:
//                     {"WXP_HMI_PROG_SEND_FAILED"} to the designer view)
//   program receive   PROG_RCV_1 {"IFR" | "S"} -> PROG_RCV_2 {"QP<name> R"} -> PROG_RCV_3 {"J"}...
//                     -> PROG_RCV_4 {"J"} -> ... -> PROG_RCV_END {"IFL"}
//   delete            PROG_DEL {"QDP<name>"...} / REG_DEL {"QDR..."} / TREG_DEL {"QDTR..."}
//   parameter receive PAR_RCV_1 {"S"} -> PAR_RCV_2 {"IA1"}, {"IA2"} ... until NAK
//                     -> PAR_RCV_3 {"m.aPpR"...} -> WXP parameter document
//   parameter send    PAR_SEND_1 {"m.aPpS<v>"...} -> PAR_SEND_2 {"SA"} -> message
//   working memory    REG_RCV {R1R..R1000R}, TXTREG_RCV {TR1R..TR100R}, REG_SEND {R<n>S<v> | TR<n>="<t>"}
//   flash send        FREG_SEND_1 {"QR<name> S<blocks>;<first>" | "J"} -> FREG_SEND_2 {block} ...
//                     (FTREG_ and "QTR" for text registers; FREG_SEND_END {"N"} on a declined overwrite)
//   flash receive     FREG_RCV_1 {"QR<name> R"} -> FREG_RCV_2 {"J"} ... until EOT -> FREG_RCV_3 {"J"}
// Every end of a chain clears the busy flag; a success message comes only
// when every answer was acknowledged and the link did not fail.

#include "link/JobProtocol.h"
#include "transfer/FamilyEngine.h"
#include "transfer/OverwriteQuestion.h"
#include "transfer/WxpServices.h"
#include "transfer/WxpTables.h"

#include <QList>
#include <QString>
#include <QStringList>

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

  CWxp();
  CWxp(const CWxp&) = delete;
  CWxp& operator=(const CWxp&) = delete;

  // The services of the running program (the main frame exists); until then
  // every operation does nothing.
  void Attach(transfer::EngineServices* services, transfer::WxpSources* sources);

  void SendPrograms(bool ignoreScreenDesigner);
  // Appends name, text, block count and length of one program to the send
  // list.
  void QueueProgram(const QString& text, const QString& name);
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
  // A job of this engine has been posted and its reply has not come yet.
  bool JobInFlight() const { return m_family.JobInFlight(); }
  // Its whole name ("WXP_PROG_SEND_END"); empty when none is in flight.
  QString JobInFlightName() const { return m_family.JobInFlightName(); }
  // The user ends the transfer (see FamilyEngine::Cancel).
  bool Cancel() { return m_family.Cancel(); }
  // The program whose text the controller is taking now.
  QString ProgramInWrite() const { return m_astrSendList.value(m_nItemIndex); }

  // Step handlers, reached through OnJobResult.
  void OnProgramSendReply(const comlink::JobReply& reply, unsigned char status);
  void OnProgramReceiveReply(const comlink::JobReply& reply, unsigned char status);
  void OnDeleteReply(const comlink::JobReply& reply, unsigned char status, int kind);
  void OnParameterReceiveReply(const comlink::JobReply& reply, unsigned char status);
  void OnParameterSendReply(const comlink::JobReply& reply, unsigned char status);
  void OnFlashRegisterSendReply(const comlink::JobReply& reply, unsigned char status);
  void OnFlashRegisterReceiveReply(const comlink::JobReply& reply, unsigned char status);
  void OnFlashTextRegisterSendReply(const comlink::JobReply& reply, unsigned char status);
  void OnFlashTextRegisterReceiveReply(const comlink::JobReply& reply, unsigned char status);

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
  // Names and contents of the running operation (programs, flash files).
  QStringList m_astrItems;
  QStringList m_astrTexts;
  QList<int> m_aiStartRegisters;
  // Program send: four entries per program (name, text, blocks, length);
  // flash send: the blocks of the current file.
  QStringList m_astrSendList;
  int m_nItemIndex = 0;
  int m_nFileIndex = 0;
  bool m_bHmiPreview = false;
  // The overwrite question of the program or flash file being announced.
  transfer::OverwriteQuestion m_question;
  // The program send under way is the one a run posted: it alone hands
  // over to the run, or ends it when it fails.
  transfer::RunSend m_runSend;
  int m_nSetCheckCount = 0;

 private:
  transfer::EngineServices* services() const { return m_family.Services(); }
  bool testLink();
  void post(const QString& step, const QStringList& commands);
  void endChain();
  void beginProgress(unsigned textId, qsizetype steps);
  void endProgress();
  void sendFlash(bool textRegisters);
  void sendWorkingMemory(bool textRegisters);
  std::optional<QList<transfer::RegisterContent>> registerContents(bool textRegisters, bool many);
  bool collectProgramFiles();
  void finishProgramSend(unsigned char status);
  void failProgramSend(unsigned messageId);
  // A send that put nothing to run: the run that posted it ends, or the
  // designer learns that its preview failed.
  void endSendWithoutProgram();
  // The reply that ends a chain the user cancelled.
  void endCancelled(const comlink::JobReply& reply);
  void startFlashFile(bool textRegisters);
  void onFlashSendReply(const comlink::JobReply& reply, unsigned char status, bool textRegisters);
  void onFlashReceiveReply(const comlink::JobReply& reply, unsigned char status, bool textRegisters);
  void postFlashRead(bool textRegisters);
  void readParameters();

  // Posting, the job in flight and the refused command of a reply, shared
  // with the other families; it also runs the register receive.
  transfer::FamilyEngine m_family;
  transfer::WxpSources* m_sources = nullptr;
  bool m_bProgressShown = false;
  transfer::ReceiveAssembly m_received;
  QStringList m_astrSkipped;     // programs whose overwrite was declined
  QString m_strRefusedEarlier;   // a refused parameter write, told after "SA"
  int m_nAxisSets = 0;
  QList<int> m_anModuleAxes;     // axis count per module ("IA<k>")
  bool m_bModulesCut = false;

  void nextFirmwareBlock();

  QByteArray m_fwImage;
  quint32 m_nFwImageSize = 0;
  quint32 m_nFwStartAddress = 0;
  quint32 m_nFwOffset = 0;
  quint32 m_nFwBlocksVisited = 0;
  bool m_bFwSuccess = true;
};
