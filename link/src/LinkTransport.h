#pragma once
// The two roads to a controller, a serial line and a TCP connection, behind
// one small interface: write, read until the frame is complete with a
// deadline, drain stale input, close. Framing and answer cutting stay in
// CComPort; each transport handles its own device's faults in its own file.
//
// A transaction runs on the descriptor itself: one write, then poll and read
// into the caller's reused buffer, with no Qt buffering or notifier work in
// between. Between transactions a watcher on the worker's event loop (the
// serial port's own, or the QTcpSocket) watches the descriptor: whatever the
// peer sends then is read and dropped, holding at most kIdleHoldLimit bytes
// at a time,
// and a hang-up or a closing peer closes the transport and is told once.
//
// A transaction that did not end at its answer's end mark (timed out, cut
// off, given up, garbled) leaves the line out of step: its answer may still
// come, after the next command has gone out, and would pass for that
// command's. The next drain therefore first waits until the line has been
// quiet for a settle time, dropping what comes meanwhile, before the
// command goes out.

#include "link/Frames.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace comlink::detail {

enum class ReadEnd { Complete, TimedOut, Aborted, Closed, Overflow };

// How handing a frame's bytes to the line ended: all taken, or given up
// because the line took nothing for a whole stall time, or the abort flag,
// or the device went away.
enum class WriteEnd { Whole, Stalled, Aborted, Closed };

// The pace at which the line takes a frame, measured while it is written.
// What the line has taken is what was handed to the device less what its
// transmit queue still holds. A device that keeps its queue out of sight
// (a pseudo-terminal reports an empty queue and still holds many kilobytes
// for a slow reader; some adapters do the same) is known by pushing back:
// once it has filled, it takes bytes only as fast as the line does, so the
// bytes it took over the time are the line's pace, and the line cannot
// have taken more than that pace allows over the frame's time so far. No
// pace is more than the line's nominal rate.
class LinePace {
 public:
  // No line is taken to go slower than 1/kSlowestShare of its nominal rate.
  static constexpr qint64 kSlowestShare = 16;
  // A new frame; the line's nominal rate (0: none) stands in for a pace
  // not measured yet.
  void Begin(qint64 nominalBytesPerSecond);
  // The device took this many more bytes; queued is its transmit queue now.
  void Handed(qsizetype bytes, int queued);
  // The device refused more bytes: it is full.
  void PushedBack();
  void SawQueue(int queued);
  qsizetype HandedBytes() const { return m_handed; }
  // Bytes the line has taken by now. Where the device hides its queue this
  // is an estimate: never more than the pace (the nominal rate until one
  // is measured) carries in the time since the first byte was handed,
  // since no line takes bytes faster than that.
  qsizetype TakenBytes() const;
  // Bytes a second the line takes, never more than the nominal rate; 0
  // while not known (the device has not pushed back long enough to tell).
  qint64 BytesPerSecond() const;
  // The time the line needs for this many bytes at its pace (the nominal
  // rate until measured); 0 when neither is known.
  qint64 MsFor(qsizetype bytes) const;
  // How much longer than a time-out a device that hides its queue may take
  // nothing while the line still takes: once full, it shows room again
  // only after the line has taken a share of what it holds (the most it
  // took at once after a push-back), which needs this long at the pace.
  qint64 HiddenTakeMs() const;
  // The measured pace, else the nominal rate (0: neither).
  qint64 PaceOrNominal() const;
  // Where the device hides its queue and showed no pace (it took every
  // byte handed without pushing back), how slowly the far end reads is
  // not known: how much longer, from now, the bytes handed need if the far
  // end reads them at 1/share of the nominal rate, counted from the first
  // byte handed. 0 where a pace or the queue was seen, or no rate is known.
  qint64 UnseenReaderMs(qint64 share) const;

