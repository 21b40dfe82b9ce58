#include "transfer/EngineHooks.h"

#include "documents/DocumentClasses.h"
#include "link/ComThread.h"
#include "link/LinkTexts.h"
#include "link/SerialMode.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/MainFrame.h"
#include "shell/TavriloCommApp.h"
#include "transfer/DlgFWUpdate.h"
#include "transfer/DlgRecProgram.h"
#include "transfer/MotionRefusal.h"
#include "transfer/QtEngineServices.h"
#include "transfer/QtWxpSources.h"
#include "transfer/TransferTexts.h"

#include <QApplication>

#include <algorithm>
#include <optional>

namespace transfer {
namespace {

using shell::TransferOp;

// How often a stop that waits for the ZRB/YKD text looks at the wait, and
// how far past twice the seconds told it may go before the user is told
// again.
constexpr int kStopWaitWatchMs = 250;
constexpr qint64 kStopWaitGraceS = 3;

// The operations the QTV and ZRB/YKD engines share.
template <class Engine>
void runFamilyCall(Engine& engine, TransferOp op) {
  switch (op) {
    case TransferOp::SendPrograms: engine.SendPrograms(); break;
    case TransferOp::SendParameters: engine.SendParameters(); break;
    case TransferOp::SendRegisters: engine.SendRegisters(); break;
    case TransferOp::ReceivePrograms: engine.ReceivePrograms(); break;
    case TransferOp::ReceiveParameters: engine.ReceiveParameters(); break;
    case TransferOp::ReceiveRegisters: engine.ReceiveRegisters(); break;
    case TransferOp::DeletePrograms: engine.DeletePrograms(); break;
    default: break;  // the WXP engine's own operations
  }
}

void runWxpCall(CWxp& wxp, TransferOp op, int argument) {
  switch (op) {
    case TransferOp::SendPrograms: wxp.SendPrograms(argument != 0); break;
    case TransferOp::SendParameters: wxp.SendParameters(); break;
    case TransferOp::SendRegisters: wxp.SendRegisters(argument != 0); break;
    case TransferOp::SendTextRegisters: wxp.SendTextRegisters(argument != 0); break;
    case TransferOp::ReceivePrograms: wxp.ReceivePrograms(); break;
    case TransferOp::ReceiveParameters: wxp.ReceiveParameters(); break;
    case TransferOp::ReceiveRegisters: wxp.ReceiveRegisters(); break;
    case TransferOp::ReceiveFlashRegisters: wxp.ReceiveFlashRegisters(argument); break;
    case TransferOp::ReceiveTextRegisters: wxp.ReceiveTextRegisters(); break;
    case TransferOp::DeleteItems: wxp.DeleteItems(argument); break;
    case TransferOp::DeletePrograms: break;
  }
}

}  // namespace

void AttachEngines(EngineServices* services, CQtv& qtv, CZrb& zrb) {
  qtv.m_family.Attach(services);
  zrb.m_family.Attach(services);
}


bool RefuseWhileProgramRuns(const shell::TransferCall& call, bool runUnderWay, bool runSend) {
  const bool programs = call.op == TransferOp::SendPrograms || call.op == TransferOp::ReceivePrograms ||
                        call.op == TransferOp::DeletePrograms ||
                        (call.op == TransferOp::DeleteItems && call.argument == 0);
  if (!programs || !runUnderWay || runSend) return false;
  platform::AfxMessageBox(IDS_PROGRAM_RUN_UNDER_WAY,
                          platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
  return true;
}

void RunTransferCall(const shell::TransferCall& call, CQtv& qtv, CZrb& zrb, CWxp& wxp) {
  const EngineServices* services = qtv.m_family.Services() ? qtv.m_family.Services() : zrb.m_family.Services();
  if (services && services->jobs.TransferRuns()) {
    platform::AfxMessageBox(comlink::text::kTransferRunning,
                            platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
    return;
  }
  switch (call.engine) {
    case shell::Engine::Qtv: runFamilyCall(qtv, call.op); break;
    case shell::Engine::Zrb: runFamilyCall(zrb, call.op); break;
    case shell::Engine::Wxp: runWxpCall(wxp, call.op, call.argument); break;
  }
}

EngineHooks::EngineHooks() {
  QObject::connect(&m_stopWaitWatch, &QTimer::timeout, [this] { CheckStopWait(); });
}

EngineHooks::~EngineHooks() {
  QObject::disconnect(m_lateTextAnswer);
  if (m_worker) m_worker->SetStopInsideWriteHandler(nullptr);
  AttachEngines(nullptr, m_qtv, m_zrb);
  m_wxp.Attach(nullptr, nullptr);
}

void EngineHooks::AttachEnginesToFrame(platform::MdiFrame& frame) {
  auto* mainFrame = qobject_cast<CMainFrame*>(&frame);
  m_qtv.m_pFrame = mainFrame;
  m_zrb.m_pFrame = mainFrame;
  m_wxp.m_pFrame = mainFrame;
  CTavriloCommApp* app = CTavriloCommApp::instance();
  if (!app) return;
  m_services = std::make_unique<QtEngineServices>(*app, mainFrame, app->m_pComThread);
  AttachEngines(&m_services->Services(), m_qtv, m_zrb);
  m_wxpSources = std::make_unique<QtWxpSources>(*app, mainFrame);
  m_wxp.Attach(&m_services->Services(), m_wxpSources.get());
  m_worker = app->m_pComThread;
  if (!m_worker) return;
  m_worker->SetStopInsideWriteHandler([this] { EndWriteForStop(); });
  QObject::disconnect(m_lateTextAnswer);
  m_lateTextAnswer = QObject::connect(m_worker, &comlink::CComThread::unansweredTextAnswered, m_worker,
                                      [this](unsigned char status) { m_zrb.OnUnansweredTextAnswered(status); });
}

// A stop came while the controller takes frames as program text. A text cut
// into blocks (QTV, WXP) ends after the block on the wire, the way the
// family ends a cancelled send ("IFL"), and the stop goes out then; the
// ZRB/YKD text travels as one frame that cannot be split, and the stop goes
// right after it. Either way the user learns at once what the stop does.
void EngineHooks::EndWriteForStop() {
  if (m_zrb.m_family.JobInFlight()) {
    const qint64 said = SecondsLeftOfZrbText();
    TellLater(platform::LoadResString(IDS_STOP_WAITS_FOR_FRAME).arg(said));
    WatchStopWait(said);
    return;
  }
  const QString program = m_qtv.m_family.JobInFlight() ? m_qtv.ProgramInWrite() : m_wxp.ProgramInWrite();
  if (!m_qtv.m_family.Cancel() && !m_wxp.Cancel() && m_worker) m_worker->CancelTransferRequests();
  TellLater(platform::LoadResString(IDS_STOP_ENDED_WRITE).arg(program));
}

// The rest of the ZRB/YKD program text, in whole seconds (at least 1), at
// the pace the line has taken it so far; the line's nominal rate only
// until a pace is known (a slow controller, or a line held back by flow
// control, takes far less than the rate).
qint64 EngineHooks::SecondsLeftOfZrbText() const { return std::max<qint64>(1, (MsLeftOfZrbText() + 999) / 1000); }

qint64 EngineHooks::MsLeftOfZrbText() const {
  const comlink::FramePace pace = m_worker->BlockSendPace();
  const qint64 left = std::max<qint64>(0, m_zrb.SendTextBytes() - pace.takenBytes);
  if (pace.bytesPerSecond > 0) return left * 1000 / pace.bytesPerSecond;
  if (const std::optional<comlink::SerialMode> mode = comlink::ParseSerialMode(m_worker->State().m_strSettings))
    return comlink::LineTimeMs(left, *mode);
  return 0;
}

// A stop pressed again while one is watched keeps the first word's time:
// that is what the user was told first.
void EngineHooks::WatchStopWait(qint64 said) {
  if (m_stopWaitWatch.isActive()) return;
  m_nStopWaitSaid = said;
  m_stopWaitSince.start();
  m_stopWaitTextTaken.invalidate();
  m_stopWaitWatch.start(kStopWaitWatchMs);
}

// The text's job ends when the stop goes. Well past what was said (twice
// it and a few seconds more) the user learns the new estimate: the rest of
// the text at the pace the line takes it now, and what is left of the
// answer wait a waiting stop lets the text have once the line has it all
// (its time-out, then two more at most).
void EngineHooks::CheckStopWait() {
  if (!m_worker || !m_zrb.m_family.JobInFlight()) {
    m_stopWaitWatch.stop();
    return;
  }
  const qint64 textLeftMs = MsLeftOfZrbText();
  if (textLeftMs == 0 && !m_stopWaitTextTaken.isValid()) m_stopWaitTextTaken.start();
  if (m_stopWaitSince.elapsed() < 1000 * (2 * m_nStopWaitSaid + kStopWaitGraceS)) return;
  m_stopWaitWatch.stop();
  const qint64 answerWaitMs = 3 * qint64(m_worker->State().m_nTimeoutMs) -
                              (m_stopWaitTextTaken.isValid() ? m_stopWaitTextTaken.elapsed() : 0);
  const qint64 leftMs = textLeftMs + std::max<qint64>(0, answerWaitMs);
  TellLater(platform::LoadResString(IDS_STOP_WAITS_LONGER).arg(std::max<qint64>(1, (leftMs + 999) / 1000)));
}

// Told from the event loop: the stop that asked is posted first, and no box
// is opened inside whatever pressed it.
void EngineHooks::TellLater(const QString& text) {
  QMetaObject::invokeMethod(
      qApp, [text] { platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT); },
      Qt::QueuedConnection);
}

void EngineHooks::RunTransfer(const shell::TransferCall& call) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  // A program transfer of the user's would start the sent program in the
  // run's place, or end the run (a receive or delete stops the controller's
  // program): neither happens behind the user's back.
  if (app && RefuseWhileProgramRuns(call, app->m_bExecRunning, app->m_bSendForRun)) return;
  RunTransferCall(call, m_qtv, m_zrb, m_wxp);
}

TransferKind RunningTransfer(const CQtv& qtv, const CZrb& zrb, const CWxp& wxp) {
  if (qtv.m_family.JobInFlight()) return qtv.TransferUnderWay();
  if (zrb.m_family.JobInFlight()) return TransferKindOf(zrb.m_family.JobInFlightName());
  if (wxp.JobInFlight()) return TransferKindOf(wxp.JobInFlightName());
  return TransferKind::Unknown;
}

QString EngineHooks::RunningTransferName() const {
  return platform::LoadResString(TransferNameId(RunningTransfer(m_qtv, m_zrb, m_wxp)));
}

// The engine whose job is in flight ends its chain at that job's reply; a
// transfer of no engine (nothing else can run while the program may close)
// has its requests ended by the worker alone.
QString EngineHooks::CancelRunningTransfer() {
  const TransferKind kind = RunningTransfer(m_qtv, m_zrb, m_wxp);
  // A QTV replacement or deletion that still reads back what it keeps has
  // deleted and written nothing yet.
  const bool unchanged = m_qtv.m_family.JobInFlight() && m_qtv.ChangedNothingYet();
  m_bEndingZrbProgramSend = m_zrb.m_family.JobInFlight() && kind == TransferKind::ProgramSend;
  if (!m_qtv.m_family.Cancel() && !m_zrb.m_family.Cancel() && !m_wxp.Cancel()) ShellHooks::CancelRunningTransfer();
  return platform::LoadResString(unchanged ? IDS_LEFT_UNCHANGED : TransferLeftId(kind));
}

QString EngineHooks::EndedTransferLeft(const QString& leftAtCancel) const {
  const std::optional<unsigned> known = m_bEndingZrbProgramSend ? m_zrb.LeftAtQuitId() : std::nullopt;
  return known ? platform::LoadResString(*known) : leftAtCancel;
}

bool EngineHooks::RunAutorunDialog() {
  // The dialog lists and sets programs at once: never inside a transfer.
  if (RefuseWhileTransferRuns()) return true;
  CDlgRecProgram dialog(m_qtv.m_pFrame);
  dialog.m_strTitle = platform::LoadResString(IDS_AUTORUN_TITLE);
  dialog.m_bAutorunMode = true;
  dialog.DoModal();
  return true;
}

bool EngineHooks::RunFirmwareDialog() {
  CTavriloCommApp* app = CTavriloCommApp::instance();
  if (!app) return false;
  if (RefuseWhileTransferRuns()) return true;
  // The dialog is modal: opened beside a moving axis it would keep the
  // panel's STOP out of reach for as long as it is open.
  if (RefuseBesideMotion(app->m_pComThread, GuardedWork::FirmwareUpdate)) return true;
  CDlgFWUpdate dialog(m_qtv.m_pFrame, {m_qtv, m_zrb, m_wxp}, app->m_pComThread, app->m_nControllerType,
                      &app->m_bTransferBusy);
  dialog.DoModal();
  return true;
}

void EngineHooks::PassJobResult(shell::Engine engine, const comlink::JobReply& reply, unsigned char status) {
  switch (engine) {
    case shell::Engine::Qtv: m_qtv.OnJobResult(reply, status); break;
    case shell::Engine::Zrb: m_zrb.OnJobResult(reply, status); break;
    case shell::Engine::Wxp: m_wxp.OnJobResult(reply, status); break;
  }
}

QList<QPair<QString, QString>> EngineHooks::ReceivedWxpParameters() const {
  QList<QPair<QString, QString>> pairs;
  pairs.reserve(m_wxp.m_aParams.size());
  for (const CWxp::sPar& parameter : m_wxp.m_aParams) pairs.append({parameter.label, parameter.value});
  return pairs;
}

shell::TemplateClasses EngineHooks::ClassesFor(unsigned templateId) {
  return documents::DocumentClassesFor(templateId);
}

}  // namespace transfer
