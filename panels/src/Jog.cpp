/*
 * Turns a held jog button into motion lines: a press posts one step move, holding on until the
 * timer is due posts a free run, and letting go posts a stop or starts a run check. JogMachine
 * keeps phase, sign and axes between events, while the texts come from three free functions that
 * share one builder. A cycle starts with Press, or with PressAwaitingSteps followed by StepsKnown,
 * and ends with Release; an event that does not fit the phase posts no line.
 */
#include "panels/Jog.h"

#include <functional>

namespace panels {

namespace {

QString signText(JogSign sign) { return sign == JogSign::Plus ? QStringLiteral("+") : QStringLiteral("-"); }

// Joined puts a blank after each axis, the last one too: axes 1 and 2 with part S give "1S 2S ".
// Any other style stops after the first axis and gives "1S". An empty list gives an empty text.
QString line(const QList<JogAxis>& axes, JogLineStyle style, const std::function<QString(const JogAxis&)>& part) {
  QString text;
  for (const JogAxis& axis : axes) {
    text += axis.address + part(axis);
    if (style == JogLineStyle::Joined) text += u' ';
    else break;  // one axis per command
  }
  return text;
}

}  // namespace

QString JogStepLine(const QList<JogAxis>& axes, JogSign sign, JogLineStyle style) {
  return line(axes, style, [sign](const JogAxis& axis) { return signText(sign) + axis.step; });
}

QString JogFreeRunLine(const QList<JogAxis>& axes, JogSign sign, JogLineStyle style) {
  return line(axes, style, [sign](const JogAxis&) { return QStringLiteral("L") + signText(sign); });
}

QString JogStopLine(const QList<JogAxis>& axes, JogLineStyle style) {
  return line(axes, style, [](const JogAxis&) { return QStringLiteral("S"); });
}

JogMachine::JogMachine(JogActions& actions, Options options) : m_actions(actions), m_options(options) {}

void JogMachine::Press(JogSign sign, QList<JogAxis> axes) {
  if (m_phase != Phase::Idle) return;
  m_sign = sign;
  m_axes = std::move(axes);
  sendStep();
}

void JogMachine::PressAwaitingSteps(JogSign sign) {
  if (m_phase != Phase::Idle) return;
  m_sign = sign;
  m_axes.clear();
  m_phase = Phase::AwaitingSteps;
}

void JogMachine::StepsKnown(QList<JogAxis> axes) {
  if (m_phase == Phase::AwaitingSteps) {
    m_axes = std::move(axes);
    sendStep();
  } else if (m_phase == Phase::ReleasedEarly) {
    // The button is up already: these axes are stopped, not moved.
    m_axes = std::move(axes);
    m_phase = Phase::Idle;
    if (!m_axes.isEmpty()) sendStop();
  }
}

void JogMachine::StepReplied() {
  // A reply that arrives after the release finds the phase Idle, so it cannot arm a timer for a
  // button that is already up.
  if (m_phase != Phase::Stepping || !m_options.armOnStepReply) return;
  m_actions.ArmFreeRunTimer();
  m_timerArmed = true;
}

void JogMachine::FreeRunDue() {
  m_actions.KillFreeRunTimer();
  m_timerArmed = false;
  if (m_phase != Phase::Stepping) return;
  m_phase = Phase::FreeRunning;
  m_actions.PostJogLine(JogActions::Line::FreeRun, JogFreeRunLine(m_axes, m_sign, m_options.style));
}

void JogMachine::Release() {
  if (m_timerArmed) {
    m_actions.KillFreeRunTimer();
    m_timerArmed = false;
  }
  switch (m_phase) {
    // The machine leaves this phase only when StepsKnown arrives; a press made before that is
    // ignored.
    case Phase::AwaitingSteps: m_phase = Phase::ReleasedEarly; return;
    case Phase::Stepping:
      m_phase = Phase::Idle;
      // A step move runs on after the release: the run check watches it
      // until the axes stand, so the panel never shows them at rest early.
      if (m_options.stopEveryRelease) sendStop();
      else m_actions.StartRunCheck();
      return;
    case Phase::FreeRunning:
      m_phase = Phase::Idle;
      sendStop();
      return;
    case Phase::Idle:
    case Phase::ReleasedEarly: return;
  }
}

void JogMachine::sendStep() {
  if (m_axes.isEmpty()) {  // no axis to move: nothing goes out
    m_phase = Phase::Idle;
    return;
  }
  m_phase = Phase::Stepping;
  m_actions.PostJogLine(JogActions::Line::Step, JogStepLine(m_axes, m_sign, m_options.style));
  if (!m_options.armOnStepReply) {
    m_actions.ArmFreeRunTimer();
    m_timerArmed = true;
  }
}

void JogMachine::sendStop() {
  m_actions.PostJogLine(JogActions::Line::Stop, JogStopLine(m_axes, m_options.style));
  m_actions.StartRunCheck();
}

}  // namespace panels
