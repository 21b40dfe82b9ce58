/*
 * Builds the commands that read and save power-stage currents and settings for two axis slots,
 * decodes the answers and words the control positions for display. PlanCurrentRead decides which
 * slots are present, CurrentReadCommands asks for them and DecodeCurrentRead takes the answers by
 * position, so both must get the same plan. Values that could not be read stay empty, and
 * CurrentSaveCommands leaves them out.
 */
#include "panels/CurrentSettings.h"

#include "panels/AnswerDecoders.h"


namespace panels {

namespace {

constexpr std::array kModels = {
    StageModel{u'A', " (BOQ 5A)", 350, 14, 13, 13, 0.7, DelayList::Plain},
    StageModel{u'B', " (BOQ 9A)", 630, 25, 13, 13, 1.26, DelayList::Plain},
    StageModel{u'Z', " (UCY)", 630, 25, 13, 12, 1.26, DelayList::Table},
    StageModel{u'I', "", 250, 10, 12, 12, 0.5, DelayList::Plain},
    StageModel{u'D', " (SIW)", 63, 3, 12, 12, 1.26, DelayList::Table},
    StageModel{u'L', " (DAJ)", 630, 25, 8, 8, 1.26, DelayList::Plain},
    StageModel{u'S', " (NUQ)", 280, 11, 15, 15, 0.56, DelayList::None},
    StageModel{u'M', " (NUQ)", 560, 22, 15, 15, 1.12, DelayList::None},
    StageModel{u'X', " (NUQ)", 1100, 44, 15, 15, 2.2, DelayList::None},
};

// The 0 only holds the place of position 2, which StepResolutionText answers before it looks here.
constexpr std::array kStepsABZI = {1, 2, 0, 4, 5, 8, 10, 16, 20, 32, 64, 128, 256, 512};  // 2: 1/2.5
constexpr std::array kStepsD = {1, 2, 4, 5, 8, 10, 16, 20, 32, 64, 128, 256, 512};
constexpr std::array kStepsL = {1, 2, 4, 8, 16, 32, 64, 128, 256};
// Values repeat, so the position and not the value identifies a setting. StepResolutionText tells
// the groups 0 to 5, 6 to 10, 11 to 14 and 15 apart by suffix: position 7 is a plain 1/4, position
// 11 is 1/4 with " (CS+BU)".
constexpr std::array kStepsNuq = {1, 2, 4, 5, 10, 20, 2, 4, 5, 10, 20, 4, 5, 10, 20, 2};
constexpr std::array kDelayTable = {1, 2, 4, 6, 8, 10, 12, 14, 16, 20, 40, 60, 100, 200, 500, 1000};

template <std::size_t N>
std::optional<int> entry(const std::array<int, N>& list, int position) {
  if (position < 0 || position >= int(N)) return std::nullopt;
  return list[std::size_t(position)];
}

QString rawCode(int position) { return QString::number(position); }

}  // namespace

std::optional<StageModel> StageModelOf(QChar code) {
  for (const StageModel& model : kModels) {
    if (model.code == code) return model;
  }
  return std::nullopt;
}

// The slider runs backwards: position 0 is the full current. With sliderMax 350, position 100
// gives 2.50 A; a maximum of 63 counts in tenths, so position 13 gives 5.00 A.
QString CurrentTipText(int sliderMax, int position) {
  const double divisor = sliderMax == 63 ? 10.0 : 100.0;
  return QString::asprintf("%0.2f A", double(sliderMax - position) / divisor);
}

QString BoostModeText(int position) {
  static const char* const kTexts[] = {"Boost aus", "Boost ein", "Boost Rampe"};
  return position >= 0 && position < 3 ? QString::fromLatin1(kTexts[position]) : rawCode(position);
}

QString DirectionText(int position) {
  if (position == 0) return QStringLiteral("negativ");
  if (position == 1) return QStringLiteral("positiv");
  return rawCode(position);
}

QString StepResolutionText(QChar model, int position) {
  auto plain = [position](std::optional<int> value) {
    return value ? QStringLiteral("1/%1 Step").arg(*value) : rawCode(position);
  };
  switch (model.unicode()) {
    case u'A':
    case u'B':
    case u'Z':
    case u'I':
      if (position == 2) return QStringLiteral("1/2.5 Step");
      return plain(entry(kStepsABZI, position));
    case u'D': return plain(entry(kStepsD, position));
    case u'L': return plain(entry(kStepsL, position));
    case u'S':
    case u'M':
    case u'X': {
      const std::optional<int> value = entry(kStepsNuq, position);
      if (!value) return rawCode(position);
      const char* suffix = position <= 5 ? " (CS)" : position <= 10 ? "" : position <= 14 ? " (CS+BU)" : " (konv.)";
      return QStringLiteral("1/%1 Step").arg(*value) + QString::fromLatin1(suffix);
    }
    default: return rawCode(position);
  }
}

// Empty for an unknown model or one without a delay list. With Plain the position is the number of
// milliseconds; with Table it is an index, so position 9 reads "20 ms".
QString BoostDelayText(QChar model, int position) {
  const std::optional<StageModel> found = StageModelOf(model);
  if (!found || found->delay == DelayList::None) return {};
  if (found->delay == DelayList::Plain) return QStringLiteral("%1 ms").arg(position);
  const std::optional<int> value = entry(kDelayTable, position);
  return value ? QStringLiteral("%1 ms").arg(*value) : rawCode(position);
}

CurrentReadPlan PlanCurrentRead(int module, int moduleAxes, bool axes12, const QString& stageTypes) {
  CurrentReadPlan plan;
  plan.module = module;
  plan.axes = axes12 ? std::array<int, 2>{1, 2} : std::array<int, 2>{3, 4};
  for (int slot = 0; slot < 2; ++slot) {
    const int axis = plan.axes[std::size_t(slot)];
    // A type code missing from the model table, such as '0', makes the slot absent even when the
    // module has the axis.
    plan.present[std::size_t(slot)] = axis <= moduleAxes && StageModelOf(AxisTypeChar(stageTypes, axis)).has_value();
  }
  return plan;
}

// The currents of both slots come first, then the settings slot by slot. With two slots present,
// answers 1 to 6 are currents and 7 to 12 settings; DecodeCurrentRead counts on this order.
QStringList CurrentReadCommands(const CurrentReadPlan& plan) {
  QStringList commands;
  for (int slot = 0; slot < 2; ++slot) {
    if (!plan.present[std::size_t(slot)]) continue;
    for (int i = 0; i < 3; ++i) {
      commands << QStringLiteral("%1.%2P4%3R").arg(plan.module).arg(plan.axes[std::size_t(slot)]).arg(i);
    }
  }
  for (int slot = 0; slot < 2; ++slot) {
    if (!plan.present[std::size_t(slot)]) continue;
    const QString address = QStringLiteral("%1.%2").arg(plan.module).arg(plan.axes[std::size_t(slot)]);
    commands << address + QStringLiteral("P17R") << address + QStringLiteral("P45R")
             << address + QStringLiteral("P43R");
  }
  return commands;
}

std::array<std::optional<AxisCurrents>, 2> DecodeCurrentRead(const CurrentReadPlan& plan, const QStringList& reply,
                                                            const QByteArray& statuses) {
  const int slotCount = int(plan.present[0]) + int(plan.present[1]);
  std::array<std::optional<AxisCurrents>, 2> values;
  qsizetype currents = 1;
  qsizetype settings = 1 + 3 * slotCount;
  // The index moves on even when an answer is unreadable, so one bad value leaves the others
  // aligned.
  auto next = [&](qsizetype& index) { return ReadNumberAt(reply, statuses, index++); };
  for (std::size_t slot = 0; slot < 2; ++slot) {
    if (!plan.present[slot]) continue;
    AxisCurrents v;
    for (std::size_t i = 0; i < 3; ++i) v.currents[i] = next(currents);
    v.boostMode = next(settings);
    v.stepCode = next(settings);
    v.delay = next(settings);
    values[slot] = v;
  }
  return values;
}

std::optional<int> StepCodeToWrite(std::optional<int> read, bool stepMoved, bool directionMoved, int step,
                                   int direction) {
  if (!stepMoved && !directionMoved) return read;
  // The code holds step and direction together. Without a value read, a change to just one of them
  // would mean guessing the other, so nothing is written.
  if (!read && !(stepMoved && directionMoved)) return std::nullopt;
  // Bits above the low byte are kept, the low seven take the step, and 128 marks direction 0. From
  // a read 261, step 3 gives 259 with direction 1 and 387 with direction 0.
  return (read.value_or(0) & ~0xFF) | (step & 127) | (direction == 0 ? 128 : 0);
}

QStringList CurrentSaveCommands(int module, int axis, const AxisCurrents& values) {
  const QString address = QStringLiteral("%1.%2").arg(module).arg(axis);
  const std::array<std::optional<int>, 3> settings = {values.boostMode, values.stepCode, values.delay};
  static constexpr std::array<const char*, 3> kSettings = {"P17S", "P45S", "P43S"};
  QStringList commands;
  for (std::size_t i = 0; i < 3; ++i) {
    if (values.currents[i]) commands << address + QStringLiteral("P4%1S%2").arg(i).arg(*values.currents[i]);
    if (settings[i]) commands << address + QLatin1String(kSettings[i]) + QString::number(*settings[i]);
  }
  return commands;
}

}  // namespace panels
