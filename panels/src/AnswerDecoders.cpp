/*
 * Turns the text answers of posted commands into numbers, lamp states, temperatures and display
 * texts. In a reply list the answers start at index 1. For a status poll, StatusPlan fixes which
 * answers each axis gives, StatusDataCommands asks in that order, and DecodeStatusData walks the
 * reply with the same plan. No state is kept here, so the caller must hold the plan until the
 * reply arrives.
 */
#include "panels/AnswerDecoders.h"

#include <limits>

namespace panels {

// Each ACK or NAK character closes the field before it and becomes the status of the next one;
// firstStatus covers the text ahead of the first mark. An empty answer still gives one field with
// empty text.
QList<AnswerField> SplitAnswerFields(const QString& answer, unsigned char firstStatus) {
  QList<AnswerField> fields;
  AnswerField field{firstStatus, {}};
  for (const QChar c : answer) {
    if (c == kAck || c == kNak) {
      fields.append(field);
      field = AnswerField{static_cast<unsigned char>(c.unicode()), {}};
    } else {
      field.text.append(c);
    }
  }
  fields.append(field);
  return fields;
}

QString AnswerAt(const QStringList& reply, qsizetype index) {
  return index >= 1 && index < reply.size() ? reply.at(index) : QString();
}

// Lenient reading: leading blanks and tabs, one sign, then digits up to the first other character.
// "12.5" gives 12, "-7x" gives -7, and text without digits gives 0, which a caller cannot tell
// from a real zero.
std::int64_t DecimalValue(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  constexpr std::uint64_t kLimit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (value > kLimit) continue;  // saturated: the rest of the digits only end the number
    value = value * 10 + std::uint64_t(text[i].unicode() - u'0');
  }
  if (negative) return value > kLimit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(value);
  return value > kLimit ? std::numeric_limits<std::int64_t>::max() : std::int64_t(value);
}

int DecimalInt(const QString& text) {
  const std::int64_t value = DecimalValue(text);
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(value);
}

std::optional<int> ReadNumberAt(const QStringList& reply, const QByteArray& statuses, qsizetype index) {
  if (index < 1 || index >= reply.size()) return std::nullopt;
  // Statuses have no entry for index 0 of the reply, so answer 1 pairs with status 0. An answer
  // beyond the end of statuses is judged by its text alone.
  if (index - 1 < statuses.size()) {
    const auto status = static_cast<unsigned char>(statuses.at(index - 1));
    if (status != 0x06 && status != 0) return std::nullopt;
  }
  const QString text = reply.at(index).trimmed();
  const bool negative = text.startsWith(u'-');
  const qsizetype first = negative || text.startsWith(u'+') ? 1 : 0;
  if (first == text.size()) return std::nullopt;
  // One above the int maximum, so that -2147483648 can pass; the positive 2147483648 is turned
  // away after the loop. Testing after each digit also keeps the 64-bit magnitude from overflowing
  // on long input.
  constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<int>::max()) + 1;
  std::int64_t magnitude = 0;
  for (qsizetype k = first; k < text.size(); ++k) {
    if (text[k] < u'0' || text[k] > u'9') return std::nullopt;
    magnitude = magnitude * 10 + (text[k].unicode() - u'0');
    if (magnitude > kLimit) return std::nullopt;
  }
  if (!negative && magnitude == kLimit) return std::nullopt;
  return int(negative ? -magnitude : magnitude);
}

double FloatValue(const QString& text) {
  // The longest leading part that reads as a number, as the C library's
  // conversion takes it.
  const QString trimmed = text.trimmed();
  qsizetype end = 0;
  if (end < trimmed.size() && (trimmed[end] == u'+' || trimmed[end] == u'-')) ++end;
  bool digits = false;
  while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128) {
    ++end;
    digits = true;
  }
  if (end < trimmed.size() && trimmed[end] == u'.') {
    ++end;
    while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128) {
      ++end;
      digits = true;
    }
  }
  if (!digits) return 0.0;
  return trimmed.left(end).toDouble();
}

