#pragma once
// What a stop does, in one place: when it goes out, what confirms it, when
// it is sent again and what the user is told. The worker owns one, posts
// stops into it and calls it at the few points where a stop may go out;
// the wire itself is reached through the small StopWire interface, which
// the worker implements over its link object.
//
// The rules:
//   - A stop goes out as the next frame, at once, without waiting for a
//     line out of step to settle; each of its commands waits at most
//     kStopAnswerWaitMs before the next one goes, so that every axis's stop
//     follows the one before within about a second.
//   - Only a stop command's own answer confirms it. Answers are counted in
//     the order they come, and the last one is waited for the link's whole
//     time-out: when every answer owed came, the count places them (on a
//     line out of step as the round began, an earlier command's answer may
//     come first: one more is owed). When fewer came, an answer is placed
//     only where one command alone waited for it as it was read; every
//     command whose answer may have come but cannot be placed is sent once
//     more, as any command goes, and only that answer counts.
//   - A NAK is a refusal: the axis may still be moving; it is told, and
//     that stop is not sent again.
//   - A stop not confirmed belongs to its link (serial port or TCP host,
//     and the controller type) and bus address. It is sent again on that
//     link and address only: before the first command of any later job to
//     that address, after a request that the controller there answered,
//     at once when its link opens or connects again, and every two seconds
//     while the worker is idle on it; never between the commands of a job,
//     never on another link. Each resend waits the link's whole time-out.
//   - At the end of the worker every stop that did not go out, and every
//     stop of the open link still unconfirmed, goes out once, to its own
//     address, within the quit's bound; the first one the line does not
//     take ends the sends. What did not reach its controller is kept for
//     the quit's notice.
//
// Posting happens on the UI thread, everything else on the worker; the
// link asks from inside its waits. One mutex guards the state.

#include "link/ComPort.h"
#include "link/JobProtocol.h"
#include "link/JobReplyReceiver.h"

#include <QByteArray>
#include <QDeadlineTimer>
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

// The longest a stop command waits for its answer before the next one goes
// out, and the longest any other wait on the wire keeps a stop that waits
// behind it.
inline constexpr unsigned kStopAnswerWaitMs = 1000;

// Which controller link a stop went out on.
struct StopLink {
  int kind = LINK_SERIAL;
  // The serial port's name, or the TCP host and port.
  QString where;
  int controllerType = CONTROLLER_WXP;
  bool operator==(const StopLink&) const = default;
};

// A stop command, the bus address it went to and the link it went out on.
struct UnconfirmedStop {
  QByteArray command;
  QByteArray address;
  StopLink link;
  bool operator==(const UnconfirmedStop&) const = default;
};

// One answer frame: its status byte and its data.
using StopAnswer = CComPort::AnswerFrame;

// The wire as a stop sees it (implemented by the worker over its link).
class StopWire {
 public:
  virtual ~StopWire() = default;
  virtual StopLink Link() const = 0;
  virtual bool LinkUp() const = 0;
  virtual QByteArray Address() const = 0;
  virtual unsigned TimeoutMs() const = 0;
  // A round of stop commands begins: input nobody asked for is dropped.
  // True when the line was out of step (an earlier answer may still come).
  virtual bool BeginRound() = 0;
  // Hands one stop frame to the line at once (no settle); false when the
  // line did not take it.
  virtual bool WriteStop(const QByteArray& command, const QByteArray& address) = 0;
  // Adds the answer frames that come, in order, until `answers` holds
  // `wanted` or the deadline passes.
  virtual void CollectAnswers(std::vector<StopAnswer>& answers, size_t wanted, QDeadlineTimer until) = 0;
  // The round is over: whether every answer owed has come.
  virtual void EndRound(bool inStep) = 0;
  // One transaction as any command makes it: the line settles first when
  // out of step, and the answer is waited for the link's time-out.
  virtual std::optional<StopAnswer> Transact(const QByteArray& command, const QByteArray& address) = 0;
  // Shows the user a text (never while the program closes).
  virtual void Tell(const QString& text) = 0;
};

// A stop job posted and not yet sent: its number, window and commands.
struct StopRequest {
  quint64 id = 0;
  ReplyTarget target;
  std::unique_ptr<JobRequest> request;
  // The bus address set last before the stop was posted (none: the one
  // in use when it goes out). A setting posted before a stop holds for it
  // though the stop overtakes the queue.
  std::optional<QByteArray> address;
  // The transfer was asked to end its write for this stop already.
  bool writeEndAsked = false;
};

// What a stop job's commands got: per command, its answer, or none when
// it was not confirmed (empty commands get status NONE).
struct StopRound {
  std::vector<std::optional<StopAnswer>> answers;
  // More answers came than were owed: the line was out of step.
  bool outOfStep = false;
  bool AllConfirmed() const;
};

