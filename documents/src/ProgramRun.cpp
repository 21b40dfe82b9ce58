/*
 * Drives a program run on the controller as a chain of named jobs. A command handler posts a job
 * or feeds an invented reply into OnJobReply; the job name comes back as the first part of the
 * reply, and onStep uses it to choose the next job. A start goes from preparation through sending
 * the program and its breakpoints to the run order, after which onPoll watches the status. The
 * chain shares the running, paused and mode flags with the services and keeps the last run state
 * in m_strRunState, where "2" stands for halted or ended.
 */
#include "documents/ProgramRun.h"

#include "RunTexts.h"
#include "documents/RunRules.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

namespace documents {
namespace {

using namespace runtexts;

const QString kStart1 = QStringLiteral("AUSF_START_1");
const QString kStart2 = QStringLiteral("AUSF_START_2");
const QString kProgSend = QStringLiteral("AUSF_START_PROG_SEND");
const QString kStartBp = QStringLiteral("AUSF_START_BP");
const QString kStartTimer = QStringLiteral("AUSF_START_TIMER");
const QString kProgErr = QStringLiteral("AUSF_PROG_ERR");
const QString kPause = QStringLiteral("AUSF_PAUSE");
const QString kSingle1 = QStringLiteral("AUSF_SINGLE_1");
const QString kSingle2 = QStringLiteral("AUSF_SINGLE_2");
const QString kSingleStep = QStringLiteral("AUSF_SINGLE_STEP");
const QString kSingleWait = QStringLiteral("AUSF_SINGLE_WAIT");
const QString kSingleShpos = QStringLiteral("AUSF_SINGLE_SHPOS");
const QString kSingleBp = QStringLiteral("AUSF_SINGLE_BP");
const QString kStop = QStringLiteral("AUSF_STOP");
const QString kDestroy = QStringLiteral("DESTROY");
const QString kClearBp = QStringLiteral("AUSF_CLEAR_BP");

// Jobs whose replies nothing waits for: the stop, the closing view's end,
// breakpoint changes during a run (empty name) and Remove all breakpoints.
bool isUnattended(const QString& job) {
  return job.isEmpty() || job == kStop || job == kDestroy || job == kClearBp;
}

// Replies that belong to a run under way; once it has stopped they are late.
bool needsRun(const QString& job) {
  return job == kStartBp || job == kSingleBp || job == kStartTimer || job == kProgErr || job == kPause ||
         job == kSingleStep || job == kSingleWait || job == kSingleShpos;
}

}  // namespace

// The first list is the poll job. Its two commands fix the places where onPoll looks: the answer
// to SB is value(1), the one to SWR is value(2).
ProgramRunChain::ProgramRunChain(RunServices& services, ProgramRunEditor& editor)
    : RunChain(services, {kStartTimer, QStringLiteral("SB"), QStringLiteral("SWR")}, kClearBp), m_editor(editor) {}

// ---------------------------------------------------------------------------
// Commands

void ProgramRunChain::OnExecStart() {
  if (refusedWhileTransferRuns()) return;
  m_services.Flags().paused = false;
  m_editor.EndEditing();
  m_strRunState = QStringLiteral("0");
  // No job has been sent yet: the made-up reply enters the chain at its first step, where onStep
  // decides between resuming a run and starting a new one.
  OnJobReply(comlink::JOB_STATUS_NONE, comlink::JobReply{kStart1});
}

void ProgramRunChain::OnExecSingleStep() {
  if (refusedWhileTransferRuns()) return;
  m_services.Flags().paused = false;
  m_editor.EndEditing();
  OnJobReply(comlink::JOB_STATUS_NONE, comlink::JobReply{kSingle1});
}

void ProgramRunChain::OnExecPause() {
  m_services.BringRunToFront();
  // A reference, so a mode that onPoll sets just before calling this is already seen here, and the
  // paused flag is shared at once.
  ExecFlags flags = m_services.Flags();
  flags.paused = true;
  // Halted at a line already, the position is only read.
  if (flags.mode == 2) post({kPause, QStringLiteral("IPZR"), QStringLiteral("IPPR")});
  else postHalt({kPause, QStringLiteral("SWA")});
}

void ProgramRunChain::OnExecStop() {
  // The run state is cleared before the stop job goes out, so replies of the run that still arrive
  // are treated as late.
  endRun();
  // After a time-out the stop job would only fail once more.
  if (!m_services.LinkTimedOut()) postRunStop(kStop);
}

// Ends the run on this side only; unlike OnExecStop it orders no stop from the controller.
void ProgramRunChain::withdrawRun() { endRun(); }

void ProgramRunChain::endRun() {
  clearRunState();
  m_strRunState = QStringLiteral("2");
  m_editor.EndEditing();
}

void ProgramRunChain::OnRemoveBreakpoints() {
  postClearBreakpoints();
  m_editor.ClearBreakpoints();
}

void ProgramRunChain::OnBreakpointToggled() {
  // A change that cannot go out now is held and follows through sendHeldBreakpoints. The empty job
  // name makes its reply unattended, so it cannot push the chain a step further.
  if (m_services.Flags().running && !holdBreakpointChange()) sendBreakpoints(QString());
}

void ProgramRunChain::sendHeldBreakpoints() { sendBreakpoints(QString()); }

// ---------------------------------------------------------------------------
// Jobs

void ProgramRunChain::sendBreakpoints(const QString& jobName) {
  // Only the editor that owns the run may send, or its lines would be set as breakpoints in
  // another editor's program.
  if (!m_services.OwnsRun() || !m_services.Flags().running) return;
  post(QStringList{jobName} + BreakpointCommands(m_editor.BreakpointLines()));
}

void ProgramRunChain::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  const QString job = reply.value(0);
  // Unattended replies are dropped first, before the common handling can act on their status.
  if (isUnattended(job) || HandledBeforeSteps(status, reply, needsRun(job))) return;
  RunStep(job, reply);
}

