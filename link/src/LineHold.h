#pragma once
// The line's hold: who holds the line for a transfer, and what waits on
// that. The worker owns one and asks it:
//   - who holds the line: a transfer, from its first request for as long as
//     one of its requests has not been done with (its mark not released) or
//     the transfer-busy flag stays set;
//   - the marks of the transfer's requests: each request carries one until
//     its reply handler has returned, or the worker is done with a request
//     that delivered no reply, or the request or reply is dropped unrun;
//   - what runs when the line is free again;
//   - which of the transfer's requests a cancel has ended, and whether the
//     cancel cuts their long answers;
//   - whether the controller takes program text (the stops that wait for
//     that to end are kept by the stop line, src/StopLine.h).
// Everything but the marks' release is used on one thread each, as noted.

#include "link/ComThread.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace comlink::detail {

class HoldMark;

class LineHold {
 public:
  using Mark = HoldMark;

  // mayBeFree: told, on the thread that released it, after a mark has been
  // released; not any more once the hold is destroyed.
  explicit LineHold(std::function<void()> mayBeFree);
  ~LineHold();
  LineHold(const LineHold&) = delete;
  LineHold& operator=(const LineHold&) = delete;

  // The application's transfer-busy flag (may be null).
  void SetBusyFlag(const std::atomic<bool>* busy) { m_pBusy = busy; }

  // ---- UI thread ----
  // A transfer holds the line. The busy flag alone, set before the first
  // request (while a file or a name is picked), holds nothing: nothing of
  // the transfer is on the line yet.
  bool Held() const;
  // A request of the transfer: it holds the line until its mark is
  // released. The mark's number tells it apart for a cancel.
  std::shared_ptr<Mark> MarkRequest();
  // The action runs once the line is free: queued here when it is held
  // (false), else the caller runs it now (true).
  bool RunNowOrWhenFree(std::function<void()>& action);
  // What waits for the line, taken once it is free (empty otherwise).
  std::vector<std::function<void()>> TakeActionsIfFree();
  // Ends the transfer's requests posted so far.
  void CancelRequestsSoFar() { m_nCancelBelow.store(m_nRequests + 1); }

  // A long answer of the transfer's requests so far (a program receive)
  // ends at once, and one not begun is not asked for (any thread).
  void CutLongAnswers() { m_bCancelCutsLongAnswers.store(true); }
  // ---- Worker thread ----
  // A request posted after the cancel reads its long answers whole again.
  void ReadLongAnswersWhole() { m_bCancelCutsLongAnswers.store(false); }
  bool CancelCutsLongAnswers() const { return m_bCancelCutsLongAnswers.load(); }
  // The request with this mark's number was posted before the last cancel.
  bool Cancelled(quint64 number) const { return number != 0 && number < m_nCancelBelow.load(); }

  // ---- The write (the flag from any thread) ----
  // The controller takes every frame as program text: true from the reply
  // handler that opens the write until the one that closes it. Returns
  // whether it was open before.
  bool SetWriteOpen(bool open) { return m_bWriteOpen.exchange(open); }
  bool WriteOpen() const { return m_bWriteOpen.load(); }
  const std::atomic<bool>& WriteOpenFlag() const { return m_bWriteOpen; }

 private:
  friend class HoldMark;
  struct Shared;
  std::shared_ptr<Shared> m_shared;
  const std::atomic<bool>* m_pBusy = nullptr;
  std::vector<std::function<void()>> m_freeActions;
  quint64 m_nRequests = 0;
  std::atomic<quint64> m_nCancelBelow{0};
  // A request has been marked since the line was last free: from then on
  // the busy flag keeps the hold.
  mutable bool m_bTaken = false;
  std::atomic<bool> m_bWriteOpen{false};
  std::atomic<bool> m_bCancelCutsLongAnswers{false};
};

// One of the transfer's requests, held until released (once, from any
// thread; dropping the last copy releases it too).
class HoldMark {
 public:
  HoldMark(std::shared_ptr<LineHold::Shared> shared, quint64 number);
  ~HoldMark();
  HoldMark(const HoldMark&) = delete;
  HoldMark& operator=(const HoldMark&) = delete;

  quint64 Number() const { return m_nNumber; }
  void Release();

 private:
  std::shared_ptr<LineHold::Shared> m_shared;
  quint64 m_nNumber;
  std::atomic<bool> m_bReleased{false};
};

}  // namespace comlink::detail