 private:
  // The first bytes after a push-back fill room the device itself frees
  // as it moves what it holds inward, not room the line made: the pace is
  // measured from a push-back this long after the first one.
  static constexpr qint64 kSettleInMs = 500;
  static constexpr qint64 kShortestMeasureMs = 300;
  qint64 PaceSinceFull() const;
  QElapsedTimer m_since;
  qint64 m_nominal = 0;
  qsizetype m_handed = 0;
  int m_queued = 0;
  // The queue is seen: the device counts what it holds.
  bool m_queueSeen = false;
  // When the first byte was handed (-1: none yet).
  qint64 m_firstHandedMs = -1;
  // The first push-back, and the last take.
  qint64 m_fullSinceMs = -1;
  qsizetype m_handedAtFull = 0;
  qint64 m_lastTakeMs = 0;
  // The push-back the pace is measured from, once the device has settled
  // in (-1: not yet), and the bytes handed then.
  qint64 m_measureFromMs = -1;
  qsizetype m_handedAtMeasure = 0;
  // Bytes handed since the device last pushed back, and the most of them.
  bool m_full = false;
  qsizetype m_burst = 0;
  qsizetype m_largestBurst = 0;
};

// Which arrivals of an answer restart its wait's time-out: the answer's
// first bytes, then each run of `stride` bytes since the last restart. The
// bytes of a chunk beyond a run count towards nothing: every restart asks
// for a whole run after it.
class ArrivalRestarts {
 public:
  explicit ArrivalRestarts(qsizetype stride) : m_stride(stride) {}
  // This many of the answer's bytes came; true when they restart the wait.
  bool Arrived(qsizetype bytes);

 private:
  qsizetype m_stride;
  qsizetype m_since = 0;
  bool m_begun = false;
};

struct ReadRules {
  // True once the received bytes hold what the caller waits for.
  std::function<bool(const QByteArray&)> complete;
  // More bytes read than this in the transaction, line noise included:
  // Overflow (nothing beyond limit + 1 is read).
  qsizetype limit = 0;
  // The answer is a frame that begins at its STX: the bytes before it are
  // dropped as they arrive (counted as stray), and `complete` and `onChunk`
  // see only the frame's own bytes.
  bool fromStx = false;
  // When not 0, arrivals of the answer's own bytes move the deadline to
  // now + this, but never past `overall`: a peer that trickles cannot hold
  // the link longer. Line noise before the STX moves nothing.
  int restartMsOnData = 0;
  // Which arrivals move it: the answer's first bytes, then each run of this
  // many bytes counted since it last moved (0 or 1: every arrival). A peer
  // that brings fewer within a time-out ends the wait at the time-out.
  qsizetype restartAfterBytes = 0;
  QDeadlineTimer overall{QDeadlineTimer::Forever};
  // Ends the wait as abort does, for this read only (a user's stop); asked
  // once per slice of the wait.
  std::function<bool()> cancel;
  // Told of every chunk as it arrives (relay and progress).
  std::function<void(const QByteArray& chunk)> onChunk;
  // Only what has come by the deadline is wanted: its passing completes
  // the read instead of timing it out.
  bool takeWhatHasCome = false;
};

// What a peer sent, counted by the link itself.
struct InputCounters {
  qint64 receivedBytes = 0;  // every byte read from the peer
  qint64 droppedBytes = 0;   // read outside an answer and thrown away
  qint64 peakHeldBytes = 0;  // most bytes held at once between transactions
  qint64 strayBytes = 0;     // read before an answer's STX and dropped (in droppedBytes too)
  qint64 lateBytes = 0;      // came while the line settled after a failed transaction, dropped
                             // (in droppedBytes too)
  qint64 trailingBytes = 0;  // came after an answer's end mark in the same read, dropped (in
                             // droppedBytes too)
};

class LinkTransport {
 public:
  // Peer input held between transactions (read at once, or in the
  // socket's read buffer).
  static constexpr qsizetype kIdleHoldLimit = 4096;
  // A drain before a command stops after this many bytes or this long, so
  // that a command always starts, even while the peer floods.
  static constexpr qint64 kDrainByteLimit = 1024 * 1024;
  static constexpr int kDrainTimeMs = 20;

