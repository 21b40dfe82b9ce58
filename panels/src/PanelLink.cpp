#include "panels/PanelLink.h"

#include "link/ComThread.h"
#include "link/LinkTexts.h"
#include "panels/PanelTexts.h"
#include "panels/PanelWidgets.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/TavriloCommApp.h"

#include <QCoreApplication>
#include <QTimer>

namespace panels {

namespace {

// The worker's link as it is now (a default one without a worker).
comlink::LinkState linkState() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app && app->m_pComThread ? app->m_pComThread->State() : comlink::LinkState{};
}

// How to get the link back when it is down (the TCP link not connected,
// the serial port closed); empty while it is up and only the controller
// was silent.
QString linkBackWay() {
  const comlink::LinkState link = linkState();
  if (link.m_nLinkKind == comlink::LINK_CONTROLLER_TCP && !link.m_bConnected)
    return comlink::text::ConnectAgainText();
  if (link.m_nLinkKind == comlink::LINK_SERIAL && !link.m_bOpen) return comlink::text::OpenPortAgainText();
  return {};
}

// "... These axes may still be moving: Axis 1, Axis 3." then, on a line of
// its own, how to get the link back and what stops what still moves.
QString axesMayStillMoveText(const QStringList& axes) {
  QStringList named;
  for (const QString& axis : axes) named << platform::LoadResString(IDS_AXIS_NAMED).arg(axis);
  QStringList after;
  if (const QString way = linkBackWay(); !way.isEmpty()) after << way;
  after << comlink::text::EmergencyStopText();
  return platform::LoadResString(IDS_AXES_MAY_STILL_MOVE).arg(named.join(QStringLiteral(", "))) +
         QLatin1Char('\n') + after.join(QLatin1Char(' '));
}

}  // namespace

bool WorkerPoster::PostJob(comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) {
  return m_worker && m_worker->PostJob(std::move(target), std::move(request));
}

bool WorkerPoster::PostStopJob(comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) {
  if (!m_worker) return false;
  m_worker->PostStopJob(std::move(target), std::move(request));  // never refused
  return true;
}

JobPoster& AppJobPoster() {
  // The worker lives as long as the application object; it is looked up at
  // every post so that a poster never outlives it.
  class AppPoster : public JobPoster {
   public:
    bool PostJob(comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) override {
      return worker().PostJob(std::move(target), std::move(request));
    }
    bool PostStopJob(comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) override {
      return worker().PostStopJob(std::move(target), std::move(request));
    }

   private:
    static WorkerPoster worker() {
      CTavriloCommApp* app = CTavriloCommApp::instance();
      return WorkerPoster(app ? app->m_pComThread : nullptr);
    }
  };
  static AppPoster poster;
  return poster;
}

void AskAgainAfterPollInterval(QObject* owner, std::function<void()> ask) {
  QTimer::singleShot(PollIntervalMs(), owner, std::move(ask));
}

std::function<void(const comlink::JobReply&)> ResumePolling(PollTimer& poll, QString pollJob) {
  return [&poll, pollJob = std::move(pollJob)](const comlink::JobReply& reply) {
    if (reply.value(0) == pollJob) poll.OnReply();
  };
}

std::function<void(const comlink::JobReply&)> ResumePolling(PollTimer& poll, QString pollJob, QObject* owner,
                                                            QString initJob, std::function<void()> init) {
  return [&poll, pollJob = std::move(pollJob), owner, initJob = std::move(initJob),
          init = std::move(init)](const comlink::JobReply& reply) {
    const QString job = reply.value(0);
    if (job == pollJob) poll.OnReply();
    else if (job == initJob) AskAgainAfterPollInterval(owner, init);
  };
}

std::unique_ptr<comlink::JobRequest> MakeRequest(const QString& job, const QStringList& commands) {
  auto request = std::make_unique<comlink::JobRequest>();
  request->reserve(commands.size() + 1);
  request->append(job);
  request->append(commands);
  return request;
}

bool RefuseMoveWhileTextAnswerAwaited() {
  const qint64 leftMs = linkState().m_textAnswerListenUntil.remainingTime();
  if (leftMs <= 0) return false;
  const QString text =
      platform::LoadResString(comlink::text::kMoveHeldForTextAnswer).arg((leftMs + 999) / 1000);
  QMetaObject::invokeMethod(
      qApp, [text] { platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONWARNING); },
      Qt::QueuedConnection);
  return true;
}

PanelLink::PanelLink(JobPoster& poster, LinkErrorPolicy policy, std::function<void()> close)
    : m_poster(poster),
      m_policy(policy),
      m_close(std::move(close)),
      m_nLinkLossesAtStart(linkState().m_nLinkLosses) {}

// The serial device went away while this panel was open, and the user has
// been told once: the panel closes without a word of its own. A panel
// opened after the loss still says why it closes.
bool PanelLink::lossToldWhileOpen() const {
  const comlink::LinkState link = linkState();
  return link.m_bLinkLost && link.m_nLinkLosses > m_nLinkLossesAtStart;
}

// Replies that carry no reason of their own (a single command, the axis
// information): the link's last transaction tells. A command that yielded
// to a stop did not fail on the link: a stop went first, or one at its
// address still waits for its confirmation (its own text tells the user).

