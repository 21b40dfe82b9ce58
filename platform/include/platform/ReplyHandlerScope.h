#pragma once
// The worker that talks to the controller waits while a reply handler runs
// on the UI thread. A box or dialog opened inside that handler would hold
// the worker, and every stop of an axis or of a run behind it, for as long
// as the user leaves it open. While a ReplyHandlerScope is alive on the UI
// thread:
//   - a message box that only reports (OK alone, marked MB_REPORT) is not
//     shown there and then: it is shown once the handler has returned and
//     the worker goes on (IDOK is returned at once), so a chain's closing
//     command goes out first;
//   - any other box (one that asks the user to act before the next step,
//     a question, or a box with OK alone left unmarked), a file dialog, or
//     any modal loop the handler runs lets the worker go on first and is
//     then shown there and then: the handler goes on, and posts its next
//     step, only after the user's answer. The worker is free meanwhile, so
//     a stop still goes out at once.
// A box is kept back only when its caller says it reports: a box whose
// kind was forgotten waits in the handler, which may hold a report's
// closing command until the OK but never lets a guarded step go out before
// the user has acted.
// Every message box and file dialog of the program passes through
// platform::userDialogs(), which applies the first two rules; the scope's
// owner applies the second for loops that do not pass through there.

#include <functional>
#include <utility>
#include <vector>

namespace platform {

class ReplyHandlerScope {
 public:
  // letWorkerGoOn: ends the worker's wait for this handler; called at most
  // once, on the UI thread.
  explicit ReplyHandlerScope(std::function<void()> letWorkerGoOn);
  ~ReplyHandlerScope();
  ReplyHandlerScope(const ReplyHandlerScope&) = delete;
  ReplyHandlerScope& operator=(const ReplyHandlerScope&) = delete;

  // The innermost scope of the calling thread, or nullptr.
  static ReplyHandlerScope* Current();
  // Ends the worker's wait for this handler and for every handler around it
  // (each waits for the one inside), once.
  void LetWorkerGoOn();
  // A box to show once the handler has returned.
  void Defer(std::function<void()> show) { m_deferred.push_back(std::move(show)); }
  // The boxes deferred so far, to be shown by the scope's owner after the
  // handler (and after the worker's wait has ended).
  std::vector<std::function<void()>> TakeDeferred() { return std::exchange(m_deferred, {}); }

 private:
  std::function<void()> m_letWorkerGoOn;
  std::vector<std::function<void()>> m_deferred;
  ReplyHandlerScope* m_outer = nullptr;
};

}  // namespace platform
