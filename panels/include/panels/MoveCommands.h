#pragma once
// Command texts of the move panels: checked targets, the axis groups of the
// operation panel and the jobs of the axis-module jog page. Plain functions.

#include "panels/Jog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace panels {

// A typed target: a signed decimal number (blanks around it ignored).
// nullopt for anything else; an empty field is no target either.
std::optional<QString> CheckedTarget(const QString& typed);
// A relative target gets "+" unless it carries a sign.
QString RelativeTarget(const QString& number);
// The move part of a target: relative "+2000"/"-5", absolute "A2000".
QString TargetPart(const QString& number, bool relative);

// ---------------------------------------------------------------------------
// Operation panel (QTV, ZRB/YKD): axes 1 to 8 in up to two groups.

inline constexpr int kOperationAxes = 8;

// Group of axes 1 to 8 (index 0 unused): 0 none, 1 or 2.
using AxisGroups = std::array<int, kOperationAxes + 1>;

// The axis number of a slot's axis text ("" counts as axis 0, no group).
int SlotAxisNumber(const QString& axisText);
int GroupOf(const AxisGroups& groups, const QString& axisText);
// The next group of a clicked group lamp: 0 -> 1 -> 2 -> 0.
int NextGroup(int group);

// A command part for a slot: every axis of the slot's group, each as
// "<n><part> ", or the slot's own axis text + part when it is in no group.
QString ExpandForGroup(const AxisGroups& groups, const QString& axisText, const QString& part);

// The step query of a jog press: with a group, "<n>P3R" for the group's
// axes among eight commands (empty for the others); else empty commands up
// to the slot's axis and its "P3R". Answer i belongs to axis i.
QStringList JogStepQuery(const AxisGroups& groups, const QString& axisText);
// The jogging axes of that query's answers (non-empty answers only).
QList<JogAxis> JogAxesFromAnswers(const QStringList& reply);

// "%dS" for every axis, one command each (STOP button); "%d=H" likewise
// (run check).
QStringList StopAllCommands(int axes, const QString& prefix = QString());
QStringList RunCheckCommands(int axes, const QString& prefix = QString());
// Whether a run-check reply shows a moving axis (an answer "N").
bool AnyAxisMoving(const QStringList& reply);
// The axes a run-check reply shows moving: answer i ("N") belongs to axis
// prefix + i, as RunCheckCommands asked them.
QStringList AxesSeenMoving(const QStringList& reply, const QString& prefix = QString());
// The axes a move of a slot starts: every member of the slot's group, or the
// slot's own axis (the axis text without a number moves axis 1, the
// controller's first).
QStringList AxesOfMove(const AxisGroups& groups, const QString& axisText);

// The axes a move panel shows moving: those its moves and jogs started,
// until a stop of them goes out or the run check sees them stand (then
// exactly those the check sees move). The worker is told whether any is
// (tell). When the panel closes on a lost link, the axes still shown moving
// are named to the user: nothing watches them any more and no stop of them
// went out, so they may still run.
class MotionShown {
 public:
  explicit MotionShown(std::function<void(bool moving)> tell) : m_tell(std::move(tell)) {}

  void Started(const QStringList& axes);
  // A stop of these axes went out: they count as at rest.
  void Stopped(const QStringList& axes);
  void AllStopped();
  // A run check's answer: exactly these axes move.
  void Checked(const QStringList& moving);
  // The panel closes: the worker hears that it shows no motion any more,
  // the axes stay named.
  void EndWatch();

  bool Any() const { return !m_axes.isEmpty(); }
  // In the order they started.
  const QStringList& Axes() const { return m_axes; }

 private:
  void tell() const;

  std::function<void(bool)> m_tell;
  QStringList m_axes;
  bool m_bWatching = true;
};

// How many of the operation panel's two slots can move an axis: only the
// axes the controller reported, so that STOP stops every move started (no
// axes reported, nothing can be moved).
int OperationMovableSlots(int axes);

// The frequency of a slider position (x 100 Hz; 1 at position 0 on the
// operation panel).
int OperationFrequency(int position);

// ---------------------------------------------------------------------------
// Axis-module jog page

// "<module>.<axis>"
QString AxisAddress(int module, int axis);
// "WXP_FAHR_PAR_FIRST": "m.iP3R", "m.iP14R" per axis.
QStringList JogPageFirstRead(int module, int axes);
// "WXP_FAHR_TIMER_POS": counter and encoder of the slot axes.
QStringList JogPagePositions(const QString& axis1, const QString& axis2, bool twoSlots);

// The axes a module shows, clamped to what a page holds.
struct AxisCount {
  int shown = 0;
  bool clamped = false;
};
AxisCount ClampAxes(int reported, int capacity);

}  // namespace panels