bool PanelLink::Admit(unsigned char status, const QString& command) {
  if (status == comlink::JOB_STATUS_LINK_ERROR && comlink::YieldedToStop(linkState().m_answerCut)) return false;
  return admit(status,
               linkState().m_answerCut == comlink::AnswerCut::OutOfStep ? comlink::text::kAnswerOutOfStep
                                                                        : comlink::text::kInterfaceTimeout,
               command);
}

bool PanelLink::Admit(unsigned char status, const comlink::JobReply& reply) {
  if (reply.m_bLossLeftToReceiver) return admit(status, comlink::text::kSerialPortLost, {}, true);
  // A command of this panel that failed while its stop waited (the
  // controller fell silent under a poll, and the stop waited for that
  // poll's time-out): the stop's own reply tells what it left unconfirmed.
  // The panel stays with its STOP and polls on where the line answers.
  const bool stopReply = m_stopsOwed.removeOne(reply.value(0));
  if (status == comlink::JOB_STATUS_LINK_ERROR && !stopReply && !m_stopsOwed.isEmpty()) {
    if (!m_closing) {
      const auto resumes = m_resumes;
      for (const auto& resume : resumes) resume(reply);
    }
    return false;
  }
  // A stop of this panel the controller has not confirmed: the link has
  // said so, with what may still move. The panel stays, with its STOP,
  // and polls on where the line answers.
  if (status == comlink::JOB_STATUS_LINK_ERROR && reply.m_answerCut == comlink::AnswerCut::StopNotConfirmed)
    return false;
  if (status == comlink::JOB_STATUS_LINK_ERROR && comlink::YieldedToStop(reply.m_answerCut)) {
    // A copy: a hook that asks again may reach code that adds a hook.
    if (!m_closing) {
      const auto resumes = m_resumes;
      for (const auto& resume : resumes) resume(reply);
    }
    return false;
  }
  return admit(status,
               reply.m_answerCut == comlink::AnswerCut::OutOfStep ? comlink::text::kAnswerOutOfStep
                                                                  : comlink::text::kInterfaceTimeout,
               reply.m_failedCommand);
}

bool PanelLink::LastAnswerGaveWayToStop() {
  return linkState().m_answerCut == comlink::AnswerCut::GaveWayToStop;
}

bool PanelLink::LastCommandGaveWayUnsent() {
  const comlink::LinkState link = linkState();
  return link.m_answerCut == comlink::AnswerCut::GaveWayToStop && link.m_bCutCommandUnsent;
}

bool PanelLink::LastCommandHeldForStop() { return linkState().m_answerCut == comlink::AnswerCut::HeldForStop; }

bool PanelLink::tellsLinkLoss() const {
  return m_policy == LinkErrorPolicy::CloseFrame && !axesStillShownMoving().isEmpty();
}

// lossLeftHere: the serial device went away during this job and the worker
// left the telling to this frame (tellsLinkLoss), closing or not.
bool PanelLink::admit(unsigned char status, unsigned failureMessage, const QString& command, bool lossLeftHere) {
  const auto failureText = [&] {
    return failureMessage == comlink::text::kAnswerOutOfStep ? comlink::text::AnswerOutOfStepText(command)
                                                             : platform::LoadResString(failureMessage);
  };
  if (m_closing) {
    if (lossLeftHere) platform::AfxMessageBox(failureText(), platform::MB_OK | platform::MB_REPORT);
    return false;
  }
  if (status != comlink::JOB_STATUS_LINK_ERROR) return true;
  if (m_policy == LinkErrorPolicy::StayOpen) {
    platform::AfxMessageBox(failureText(), platform::MB_OK | platform::MB_REPORT);
    return false;
  }
  const bool lossTold = !lossLeftHere && lossToldWhileOpen();
  // Closing first: replies that arrive while the message is up are dropped,
  // so one failure shows one message. The axes are read before any box: the
  // windows go once the event loop runs.
  Close();
  const QStringList moving = axesStillShownMoving();
  // One box: why the link failed (unless the user has been told), then the
  // axes that may still be moving.
  QStringList box;
  if (!lossTold) box << failureText();
  if (!moving.isEmpty()) box << axesMayStillMoveText(moving);
  if (!box.isEmpty())
    platform::AfxMessageBox(box.join(QStringLiteral("\n\n")),
                            platform::MB_OK | (moving.isEmpty() ? 0u : platform::MB_ICONWARNING) | platform::MB_REPORT);
  return false;
}

QStringList PanelLink::axesStillShownMoving() const {
  QStringList axes;
  for (const auto& shown : m_movingAxes) {
    for (const QString& axis : shown()) {
      if (!axes.contains(axis)) axes << axis;
    }
  }
  return axes;
}

void PanelLink::Close() {
  if (m_closeStarted) return;
  m_closeStarted = true;
  // The stops first, while posting is still open: a held jog's stop must
  // reach the controller whatever closes the panel.
  for (const auto& stop : m_onClosing) stop();
  m_closing = true;
  if (m_close) m_close();
}

}  // namespace panels
