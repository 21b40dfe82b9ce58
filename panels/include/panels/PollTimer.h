#pragma once
// The panels' timers: a tick posts one request and the timer waits for that
// request's own reply before it ticks again, so a timer never has two
// requests in flight and a slow link lowers the poll rate instead of queueing
// requests. A tick that may not post now (a transfer runs, the page is
// hidden) leaves the timer armed so that the next tick tries again.
//
// The timer itself is behind TimerPort: window timers in the program, a fake
// clock in tests.

#include <functional>
#include <map>

namespace panels {

class TimerPort {
 public:
  virtual ~TimerPort() = default;
  virtual void SetTimer(int timerId, int intervalMs) = 0;
  virtual void KillTimer(int timerId) = 0;
};

class PollTimer {
 public:
  struct Hooks {
    std::function<int()> interval;  // read at every arming
    std::function<bool()> mayPost;  // false: the tick waits (timer stays armed)
    std::function<void()> post;     // posts the request of the tick
  };
  PollTimer(TimerPort& timers, int timerId, Hooks hooks);

  int Id() const { return m_id; }
  // Page shown (true) or hidden: arms the timer unless a request is in
  // flight (its reply will arm it), or kills it.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return m_enabled; }
  // Arms the timer now unless a request is in flight (fixed-cadence checks).
  void Start();
  // A tick of this timer; true when it posted.
  bool Tick();
  // The reply of this timer's own request; re-arms when `again` is set and
  // the timer is enabled.
  void OnReply(bool again = true);
  // Kills the timer for good (the panel closes).
  void Stop();

  bool IsArmed() const { return m_armed; }
  bool InFlight() const { return m_inFlight; }

 private:
  void arm();
  void kill();

  TimerPort& m_timers;
  int m_id;
  Hooks m_hooks;
  bool m_enabled = true;
  bool m_armed = false;
  bool m_inFlight = false;
  bool m_stopped = false;
};

// A clock that tests advance by hand; implements TimerPort and calls the
// tick handler of every timer that falls due, in time order.
class FakeTimerClock : public TimerPort {
 public:
  explicit FakeTimerClock(std::function<void(int timerId)> onTick = {}) : m_onTick(std::move(onTick)) {}
  void SetOnTick(std::function<void(int timerId)> onTick) { m_onTick = std::move(onTick); }
  void SetTimer(int timerId, int intervalMs) override;
  void KillTimer(int timerId) override;
  bool IsSet(int timerId) const { return m_timers.count(timerId) != 0; }
  int Interval(int timerId) const;
  // Moves the clock on, ticking every timer that falls due on the way.
  void Advance(int milliseconds);
  long long Now() const { return m_now; }

 private:
  struct Entry {
    int interval;
    long long due;
  };
  std::function<void(int)> m_onTick;
  std::map<int, Entry> m_timers;
  long long m_now = 0;
};

}  // namespace panels
