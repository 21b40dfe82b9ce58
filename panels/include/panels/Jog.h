#pragma once
// Jogging by holding a direction button, for the axis-module jog page and
// the operation panel: the command builders and the one state machine that
// both use.
//
// A press moves the jogging axes by their jog step; held for 500 ms the move
// becomes a free run; the release stops a free run. The operation panel
// first asks the axes for their steps and sends the step move when they
// answer; it stops the axes at every release. The machine makes sure that a
// release always wins: released before the step answers arrive, the late
// answer sends the stop and never arms the free run; and any end of the
// press (button up, focus lost, window deactivated, button disabled or
// hidden) counts as a release.

#include <QList>
#include <QString>

namespace panels {

enum class JogSign { Plus, Minus };

// One jogging axis: its address as put in front of a command ("1.1" on a
// module, "3" on the operation panel) and its jog step (the "P3R" answer).
struct JogAxis {
  QString address;
  QString step;
  bool operator==(const JogAxis&) const = default;
};

// How the lines are built: one command for one axis ("1.1+500"), or one
// line of commands each followed by a blank ("1+500 3+500 ").
enum class JogLineStyle { Single, Joined };

QString JogStepLine(const QList<JogAxis>& axes, JogSign sign, JogLineStyle style);
QString JogFreeRunLine(const QList<JogAxis>& axes, JogSign sign, JogLineStyle style);
QString JogStopLine(const QList<JogAxis>& axes, JogLineStyle style);

// The free run starts this long after the step move.
inline constexpr int kFreeRunDelayMs = 500;

// What the machine asks of its panel.
class JogActions {
 public:
  virtual ~JogActions() = default;
  enum class Line { Step, FreeRun, Stop };
  virtual void PostJogLine(Line kind, const QString& line) = 0;
  virtual void ArmFreeRunTimer() = 0;
  virtual void KillFreeRunTimer() = 0;
  // A move was started that the run check has to watch.
  virtual void StartRunCheck() = 0;
};

class JogMachine {
 public:
  struct Options {
    JogLineStyle style = JogLineStyle::Single;
    // The free-run timer is armed by the step move's reply (operation
    // panel) instead of at the press (jog page).
    bool armOnStepReply = false;
    // Every release stops the axes, a short press too (operation panel);
    // otherwise only a free run is stopped, and a step move is left to end
    // by itself under the run check.
    bool stopEveryRelease = false;
  };
  enum class Phase {
    Idle,
    AwaitingSteps,      // pressed, the steps are being asked for
    ReleasedEarly,      // released before the steps came: their answer stops
    Stepping,           // step move sent, button held
    FreeRunning,        // free run sent, button held
  };

  JogMachine(JogActions& actions, Options options);

  // Button down when the steps are known (jog page).
  void Press(JogSign sign, QList<JogAxis> axes);
  // Button down when the steps are still to be asked (operation panel).
  void PressAwaitingSteps(JogSign sign);
  // The answers of the step query.
  void StepsKnown(QList<JogAxis> axes);
  // The reply of the step move.
  void StepReplied();
  // The free-run timer fell due.
  void FreeRunDue();
  // Any end of the press.
  void Release();

  Phase phase() const { return m_phase; }
  bool IsPressed() const { return m_phase == Phase::AwaitingSteps || m_phase == Phase::Stepping ||
                                  m_phase == Phase::FreeRunning; }
  const QList<JogAxis>& Axes() const { return m_axes; }

 private:
  void sendStep();
  void sendStop();

  JogActions& m_actions;
  Options m_options;
  Phase m_phase = Phase::Idle;
  JogSign m_sign = JogSign::Plus;
  QList<JogAxis> m_axes;
  bool m_timerArmed = false;
};

}  // namespace panels
