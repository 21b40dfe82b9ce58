#pragma once
// What the user's stop ends besides the job it went into: the chains of
// jobs. A chain is a job whose reply handler posts the next one (a
// parameter receive's reads after the axis count, a program's blocks, the
// run's start after its send, a panel's setup). A stop that comes between
// two of its jobs goes into none of them, so the worker counts the stops
// posted and marks every request with the count its chain began under: a
// request posted while no reply is being handled (a click, a key, a poll
// timer) begins a chain with the count of now; one posted from a reply
// handler continues that reply's chain and keeps its count. A continuation
// that reaches the worker after a newer stop is refused there, unsent, with
// the same word as a job the stop went into (AnswerCut::EndedForStop). So
// is a request the user posted before the stop that still waited in the
// worker's queue when the stop overtook it (a move clicked just before
// STOP): the stop is the last word on the line until the user gives a new
// command.
//
// What the receiver of that word posts begins anew (it has been told; a
// panel that sets itself up again does not meet the refusal for ever), and
// so does what the receiver of a stop's own reply posts. A chain that posts
// a stop of its own (the run's halt before its next step) goes on under it.
//
// The count is written on the UI thread and read by the worker; the mark of
// the reply being handled lives on the UI thread, the mark of the request
// being handled on the worker.

#include <QtGlobal>

#include <atomic>
#include <optional>
#include <utility>

namespace comlink::detail {

class StopChains {
 public:
  struct Mark {
    quint64 since = 0;  // the stops posted when its chain began
  };

  // ---- UI thread ----
  // The mark of a request being posted now.
  Mark MarkNewRequest() const {
    return Mark{m_replyChain ? *m_replyChain : m_stopsPosted.load()};
  }
  // A stop is posted. Posted from a reply handler, it is that chain's own
  // step: the chain goes on under it.
  void StopPosted() {
    const quint64 now = m_stopsPosted.fetch_add(1) + 1;
    if (m_replyChain) m_replyChain = now;
  }
  // A reply handler begins, for a request of this chain (none: what it
  // posts begins anew); returns the mark to put back when it has ended.
  std::optional<quint64> EnterReply(std::optional<quint64> chain) { return std::exchange(m_replyChain, chain); }
  void LeaveReply(std::optional<quint64> outer) { m_replyChain = outer; }

  // ---- Worker thread ----
  void BeginRequest(Mark mark) { m_request = mark; }
  void EndRequest() { m_request.reset(); }
  // A stop was posted after the request's chain began: it continues a
  // chain the stop came between, or it was posted before the stop and
  // waited in the queue while the stop overtook it. Either way it is older
  // than the user's stop and does not follow it.
  bool RequestEndedByStop() const { return m_request && m_request->since < m_stopsPosted.load(); }
  // The chain the reply being delivered belongs to (none: the receiver
  // begins anew).
  std::optional<quint64> ReplyChain() const {
    return m_request ? std::optional<quint64>(m_request->since) : std::nullopt;
  }
  // The request's reply says a stop ended it: what its receiver posts on
  // that word begins anew.
  void ChainTold() { m_request.reset(); }
  // A stop's own reply is delivered between two commands of a request:
  // the request's mark waits aside meanwhile.
  std::optional<Mark> SetAside() { return std::exchange(m_request, std::nullopt); }
  void PutBack(std::optional<Mark> mark) { m_request = mark; }

 private:
  std::atomic<quint64> m_stopsPosted{0};
  std::optional<quint64> m_replyChain;  // UI thread
  std::optional<Mark> m_request;        // worker thread
};

}  // namespace comlink::detail
