/*
 * Ties an editor's program run to the application object, the link's worker thread and a poll
 * timer. The run flags and the frame that owns the run live in the application, so editors in
 * different child windows see the same run. Jobs leave through the two posters given at
 * construction; PostToWorker and PostStopToWorker are free functions that reach the worker thread.
 * Without an application, the queries on the run and the link answer false.
 */
#include "documents/RunServices.h"

#include "link/ComThread.h"
#include "platform/UserDialogs.h"
#include "platform/WindowTimers.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "shell/TavriloCommApp.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace documents {
namespace {

constexpr int kDefaultPollMs = 500;

CTavriloCommApp* app() { return CTavriloCommApp::instance(); }

platform::MdiChildFrame* activeChild() {
  platform::MdiFrame* frame = app() ? app()->GetMainWnd() : nullptr;
  return frame ? frame->MDIGetActive() : nullptr;
}

const comlink::CComThread* worker() { return app() ? app()->m_pComThread : nullptr; }

}  // namespace

void PostToWorker(const comlink::ReplyTarget& target, const QStringList& job) {
  comlink::CComThread* thread = app() ? app()->m_pComThread : nullptr;
  // With no thread or an empty job nothing is posted and the caller is not told, so it cannot
  // count on a reply.
  if (!thread || job.isEmpty()) return;
  thread->PostJob(target, std::make_unique<comlink::JobRequest>(job));
}

void PostStopToWorker(const comlink::ReplyTarget& target, const QStringList& job) {
  comlink::CComThread* thread = app() ? app()->m_pComThread : nullptr;
  if (!thread || job.isEmpty()) return;
  thread->PostStopJob(target, std::make_unique<comlink::JobRequest>(job));
}

AppRunServices::AppRunServices(Poster poster, Poster stopPoster, std::function<platform::MdiChildFrame*()> ownFrame,
                               std::function<void()> onTick, QObject* guard)
    : m_poster(std::move(poster)),
      m_stopPoster(std::move(stopPoster)),
      m_ownFrame(std::move(ownFrame)),
      m_timers(std::make_unique<platform::WindowTimers>([tick = std::move(onTick)](int id) {
        if (id == ID_TIMER_EXEC_POLL) tick();
      })),
      m_guard(guard) {}

AppRunServices::~AppRunServices() = default;

ExecFlags AppRunServices::Flags() {
  if (CTavriloCommApp* a = app()) return {a->m_bExecRunning, a->m_bExecPaused, a->m_nExecMode};
  return {m_dummyRunning, m_dummyPaused, m_dummyMode};
}

// The editor is judged by its own frame here, while AnotherRuns and ClaimRun look at the active
// child. With the run in frame A and child B in front, the editor in A still owns the run and
// AnotherRuns is true as well. The test for a null own frame keeps it from matching an empty run
// frame.
bool AppRunServices::OwnsRun() const {
  platform::MdiChildFrame* own = m_ownFrame();
  return app() && own && app()->m_pExecFrame == own;
}

bool AppRunServices::AnotherRuns() const {
  return app() && app()->m_pExecFrame && app()->m_pExecFrame != activeChild();
}

bool AppRunServices::RunFrameSet() const { return app() && app()->m_pExecFrame; }

void AppRunServices::ClaimRun() {
  if (app()) app()->m_pExecFrame = activeChild();
}

void AppRunServices::ReleaseRun() {
  if (app()) app()->m_pExecFrame = nullptr;
}

void AppRunServices::BringRunToFront() {
  platform::MdiFrame* frame = app() ? app()->GetMainWnd() : nullptr;
  platform::MdiChildFrame* running = app() ? app()->m_pExecFrame.data() : nullptr;
  if (frame && running && frame->MDIGetActive() != running) frame->ActivateChild(running);
}

void AppRunServices::Post(const QStringList& job) { m_poster(job); }

void AppRunServices::PostStop(const QStringList& job) { m_stopPoster(job); }

bool AppRunServices::SendProgram() {
  CTavriloCommApp* a = app();
  if (!a || !a->hooks().IsLinkUsable()) {
    // The command itself tells the user that the link is not open.
    if (a) a->OnSendProgram();
    return false;
  }
  // The transfer under way is the user's own: it neither carries this
  // run's program nor hands over to it, so the run does not start.
  if (a->hooks().RefuseWhileTransferRuns()) return false;
  // Only this send belongs to the run.
  const QScopedValueRollback<bool> runSend(a->m_bSendForRun, true);
  // The flag holds during this call and then returns to its earlier value, on an exception too.
  // The result true means that the command was issued, not that the program has arrived.
  a->OnSendProgram();
  return true;
}

bool AppRunServices::LinkTimedOut() const { return worker() && worker()->State().m_bTimedOut; }

bool AppRunServices::TransferBusy() const { return worker() && worker()->TransferRuns(); }

void AppRunServices::WhenLineFree(std::function<void()> action) {
  comlink::CComThread* thread = app() ? app()->m_pComThread : nullptr;
  if (!thread) {
    // Without a thread there is no line to wait for, so the action runs at once, inside this call.
    action();
    return;
  }
  thread->RunWhenLineFree([guard = m_guard, action = std::move(action)] {
    // The action may come due long after the request, so the guard is tested at that moment and
    // not when the action is queued.
    if (guard) action();
  });
}

void AppRunServices::SetPollTimer() {
  m_timers->SetTimer(ID_TIMER_EXEC_POLL, worker() ? worker()->State().m_nPollIntervalMs : kDefaultPollMs);
}

void AppRunServices::KillPollTimer() { m_timers->KillTimer(ID_TIMER_EXEC_POLL); }

bool AppRunServices::IsPollTimerSet() const { return m_timers->IsSet(ID_TIMER_EXEC_POLL); }

void AppRunServices::SingleShot(int milliseconds, std::function<void()> callback) {
  QObject* guard = m_guard.data();
  if (!guard) return;
  // The guard is the timer's context object: if it is destroyed before the time is up, Qt drops
  // the callback.
  QTimer::singleShot(milliseconds, guard, std::move(callback));
}

void AppRunServices::Report(const QString& text, unsigned icon) {
  platform::AfxMessageBox(text, platform::MB_OK | icon | platform::MB_REPORT);
}

QString AppRunServices::ProgramName() const { return app() ? app()->m_strProgramName : QString(); }

}  // namespace documents
