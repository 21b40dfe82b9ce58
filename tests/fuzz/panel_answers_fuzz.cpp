// Controller answers as the device panels read them: multi-command answers
// split at ACK and NAK, numbers, type strings, status words, temperatures,
// the status and current-page replies decoded by their plans, the jog step
// answers and typed targets.
// Properties: the fields of an answer put back together give the answer;
// decoding never reads past a reply; a checked target is one command.

#include "panels/AnswerDecoders.h"
#include "panels/CurrentSettings.h"
#include "panels/MoveCommands.h"
#include "platform/Codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace panels;
  if (size > 4096) return 0;  // answers are bounded by the link's buffers
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = platform::fromCp1252(bytes);

  const QList<AnswerField> fields = SplitAnswerFields(text);
  QString joined;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) joined += QChar(fields[i].status);
    joined += fields[i].text;
  }
  if (joined != text) std::abort();

  // One reply of several answers: the lines of the input.
  QStringList reply{QStringLiteral("JOB")};
  reply += text.split(u'\n');
  const QString types = reply.value(1);
  const int axes = bytes.isEmpty() ? 0 : int(std::uint8_t(bytes[0]) % 6);
  const QList<StatusAxisPlan> plan = StatusPlan(axes, types, reply.value(2));
  if (StatusDataCommands(1, plan).size() < plan.size()) std::abort();
  if (DecodeStatusData(plan, reply).size() > plan.size()) std::abort();
  const CurrentReadPlan current = PlanCurrentRead(1, axes, axes % 2 == 0, types);
  (void)DecodeCurrentRead(current, reply);
  for (const QString& answer : reply) {
    (void)DecimalValue(answer);
    (void)FloatValue(answer);
    (void)FormatCounter(answer);
    (void)StatusLamps(answer);
    (void)StageTemperature(answer);
    (void)MotorTemperature(answer);
    const int position = DecimalInt(answer);
    for (const QChar model : types.left(8)) {
      (void)StepResolutionText(model, position);
      (void)BoostDelayText(model, position);
    }
    if (const std::optional<QString> target = CheckedTarget(answer)) {
      if (target->contains(u' ') || target->isEmpty()) std::abort();
    }
  }
  for (int axis = -1; axis <= 5; ++axis) (void)AxisTypeChar(types, axis);
  if (JogAxesFromAnswers(reply).size() > kOperationAxes) std::abort();
  return 0;
}
