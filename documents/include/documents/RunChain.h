#pragma once
// What the run and debug chains of both program editors share: the
// enabling of the Execute commands, the poll tick, the closing view's end
// of its run, the refusal and link-failure handling of the replies, and the
// run state kept in RunServices.

#include "documents/RunServices.h"
#include "link/JobProtocol.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace documents {

class RunChain {
 public:
  virtual ~RunChain() = default;

  // Commands of the Execute menu.
  virtual void OnExecStart() = 0;
  // Pause and Stop as the user gives them, never refused. During the run's
  // own program send nothing of the run has started on the controller: Stop
  // withdraws the run (no job; the send goes on to its end as a plain send,
  // and the program is never started), and Pause has the program started
  // halted at its first statement, as a single step starts it. During any
  // other transfer the command that halts the program goes out at once as
  // the worker's stop job (RunServices::PostStop); what follows it (the
  // position of a pause, the stop's closing "IFL") waits for the line.
  void OnPauseCommand();
  void OnStopCommand();
  virtual void OnExecSingleStep() = 0;
  virtual void OnExecPause() = 0;
  virtual void OnExecStop() = 0;
  virtual void OnRemoveBreakpoints() = 0;
  bool CanStart() const;
  bool CanPause() const;
  bool CanStop() const;
  bool CanShowVariables() const;
  // While a step is under way the Single step key is swallowed.
  bool SwallowsSingleStepKey() const;
  // Timer 25 is set.
  bool IsPolling() const { return m_services.IsPollTimerSet(); }

  // Timer 25: the poll, unless a transfer runs (the timer goes on then).
  void OnTimer();
  // The view goes: a run of its own ends on the controller ("DESTROY", a
  // stop that reaches the wire even when the program ends right after);
  // the reply finds no window any more. While the run's own program send
  // is still under way nothing of the run runs yet: no stop is posted, and
  // the send ends as a plain one.
  void OnViewClosing();

  bool m_bHaltShown = true;

 protected:
  // pollJob: the poll's job; clearJob: Remove all breakpoints' job.
  RunChain(RunServices& services, QStringList pollJob, QString clearJob);

  // A job of the run; while a transfer holds the line it waits until the
  // line is free (RunServices::WhenLineFree) instead of being refused.
  void post(const QStringList& job);
  // The stop of the running program when its window or the program goes
  // (RunServices::PostStop).
  void postStop(const QStringList& job);
  // A job that halts or ends the running program (Pause's halt, the stop
  // job's first part): during a transfer it goes out at once as a stop job,
  // otherwise as any job of the run.
  void postHalt(const QStringList& job);
  // The stop job under this name: "QPE", "SWBC", "SWE", "IFL". The user's
  // Execute > Stop, and any stop during a transfer, sends "QPE" at once as
  // a stop job and the rest after it as a job of the run; during a
  // transfer that waits for the line (the closing "IFL" would end that
  // transfer's write on the controller).
  void postRunStop(const QString& jobName);
  // Stop during the run's own program send: the run ends here, nothing goes
  // to the controller (the chains restore their editor as a stop does).
  virtual void withdrawRun() = 0;
  // The run's program send is under way (the program is not on the
  // controller yet, the transfer holds the line).
  bool ownSendUnderWay() const;
  // The command of the first answer the controller refused, as posted
  // ("?" when it is not known); empty when none was refused.
  QString refusedCommand(const comlink::JobReply& reply) const;
  // The first answer of the reply was refused (its status is not ACK).
  static bool firstAnswerRefused(const comlink::JobReply& reply);
  void stopWithMessage(const QString& text);
  // Start and Single step wait while a transfer runs: their first command
  // would land between the transfer's commands. True when refused (the
  // user is told).
  bool refusedWhileTransferRuns();
  // Running, paused and mode cleared, the halt counted as shown, timer 25
  // killed, no running frame.
  void clearRunState();
  // During a run the controller forgets every breakpoint (held, as a
  // breakpoint change, while the program is being sent).
  void postClearBreakpoints();
  // The engine's notice came: the program is on the controller, and jobs
  // of the run may go out from here on.
  void programSent();
  // Jobs outside the run's own chain (breakpoint changes, values on hover)
  // wait while the program is still being sent or another transfer runs:
  // they would land between the transfer's commands.
  bool holdsRunJobs() const;
  // A breakpoint change during a run: false when it may go out now; true
  // when it is held (the send's own breakpoint job or the next poll tick
  // carries the whole set).
  bool holdBreakpointChange();
  // Sends the whole breakpoint set of a run (a change that was held).
  virtual void sendHeldBreakpoints() = 0;
  // What every reply meets first: a link failure (message, and the stop of
  // a run), a job whose answer gave way to a stop (no failure: the poll
  // polls on, and a step of the chain without its answer ends the run
  // quietly) and a reply of a run that has stopped meanwhile. True when the
  // reply has been dealt with.
  bool HandledBeforeSteps(unsigned char status, const comlink::JobReply& reply, bool belongsToRun);
  // A reply past those first tests: the poll (three items of the poll's
  // job), a refusal (stop and say which command), or the chain's next step.
  void RunStep(const QString& job, const comlink::JobReply& reply);
  virtual void onPoll(const comlink::JobReply& reply) = 0;
  virtual void onStep(const QString& job, const comlink::JobReply& reply) = 0;

  RunServices& m_services;

 private:
  QStringList m_pollJob;
  QString m_clearJob;
  bool m_bProgramSent = false;
  bool m_bBreakpointsHeld = false;
  // Execute > Stop is being carried out: its halt is a stop job.
  bool m_bUsersStop = false;
  // The commands last posted under each job name (to name a refused one).
  QHash<QString, QStringList> m_posted;
};

}  // namespace documents
