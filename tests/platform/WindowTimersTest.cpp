/*
 * Checks that WindowTimers passes the caller's own id to the tick callback, that setting an id
 * again keeps only the later interval, and that a timer can be killed from inside its tick.
 */
#include "platform/WindowTimers.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

using platform::WindowTimers;
using testsupport::waitFor;

TEST(WindowTimers, TicksCarryTheWindowId) {
  QList<int> ticks;
  WindowTimers timers([&](int id) { ticks << id; });
  timers.SetTimer(25, 1);
  ASSERT_TRUE(waitFor([&] { return ticks.size() >= 2; }));
  EXPECT_EQ(ticks.first(), 25);
}

TEST(WindowTimers, SettingAnIdAgainReplacesIt) {
  WindowTimers timers([](int) {});
  timers.SetTimer(7, 60000);
  timers.SetTimer(7, 30000);
  EXPECT_TRUE(timers.IsSet(7));
  EXPECT_EQ(timers.Interval(7), 30000);
}

TEST(WindowTimers, KillInsideTheTickStopsIt) {
  int ticks = 0;
  // The callback needs the timers object that is still being constructed, so it goes through this
  // pointer, which is set before SetTimer() starts any tick.
  WindowTimers* self = nullptr;
  WindowTimers timers([&](int id) {
    ++ticks;
    self->KillTimer(id);  // one request in flight: the poller stops itself
  });
  self = &timers;
  timers.SetTimer(3, 1);
  ASSERT_TRUE(waitFor([&] { return ticks == 1; }));
  EXPECT_FALSE(timers.IsSet(3));
  timers.KillTimer(3);  // killing an unset id is harmless
  timers.KillTimer(99);
  EXPECT_EQ(timers.Interval(3), -1);
}