class StopLine {
 public:
  // ---- Posting (UI thread) ----
  // Queues the stop; returns its number. writeOpen: it came while the
  // controller took program text.
  quint64 Queue(ReplyTarget target, std::unique_ptr<JobRequest> request, bool writeOpen,
                std::optional<QByteArray> address = std::nullopt);

  // ---- Running (worker thread) ----
  bool Queued() const;
  // The oldest stop not begun, taken from the queue.
  std::optional<StopRequest> TakeNext();
  void Park(StopRequest stop) { m_parked.push_back(std::move(stop)); }
  std::vector<StopRequest> TakeParked() { return std::exchange(m_parked, {}); }

  // Sends a stop job's commands and tells the user what was not
  // confirmed (the rules above). id: the posted stop's number.
  StopRound Run(StopWire& wire, const StopRequest& stop);
  // Before the first command of a job to the wire's address: the stops
  // not confirmed there go out first.
  void BeforeJob(StopWire& wire);
  // After a request: when the controller at the wire's address answered
  // it, or the link has just come up, the stops not confirmed there go out
  // again. A link that came up also tells the user of stops that wait for
  // another link.
  void AfterRequest(StopWire& wire, bool answered, bool linkCameUp);
  // The worker is idle: stops not confirmed at the wire's address go out.
  void Retry(StopWire& wire);
  // Whether the idle retry has something to try on this link.
  bool HasUnconfirmedOn(const StopLink& link) const;
  bool HasUnconfirmed() const;
  std::vector<UnconfirmedStop> Unconfirmed() const;

  // The last stops before the port closes (the rules above); returns what
  // did not reach its controller, as lines for the quit's notice.
  QStringList SendAtEnd(StopWire& wire, QDeadlineTimer bound);

  // ---- What the link's waits do (asked from inside them) ----
  // A long answer (read until LF) ends at once: a stop waits.
  bool CutsLongAnswer() const;
  // Any other answer wait ends: during a search at once, otherwise once
  // the oldest stop has waited kStopAnswerWaitMs. A stop's own waits never
  // ask; a transfer's is not cut: its command may open what the next frame
  // belongs to (an announcement opens a program write), and the stop must
  // not go out before its answer tells whether it did.
  bool CutsAnswerWait() const;
  // The bus search runs (its tries give way to a stop at once).
  void SetSearching(bool on);
  // A transfer's request is on the wire (worker thread).
  void SetTransferRequest(bool on);
  // While this flag is set the controller takes program text: a stop waits
  // for the write's end anyway, so no answer of the write is cut for it.
  void SetWriteOpenFlag(const std::atomic<bool>* writeOpen) { m_pWriteOpen = writeOpen; }

 private:
  // Sends the unconfirmed stops that `which` picks, each as any command
  // goes; the first that gets no answer ends the round.
  template <class Pick>
  void Resend(StopWire& wire, Pick which);
  // Brings the list of unconfirmed stops up to date with what these stops
  // got (an answer, a NAK, none) and tells the user what changed.
  void Record(StopWire& wire, const std::vector<UnconfirmedStop>& stops,
              const std::vector<std::optional<StopAnswer>>& answers);
  void TellOtherLinks(StopWire& wire);
  static std::vector<std::optional<StopAnswer>> Place(const std::vector<StopAnswer>& came,
                                                      const std::vector<size_t>& sentWhenRead, size_t sent,
                                                      size_t owedBefore, bool surplus, std::vector<bool>& unsure);
  void MarkWritten(quint64 id, qsizetype index);

  mutable std::mutex m_mutex;
  quint64 m_nNextId = 0;
  std::deque<StopRequest> m_queued;
  QElapsedTimer m_oldestQueued;  // valid while a stop is queued
  // Parked while the controller took program text (worker thread only).
  std::vector<StopRequest> m_parked;
  // Commands of posted stops that have not been handed to the line yet.
  struct NotWritten {
    quint64 id = 0;
    qsizetype index = 0;
    QByteArray command;
    std::optional<QByteArray> address;
  };
  std::vector<NotWritten> m_notWritten;
  std::vector<UnconfirmedStop> m_unconfirmed;
  bool m_bSearching = false;
  bool m_bTransferRequest = false;
  const std::atomic<bool>* m_pWriteOpen = nullptr;
};

// How the user knows what a stop command stopped: the axis ("1" of "1S",
// "1.2" of "1.2S"), or nothing for any other command (a run's stop).
QString StoppedAxis(const QByteArray& command);
// The link as the user knows it: the port's name, or the host.
QString StopLinkName(const StopLink& link);

}  // namespace comlink::detail
