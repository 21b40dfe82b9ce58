#pragma once
// The stops' way to the controller: every piece of state a stop has, in one
// place. The worker owns one and asks it:
//   - the stops posted and not begun, in order, and how long the oldest of
//     them has waited;
//   - the stops that wait while the controller takes program text;
//   - the stops not yet sent whole, for the end of the worker;
//   - the stop commands the controller has not confirmed (no answer), to
//     be sent again as soon as the link answers;
//   - whether a stop is on the wire, and what the link's waits do for one:
//     a stop's own command goes out without waiting for a line out of step
//     to settle; a long answer, a search try and (after kStopAnswerWaitMs)
//     any other answer wait end for a stop that waits.
// Posting happens on the UI thread, everything else on the worker; the
// link asks from inside its waits. One mutex guards it all.

#include "link/JobProtocol.h"
#include "link/JobReplyReceiver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace comlink::detail {

// The longest a stop command waits for its answer, and the longest any
// other wait on the wire keeps a stop that waits behind it.
inline constexpr unsigned kStopAnswerWaitMs = 1000;

// A stop job posted and not yet sent: its number, window and commands.
struct StopRequest {
  quint64 id = 0;
  ReplyTarget target;
  std::unique_ptr<JobRequest> request;
  // The transfer was asked to end its write for this stop already.
  bool writeEndAsked = false;
};

// A stop command the controller did not answer, and the bus address it
// went to.
struct UnconfirmedStop {
  QByteArray command;
  QByteArray address;
  bool operator==(const UnconfirmedStop&) const = default;
};

class StopLine {
 public:
  // ---- Posting (UI thread) ----
  // Queues the stop; returns its number. writeOpen: it came while the
  // controller took program text.
  quint64 Queue(ReplyTarget target, std::unique_ptr<JobRequest> request, bool writeOpen);

  // ---- Running (worker thread) ----
  bool Queued() const;
  // The oldest stop not begun, taken from the queue.
  std::optional<StopRequest> TakeNext();
  void Park(StopRequest stop) { m_parked.push_back(std::move(stop)); }
  std::vector<StopRequest> TakeParked() { return std::exchange(m_parked, {}); }
  // The stop's commands are all on the wire: nothing is left for the end.
  void SentWhole(quint64 id);
  // The commands to send as the worker ends: those of the stops that have
  // not gone out whole, and (apart) those the controller has not confirmed.
  struct ForTheEnd {
    std::vector<QByteArray> notSentWhole;
    std::vector<QByteArray> unconfirmed;
  };
  ForTheEnd TakeForTheEnd();

  // A stop's commands are on the wire (RAII, nests).
  class Sending {
   public:
    explicit Sending(StopLine& line);
    ~Sending();
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;

   private:
    StopLine& m_line;
  };
  bool SendingStop() const;

  // ---- Confirmation (worker thread) ----
  // How a stop command was answered. An answer of any kind (a NAK as well:
  // the controller has read the command) confirms it and any unconfirmed
  // send of the same command to the same address; no answer leaves it
  // unconfirmed. Returns whether it had been unconfirmed before.
  bool Answered(const UnconfirmedStop& stop, bool answered);
  bool HasUnconfirmed() const;
  std::vector<UnconfirmedStop> Unconfirmed() const;
  // The commands found unconfirmed since the last call, once each.
  std::vector<UnconfirmedStop> TakeNewlyUnconfirmed();

  // ---- What the link's waits do (asked from inside them) ----
  // A long answer (read until LF) ends at once: a stop waits, or the user
  // cancelled the transfer it belongs to.
  bool CutsLongAnswer() const;
  // Any other answer wait ends: during a search at once, otherwise once
  // the oldest stop has waited kStopAnswerWaitMs. A stop's own waits are
  // never cut, nor a transfer's: its command may open what the next frame
  // belongs to (an announcement opens a program write), and the stop must
  // not go out before its answer tells whether it did.
  bool CutsAnswerWait() const;
  // The command on the wire is a stop's: it does not wait for a line out
  // of step to settle.
  bool SkipsSettle() const { return SendingStop(); }
  // The bus search runs (its tries give way to a stop at once).
  void SetSearching(bool on);
  // A transfer's request is on the wire (worker thread).
  void SetTransferRequest(bool on);
  // While this flag is set the controller takes program text: a stop waits
  // for the write's end anyway, so no answer of the write is cut for it.
  void SetWriteOpenFlag(const std::atomic<bool>* writeOpen) { m_pWriteOpen = writeOpen; }

  // ---- The transfer's cancel ----
  // Cuts the long answers of the transfer's requests so far (any thread).
  void CutLongAnswersForCancel();
  // A request posted after the cancel reads its long answers whole again.
  void ReadLongAnswersWhole();
  bool CancelCutsLongAnswers() const;

 private:
  mutable std::mutex m_mutex;
  quint64 m_nNextId = 0;
  std::deque<StopRequest> m_queued;
  QElapsedTimer m_oldestQueued;  // valid while a stop is queued
  // Parked while the controller took program text (worker thread only).
  std::vector<StopRequest> m_parked;
  struct Pending {
    quint64 id = 0;
    QStringList commands;
  };
  std::vector<Pending> m_notSentWhole;
  std::vector<UnconfirmedStop> m_unconfirmed;
  std::vector<UnconfirmedStop> m_newlyUnconfirmed;
  int m_nSending = 0;
  bool m_bSearching = false;
  bool m_bTransferRequest = false;
  bool m_bCancelCutsLongAnswers = false;
  const std::atomic<bool>* m_pWriteOpen = nullptr;
};

// How the user knows what a stop command stopped: the axis ("1" of "1S",
// "1.2" of "1.2S"), or nothing for any other command (a run's stop).
QString StoppedAxis(const QByteArray& command);

}  // namespace comlink::detail
