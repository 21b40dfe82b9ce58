#pragma once
// The engine services of the running program: thin adapters over the main
// frame (answering window, status bar, active view), the worker (posting,
// link state), the application object (busy flag, hand-over fields, File >
// New, the running program's frame) and CDlgRecProgram.

#include "transfer/EngineServices.h"

#include <QPointer>

#include <functional>
#include <memory>

class CMainFrame;
class CTavriloCommApp;

namespace comlink {
class CComThread;
}

namespace transfer {

class FrameJobPoster final : public JobPoster {
 public:
  FrameJobPoster(CMainFrame* frame, comlink::CComThread* worker) : m_frame(frame), m_worker(worker) {}
  bool IsLinkUsable() const override;
  bool LastTransactionTimedOut() const override;
  bool Post(const comlink::JobRequest& request) override;
  bool TransferRuns() const override;
  void CancelJobInFlight() override;
  void CutLongAnswer() override;
  bool ShowsMotion() const override;
  bool HasUnconfirmedStops() const override;
  QStringList UnconfirmedStopsHere() const override;
  void SetBlockSend(bool on) override;
  void SetReadUntilLf(bool on, qsizetype expectedBytes) override;
  void SetProgramWriteOpen(bool open) override;
  void EndTextAnswerListening() override;

 private:
  QPointer<CMainFrame> m_frame;
  comlink::CComThread* m_worker;
};

class FrameStatusDisplay final : public StatusDisplay {
 public:
  explicit FrameStatusDisplay(CMainFrame* frame) : m_frame(frame) {}
  void BeginProgress(unsigned textId, int steps) override;
  void EndProgress() override;

 private:
  QPointer<CMainFrame> m_frame;
};

class ActiveViewLookup final : public SourceLookup {
 public:
  explicit ActiveViewLookup(CMainFrame* frame) : m_frame(frame) {}
  std::optional<ViewSource> ActiveView(DataKind kind) override;

 private:
  QPointer<CMainFrame> m_frame;
};

class AppHandOver final : public HandOver {
 public:
  explicit AppHandOver(CTavriloCommApp& app) : m_app(app) {}
  void OpenReceived(DataKind kind, const QStringList& lines, const QString& programName) override;
  void OpenRescued(DataKind kind, const QStringList& lines, const QString& programName) override;

 private:
  CTavriloCommApp& m_app;
};

class AppExecutionNotice final : public ExecutionNotice {
 public:
  explicit AppExecutionNotice(CTavriloCommApp& app) : m_app(app) {}
  bool IsExecutionWaiting() const override;
  bool NotifyExecutionView(const QString& job) override;
  bool IsRunSend() const override;
  void EndExecution() override;
  void SetProgramName(const QString& name) override;

 private:
  // Runs the action once no transfer holds the line (at once without a
  // worker).
  void afterTransfer(std::function<void()> action);

  CTavriloCommApp& m_app;
};

class DialogProgramPicker final : public ProgramPicker {
 public:
  explicit DialogProgramPicker(CMainFrame* frame) : m_frame(frame) {}
  std::optional<QStringList> PickNames(unsigned titleId, int listKind) override;
  std::optional<QString> AskProgramName(const QString& proposed) override;

 private:
  QPointer<CMainFrame> m_frame;
};

// All of them, for one main frame and worker.
class QtEngineServices {
 public:
  QtEngineServices(CTavriloCommApp& app, CMainFrame* frame, comlink::CComThread* worker);
  EngineServices& Services() { return m_services; }

 private:
  FrameJobPoster m_jobs;
  FrameStatusDisplay m_status;
  ActiveViewLookup m_sources;
  AppHandOver m_handOver;
  AppExecutionNotice m_execution;
  DialogProgramPicker m_picker;
  EngineServices m_services;
};

}  // namespace transfer
