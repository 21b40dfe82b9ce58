/*
 * Connects the transfer engines to the running application: the link worker, the main frame, the
 * open views and the app's hand-over fields. Each adapter serves one of the services that the
 * engines see, and QtEngineServices builds them and bundles them with the app's busy flag.
 * Received data travel through app fields that are filled, read by the new document and cleared
 * again within one call. Notices to a program run wait until the line is free.
 */
#include "transfer/QtEngineServices.h"

#include "documents/DlgProgName.h"
#include "documents/ParameterView.h"
#include "documents/ProgramView.h"
#include "documents/RegisterView.h"
#include "documents/RunServices.h"
#include "documents/TextRegisterView.h"
#include "grid/GridCtrl.h"
#include "link/ComThread.h"
#include "link/TransferLine.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/View.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"
#include "transfer/DlgRecProgram.h"
#include "transfer/TransferTexts.h"

namespace transfer {
namespace {

// Column 1 of the grid's rows below the heading.
QStringList valueColumn(const grid::CGridCtrl* grid) {
  QStringList values;
  if (!grid) return values;
  // Row 0 is the heading, so a grid of 5 rows gives 4 values. Blank cells stay in the list, which
  // keeps each value at its row's position.
  for (int row = 1; row < grid->GetRowCount(); ++row) values.append(grid->GetItemText(row, 1));
  return values;
}

// The view's own class, not one derived from it, as the run-time class
// name decides.
template <class ViewClass>
const ViewClass* exactly(const platform::View* view) {
  // Comparing the meta objects rejects derived classes, which a dynamic_cast or qobject_cast would
  // let through. The static_cast is valid because the classes are then known to be the same.
  return view && view->metaObject() == &ViewClass::staticMetaObject ? static_cast<const ViewClass*>(view)
                                                                      : nullptr;
}

}  // namespace

// Without a worker the link counts as unusable, so an engine reports a closed interface and does
// not post.
bool FrameJobPoster::IsLinkUsable() const { return m_worker && m_worker->State().IsUsable(); }

bool FrameJobPoster::LastTransactionTimedOut() const { return m_worker && m_worker->State().m_bTimedOut; }

bool FrameJobPoster::Post(const comlink::JobRequest& request) {
  // The frame receives the reply, so without it a job would have nobody to answer to. False makes
  // the engine end its chain as after a link failure.
  if (!m_worker || !m_frame) return false;
  return comlink::TransferLine(*m_worker).PostJob(comlink::ReplyTarget(m_frame.data()),
                                                 std::make_unique<comlink::JobRequest>(request));
}

bool FrameJobPoster::TransferRuns() const { return m_worker && m_worker->TransferRuns(); }

void FrameJobPoster::CancelJobInFlight() {
  if (m_worker) m_worker->CancelTransferRequests();
}

void FrameJobPoster::CutLongAnswer() {
  if (m_worker) m_worker->CutLongAnswer();
}

bool FrameJobPoster::ShowsMotion() const { return m_worker && m_worker->ShowsMotion(); }

bool FrameJobPoster::HasUnconfirmedStops() const { return m_worker && m_worker->HasUnconfirmedStops(); }

QStringList FrameJobPoster::UnconfirmedStopsHere() const {
  return m_worker ? m_worker->UnconfirmedStopsHere() : QStringList();
}

void FrameJobPoster::SetBlockSend(bool on) {
  if (m_worker) comlink::TransferLine(*m_worker).SetBlockSend(on);
}

void FrameJobPoster::SetReadUntilLf(bool on, qsizetype expectedBytes) {
  if (m_worker) comlink::TransferLine(*m_worker).SetReadUntilLf(on, expectedBytes);
}

void FrameJobPoster::SetProgramWriteOpen(bool open) {
  if (m_worker) m_worker->SetProgramWriteOpen(open);
}

void FrameJobPoster::EndTextAnswerListening() {
  if (m_worker) m_worker->EndTextAnswerListening();
}

void FrameStatusDisplay::BeginProgress(unsigned textId, int steps) {
  // Without a frame there is nothing to show, and the transfer goes on without a display.
  if (!m_frame) return;
  m_frame->SetPaneText(shell::STATUS_PANE_MESSAGE, platform::LoadResString(textId));
  if (shell::CProgressCtrl* bar = m_frame->CreateProgressBar()) {
    // The upper end is held at 1 or more, so zero steps do not turn the range upside down.
    bar->SetRange32(1, std::max(1, steps));
    bar->SetStep(1);
    bar->SetPos(1);
  }
}

void FrameStatusDisplay::EndProgress() {
  if (!m_frame) return;
  m_frame->DestroyProgressBar();
  // Puts the ready text back in the pane that BeginProgress wrote to.
  m_frame->SetPaneText(shell::STATUS_PANE_MESSAGE, platform::LoadResString(IDS_READY));
}

// Gives the rows only if the active view is of the wanted kind. With a register view in front,
// asking for a program yields nothing, and the sender then offers its file dialog.
std::optional<ViewSource> ActiveViewLookup::ActiveView(DataKind kind) {
  const platform::MdiChildFrame* child = m_frame ? m_frame->MDIGetActive() : nullptr;
  const platform::View* view = child ? child->GetActiveView() : nullptr;
  switch (kind) {
    case DataKind::Program:
      if (const auto* program = exactly<CTavriloCommView>(view)) {
        return ViewSource{valueColumn(program->m_pGrid), 0, child->windowTitle()};
      }
      break;
    case DataKind::Parameters:
      if (const auto* parameters = exactly<documents::CParameterView>(view)) {
        // The second field carries the view's own set value, which SendParameters checks against
        // the profile; the other kinds have no sets and pass 0.
        return ViewSource{valueColumn(parameters->m_pGrid), parameters->m_nParameterSets, {}};
      }
      break;
    case DataKind::Registers:
      if (const auto* registers = exactly<documents::CRegisterView>(view)) {
        return ViewSource{valueColumn(registers->m_pGrid), 0, {}};
      }
      break;
    case DataKind::TextRegisters:
      if (const auto* texts = exactly<documents::CTextRegisterView>(view)) {
        return ViewSource{valueColumn(texts->m_pGrid), 0, {}};
      }
      break;
  }
  return std::nullopt;
}

// The lines and the name are stored first, then the flag is set, and only then is the command run
// that creates the document. The command has to take the data during the call, because the fields
// are emptied right after it.
void AppHandOver::OpenReceived(DataKind kind, const QStringList& lines, const QString& programName) {
  m_app.m_astrTransfer = lines;
  // The name titles the new document; without one it keeps its default
  // title, never the name of an earlier program.
  m_app.m_strProgramName = programName;
  switch (kind) {
    case DataKind::Program:
      m_app.m_bProgramReceived = true;
      m_app.OnFileNewProgram();
      break;
    case DataKind::Parameters:
      m_app.m_bParametersReceived = true;
      m_app.OnFileNewParameter();
      break;
    case DataKind::Registers:
      m_app.m_bRegistersReceived = true;
      m_app.OnFileNewRegister();
      break;
    case DataKind::TextRegisters:
      // Text registers share the flag of the registers; the command called next makes the
      // difference.
      m_app.m_bRegistersReceived = true;
      m_app.OnFileNewTextRegister();
      break;
  }
  // The data belong to the document that just opened: nothing of them may
  // reach the next new document or a panel's title.
  m_app.m_strProgramName.clear();
  m_app.m_bProgramReceived = false;
  m_app.m_bParametersReceived = false;
  m_app.m_bRegistersReceived = false;
  m_app.m_astrTransfer.clear();
}

void AppHandOver::OpenRescued(DataKind kind, const QStringList& lines, const QString& programName) {
  OpenReceived(kind, lines, programName);
  // The document just opened is expected to be the active one. It is marked as modified so that
  // the rescued lines count as unsaved; without a main window or an active child the mark is left
  // out.
  const platform::MdiChildFrame* child = m_app.GetMainWnd() ? m_app.GetMainWnd()->MDIGetActive() : nullptr;
  if (platform::Document* document = child ? child->GetActiveDocument() : nullptr) document->SetModifiedFlag(true);
}

bool AppExecutionNotice::IsExecutionWaiting() const { return m_app.m_bExecRunning && m_app.m_pExecFrame; }

// The notice starts what the run (or the designer's preview) does next on
// the controller: it comes once the send's last command is through, so
// that nothing of it lands between the transfer's commands.
bool AppExecutionNotice::NotifyExecutionView(const QString& job) {
  // False means that there is no execution view able to take the notice. True means only that it
  // has been scheduled, since delivery waits for the line.
  if (!m_app.m_pExecFrame) return false;
  platform::View* view = m_app.m_pExecFrame->GetActiveView();
  if (!dynamic_cast<comlink::JobReplyReceiver*>(view)) return false;
  // The view may be closed before the line is free. The guarded pointer is then null, the cast
  // gives null as well and the notice is dropped.
  afterTransfer([view = QPointer<platform::View>(view), job] {
    if (auto* receiver = dynamic_cast<comlink::JobReplyReceiver*>(view.data()))
      receiver->OnJobReply(comlink::JOB_STATUS_NONE, comlink::JobReply{job});
  });
  return true;
}

// Both flags are needed: a send marked for a run no longer counts as one once the run has stopped.
bool AppExecutionNotice::IsRunSend() const { return m_app.m_bSendForRun && m_app.m_bExecRunning; }

// The run's stop follows the send's closing command, never lands in it.
void AppExecutionNotice::EndExecution() { afterTransfer([] { documents::StopRunUnderWay(); }); }

// Without a link thread there is no line to wait for, so the action runs at once, before the
// caller goes on.
void AppExecutionNotice::afterTransfer(std::function<void()> action) {
  if (m_app.m_pComThread) m_app.m_pComThread->RunWhenLineFree(std::move(action));
  else action();
}

void AppExecutionNotice::SetProgramName(const QString& name) { m_app.m_strProgramName = name; }

std::optional<QStringList> DialogProgramPicker::PickNames(unsigned titleId, int listKind) {
  CDlgRecProgram dialog(m_frame);
  dialog.m_strTitle = platform::LoadResString(titleId);
  dialog.m_nListKind = listKind;
  // A cancelled dialog gives no value at all, which callers can tell from a confirmed dialog with
  // an empty list.
  if (dialog.DoModal() != platform::IDOK) return std::nullopt;
  return dialog.m_astrNames;
}

std::optional<QString> DialogProgramPicker::AskProgramName(const QString& proposed) {
  CDlgProgName dialog(m_frame);
  // The proposed name is put in before the dialog opens; the user's version is read from the same
  // field afterwards.
  dialog.m_strName = proposed;
  dialog.m_bRegister = false;
  if (dialog.DoModal() != platform::IDOK) return std::nullopt;
  return dialog.m_strName;
}

// The adapters get the same frame, worker and app, and m_services is put together from them, so it
// belongs after them in the class. The app's transfer flag goes in as the busy flag of the
// engines.
QtEngineServices::QtEngineServices(CTavriloCommApp& app, CMainFrame* frame, comlink::CComThread* worker)
    : m_jobs(frame, worker),
      m_status(frame),
      m_sources(frame),
      m_handOver(app),
      m_execution(app),
      m_picker(frame),
      m_services{m_jobs, m_status, m_sources, m_handOver, m_execution, m_picker, app.m_bTransferBusy} {}

}  // namespace transfer
