#pragma once
// Running and debugging a QTV or ZRB/YKD program from its grid editor:
// Start, Pause, Stop, Single step, breakpoints, the halt and error lines,
// the power-stage report and the variable watch refresh. A chain of jobs
// whose job name is its state: each reply (OnJobReply) posts the next job.
// The chain reaches the grid through ProgramRunEditor and everything else
// through RunServices, so it runs without widgets.

#include "documents/RunServices.h"
#include "link/JobProtocol.h"

#include <QHash>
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

class ProgramRunChain {
 public:
  ProgramRunChain(RunServices& services, ProgramRunEditor& editor);

  // Commands of the Execute menu.
  void OnExecStart();
  void OnExecSingleStep();
  void OnExecPause();
  void OnExecStop();
  void OnRemoveBreakpoints();
  bool CanStart() const;
  bool CanPause() const;
  bool CanStop() const;
  bool CanShowVariables() const;
  // While a step is under way the Single step key is swallowed.
  bool SwallowsSingleStepKey() const;
  // Timer 25 is set.
  bool IsPolling() const { return m_services.IsPollTimerSet(); }

  // Timer 25.
  void OnTimer();
  // A row heading was clicked: the whole breakpoint set goes to a running
  // program.
  void OnBreakpointToggled();
  // UM_COMTHREAD_JOB from the worker, the engine ("AUSF_START_PROG_SEND")
  // or the commands themselves.
  void OnJobReply(unsigned char status, const comlink::JobReply& reply);
  // The view closes: a run of its own ends on the controller ("DESTROY").
  void OnViewClosing();

  bool m_bHaltShown = true;
  QString m_strRunState = QStringLiteral("2");

 private:
  void post(const QStringList& job);
  void sendBreakpoints(const QString& jobName);
  void clearRunState();
  bool showHalt(const comlink::JobReply& reply, bool keepOpenEditor);
  void onPoll(const comlink::JobReply& reply);
  void onProgramError(const comlink::JobReply& reply);
  void onSendProgram();
  void stopWithMessage(const QString& text);
  QString refusedCommand(const comlink::JobReply& reply) const;

  RunServices& m_services;
  ProgramRunEditor& m_editor;
  // The commands last posted under each job name (to name a refused one).
  QHash<QString, QStringList> m_posted;
};

}  // namespace documents
