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

// The values of one axis as read and as saved; a value not read (or, on a
// save, neither read nor set by the user) is nullopt and not written.
struct AxisCurrents {
  std::array<std::optional<int>, 3> currents{};  // stop, run, boost (P40, P41, P42)
  std::optional<int> boostMode;                  // P17
  std::optional<int> stepCode;                   // P45: step resolution in bits 0..6, bit 7 set: negative direction
  std::optional<int> delay;                      // P43
  bool operator==(const AxisCurrents&) const = default;
};
inline int StepResolutionOf(int stepCode) { return stepCode & 127; }
// The direction spin's position: 1 positive (bit 7 clear), 0 negative.
inline int DirectionOf(int stepCode) { return (stepCode & 128) ? 0 : 1; }
// The step code a save writes from its two spins (their positions and
// whether the user moved them): the code as read while neither was moved;
// once one was, bits 0 to 7 from the spins and the bits above from the
// read; without a read only when the user has set both.
std::optional<int> StepCodeToWrite(std::optional<int> read, bool stepMoved, bool directionMoved, int step,
                                   int direction);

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
// Values per slot (nullopt for a slot not read), each value read from its
// own answer and its status (`statuses`, 0-based); a missing, refused or
// non-numeric answer leaves its value out.
std::array<std::optional<AxisCurrents>, 2> DecodeCurrentRead(const CurrentReadPlan& plan, const QStringList& reply,
                                                            const QByteArray& statuses = {});
// The "WXP_STROM_SAVE" commands of one axis for the values present (the
// writes; "SA" follows as a job of its own once every write was
// acknowledged).
QStringList CurrentSaveCommands(int module, int axis, const AxisCurrents& values);

}  // namespace panels
