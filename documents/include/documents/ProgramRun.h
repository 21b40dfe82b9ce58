#pragma once
// Running and debugging a QTV or ZRB/YKD program from its grid editor:
// Start, Pause, Stop, Single step, breakpoints, the halt and error lines,
// the power-stage report and the variable watch refresh. A chain of jobs
// whose job name is its state: each reply (OnJobReply) posts the next job.
// The chain reaches the grid through ProgramRunEditor and everything else
// through RunServices, so it runs without widgets.

#include "documents/RunChain.h"
#include "link/JobProtocol.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace documents {

// The program grid as the run sees it. Lines count from 1 (grid rows).
class ProgramRunEditor {
 public:
  virtual ~ProgramRunEditor() = default;
  virtual int LineCount() const = 0;
  // Rows whose heading is red, ascending.
  virtual QList<int> BreakpointLines() const = 0;
  virtual void ClearBreakpoints() = 0;
  virtual QString LineText(int line) const = 0;
  // Focus on the line's program cell, scrolled into view, its in-place
  // editor open (left as it is when keepOpenEditor and it is open already)
  // with the characters from..to selected.
  virtual void ShowStatement(int line, int from, int to, bool keepOpenEditor) = 0;
  virtual void MarkErrorLine(int line) = 0;
  virtual void EndEditing() = 0;
  // UM_VARWATCH_REFRESH to the variable watch when it is open.
  virtual void RefreshVarWatch() = 0;
};

class ProgramRunChain : public RunChain {
 public:
  ProgramRunChain(RunServices& services, ProgramRunEditor& editor);

  void OnExecStart() override;
  void OnExecSingleStep() override;
  void OnExecPause() override;
  void OnExecStop() override;
  void OnRemoveBreakpoints() override;

  // A row heading was clicked: the whole breakpoint set goes to a running
  // program.
  void OnBreakpointToggled();
  // UM_COMTHREAD_JOB from the worker, the engine ("AUSF_START_PROG_SEND")
  // or the commands themselves.
  void OnJobReply(unsigned char status, const comlink::JobReply& reply);

  QString m_strRunState = QStringLiteral("2");

 private:
  void sendBreakpoints(const QString& jobName);
  void sendHeldBreakpoints() override;
  bool showHalt(const comlink::JobReply& reply, bool keepOpenEditor);
  void onStep(const QString& job, const comlink::JobReply& reply) override;
  void onPoll(const comlink::JobReply& reply) override;
  void onProgramError(const comlink::JobReply& reply);
  void onSendProgram();
  void withdrawRun() override;
  // The run's state cleared as every stop clears it.
  void endRun();

  ProgramRunEditor& m_editor;
};

}  // namespace documents
