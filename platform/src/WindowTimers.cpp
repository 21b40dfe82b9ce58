/*
 * Runs timers under ids chosen by the caller, mapping each to a Qt timer and passing its ticks to
 * one handler.
 */
#include "platform/WindowTimers.h"

#include <QTimerEvent>

namespace platform {

WindowTimers::WindowTimers(Handler onTick, QObject* parent)
    : QObject(parent), m_onTick(std::move(onTick)) {}

void WindowTimers::SetTimer(int timerId, int intervalMs) {
  // Without this, an earlier Qt timer for the same id would go on ticking with no entry to stop it
  // by.
  KillTimer(timerId);
  const int qtId = startTimer(std::max(0, intervalMs));
  // startTimer returns 0 on failure; the id then stays unset.
  if (qtId != 0) m_timers[timerId] = {qtId, intervalMs};
}

void WindowTimers::KillTimer(int timerId) {
  const auto it = m_timers.find(timerId);
  if (it == m_timers.end()) return;
  killTimer(it->second.qtId);
  m_timers.erase(it);
}

void WindowTimers::KillAll() {
  for (const auto& [id, running] : m_timers) killTimer(running.qtId);
  m_timers.clear();
}

bool WindowTimers::IsSet(int timerId) const { return m_timers.count(timerId) != 0; }

int WindowTimers::Interval(int timerId) const {
  const auto it = m_timers.find(timerId);
  return it == m_timers.end() ? -1 : it->second.intervalMs;
}

void WindowTimers::timerEvent(QTimerEvent* event) {
  for (const auto& [id, running] : m_timers) {
    if (running.qtId == event->timerId()) {
      const int windowId = id;  // the handler may kill or reset this timer
      if (m_onTick) m_onTick(windowId);
      // Leave the loop at once, since the handler may have changed m_timers.
      return;
    }
  }
}

}  // namespace platform
