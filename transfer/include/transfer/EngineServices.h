#pragma once
// What the transfer engines need of the rest of the program, as small
// interfaces: posting jobs (and reading the link's state), the status bar,
// the source of a send (the active view), the hand-over of received data to
// a new document, the end-of-send notice to a program run, and the program
// list. The program wires Qt adapters over the main frame, the application
// object and the worker (QtEngineServices.h); tests put fakes in, so every
// chain runs as plain C++ with the replies fed in by hand.
//
// Message boxes and file dialogs go through platform::UserDialogs, which
// tests script the same way.

#include "link/JobProtocol.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace transfer {

// The worker as the engines see it. Every job is answered to the main
// frame, which passes the reply back to the engine by its family marker.
class JobPoster {
 public:
  virtual ~JobPoster() = default;
  // A command can go out: the serial port is open or the link is TCP.
  virtual bool IsLinkUsable() const = 0;
  // The worker's last transaction ended without an answer (read inside a
  // reply, it tells about that reply's last command).
  virtual bool LastTransactionTimedOut() const = 0;
  // Posts one job of the transfer: element 0 the job name, then the
  // commands. The transfer holds the line while its jobs are answered, so
  // nothing else goes out between them. False when the job was refused
  // (nothing will answer it): the chain ends there.
  virtual bool Post(const comlink::JobRequest& request) = 0;
  // The program's one rule of "a transfer runs" (the worker's): the busy
  // flag is set or a transfer's job awaits its reply. A second transfer
  // is refused while it holds.
  virtual bool TransferRuns() const = 0;
  // The user ends the transfer: the job in flight stops after the command
  // being answered and replies what it got (JobReply::m_bCancelled).
  virtual void CancelJobInFlight() = 0;
  // The user ends the transfer while a job of one command is in flight: a
  // long answer being read for it (a program receive) is cut at once, and
  // the job replies as cancelled; any other command goes whole.
  virtual void CutLongAnswer() = 0;
  // One of the program's panels shows an axis moving: a program send is
  // refused meanwhile.
  virtual bool ShowsMotion() const = 0;
  // A stop the user gave has not been confirmed by the controller: the axis
  // may still run, so a program send is refused as beside a moving axis.
  virtual bool HasUnconfirmedStops() const { return false; }
  // Those stops, one item per address and link, for the refusal.
  virtual QStringList UnconfirmedStopsHere() const { return {}; }
  // The ZRB/YKD program modes of the link (a command sent in 32-byte
  // pieces; an answer read until LF), queued with the jobs: they take
  // effect between the jobs posted before and after.
  virtual void SetBlockSend(bool on) = 0;
  // expectedBytes: the size the answer read until LF is announced to have.
  virtual void SetReadUntilLf(bool on, qsizetype expectedBytes = 0) = 0;
  // The controller takes every frame as text of the program being written
  // (true: from an announcement's "O" until the text is through): a stop of
  // a moving axis posted meanwhile ends the write the family's cancel way
  // (or, for a text that travels as one frame, waits for that frame) and
  // goes out once the write is closed (false), instead of landing in the
  // program. Called from the reply handler that opens or closes it.
  virtual void SetProgramWriteOpen(bool open) = 0;
  // The program is sent again: the link no longer holds the next command
  // back for the late answer of a text it reported unanswered.
  virtual void EndTextAnswerListening() {}
};

// Pane 0 of the status bar and the progress bar over pane 1.
class StatusDisplay {
 public:
  virtual ~StatusDisplay() = default;
  // Pane 0 takes the text of textId; a progress bar over pane 1 runs from
  // 1 to steps (taken modulo 65536, as the bar's bounds are 16-bit) in
  // steps of 1. The worker steps it after every command while the busy flag
  // is set.
  virtual void BeginProgress(unsigned textId, int steps) = 0;
  // The progress bar goes; pane 0 says "Ready".
  virtual void EndProgress() = 0;
};

// What a send reads, and the document a receive opens.
enum class DataKind { Program, Parameters, Registers, TextRegisters };

// The values of the active view: column 1 of rows 1 to the row count
// minus 1.
struct ViewSource {
  QStringList values;
  int parametersPerSet = 0;  // parameter views: rows of one axis set
  QString title;             // the child frame's window text (programs)
};

class SourceLookup {
 public:
  virtual ~SourceLookup() = default;
  // The active MDI child's active view when it is the view of that kind
  // of data (program, parameter, register or text-register view); nothing
  // otherwise, and the send asks for a file.
  virtual std::optional<ViewSource> ActiveView(DataKind kind) = 0;
};

class HandOver {
 public:
  virtual ~HandOver() = default;
  // Fills the application's transfer array, sets the kind's received flag
  // (and the program name) and runs File > New of the kind; returns once
  // the new view has taken the lines.
  virtual void OpenReceived(DataKind kind, const QStringList& lines, const QString& programName = {}) = 0;
  // A program that exists nowhere else any more (deleted on the controller
  // and not sent back): opened as received, and counted as unsaved, so
  // that closing its window or the program asks to save it.
  virtual void OpenRescued(DataKind kind, const QStringList& lines, const QString& programName) {
    OpenReceived(kind, lines, programName);
  }
};

// What a program send hands over at its end goes out only after the send's
// last command: the program delivers the notice and ends the run once no
// transfer holds the line any more.
class ExecutionNotice {
 public:
  virtual ~ExecutionNotice() = default;
  // A program is being run from an editor view and that view's frame is
  // still open.
  virtual bool IsExecutionWaiting() const = 0;
  // Delivers the one-item reply {job} with status 0 to the active view of
  // the running program's frame; false when there is no such view.
  virtual bool NotifyExecutionView(const QString& job) = 0;
  // The program send starting now is the one a run's Start or Single step
  // posted. Only that send hands over to the run, stores the name the run
  // starts, and ends the run when it fails; any other send is the user's own.
  virtual bool IsRunSend() const = 0;
  // The run's own program send failed or was cancelled: the run will not
  // start, and the application's run flag goes.
  virtual void EndExecution() = 0;
  // The name the run's program send stores the program under (the one
  // typed into the name dialog): the run starts the program by this name
  // once the send has ended.
  virtual void SetProgramName(const QString& name) = 0;
};

// The controller program list (CDlgRecProgram) as the engines use it.
class ProgramPicker {
 public:
  virtual ~ProgramPicker() = default;
  // Lists the programs (listKind 0), registers (1) or text registers (2)
  // on the controller under the caption titleId; the names chosen, or
  // nothing when the user cancelled or the link failed.
  virtual std::optional<QStringList> PickNames(unsigned titleId, int listKind) = 0;
  // The name a program is stored under on the controller (CDlgProgName,
  // proposing proposed); nothing when the user cancelled.
  virtual std::optional<QString> AskProgramName(const QString& proposed) = 0;
};

// Everything an engine reaches, handed over once the main frame exists.
struct EngineServices {
  JobPoster& jobs;
  StatusDisplay& status;
  SourceLookup& sources;
  HandOver& handOver;
  ExecutionNotice& execution;
  ProgramPicker& picker;
  // The application's transfer-busy flag (the worker reads it).
  std::atomic<bool>& busy;
};

}  // namespace transfer