void ProgramRunChain::onStep(const QString& job, const comlink::JobReply& reply) {
  ExecFlags flags = m_services.Flags();
  if (job == kStart1) {
    if (flags.running) {
      // Start during a run resumes it. Mode 0 also lets onPoll treat the next halt as a new one.
      flags.mode = 0;
      post({kStartTimer, QStringLiteral("SWE")});
    } else {
      post({kStart2, QStringLiteral("QPE")});
    }
  } else if (job == kStart2 || job == kSingle2) {
    onSendProgram();
  } else if (job == kProgSend) {
    // kProgSend is not in needsRun, so it arrives here even if the run was ended during the
    // transfer. Then a stop is ordered instead of a start.
    if (!flags.running) {
      OnExecStop();
      return;
    }
    programSent();
    // Mode 1 was set by a single step, so the run is to begin halted at its first statement;
    // otherwise it runs freely.
    sendBreakpoints(flags.mode == 1 ? kSingleBp : kStartBp);
  } else if (job == kStartBp) {
    post({kStartTimer, QStringLiteral("ST"), QStringLiteral("IFR"),
          QStringLiteral("QP%1 N1A").arg(m_services.ProgramName())});
  } else if (job == kSingleBp) {
    // The empty last entry is needed: it makes five parts where the free start has four, and the
    // kStartTimer step recognises a single-step start by that size.
    post({kStartTimer, QStringLiteral("ST"), QStringLiteral("IFR"),
          QStringLiteral("UP%1 N1A").arg(m_services.ProgramName()), QString()});
  } else if (job == kStartTimer) {
    if (reply.size() == 5) post({kSingleShpos, QStringLiteral("IPZR"), QStringLiteral("IPPR")});
    m_services.SetPollTimer();
  } else if (job == kProgErr) {
    onProgramError(reply);
  } else if (job == kPause) {
    // Mode 2 means that the reply already holds the position. In the other modes it only confirms
    // the halt order, and the run state has to be asked for first.
    const bool shown = flags.mode == 2 && showHalt(reply, false);
    if (flags.mode != 2) post({kSingleWait, QStringLiteral("SWR")});
    // A halt whose line could not be shown keeps mode 2.
    if (flags.mode != 2 || shown) flags.mode = 1;
  } else if (job == kSingle1) {
    // The mode survives the sending of the program and later selects the single-step start. Mode 2
    // is left as it is.
    if (flags.mode == 0) flags.mode = 1;
    if (!flags.running) {
      post({kSingle2, QStringLiteral("QPE")});
    } else {
      m_services.BringRunToFront();
      // Only a step actually ordered waits to be shown.
      if (m_strRunState == QStringLiteral("2")) {
        m_bHaltShown = false;
        post({kSingleStep, QStringLiteral("SWS")});
      }
    }
  } else if (job == kSingleStep) {
    post({kSingleWait, QStringLiteral("SWR")});
  } else if (job == kSingleWait) {
    m_strRunState = reply.value(1);
    // Halted: the position is read. State "0" ends the asking, and any other state asks again with
    // the same job until one of the two is answered.
    if (m_strRunState == QStringLiteral("2")) post({kSingleShpos, QStringLiteral("IPZR"), QStringLiteral("IPPR")});
    else if (m_strRunState != QStringLiteral("0")) post({kSingleWait, QStringLiteral("SWR")});
  } else if (job == kSingleShpos) {
    showHalt(reply, true);
    // Set even if showHalt found no line to show, so the step counts as done either way.
    m_bHaltShown = true;
  }
}

