#pragma once
// A recording stand-in for the run services of the program editors: the
// posted jobs, the timer, the messages and the run state in plain fields,
// and replies built as the worker builds them (answers and their statuses).

#include "documents/RunServices.h"
#include "link/JobProtocol.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

namespace documentstest {

class FakeRunServices : public documents::RunServices {
 public:
  documents::ExecFlags Flags() override { return {running, paused, mode}; }
  bool OwnsRun() const override { return runFrame == ownFrame && runFrame != 0; }
  bool AnotherRuns() const override { return runFrame != 0 && runFrame != activeFrame; }
  bool RunFrameSet() const override { return runFrame != 0; }
  void ClaimRun() override { runFrame = activeFrame; }
  void ReleaseRun() override { runFrame = 0; }
  void BringRunToFront() override { activeFrame = runFrame ? runFrame : activeFrame; }
  void Post(const QStringList& job) override { posted.append(job); }
  // A stop job is posted as any job, and noted as a stop besides.
  void PostStop(const QStringList& job) override {
    posted.append(job);
    stops.append(job);
  }
  bool SendProgram() override {
    ++programSends;
    return linkUsable;
  }
  bool LinkTimedOut() const override { return timedOut; }
  bool TransferBusy() const override { return busy; }
  // While busy the action waits for transferEnds(), as the worker's line
  // hold keeps it.
  void WhenLineFree(std::function<void()> action) override {
    if (busy) afterTransfer.push_back(std::move(action));
    else action();
  }
  void SetPollTimer() override { timerSet = true; }
  void KillPollTimer() override { timerSet = false; }
  bool IsPollTimerSet() const override { return timerSet; }
  void SingleShot(int milliseconds, std::function<void()> callback) override {
    waits.append(milliseconds);
    pending.push_back(std::move(callback));
  }
  void Report(const QString& text, unsigned icon) override { messages.append({text, icon}); }
  QString ProgramName() const override { return programName; }

  // The transfer's last reply has returned: what waited for the line runs.
  void transferEnds() {
    busy = false;
    auto due = std::move(afterTransfer);
    afterTransfer.clear();
    for (auto& action : due) action();
  }
  // Runs the single-shot callbacks that are due.
  void fireSingleShots() {
    auto due = std::move(pending);
    pending.clear();
    for (auto& callback : due) callback();
  }
  QStringList lastJob() const { return posted.isEmpty() ? QStringList() : posted.last(); }
  QStringList jobNames() const {
    QStringList names;
    for (const QStringList& job : posted) names << job.value(0);
    return names;
  }

  bool running = false;
  bool paused = false;
  int mode = 0;
  int ownFrame = 1;
  int activeFrame = 1;
  int runFrame = 0;
  bool linkUsable = true;
  bool timedOut = false;
  bool busy = false;
  bool timerSet = false;
  int programSends = 0;
  QString programName = QStringLiteral("TEST");
  QList<QStringList> posted;
  QList<QStringList> stops;
  QList<int> waits;
  std::vector<std::function<void()>> pending;
  std::vector<std::function<void()>> afterTransfer;
  QList<QPair<QString, unsigned>> messages;
};

inline constexpr char kAck = char(comlink::JOB_STATUS_ACK);
inline constexpr char kNak = char(comlink::JOB_STATUS_NAK);

// Answer statuses of a reply.
inline QByteArray st(std::initializer_list<char> statuses) {
  return QByteArray(statuses.begin(), qsizetype(statuses.size()));
}

// A reply the chain hands itself, or the engine's notice.
inline comlink::JobReply synthetic(const QString& job) { return comlink::JobReply{job}; }

// A reply of the worker: job name, answers, and per answer its status
// (ACK when not given).
inline comlink::JobReply replyOf(const QString& job, const QStringList& answers, QByteArray statuses = {}) {
  comlink::JobReply reply{QStringList{job} + answers};
  if (statuses.isEmpty()) statuses = QByteArray(answers.size(), char(comlink::JOB_STATUS_ACK));
  reply.m_answerStatus = statuses;
  return reply;
}

}  // namespace documentstest