  LinkTransport();
  virtual ~LinkTransport();
  LinkTransport(const LinkTransport&) = delete;
  LinkTransport& operator=(const LinkTransport&) = delete;

  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  // Drops what the peer has sent and nobody asked for (held by the watcher,
  // then waiting on the descriptor), bounded in bytes and time. When the
  // line is out of step and settleMs is not 0, first waits until nothing
  // has come for settleMs (counted from the failure or the last arrival,
  // whichever is later), at most twice settleMs, then the command goes out
  // whatever the peer does; a line that did not fall quiet by then stays
  // out of step, owing what is not known (Unquiet). With settleMs 0 (a
  // stop that must go out at once) the line stays out of step for the
  // command after.
  // False when the device cannot be used.
  bool Drain(int settleMs, const std::atomic<bool>& abort);
  // The transaction did not end at its answer's end mark: the next drain
  // lets the line settle. Reads that end without their answer mark it
  // themselves.
  // On a line in step that is one answer frame owed (none when the answer
  // had begun, AnswerFrameBegun: the rest of it can never read as a
  // frame); on a line out of step already, how many is no longer known.
  void MarkOutOfStep(bool answerBegun = false);
  // More may be owed than one command's answer (an exchange of several
  // frames that did not get all of them, two answers in one read).
  void MarkOutOfStepUncounted();
  // Nothing that came before belongs to the next command: a fresh
  // connection, a port reopened at another rate, or a command that asks
  // again what the one whose answer is missing asked.
  void ForgetOutOfStep() {
    m_bOutOfStep = false;
    m_owed = Owed::Unknown;
    m_owedAnswer.reset();
    m_bUnquiet = false;
    m_owedFrame.clear();
  }
  // The last settle ended at its bound while the peer still sent: the line
  // carries frames nobody asked for, and stays out of step until a settle
  // finds it quiet (or nothing of the old line counts any more).
  bool Unquiet() const { return m_bUnquiet; }
  // What the line owes is answers of this one frame alone, at most `count`
  // of them (it went out that many times and was not answered each time):
  // whatever answer comes is that frame's, from whichever time it went.
  void MarkOwedByFrame(const QByteArray& frame, size_t count);
  // The frame whose answers alone the line owes (empty: nothing owed, or
  // not only one frame's answers).
  const QByteArray& OwedFrame() const { return m_owedFrame; }
  // The line owes the answer of the frame that put it out of step, and
  // nothing has gone out after that frame: until `until`, the first whole
  // answer frame (ending as `end` says) that comes while the line is idle
  // or settles is that frame's answer. It is handed to onOwedAnswer and the
  // line is in step again. A settle before the next command waits for it
  // up to `until` (a stop still cuts in: settleGivesWay).
  void AwaitOwedAnswer(FrameEnd end, QDeadlineTimer until);
  // The owed answer is awaited now: nothing has gone out since, and its
  // time has not run out.
  bool AwaitsOwedAnswer() const { return OwedAnswerAwaited(); }
  // Until when it is awaited (expired when it is not).
  QDeadlineTimer OwedAnswerUntil() const { return OwedAnswerAwaited() ? m_owedAnswer->until : QDeadlineTimer(); }
  // What of it has come so far (its frame begun while the line was idle).
  QByteArray OwedAnswerSoFar() const { return m_owedAnswer ? m_owedAnswer->collected : QByteArray(); }
  std::function<void(const QByteArray& frame)> onOwedAnswer;
  // Asked in every slice of a settle that waits for an owed answer: true
  // ends that wait; the settle then lasts as one without it would (quiet
  // for its time), and an answer that comes meanwhile is still the owed
  // one.
  std::function<bool()> owedAnswerGivesWay;
  bool OutOfStep() const { return m_bOutOfStep; }
  // How many answer frames may still come before the next command's: 0 in
  // step, or after one command whose answer had begun; 1 after one command
  // of whose answer no STX had come; at most that many where only one
  // frame's answers are owed (MarkOwedByFrame); none when not known (a
  // stray STX, a line that did not fall quiet, more than one command).
  std::optional<size_t> OwedAnswers() const;
  // Keeps the answer frame at the start of `received` (frameLength bytes)
  // and drops, counted, what came after it in the same read.
  void DropAfterFrame(QByteArray& received, qsizetype frameLength);
  // The descriptor transactions read and write (-1 when closed).
  virtual int Descriptor() const = 0;
  // A line out of step where nothing has come since its last frame went
  // out (nothing held or waiting unread either, no text's answer awaited)
  // settles counting its silence from that frame: once quietMs have passed
  // since it (at once where they have), it is in step. Otherwise, or where
  // something comes meanwhile, it settles as Drain does (a stop cuts it:
  // settleGivesWay). Returns whether the line is in step.
  bool SettleIfQuiet(int quietMs, const std::atomic<bool>& abort);

