#pragma once
// The engine services as recording fakes: a job poster that keeps every job
// (the test feeds the replies back by hand), a status bar, an active view,
// the hand-over, the running program's view and the program list. Every
// chain of the engines runs on them as plain C++.

#include "transfer/EngineServices.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace transfertest {

class FakeJobPoster final : public transfer::JobPoster {
 public:
  bool linkUsable = true;
  bool timedOut = false;
  QList<comlink::JobRequest> posted;

  bool IsLinkUsable() const override { return linkUsable; }
  bool LastTransactionTimedOut() const override { return timedOut; }
  // A refusal the test asks for: the next posts are refused.
  bool refusePosts = false;
  bool Post(const comlink::JobRequest& request) override {
    if (refusePosts) return false;
    posted.append(request);
    return true;
  }
  // The program's rule of a transfer holding the line, as the test models
  // it (FakeServices: the busy flag).
  std::function<bool()> transferRuns;
  bool TransferRuns() const override { return transferRuns && transferRuns(); }
  int cancels = 0;
  void CancelJobInFlight() override { ++cancels; }
  int longAnswerCuts = 0;
  void CutLongAnswer() override { ++longAnswerCuts; }
  bool motionShown = false;
  bool ShowsMotion() const override { return motionShown; }
  bool stopsUnconfirmed = false;
  bool HasUnconfirmedStops() const override { return stopsUnconfirmed; }
  // The link modes as they stand, and each change with the number of jobs
  // posted before it ("block on @2").
  bool blockSend = false;
  bool readUntilLf = false;
  QStringList modeChanges;
  void SetBlockSend(bool on) override { blockSend = on; noteMode("block", on); }
  void SetReadUntilLf(bool on, qsizetype) override { readUntilLf = on; noteMode("lf", on); }
  bool programWriteOpen = false;
  void SetProgramWriteOpen(bool open) override {
    programWriteOpen = open;
    noteMode("write", open);
  }
  void noteMode(const char* mode, bool on) {
    modeChanges.append(QStringLiteral("%1 %2 @%3").arg(QLatin1String(mode), on ? "on" : "off").arg(posted.size()));
  }
};

class FakeStatusDisplay final : public transfer::StatusDisplay {
 public:
  QStringList events;  // "begin <text id> <steps>", "end"
  bool barShown = false;

  void BeginProgress(unsigned textId, int steps) override {
    events.append(QStringLiteral("begin %1 %2").arg(textId).arg(steps));
    barShown = true;
  }
  void EndProgress() override {
    events.append(QStringLiteral("end"));
    barShown = false;
  }
};

class FakeSourceLookup final : public transfer::SourceLookup {
 public:
  std::optional<transfer::DataKind> activeKind;  // the active view's kind; none: no child
  transfer::ViewSource view;
  QList<transfer::DataKind> asked;
  const std::atomic<bool>* busyProbe = nullptr;
  QList<bool> busyWhenAsked;

  std::optional<transfer::ViewSource> ActiveView(transfer::DataKind kind) override {
    asked.append(kind);
    if (busyProbe) busyWhenAsked.append(busyProbe->load());
    if (activeKind == kind) return view;
    return std::nullopt;
  }
};

struct Opened {
  transfer::DataKind kind;
  QStringList lines;
  QString programName;
};

class FakeHandOver final : public transfer::HandOver {
 public:
  QList<Opened> opened;
  void OpenReceived(transfer::DataKind kind, const QStringList& lines, const QString& programName) override {
    opened.append({kind, lines, programName});
  }
};

class FakeExecutionNotice final : public transfer::ExecutionNotice {
 public:
  bool waiting = false;
  QStringList notices;
  bool IsExecutionWaiting() const override { return waiting; }
  // The send starting is the one the run posted.
  bool runSend = false;
  bool IsRunSend() const override { return runSend; }
  bool NotifyExecutionView(const QString& job) override {
    notices.append(job);
    return true;
  }
  int executionEnds = 0;
  void EndExecution() override {
    waiting = false;
    ++executionEnds;
  }
  QString programName;
  void SetProgramName(const QString& name) override { programName = name; }
};

class FakeProgramPicker final : public transfer::ProgramPicker {
 public:
  QQueue<std::optional<QStringList>> answers;
  QList<std::pair<unsigned, int>> asked;
  std::optional<QStringList> PickNames(unsigned titleId, int listKind) override {
    asked.append({titleId, listKind});
    return answers.isEmpty() ? std::nullopt : answers.dequeue();
  }
  // Names the user types, in order; unscripted, the proposal is taken.
  QQueue<std::optional<QString>> programNames;
  QStringList proposedNames;
  std::optional<QString> AskProgramName(const QString& proposed) override {
    proposedNames.append(proposed);
    return programNames.isEmpty() ? std::optional<QString>(proposed) : programNames.dequeue();
  }
};

struct FakeServices {
  FakeJobPoster jobs;
  FakeStatusDisplay status;
  FakeSourceLookup sources;
  FakeHandOver handOver;
  FakeExecutionNotice execution;
  FakeProgramPicker picker;
  std::atomic<bool> busy{false};
  transfer::EngineServices services{jobs, status, sources, handOver, execution, picker, busy};
  FakeServices() {
    jobs.transferRuns = [this] { return busy.load(); };
  }
};

// A reply as the worker sends it: the job name, the answers, and every
// answer's status (ACK unless given).
inline comlink::JobReply replyOf(const QString& job, const QStringList& answers,
                                 const QByteArray& statuses = {}) {
  comlink::JobReply reply{job};
  reply.append(answers);
  reply.m_answerStatus = statuses.isEmpty() ? QByteArray(answers.size(), char(comlink::JOB_STATUS_ACK))
                                            : statuses;
  return reply;
}

}  // namespace transfertest
