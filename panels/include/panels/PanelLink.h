#pragma once
// How a device panel talks to the controller: every request is a job posted
// to the worker with a live window as its answering window, and every reply
// passes the panel's link gate first. The gate applies the panel's link-error
// policy: on status 255 it shows "Interface TIMEOUT!" once for the whole
// frame and closes the frame (or cancels the dialog, or lets the panel stay
// open); once a frame is closing, no reply of any of its windows is looked
// at any more. When the serial device went away while the panel was open
// (the user has been told once), a frame or dialog that closes on a link
// error closes quietly. A frame that closes on a link error while it showed
// axes moving names them in the same box: they may still be moving, how to
// get the link back, and that the machine's emergency stop stops what
// still moves. While it shows axes moving, it tells a serial device gone
// during its own job itself, so that the loss and the axes are one box.
//
// A job whose answer was not waited for because a stop went out first
// (AnswerCut::GaveWayToStop), or that was not sent because a stop at its
// address waits for its confirmation (AnswerCut::HeldForStop), did not
// fail: the gate shows nothing and closes nothing, and hands the reply to
// the resume hooks of the frame's windows (OnGaveWayToStop), so that a poll
// polls again at its pace.

#include "link/JobProtocol.h"
#include "link/JobReplyReceiver.h"
#include "panels/PollTimer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace comlink {
class CComThread;
}

namespace panels {

// Where jobs go: the worker in the program, a recorder in tests.
class JobPoster {
 public:
  virtual ~JobPoster() = default;
  // False when the job was not posted (no worker, or the line refused it
  // while a transfer runs: the user has been told): no reply will come.
  virtual bool PostJob(comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) = 0;
  // The stop of a moving axis: it reaches the wire even when the program
  // ends right after posting it.
  virtual bool PostStopJob(comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) {
    return PostJob(std::move(target), std::move(request));
  }
};

// The worker of the application (nothing is posted without one).
class WorkerPoster : public JobPoster {
 public:
  explicit WorkerPoster(comlink::CComThread* worker) : m_worker(worker) {}
  bool PostJob(comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) override;
  bool PostStopJob(comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) override;

 private:
  comlink::CComThread* m_worker;
};

// The application's worker poster.
JobPoster& AppJobPoster();

enum class LinkErrorPolicy {
  CloseFrame,    // message, then the panel's frame closes
  StayOpen,      // message, the panel stays and goes on
  CancelDialog,  // message, the dialog ends as by Cancel
};

// Asks `ask` once more one poll interval later, while `owner` lives: a
// question a stop ended, cut or held. Never at once: while a stop at that
// address is not confirmed the worker refuses each try the moment it comes,
// and a question asked again at once would go round between the window and
// the worker until the stop is confirmed.
void AskAgainAfterPollInterval(QObject* owner, std::function<void()> ask);

// The resume hook of a panel that polls with one job (PanelLink::
// OnGaveWayToStop): a poll whose answer gave way to a stop polls again at
// its pace.
std::function<void(const comlink::JobReply&)> ResumePolling(PollTimer& poll, QString pollJob);
// ... and its opening question (initJob), when a stop ended, cut or held it,
// is asked again (init) after a poll interval (AskAgainAfterPollInterval).
std::function<void(const comlink::JobReply&)> ResumePolling(PollTimer& poll, QString pollJob, QObject* owner,
                                                            QString initJob, std::function<void()> init);

// A request of the job name and the commands.
std::unique_ptr<comlink::JobRequest> MakeRequest(const QString& job, const QStringList& commands);

// A move the user clicks while the link listens for the late answer of a
// program text would go out only after that answer, many seconds later:
// it is not sent. True after telling the user why and for how long at
// most (from the event loop, not inside the click); false when the link
// does not listen.
bool RefuseMoveWhileTextAnswerAwaited();

class PanelLink {
 public:
  // close: closes the frame or cancels the dialog (not used for StayOpen).
  PanelLink(JobPoster& poster, LinkErrorPolicy policy, std::function<void()> close);