  // Hands all bytes to the device, at most until the deadline. False when
  // not everything went out.
  bool Write(const QByteArray& bytes, QDeadlineTimer deadline, const std::atomic<bool>& abort);

  // ---- Frames ----
  // A frame, once begun, is never followed by another frame before it is
  // complete: its bytes are handed whole, however long the line takes them,
  // as long as it takes some before stallMs pass with nothing taken. Only
  // then (or on the abort flag) is the frame given up (AbandonFrame), and
  // its end mark is owed to the line: it goes out before any later frame.
  //
  // Hands the bytes to the device, waiting while it is full; the line's
  // pace is measured on the way (when one is given: a short frame of a
  // command needs none, and skips asking the device for its queue). What
  // was handed is added to *handed when given.
  WriteEnd WriteTaken(const QByteArray& bytes, int stallMs, const std::atomic<bool>& abort, LinePace* pace,
                      qsizetype* handed = nullptr);
  // After the last byte of a frame: waits until the line has taken it all
  // (the transmit queue is empty and, where the queue is hidden, the
  // measured pace has had the time for it), or the answer has begun.
  // hiddenQueue: also wait for what a device that hides its queue may
  // still hold (by the pace), not only for its counted queue.
  WriteEnd WaitTaken(int stallMs, const std::atomic<bool>& abort, LinePace& pace, bool hiddenQueue);
  // Gives the frame up: ends what of it the device holds with endMark, so
  // that the peer sees a frame ended early rather than taking the next
  // frame into it. Nothing handed to the device is dropped: the end mark
  // goes behind it. What of endMark the device does not take within
  // stallMs stays owed. framePace, when given, is the frame's: the mark
  // follows what the device may still hold of it, at its pace.
  void AbandonFrame(const QByteArray& endMark, int stallMs, const std::atomic<bool>& abort,
                    const LinePace* framePace = nullptr);
  // Before a new frame: hands the device what it has not taken of the end
  // mark a given-up frame owes. False when the device still does not take
  // it (the new frame must not go).
  bool PayOwedEnd(int stallMs, const std::atomic<bool>& abort);
  // An end mark is owed until the line has taken it (the device's queue
  // empty and, where it hides it, the line's pace has had the time).
  bool OwesEnd();
  // A port opened on another device or at another rate, or a new
  // connection: nothing of the old line is owed on it.
  void ForgetOwedEnd();
  // Bytes written and not yet sent, as the device counts them (0 where it
  // does not tell).
  virtual int QueuedOutput() const;
  // The rate at which the line can take bytes at most (0: not known).
  virtual qint64 NominalBytesPerSecond() const { return 0; }
  // Reads until the rules call the bytes complete, the deadline passes, the
  // limit is exceeded, the abort flag (or the rules' cancel flag) is set or
  // the device goes away (Closed: the transport has closed itself and told
  // onLost).
  ReadEnd ReadUntil(QByteArray& received, QDeadlineTimer deadline, const ReadRules& rules,
                    const std::atomic<bool>& abort);

  const InputCounters& Counters() const { return m_counters; }
  // Asked in every slice of a settle: true ends it at once, the line still
  // out of step, and the drain fails, so that its command does not go out
  // (a stop waits).
  std::function<bool()> settleGivesWay;
  // Told once when the device goes away by itself (hang-up, adapter pulled,
  // peer closed); the transport is closed by then.
  std::function<void()> onLost;

  // ---- The program's end ----
  // From now on every wait on the device (a write the line is slow to take,
  // an end mark owed, the wait for the line to take a frame, a read, a
  // settle) ends by then as the abort flag ends it: the end has a bound
  // that no write may run past, whatever the line does inside one.
  void SetEndBy(QDeadlineTimer endBy) { m_endBy = endBy; }
  // The last close: waits until the device has sent what it was handed,
  // at most until `until`, then closes without waiting longer and without
  // dropping any of it. False when the device still held some then (it may
  // still go out; the program cannot know).
  virtual bool CloseBy(QDeadlineTimer until) = 0;

