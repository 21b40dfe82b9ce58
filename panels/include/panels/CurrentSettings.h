#pragma once
// The power-stage settings of the current page: the model table keyed by the
// axis's power-stage type character, the spin texts, and the read and save
// jobs of one axis pair. Plain functions.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace panels {

enum class DelayList { Plain, Table, None };

struct StageModel {
  QChar code;
  const char* text;  // appended to the slot's title
  int sliderMax;     // currents in 1/100 A (1/10 A when the maximum is 63)
  int tick;
  int stepMaxSlot1;
  int stepMaxSlot2;
  double scaleStep;  // amperes per scale label
  DelayList delay;
};

// The model of a power-stage type character; nullopt for "0", an empty
// character or a character the table does not know.
std::optional<StageModel> StageModelOf(QChar code);

// The tool-tip text of a slider position ("%0.2f A").
QString CurrentTipText(int sliderMax, int position);

// Spin texts. A position outside a list shows the raw code.
QString BoostModeText(int position);
QString DirectionText(int position);
QString StepResolutionText(QChar model, int position);
QString BoostDelayText(QChar model, int position);

// The values of one axis as the page shows and saves them.
struct AxisCurrents {
  std::array<int, 3> currents{};  // stop, run, boost (P40, P41, P42)
  int boostMode = 0;              // P17
  int stepResolution = 0;         // P45 bits 0..6
  int direction = 1;              // 1 positive: P45 bit 7 clear
  int delay = 0;                  // P43
  bool operator==(const AxisCurrents&) const = default;
};

// One read of the page: the axes of its two slots and which of them have a
// power stage. The reply is decoded by the plan of its own request.
struct CurrentReadPlan {
  int module = 1;
  std::array<int, 2> axes{1, 2};
  std::array<bool, 2> present{true, true};
  bool operator==(const CurrentReadPlan&) const = default;
};

// Which slots to read for the pair (1, 2) or (3, 4): a slot is present when
// its type character names a power stage and the module has that axis.
CurrentReadPlan PlanCurrentRead(int module, int moduleAxes, bool axes12, const QString& stageTypes);
QStringList CurrentReadCommands(const CurrentReadPlan& plan);
// Values per slot (nullopt for a slot not read or whose answers are missing).
std::array<std::optional<AxisCurrents>, 2> DecodeCurrentRead(const CurrentReadPlan& plan,
                                                            const QStringList& reply);
// The "WXP_STROM_SAVE" commands of one axis (the writes; "SA" follows as a
// job of its own once every write was acknowledged).
QStringList CurrentSaveCommands(int module, int axis, const AxisCurrents& values);

}  // namespace panels
