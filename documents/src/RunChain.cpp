#include "documents/RunChain.h"

#include "RunTexts.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QScopedValueRollback>

namespace documents {

using namespace runtexts;

RunChain::RunChain(RunServices& services, QStringList pollJob, QString clearJob)
    : m_services(services), m_pollJob(std::move(pollJob)), m_clearJob(std::move(clearJob)) {}

bool RunChain::CanStart() const {
  const ExecFlags flags = m_services.Flags();
  const bool continuousRun = flags.running && !flags.paused && flags.mode == 0;
  return !m_services.AnotherRuns() && !continuousRun;
}

bool RunChain::CanPause() const {
  const ExecFlags flags = m_services.Flags();
  return !m_services.AnotherRuns() && flags.running && !flags.paused && flags.mode == 0 &&
         m_services.RunFrameSet();
}

bool RunChain::CanStop() const {
  return !m_services.AnotherRuns() && m_services.Flags().running && m_services.RunFrameSet();
}

bool RunChain::CanShowVariables() const { return m_services.Flags().running; }

bool RunChain::SwallowsSingleStepKey() const { return m_services.Flags().running && !m_bHaltShown; }

void RunChain::OnTimer() {
  if (m_services.TransferBusy()) return;
  m_services.KillPollTimer();
  if (m_bBreakpointsHeld) {
    m_bBreakpointsHeld = false;
    sendHeldBreakpoints();
  }
  post(m_pollJob);
}

void RunChain::OnViewClosing() {
  if (!m_services.OwnsRun()) return;
  const ExecFlags flags = m_services.Flags();
  if ((flags.running || flags.paused) && !ownSendUnderWay()) postStop({QStringLiteral("DESTROY"), QStringLiteral("QPE")});
  clearRunState();
}

bool RunChain::ownSendUnderWay() const { return !m_bProgramSent && m_services.TransferBusy(); }

void RunChain::postStop(const QStringList& job) {
  m_posted.insert(job.value(0), job);
  m_services.PostStop(job);
}

void RunChain::post(const QStringList& job) {
  m_posted.insert(job.value(0), job);
  if (m_services.TransferBusy()) m_services.WhenLineFree([this, job] { m_services.Post(job); });
  else m_services.Post(job);
}

void RunChain::postHalt(const QStringList& job) {
  if (m_services.TransferBusy()) postStop(job);
  else post(job);
}

void RunChain::postRunStop(const QString& jobName) {
  const QStringList rest{jobName, QStringLiteral("SWBC"), QStringLiteral("SWE"), QStringLiteral("IFL")};
  if (m_services.TransferBusy() || m_bUsersStop) {
    // Only the program's stop itself is the stop job: the rest changes
    // nothing that moves, and a stop the controller does not confirm is
    // told by what it stops. During a transfer the rest waits for the line.
    postStop({jobName, QStringLiteral("QPE")});
    post(rest);
  } else {
    post(QStringList{jobName, QStringLiteral("QPE")} + rest.mid(1));
  }
}

QString RunChain::refusedCommand(const comlink::JobReply& reply) const {
  const qsizetype refused = reply.FirstRefusedAnswer();
  if (refused < 0) return {};
  const QString command = m_posted.value(reply.value(0)).value(refused + 1);
  return command.isEmpty() ? QStringLiteral("?") : command;
}

bool RunChain::firstAnswerRefused(const comlink::JobReply& reply) {
  return !reply.m_answerStatus.isEmpty() &&
         static_cast<unsigned char>(reply.m_answerStatus.at(0)) != comlink::JOB_STATUS_ACK;
}

void RunChain::stopWithMessage(const QString& text) {
  OnExecStop();
  m_services.Report(text, platform::MB_ICONERROR);
}

bool RunChain::refusedWhileTransferRuns() {
  if (!m_services.TransferBusy()) return false;
  m_services.Report(platform::LoadResString(comlink::text::kTransferRunning), platform::MB_ICONINFORMATION);
  return true;
}

void RunChain::OnPauseCommand() {
  if (!ownSendUnderWay()) {
    OnExecPause();
    return;
  }
  // The send's end starts the program in single-step mode: it halts at its
  // first statement, which is then shown.
  ExecFlags flags = m_services.Flags();
  flags.paused = true;
  flags.mode = 1;
}

// The user's stop goes before whatever waits for the line, and a job of
// the run it goes into (the start waiting for an answer) ends there:
// nothing of that start follows the stop. The stops the run makes itself
// (the program ended, a refused command) go in turn.
void RunChain::OnStopCommand() {
  if (ownSendUnderWay()) {
    withdrawRun();
    return;
  }
  const QScopedValueRollback usersStop(m_bUsersStop, true);
  OnExecStop();
}

void RunChain::clearRunState() {
  ExecFlags flags = m_services.Flags();
  flags.running = false;
  flags.paused = false;
  flags.mode = 0;
  m_bHaltShown = true;
  m_bProgramSent = false;
  m_bBreakpointsHeld = false;
  m_services.KillPollTimer();
  m_services.ReleaseRun();
}

void RunChain::postClearBreakpoints() {
  const ExecFlags flags = m_services.Flags();
  if ((flags.running || flags.paused) && !holdBreakpointChange()) post({m_clearJob, QStringLiteral("SWBC")});
}

void RunChain::programSent() {
  m_bProgramSent = true;
  // The send's breakpoint job carries the whole set.
  m_bBreakpointsHeld = false;
}

bool RunChain::holdsRunJobs() const { return !m_bProgramSent || m_services.TransferBusy(); }

bool RunChain::holdBreakpointChange() {
  if (!holdsRunJobs()) return false;
  m_bBreakpointsHeld = true;
  return true;
}

bool RunChain::HandledBeforeSteps(unsigned char status, const comlink::JobReply& reply, bool belongsToRun) {
  // The link has told the user what a stop of the run left unconfirmed.
  if (status == comlink::JOB_STATUS_LINK_ERROR && reply.m_answerCut == comlink::AnswerCut::StopNotConfirmed) return true;
  // A stop went first: the command's answer was not waited for, or the
  // job ended where the stop went out (nothing of a start after a stop).
  if (status == comlink::JOB_STATUS_LINK_ERROR && (reply.m_answerCut == comlink::AnswerCut::GaveWayToStop ||
                                                   reply.m_answerCut == comlink::AnswerCut::EndedForStop)) {
    if (!m_services.Flags().running) return true;
    if (reply.value(0) == m_pollJob.value(0)) m_services.SetPollTimer();
    else OnExecStop();
    return true;
  }
  if (status == comlink::JOB_STATUS_LINK_ERROR) {
    m_services.Report(platform::LoadResString(IDS_INTERFACE_TIMEOUT), 0);
    if (m_services.Flags().running) OnExecStop();
    return true;
  }
  return belongsToRun && !m_services.Flags().running;
}

void RunChain::RunStep(const QString& job, const comlink::JobReply& reply) {
  if (job == m_pollJob.value(0) && reply.size() == m_pollJob.size()) {
    onPoll(reply);
    return;
  }
  if (const QString refused = refusedCommand(reply); !refused.isEmpty()) {
    stopWithMessage(platform::LoadResString(IDS_COMMAND_REFUSED).arg(refused));
    return;
  }
  onStep(job, reply);
}

}  // namespace documents
