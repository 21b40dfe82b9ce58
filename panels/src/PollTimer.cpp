/*
 * Paces polling so that one request is out at a time: a tick kills the timer and posts, and the
 * reply arms it again. FakeTimerClock stands in for real timers by moving its own time forward.
 */
#include "panels/PollTimer.h"

namespace panels {

PollTimer::PollTimer(TimerPort& timers, int timerId, Hooks hooks)
    : m_timers(timers), m_id(timerId), m_hooks(std::move(hooks)) {}

void PollTimer::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (!enabled) kill();
  else if (!m_inFlight) arm();
}

void PollTimer::Start() {
  if (!m_inFlight) arm();
}

bool PollTimer::Tick() {
  if (m_stopped || !m_armed) return false;
  // The timer stays armed here, so the next tick tries again.
  if (!m_enabled || (m_hooks.mayPost && !m_hooks.mayPost())) return false;
  kill();
  // Set before posting, so that a reply arriving inside post() is recognised.
  m_inFlight = true;
  if (m_hooks.post) m_hooks.post();
  return true;
}

void PollTimer::OnReply(bool again) {
  if (!m_inFlight) return;  // not this timer's request
  m_inFlight = false;
  if (again && m_enabled) arm();
}

void PollTimer::Stop() {
  kill();
  // Final: arm() refuses from now on, so a late reply cannot restart the poll.
  m_stopped = true;
}

void PollTimer::arm() {
  if (m_stopped) return;
  m_timers.SetTimer(m_id, m_hooks.interval ? m_hooks.interval() : 0);
  m_armed = true;
}

void PollTimer::kill() {
  if (m_armed) m_timers.KillTimer(m_id);
  m_armed = false;
}

void FakeTimerClock::SetTimer(int timerId, int intervalMs) {
  m_timers[timerId] = Entry{intervalMs, m_now + intervalMs};
}

void FakeTimerClock::KillTimer(int timerId) { m_timers.erase(timerId); }

int FakeTimerClock::Interval(int timerId) const {
  const auto it = m_timers.find(timerId);
  return it == m_timers.end() ? -1 : it->second.interval;
}

// A timer of 10 set at time 0 ticks at 10 and 20 during Advance(25), which ends at 25.
void FakeTimerClock::Advance(int milliseconds) {
  const long long end = m_now + milliseconds;
  for (;;) {
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
      if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due)) next = it;
    }
    if (next == m_timers.end()) break;
    m_now = next->second.due;
    // Copied first, since the callback may kill the timer and invalidate next.
    const int id = next->first;
    // A window timer ticks again after its interval until it is killed.
    next->second.due += next->second.interval > 0 ? next->second.interval : 1;
    if (m_onTick) m_onTick(id);
  }
  m_now = end;
}

}  // namespace panels
