#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace testsupport {

namespace {
// How often the condition is looked at when no event comes: a worker or the
// fake controller may change what it reads without posting one here.
constexpr auto kLookAgain = 2ms;
}  // namespace

// Between looks the thread sleeps in the event loop until an event or the
// next tick comes; spinning would take a core from the threads it waits for,
// which on a loaded machine is what makes a deadline pass.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  QDeadlineTimer timer(deadline);
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.start(kLookAgain);
  while (!condition()) {
    if (timer.hasExpired()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace testsupport