// The type string is read from the right: in "0ZAB" axis 1 is B and axis 4 is 0. An axis outside
// the string gets '0', which MotorHasSensor takes as no sensor.
QChar AxisTypeChar(const QString& types, int axis) {
  if (axis < 1 || axis > types.size()) return u'0';
  return types.at(types.size() - axis);
}

QString FormatCounter(const QString& answer) {
  if (!answer.contains(u'.')) return answer;
  return QString::asprintf("%0.3f", FloatValue(answer));
}

std::array<bool, kStatusRows> StatusLamps(const QString& seAnswer) {
  const auto word = std::uint64_t(DecimalValue(seAnswer));
  std::array<bool, kStatusRows> lamps{};
  for (int row = 0; row < kStatusRows; ++row) lamps[row] = (word >> kAxisStatusRows[row].bit) & 1U;
  return lamps;
}

bool StageReportsTemperature(QChar stageType) {
  return QStringLiteral("ZIabl").contains(stageType);
}

bool MotorHasSensor(QChar motorType) { return motorType != u'0'; }

namespace {

QString degreesText(double degrees) { return QString::asprintf("%0.1f", degrees) + QStringLiteral(" °C"); }

}  // namespace

// The answer counts tenths of a degree: "655" becomes 65.5, bar position 65 and orange. The limits
// 65 and 80 themselves belong to the hotter colour.
Temperature StageTemperature(const QString& answer) {
  Temperature t;
  t.degrees = double(DecimalInt(answer)) / 10.0;
  t.barPosition = int(t.degrees);
  t.colour = t.degrees < 65.0 ? kBarGreen : t.degrees < 80.0 ? kBarOrange : kBarRed;
  t.text = degreesText(t.degrees);
  return t;
}

Temperature MotorTemperature(const QString& answer) {
  Temperature t;
  t.degrees = double(DecimalInt(answer)) / 10.0;
  // Shifted by 300 so that readings below zero still have a place on the bar: "-125" is -12.5
  // degrees, cut to -12, position 288.
  t.barPosition = int(t.degrees) + 300;
  t.colour = t.degrees > 0.0 ? kBarGreen : kBarBlue;
  t.text = degreesText(t.degrees);
  return t;
}

QList<StatusAxisPlan> StatusPlan(int axes, const QString& stageTypes, const QString& motorTypes) {
  QList<StatusAxisPlan> plan;
  for (int axis = 1; axis <= axes; ++axis) {
    plan.append({axis, StageReportsTemperature(AxisTypeChar(stageTypes, axis)),
                 MotorHasSensor(AxisTypeChar(motorTypes, axis))});
  }
  return plan;
}

QStringList StatusDataCommands(int module, const QList<StatusAxisPlan>& plan) {
  QStringList commands;
  for (const StatusAxisPlan& axis : plan) {
    commands << QStringLiteral("SE%1.%2").arg(module).arg(axis.axis);
    if (axis.stageTemperature) commands << QStringLiteral("%1.%2P49R").arg(module).arg(axis.axis);
    if (axis.motorTemperature) commands << QStringLiteral("%1.%2P54R").arg(module).arg(axis.axis);
  }
  return commands;
}

QList<StatusAxisData> DecodeStatusData(const QList<StatusAxisPlan>& plan, const QStringList& reply) {
  QList<StatusAxisData> data;
  qsizetype index = 1;
  for (const StatusAxisPlan& axis : plan) {
    const qsizetype needed = 1 + (axis.stageTemperature ? 1 : 0) + (axis.motorTemperature ? 1 : 0);
    // Stops at the first axis whose answers are not all there, so the result can be shorter than
    // the plan but holds no half-filled axis.
    if (index + needed > reply.size()) break;
    StatusAxisData one;
    one.lamps = StatusLamps(reply.at(index++));
    if (axis.stageTemperature) one.stage = StageTemperature(reply.at(index++));
    if (axis.motorTemperature) one.motor = MotorTemperature(reply.at(index++));
    data.append(one);
  }
  return data;
}

}  // namespace panels
