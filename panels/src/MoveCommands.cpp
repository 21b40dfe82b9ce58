/*
 * Builds the move, jog, stop and run-check commands for single axes and axis groups, and reads
 * from the replies which axes move. In the jog and run-check replies the position is the axis
 * number, so the functions that build such a list and those that read it must agree on the order.
 * MotionShown collects the results: moves, stops and checks change its axis list, and its callback
 * hears of motion or rest only while the watch lasts.
 */
#include "panels/MoveCommands.h"

#include <algorithm>

#include "panels/AnswerDecoders.h"

#include <QRegularExpression>

namespace panels {

std::optional<QString> CheckedTarget(const QString& typed) {
  // At least one digit is required on both sides of the point: "-12.5" passes, ".5" and "5." do
  // not.
  static const QRegularExpression kNumber(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
  const QString text = typed.trimmed();
  if (text.isEmpty() || text.size() > 32 || !kNumber.match(text).hasMatch()) return std::nullopt;
  return text;
}

QString RelativeTarget(const QString& number) {
  if (number.startsWith(u'+') || number.startsWith(u'-')) return number;
  return u'+' + number;
}

// An absolute target gets the letter A, a relative one always a sign: 12.5 gives "A12.5" or
// "+12.5", and -3 as a relative target stays "-3".
QString TargetPart(const QString& number, bool relative) {
  return relative ? RelativeTarget(number) : u'A' + number;
}

int SlotAxisNumber(const QString& axisText) { return axisText.isEmpty() ? 0 : DecimalInt(axisText); }

// The array is indexed by the axis number itself, starting at 1. Group 0 means no group, and an
// axis outside the range counts as ungrouped.
int GroupOf(const AxisGroups& groups, const QString& axisText) {
  const int axis = SlotAxisNumber(axisText);
  return axis >= 1 && axis <= kOperationAxes ? groups[std::size_t(axis)] : 0;
}

int NextGroup(int group) { return (group + 1) % 3; }

// With axes 1 and 3 in one group, the part "+5" gives "1+5 3+5 " with a blank at the end; an
// ungrouped axis gives just its own command without one.
QString ExpandForGroup(const AxisGroups& groups, const QString& axisText, const QString& part) {
  const int group = GroupOf(groups, axisText);
  if (group == 0) return axisText + part;
  QString line;
  for (int axis = 1; axis <= kOperationAxes; ++axis) {
    if (groups[std::size_t(axis)] == group) line += QString::number(axis) + part + u' ';
  }
  return line;
}

// Axes that are not asked leave an empty entry, which keeps each command at its axis number: axis
// 3 alone gives two empty entries and then "3P3R". JogAxesFromAnswers relies on this, as it takes
// the axis address from the reply position.
QStringList JogStepQuery(const AxisGroups& groups, const QString& axisText) {
  const int group = GroupOf(groups, axisText);
  QStringList commands;
  if (group != 0) {
    for (int axis = 1; axis <= kOperationAxes; ++axis) {
      commands << (groups[std::size_t(axis)] == group ? QStringLiteral("%1P3R").arg(axis) : QString());
    }
    return commands;
  }
  const int axis = SlotAxisNumber(axisText);
  for (int i = 1; i < axis && i <= kOperationAxes; ++i) commands << QString();
  commands << axisText + QStringLiteral("P3R");
  return commands;
}

QList<JogAxis> JogAxesFromAnswers(const QStringList& reply) {
  QList<JogAxis> axes;
  for (qsizetype i = 1; i < reply.size() && i <= kOperationAxes; ++i) {
    if (!reply.at(i).isEmpty()) axes.append({QString::number(i), reply.at(i)});
  }
  return axes;
}

QStringList StopAllCommands(int axes, const QString& prefix) {
  QStringList commands;
  for (int axis = 1; axis <= axes; ++axis) commands << prefix + QStringLiteral("%1S").arg(axis);
  return commands;
}

int OperationMovableSlots(int axes) { return std::clamp(axes, 0, 2); }

QStringList RunCheckCommands(int axes, const QString& prefix) {
  QStringList commands;
  for (int axis = 1; axis <= axes; ++axis) commands << prefix + QStringLiteral("%1=H").arg(axis);
  return commands;
}

bool AnyAxisMoving(const QStringList& reply) {
  for (qsizetype i = 1; i < reply.size(); ++i) {
    if (reply.at(i) == QStringLiteral("N")) return true;
  }
  return false;
}

// Names each axis by its reply position behind the prefix, so the reply must stem from
// RunCheckCommands with the same prefix: "N" at position 2 with prefix "1." gives "1.2".
QStringList AxesSeenMoving(const QStringList& reply, const QString& prefix) {
  QStringList axes;
  for (qsizetype i = 1; i < reply.size(); ++i) {
    if (reply.at(i) == QStringLiteral("N")) axes << prefix + QString::number(i);
  }
  return axes;
}

QStringList AxesOfMove(const AxisGroups& groups, const QString& axisText) {
  const int group = GroupOf(groups, axisText);
  // An empty axis text stands for axis 1 here, so the list of moved axes is not left with an empty
  // name.
  if (group == 0) return {axisText.isEmpty() ? QStringLiteral("1") : axisText};
  QStringList axes;
  for (int axis = 1; axis <= kOperationAxes; ++axis) {
    if (groups[std::size_t(axis)] == group) axes << QString::number(axis);
  }
  return axes;
}

void MotionShown::Started(const QStringList& axes) {
  for (const QString& axis : axes) {
    if (!m_axes.contains(axis)) m_axes << axis;
  }
  // A move the panel started shows motion even before its axes are known.
  if (m_bWatching && m_tell) m_tell(true);
}

void MotionShown::Stopped(const QStringList& axes) {
  for (const QString& axis : axes) m_axes.removeAll(axis);
  // At rest as soon as a stop goes out: the check that follows shows what
  // still moves.
  if (m_bWatching && m_tell) m_tell(false);
}

void MotionShown::AllStopped() {
  m_axes.clear();
  tell();
}

// The check replaces the whole list, so axes noted by Started drop out here once they are at rest.
void MotionShown::Checked(const QStringList& moving) {
  m_axes = moving;
  tell();
}

void MotionShown::EndWatch() {
  // Rest is reported before the flag falls, since nothing is told afterwards. The axis list is
  // kept.
  if (m_bWatching && m_tell) m_tell(false);
  m_bWatching = false;
}

void MotionShown::tell() const {
  if (m_bWatching && m_tell) m_tell(!m_axes.isEmpty());
}

// The lowest slider position gives 1 and not 0; position 5 gives 500.
int OperationFrequency(int position) { return position == 0 ? 1 : position * 100; }

QString AxisAddress(int module, int axis) { return QStringLiteral("%1.%2").arg(module).arg(axis); }

// Each axis adds two commands, so the answers of axis n stand at 2n - 1 and 2n in the reply.
QStringList JogPageFirstRead(int module, int axes) {
  QStringList commands;
  for (int axis = 1; axis <= axes; ++axis) {
    commands << AxisAddress(module, axis) + QStringLiteral("P3R") << AxisAddress(module, axis) + QStringLiteral("P14R");
  }
  return commands;
}

QStringList JogPagePositions(const QString& axis1, const QString& axis2, bool twoSlots) {
  QStringList commands{axis1 + QStringLiteral("P20R"), axis1 + QStringLiteral("P21R")};
  if (twoSlots) commands << axis2 + QStringLiteral("P20R") << axis2 + QStringLiteral("P21R");
  return commands;
}

// The flag is true only when the reported number was cut down: 5 with capacity 4 gives {4, true}.
// A negative number gives no axes and no flag.
AxisCount ClampAxes(int reported, int capacity) {
  if (reported < 0) return {0, false};
  if (reported > capacity) return {capacity, true};
  return {reported, false};
}

}  // namespace panels
