#pragma once
// What the run and debug chains of the program editors reach outside the
// editor: the worker (jobs answered to the editor's view), the application's
// Send Program command, the poll timer 25, the run state every editor shares
// (the application's m_bExecRunning, m_bExecPaused, m_nExecMode and
// m_pExecFrame) and the messages. The views wire the program's parts in
// (AppRunServices); tests put a recording fake in, so a chain runs as plain
// C++ with the replies fed in by hand.

#include "link/JobProtocol.h"
#include "link/JobReplyReceiver.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace platform {
class MdiChildFrame;
class WindowTimers;
}  // namespace platform

namespace documents {

inline constexpr int ID_TIMER_EXEC_POLL = 25;

// The run state of the application, shared by every program editor.
struct ExecFlags {
  bool& running;
  bool& paused;
  int& mode;
};

class RunServices {
 public:
  virtual ~RunServices() = default;

  virtual ExecFlags Flags() = 0;
  // The running program's frame is this editor's own frame.
  virtual bool OwnsRun() const = 0;
  // Another child's editor runs a program (the running frame is set and is
  // not the active child).
  virtual bool AnotherRuns() const = 0;
  // The running frame is set.
  virtual bool RunFrameSet() const = 0;
  // The active child becomes the running frame / no frame runs any more.
  virtual void ClaimRun() = 0;
  virtual void ReleaseRun() = 0;
  // Activates the running frame when another child is in front.
  virtual void BringRunToFront() = 0;

  // Posts one job (element 0 the job name) answered to the editor's view.
  virtual void Post(const QStringList& job) = 0;
  // Posts the stop of the running program as the worker's stop job: it
  // goes out even when the program ends right after (its window closing,
  // the program quitting), before the line closes.
  virtual void PostStop(const QStringList& job) = 0;
  // The application's Send Program command, as the run's own send (the one
  // send that hands over to the run); false when it could not go out (the
  // link is not open, or another transfer runs: the user was told).
  virtual bool SendProgram() = 0;
  // The worker's last transaction got no answer.
  virtual bool LinkTimedOut() const = 0;
  // A transfer runs (the worker's one rule): poll ticks send nothing, and
  // the run's commands wait.
  virtual bool TransferBusy() const = 0;
  // Runs the action as soon as no transfer holds the line (at once when
  // none does); never once the editor has gone.
  virtual void WhenLineFree(std::function<void()> action) = 0;

  // Timer 25 with the link's poll interval, or killed.
  virtual void SetPollTimer() = 0;
  virtual void KillPollTimer() = 0;
  virtual bool IsPollTimerSet() const = 0;
  // Calls back once after milliseconds (never blocking the thread).
  virtual void SingleShot(int milliseconds, std::function<void()> callback) = 0;

  // A message box; icon is one of platform's MB_ICON... values (0: none).
  virtual void Report(const QString& text, unsigned icon) = 0;
  // The program's name on the controller (set by the engine's send).
  virtual QString ProgramName() const = 0;
};

// The program's services for one editor view: the application object, the
// worker, the view's own timers. Replies go to the view (a JobReplyReceiver),
// never to a view that has gone.
class AppRunServices : public RunServices {
 public:
  using Poster = std::function<void(const QStringList& job)>;
  // poster / stopPoster: the editor's jobs and its stop jobs (reply target
  // the view); ownFrame: read when asked, as it is set when the view is
  // activated; onTick: the timer-25 handler.
  AppRunServices(Poster poster, Poster stopPoster, std::function<platform::MdiChildFrame*()> ownFrame,
                 std::function<void()> onTick, QObject* guard);
  ~AppRunServices() override;

  ExecFlags Flags() override;
  bool OwnsRun() const override;
  bool AnotherRuns() const override;
  bool RunFrameSet() const override;
  void ClaimRun() override;
  void ReleaseRun() override;
  void BringRunToFront() override;
  void Post(const QStringList& job) override;
  void PostStop(const QStringList& job) override;
  bool SendProgram() override;
  bool LinkTimedOut() const override;
  bool TransferBusy() const override;
  void WhenLineFree(std::function<void()> action) override;
  void SetPollTimer() override;
  void KillPollTimer() override;
  bool IsPollTimerSet() const override;
  void SingleShot(int milliseconds, std::function<void()> callback) override;
  void Report(const QString& text, unsigned icon) override;
  QString ProgramName() const override;

 private:
  Poster m_poster;
  Poster m_stopPoster;
  std::function<platform::MdiChildFrame*()> m_ownFrame;
  std::unique_ptr<platform::WindowTimers> m_timers;
  QPointer<QObject> m_guard;
  bool m_dummyRunning = false;
  bool m_dummyPaused = false;
  int m_dummyMode = 0;
};

// Ends the run under way, if any, as Execute > Stop ends it in the running
// editor (a WXP editor gets its full text back); the application's run flag
// goes in any case.
void StopRunUnderWay();

// Posts a job to the worker with the window as reply target; nothing without
// a worker.
void PostToWorker(const comlink::ReplyTarget& target, const QStringList& job);
// The same as the worker's stop job (CComThread::PostStopJob).
void PostStopToWorker(const comlink::ReplyTarget& target, const QStringList& job);

}  // namespace documents
