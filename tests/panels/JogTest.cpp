// The jog machine on a fake clock, for both of its panels.

#include "panels/Jog.h"
#include "panels/MoveCommands.h"
#include "panels/PollTimer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace panels;

namespace {

// Runs the jog machine without a worker or real time: the rig takes the place of the panel, keeps
// each line the machine posts as "kind line" in one list, and passes the fake clock's tick back as
// the end of the free-run delay. The jog tests press, answer, advance the clock and release, then
// compare the whole list, so an extra, lost or misplaced line fails. The remaining tests cover
// which axes a panel shows as moving, and how a move or a check answer is turned into axis names.
class JogRig : public JogActions {
 public:
  explicit JogRig(JogMachine::Options options) : machine(*this, options) {
    clock.SetOnTick([this](int id) {
      if (id == kFreeRun) machine.FreeRunDue();
    });
  }
  void PostJogLine(Line kind, const QString& line) override {
    // Indexed by the value of kind, so the order here must match the enumerators of Line.
    static const char* kNames[] = {"step", "free", "stop"};
    sent << QStringLiteral("%1 %2").arg(QLatin1String(kNames[int(kind)]), line);
  }
  void ArmFreeRunTimer() override { clock.SetTimer(kFreeRun, kFreeRunDelayMs); }
  void KillFreeRunTimer() override { clock.KillTimer(kFreeRun); }
  void StartRunCheck() override { ++runChecks; }

