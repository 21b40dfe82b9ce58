#pragma once
// The program's hooks with the transfer engines: the worker and main frame
// of the shell, plus the three engines, built with the hooks (and so with
// the application object that owns them) and handed to the frame once it
// exists, together with the services they reach it through. The
// Transmission commands and the frame's reply routing reach the engines
// through here.

#include "shell/MainHooks.h"
#include "transfer/EngineServices.h"
#include "transfer/Qtv.h"
#include "transfer/Wxp.h"
#include "transfer/Zrb.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

#include <memory>

namespace comlink {
class CComThread;
}

namespace transfer {

class QtEngineServices;
class QtWxpSources;

class EngineHooks : public shell::MainHooks {
 public:
  EngineHooks();
  ~EngineHooks() override;

  shell::EngineSet Engines() override { return {&m_qtv, &m_zrb, &m_wxp}; }
  void AttachEnginesToFrame(platform::MdiFrame& frame) override;
  QList<QPair<QString, QString>> ReceivedWxpParameters() const override;
  void RunTransfer(const shell::TransferCall& call) override;
  QString RunningTransferName() const override;
  QString CancelRunningTransfer() override;
  QString EndedTransferLeft(const QString& leftAtCancel) const override;
  void PassJobResult(shell::Engine engine, const comlink::JobReply& reply, unsigned char status) override;
  bool RunAutorunDialog() override;
  bool RunFirmwareDialog() override;
  shell::TemplateClasses ClassesFor(unsigned templateId) override;

  CQtv m_qtv;
  CZrb m_zrb;
  CWxp m_wxp;

 private:
  void EndWriteForStop();
  qint64 SecondsLeftOfZrbText() const;
  qint64 MsLeftOfZrbText() const;
  static void TellLater(const QString& text);
  // The stop waits for the ZRB/YKD text after the user was told it goes in
  // about `said` seconds: watched until the text's job is through, and told
  // again, once, when the wait has grown well past that.
  void WatchStopWait(qint64 said);
  void CheckStopWait();

  std::unique_ptr<QtEngineServices> m_services;
  std::unique_ptr<QtWxpSources> m_wxpSources;
  comlink::CComThread* m_worker = nullptr;
  QMetaObject::Connection m_lateTextAnswer;
  // The transfer the user ended is a ZRB/YKD program send: its text's
  // answer tells what it left.
  bool m_bEndingZrbProgramSend = false;
  // The watch of a stop waiting for the ZRB/YKD text (WatchStopWait).
  QTimer m_stopWaitWatch;
  QElapsedTimer m_stopWaitSince;
  // Since the line was first seen to have the whole text (invalid: not yet).
  QElapsedTimer m_stopWaitTextTaken;
  qint64 m_nStopWaitSaid = 0;
};

// Hands the services to the engines (nullptr: detached).
void AttachEngines(EngineServices* services, CQtv& qtv, CZrb& zrb);

// A transfer of programs (send, receive, delete) while a program runs
// (runUnderWay): the user is told that the run has to end first, and true
// comes back. The send the run itself posted (runSend) goes through; so do
// parameter and register transfers, which leave a run alone.
bool RefuseWhileProgramRuns(const shell::TransferCall& call, bool runUnderWay, bool runSend);

// Runs one operation on the engines. While a transfer runs (the engines'
// JobPoster::TransferRuns, the worker's one rule in the program) a second
// operation is refused with a message: it would share the line and the
// engine's state.
void RunTransferCall(const shell::TransferCall& call, CQtv& qtv, CZrb& zrb, CWxp& wxp);

// The transfer an engine runs: the engine with a job in flight, by that
// job (Unknown when none has one).
TransferKind RunningTransfer(const CQtv& qtv, const CZrb& zrb, const CWxp& wxp);

}  // namespace transfer