// The application's Send Program hands the program to the engine, which
// answers "AUSF_START_PROG_SEND" when it is on the controller.
void ProgramRunChain::onSendProgram() {
  // The run is claimed and marked as running before the send, because kProgSend goes on only while
  // that flag is set.
  m_services.ClaimRun();
  m_services.Flags().running = true;
  // A send refused (the link is closed) leaves no run behind that would
  // disable Start everywhere.
  if (!m_services.SendProgram()) {
    clearRunState();
    m_strRunState = QStringLiteral("2");
  }
}

void ProgramRunChain::onPoll(const comlink::JobReply& reply) {
  // The timer is set again only at the very end, so each earlier return stops the polling, and a
  // later step must restart it.
  ExecFlags flags = m_services.Flags();
  const std::optional<ProgramStatus> state =
      firstAnswerRefused(reply) ? std::nullopt : ParseProgramStatus(reply.value(1));
  if (!state) {
    stopWithMessage(platform::LoadResString(IDS_STATUS_UNREADABLE));
    return;
  }
  if (const QString refused = refusedCommand(reply); !refused.isEmpty()) {
    stopWithMessage(platform::LoadResString(IDS_COMMAND_REFUSED).arg(refused));
    return;
  }
  // Tested before the running state: an error that also ends the program would otherwise be
  // stopped without its line being read. The run stays marked as running here, since kProgErr
  // needs it.
  if (state->programError) {
    post({kProgErr, QStringLiteral("INZR"), QStringLiteral("INPR")});
    return;
  }
  // A normal end is silent; only the power stage error is reported.
  if (!state->running || state->powerStageError) {
    if (state->powerStageError) m_services.Report(platform::LoadResString(IDS_POWER_STAGE_ERROR), 0);
    OnExecStop();
    return;
  }
  m_strRunState = reply.value(2);
  if (m_strRunState == QStringLiteral("2")) {
    // A halt nobody ordered, such as at a breakpoint. Mode 2 is set first, so that OnExecPause
    // only reads the position and sends no halt order.
    if (!flags.paused && flags.mode == 0) {
      flags.mode = 2;
      OnExecPause();
    }
    return;
  }
  m_services.SetPollTimer();
}

void ProgramRunChain::onProgramError(const comlink::JobReply& reply) {
  const std::optional<int> line = ProgramLineOf(reply.value(1), m_editor.LineCount());
  QString statement;
  if (line) {
    // The statement is cut out before the stop. If no span is found it stays empty, and the
    // message names the line alone.
    const QString text = m_editor.LineText(*line);
    if (const std::optional<TextSpan> span = StatementAt(text, reply.value(2)))
      statement = text.mid(span->from, span->to - span->from);
    m_editor.MarkErrorLine(*line);
  }
  OnExecStop();
  m_bHaltShown = true;
  // A line answered as 0 (or as no number) names no line: the error is
  // reported without one. A line past the grid is named but not shown.
  bool isNumber = false;
  const int answeredLine = reply.value(1).trimmed().toInt(&isNumber);
  if (!isNumber || answeredLine < 1) {
    m_services.Report(platform::LoadResString(IDS_ERROR_WITHOUT_LINE), platform::MB_ICONERROR);
    return;
  }
  m_services.Report(platform::LoadResString(IDS_ERROR_IN_LINE) + reply.value(1).trimmed() +
                        platform::LoadResString(IDS_ERROR_COMMAND) + statement,
                    0);
}

bool ProgramRunChain::showHalt(const comlink::JobReply& reply, bool keepOpenEditor) {
  // Line and span are both checked before the editor is touched, so a false result leaves the
  // display as it was. The kPause step then keeps mode 2.
  const std::optional<int> line = ProgramLineOf(reply.value(1), m_editor.LineCount());
  if (!line) return false;
  const std::optional<TextSpan> span = StatementAt(m_editor.LineText(*line), reply.value(2));
  if (!span) return false;
  m_editor.ShowStatement(*line, span->from, span->to, keepOpenEditor);
  m_editor.RefreshVarWatch();
  return true;
}

}  // namespace documents