  // Posts a job whose reply goes to the window, as long as it lives; false
  // when it was not posted (see JobPoster::PostJob).
  template <class Window>
  bool Post(Window* window, const QString& job, const QStringList& commands) {
    if (m_closing) return false;
    comlink::ReplyTarget target(window);
    if (tellsLinkLoss()) target.ReportLinkLoss();
    return m_poster.PostJob(std::move(target), MakeRequest(job, commands));
  }
  // Posts the stop of a moving axis (see JobPoster::PostStopJob).
  template <class Window>
  bool PostStop(Window* window, const QString& job, const QStringList& commands) {
    if (m_closing) return false;
    const bool posted = m_poster.PostStopJob(comlink::ReplyTarget(window), MakeRequest(job, commands));
    if (posted) m_stopsOwed << job;
    return posted;
  }

  // Called first by every reply handler: true when the handler is to read
  // the reply. Status 255 runs the policy and answers false; an answer that
  // gave way to a stop answers false without a word. command: the single
  // command sent, named where its answer was out of step.
  bool Admit(unsigned char status, const QString& command = {});
  // The same for a job reply: its message says why the job failed where the
  // reply knows (an answer out of step with its command). A reply whose
  // answer gave way to a stop answers false without a word and goes to the
  // resume hook.
  bool Admit(unsigned char status, const comlink::JobReply& reply);
  // What a window does with a job whose answer gave way to a stop: what it
  // does after a reply without answers (re-arm the poll of that job, ask
  // again later). Every window of the frame that polls adds its own hook,
  // and every hook sees every such reply: each acts on its own jobs only
  // (the windows of one frame name their jobs apart). A poll whose reply
  // reached no hook would never poll again. Without a hook such a reply is
  // dropped.
  void OnGaveWayToStop(std::function<void(const comlink::JobReply&)> resume) { m_resumes.push_back(std::move(resume)); }
  // The last single command's answer gave way to a stop (replies without
  // a reason of their own: the link's last transaction tells).
  static bool LastAnswerGaveWayToStop();
  // ... and the command had not gone out yet: the stop went first.
  static bool LastCommandGaveWayUnsent();
  // The last single command was not sent: a stop at its address waits for
  // its confirmation.
  static bool LastCommandHeldForStop();

  bool IsClosing() const { return m_closing; }
  // Run once when the frame starts closing (the pages stop their timers and
  // release a held jog). They run before the gate shuts, so the stops they
  // post still go out.
  void OnClosing(std::function<void()> stop) { m_onClosing.push_back(std::move(stop)); }
  // The panel closes for a reason of its own (no message from the gate).
  void Close();
  // The axes a window of the frame shows moving (MotionShown::Axes). When
  // the frame closes on a lost link, the user is told that those axes may
  // still be moving: no stop of them went out and nothing watches them now.
  void NameMovingAxes(std::function<QStringList()> axes) { m_movingAxes.push_back(std::move(axes)); }

 private:
  bool lossToldWhileOpen() const;
  // While the frame shows axes moving, a serial device that goes away
  // during one of its jobs is told in the frame's own box, with the axes.
  bool tellsLinkLoss() const;
  // command: the one that failed, named by a text that names it.
  bool admit(unsigned char status, unsigned failureMessage, const QString& command = {}, bool lossLeftHere = false);
  // After Close: the closing hooks have stopped what a held jog moved.
  QStringList axesStillShownMoving() const;

  JobPoster& m_poster;
  LinkErrorPolicy m_policy;
  std::function<void()> m_close;
  std::vector<std::function<void()>> m_onClosing;
  std::vector<std::function<QStringList()>> m_movingAxes;
  std::vector<std::function<void(const comlink::JobReply&)>> m_resumes;
  // The stop jobs this panel posted whose replies have not come yet.
  QStringList m_stopsOwed;
  bool m_closeStarted = false;
  bool m_closing = false;
  unsigned m_nLinkLossesAtStart = 0;
};

}  // namespace panels