 protected:
  // One write attempt on the descriptor (-1 and errno as write(2)).
  virtual long WriteSome(const char* data, qsizetype size) = 0;
  // Reading 0 bytes means the peer closed (TCP); a terminal reads 0 when
  // nothing is waiting.
  virtual bool ZeroReadIsEnd() const = 0;
  // Drops what the watcher has read and holds between transactions.
  virtual void DropHeldInput() = 0;
  // What the watcher has read and holds now, not yet dropped.
  virtual qint64 HeldInputBytes() const { return 0; }
  // The device is closed and what it held of its output dropped: an end
  // mark it had not sent yet is owed again, to the same line reopened.
  void OutputDropped();

  // Reads and drops what is waiting on the descriptor, at most byteLimit
  // bytes or until the deadline. False when the device has gone.
  bool DropWaiting(qint64 byteLimit, QDeadlineTimer deadline);
  // Drops bytes a watcher has buffered between transactions.
  void DropHeld(qint64 held, const std::function<qint64(char*, qint64)>& read);
  // Counts bytes read from the peer and dropped unasked; while the line is
  // out of step they are late and it has not been quiet.
  void CountDropped(const char* data, qint64 bytes);
  // The device has gone: close and tell once.
  void Lost();
  // A wait on the device ends: the abort flag, or the end's bound.
  bool GivesUp(const std::atomic<bool>& abort) const { return abort.load() || m_endBy.hasExpired(); }
  // The descriptor reports a hang-up or an error (checked without waiting).
  bool HungUp() const;

  InputCounters m_counters;
  // Left uninitialised: the pages are first touched by a read into them,
  // not at start for every transport.
  std::unique_ptr<char[]> m_scratch;
  // Until then the descriptor is known empty: the last answer was read to
  // its end a moment ago, so the next command's drain has nothing to read
  // there (back-to-back commands of a job skip that system call).
  QDeadlineTimer m_emptyUntil;

 private:
  enum class Readiness { Data, LastData, Nothing, Gone };
  Readiness WaitReadable(int timeoutMs) const;
  static void RestartDeadline(QDeadlineTimer& deadline, const ReadRules& rules);
  ReadEnd EndWithoutAnswer(ReadEnd end, const QByteArray& received);
  // Waits until the out-of-step line has been quiet for quietMs (at most
  // twice that), dropping what comes; only a line found quiet is in step
  // afterwards. False when the device has gone.
  bool Settle(int quietMs, const std::atomic<bool>& abort);
  // Reads and drops one chunk that poll reported; false when the device
  // has gone.
  bool DropOneChunk(Readiness readiness);
  // Drops and counts what precedes the answer's STX; returns how many bytes.
  qsizetype DropStray(QByteArray& received, qsizetype fresh);

  bool m_bOutOfStep = false;
  bool m_bUnquiet = false;
  // What the command that put the line out of step still owes.
  enum class Owed { NoFrame, OneFrame, Unknown };
  Owed m_owed = Owed::Unknown;
  // MarkOwedByFrame: the frame, and how many of its answers may still come.
  QByteArray m_owedFrame;
  size_t m_owedFrameCount = 0;
  // The owed answer awaited (AwaitOwedAnswer), and what has come of it.
  struct OwedAnswer {
    FrameEnd end;
    QDeadlineTimer until;
    QByteArray collected;
  };
  std::optional<OwedAnswer> m_owedAnswer;
  // More bytes than an answer to a frame without data has are no answer.
  static constexpr qsizetype kOwedAnswerLimit = 1024;
  void TakeOwedAnswer(const char* data, qint64 bytes);
  bool OwedAnswerAwaited() const;
  // The end mark of a given-up frame that the line has not taken yet, how
  // much of it the device has taken, and the pace it goes at.
  QByteArray m_owedEnd;
  qsizetype m_owedEndHanded = 0;
  LinePace m_owedEndPace;
  // Since the failure or the last byte that came after it.
  QElapsedTimer m_quietFor;
  // Since bytes last went to the peer, and last came from it (invalid:
  // never).
  QElapsedTimer m_lastOut;
  QElapsedTimer m_lastIn;
  QDeadlineTimer m_endBy{QDeadlineTimer::Forever};
};

}  // namespace comlink::detail