  static constexpr int kFreeRun = 51;
  FakeTimerClock clock;
  // Built after clock but before sent and runChecks, so its constructor must not post a line or
  // start a run check.
  JogMachine machine;
  QStringList sent;
  int runChecks = 0;
};

const JogMachine::Options kPage{JogLineStyle::Single, false, false};
const JogMachine::Options kOperation{JogLineStyle::Joined, true, true};

TEST(Jog, LinesOfBothStyles) {
  const QList<JogAxis> one = {{"1.1", "500"}};
  const QList<JogAxis> two = {{"1", "500"}, {"3", "20"}};
  EXPECT_EQ(JogStepLine(one, JogSign::Plus, JogLineStyle::Single), "1.1+500");
  // Only the step line uses the distance; free run and stop take the axis name alone. In the
  // joined style a blank follows every command, the last one included.
  EXPECT_EQ(JogFreeRunLine(one, JogSign::Minus, JogLineStyle::Single), "1.1L-");
  EXPECT_EQ(JogStopLine(one, JogLineStyle::Single), "1.1S");
  EXPECT_EQ(JogStepLine(two, JogSign::Minus, JogLineStyle::Joined), "1-500 3-20 ");
  EXPECT_EQ(JogFreeRunLine(two, JogSign::Plus, JogLineStyle::Joined), "1L+ 3L+ ");
  EXPECT_EQ(JogStopLine(two, JogLineStyle::Joined), "1S 3S ");
}

TEST(Jog, JogPageHeldAndShortPresses) {
  struct Case {
    const char* what;
    int holdMs;
    QStringList sent;
    int runChecks;
  };
  const QList<Case> cases = {
      {"held 600 ms", 600, {"step 1.1+500", "free 1.1L+", "stop 1.1S"}, 1},
      // The step move ends by itself; the run check watches it.
      {"released at 499 ms", 499, {"step 1.1+500"}, 1},
      {"released at once", 0, {"step 1.1+500"}, 1},
  };
  for (const Case& c : cases) {
    JogRig rig(kPage);
    rig.machine.Press(JogSign::Plus, {{"1.1", "500"}});
    rig.clock.Advance(c.holdMs);
    rig.machine.Release();
    // Time goes on after the release so that a timer left armed would fire and add a free line to
    // the list.
    rig.clock.Advance(2000);
    EXPECT_EQ(rig.sent, c.sent) << c.what;
    EXPECT_EQ(rig.runChecks, c.runChecks) << c.what;
    EXPECT_FALSE(rig.clock.IsSet(JogRig::kFreeRun)) << c.what;
    EXPECT_EQ(rig.machine.phase(), JogMachine::Phase::Idle) << c.what;
  }
}

// The axes reach the machine only with the steps, so in "p u s" the stop can name 1 and 3 only
// once s arrives, and it then goes out in place of the step line. In "p u p s" the second press
// starts no new jog: the same s still yields just the stop.
TEST(Jog, OperationPanelReleaseAlwaysWins) {
  // Events: p press, s steps answered, r step move replied, u release, t+N
  // time passes.
  struct Case {
    const char* what;
    QString events;
    QStringList sent;
  };
  const QList<Case> cases = {
      {"held", "p s r t600 u", {"step 1+500 3+500 ", "free 1L+ 3L+ ", "stop 1S 3S "}},
      {"short press", "p s r t100 u", {"step 1+500 3+500 ", "stop 1S 3S "}},
      {"released before the steps", "p u s r t2000", {"stop 1S 3S "}},
      {"released before the step's reply", "p s u r t2000", {"step 1+500 3+500 ", "stop 1S 3S "}},
      {"released twice", "p s r u u t2000", {"step 1+500 3+500 ", "stop 1S 3S "}},
      {"press while the late answer is awaited", "p u p s t2000", {"stop 1S 3S "}},
  };
  for (const Case& c : cases) {
    JogRig rig(kOperation);
    for (const QString& event : c.events.split(u' ')) {
      if (event == "p") rig.machine.PressAwaitingSteps(JogSign::Plus);
      else if (event == "s") rig.machine.StepsKnown({{"1", "500"}, {"3", "500"}});
      else if (event == "r") rig.machine.StepReplied();
      else if (event == "u") rig.machine.Release();
      else rig.clock.Advance(event.mid(1).toInt());
    }
    EXPECT_EQ(rig.sent, c.sent) << c.what;
    EXPECT_FALSE(rig.clock.IsSet(JogRig::kFreeRun)) << c.what;
    EXPECT_FALSE(rig.machine.IsPressed()) << c.what;
  }
}

TEST(Jog, NoStepAnswerMovesNothing) {
  JogRig rig(kOperation);
  rig.machine.PressAwaitingSteps(JogSign::Minus);
  // An empty answer leaves no axis to name, so even the later release posts no stop.
  rig.machine.StepsKnown({});
  rig.clock.Advance(1000);
  rig.machine.Release();
  EXPECT_TRUE(rig.sent.isEmpty());
}

// The axes a move panel shows moving, step by step as the panel meets its
// moves, stops and run checks; what the worker is told at each step, and
// which axes are named once the watch ends.
TEST(MotionShown, FollowsMovesStopsAndChecks) {
  QList<bool> told;
  MotionShown motion([&told](bool moving) { told << moving; });
  struct Step {
    const char* what;
    std::function<void()> act;
    QStringList axes;
    bool tells;  // what the worker hears last
  };
  // All rows act on one object, each starting from the axes the row before left, so their order
  // matters. A check replaces the set: {1, 3} becomes {3}, and later an empty set becomes {1}
  // without a new start. Ending the watch tells false but keeps the axes, so they can still be
  // named.
  const Step steps[] = {
      {"a move of axis 1", [&] { motion.Started({"1"}); }, {"1"}, true},
      {"a group move of 1 and 3", [&] { motion.Started({"1", "3"}); }, {"1", "3"}, true},
      {"the check sees 3 move", [&] { motion.Checked(AxesSeenMoving({"CHKRUN", "", "", "N"})); }, {"3"}, true},
      {"a jog of 2 stopped", [&] { motion.Stopped({"2", "3"}); }, {}, false},
      {"a check still on its way sees 1 slow down", [&] { motion.Checked({"1"}); }, {"1"}, true},
      {"STOP", [&] { motion.AllStopped(); }, {}, false},
      {"a free run of 1.2", [&] { motion.Started({"1.2"}); }, {"1.2"}, true},
      {"the panel closes", [&] { motion.EndWatch(); }, {"1.2"}, false},
      {"nothing is told after the watch", [&] { motion.Checked({"1.1"}); }, {"1.1"}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Counting the calls shows that a row told something even when the value repeats, as in the
    // first three rows.
    const qsizetype before = told.size();
    step.act();
    EXPECT_EQ(motion.Axes(), step.axes);
    EXPECT_EQ(motion.Any(), !step.axes.isEmpty());
    // The row is found by its text, so rewording it in the table means changing it here too.
    if (QLatin1String(step.what) == QLatin1String("nothing is told after the watch")) {
      EXPECT_EQ(told.size(), before);
    } else {
      ASSERT_GT(told.size(), before);
      EXPECT_EQ(told.last(), step.tells);
    }
  }
}

TEST(MotionShown, AxesOfAMoveAndOfACheck) {
  // Indexed by axis number; 0 means no group, which is why axis 4 moves alone although other
  // entries are 0 as well.
  AxisGroups groups{};
  groups[1] = 1;
  groups[3] = 1;
  groups[2] = 2;
  EXPECT_EQ(AxesOfMove(groups, "3"), QStringList({"1", "3"}));
  EXPECT_EQ(AxesOfMove(groups, "2"), QStringList({"2"}));
  EXPECT_EQ(AxesOfMove(groups, "4"), QStringList({"4"}));
  // Slot 1 before an axis is chosen moves the controller's first axis.
  EXPECT_EQ(AxesOfMove(AxisGroups{}, ""), QStringList({"1"}));
  // Entry 0 is the request's name, so an answer's position is its axis number: "N" at 1 with the
  // prefix "2." gives "2.1". "Y" and empty answers add no axis.
  EXPECT_EQ(AxesSeenMoving({"WXP_FAHR_TIMER_RUN", "N", "Y"}, "2."), QStringList({"2.1"}));
  EXPECT_TRUE(AxesSeenMoving({"CHKRUN", "Y", ""}).isEmpty());
}

}  // namespace
