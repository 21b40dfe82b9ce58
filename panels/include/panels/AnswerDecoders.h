#pragma once
// Reading controller answers on the panels: the fields of a multi-command
// answer, numbers, per-axis type characters, the axis status word and the
// temperatures. Plain functions; nothing here touches a widget.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace panels {

inline constexpr QChar kAck = QChar(0x06);
inline constexpr QChar kNak = QChar(0x15);

// One field of an answer to a command text holding several commands: the
// status byte that came before it and its data.
struct AnswerField {
  unsigned char status = 0x06;
  QString text;
  bool operator==(const AnswerField&) const = default;
};

// The fields of an answer, split at every ACK and NAK. The worker has
// already taken the first status byte off, so the first field carries
// firstStatus; every later one the byte that separated it. A NAK field keeps
// its place, so the fields after it stay where they belong.
QList<AnswerField> SplitAnswerFields(const QString& answer, unsigned char firstStatus = 0x06);

// Answer i of a reply (1 = the answer to the first command); empty when the
// reply has no such answer.
QString AnswerAt(const QStringList& reply, qsizetype index);

// The decimal number at the start of a text (leading blanks and one sign
// allowed); 0 for a text without digits. Out-of-range values saturate.
std::int64_t DecimalValue(const QString& text);
// The same cut to 32 bits.
int DecimalInt(const QString& text);
// A floating-point number at the start of a text; 0.0 for no number.
double FloatValue(const QString& text);

// Answer i of a read whose value goes back on a write: a whole decimal
// number (blanks around it and one sign allowed) that fits 32 bits, given
// with an acknowledgement. nullopt when the answer is missing, was refused
// (its status in `statuses`, 0-based, is neither ACK nor none) or is no such
// number: a value not read is never written back.
std::optional<int> ReadNumberAt(const QStringList& reply, const QByteArray& statuses, qsizetype index);

// The type character of axis a (1-based) in a module's type string ("IAE",
// "IAT" answers): counted from the right, axis 1 being the last character.
// "0" (no power stage, no sensor) when the string is too short.
QChar AxisTypeChar(const QString& types, int axis);

// A counter or encoder answer as the jog page shows it: an answer with a
// point is rewritten with three decimals, any other stays as it came.
QString FormatCounter(const QString& answer);

// ---------------------------------------------------------------------------
// Axis status word (status page)

enum class LampColour { Green, Yellow, Red };

struct StatusRow {
  int bit;
  LampColour colour;
  unsigned labelId;
};

inline constexpr int kStatusRows = 17;
inline constexpr std::array<StatusRow, kStatusRows> kAxisStatusRows = {{
    {0, LampColour::Green, 10820},  {1, LampColour::Red, 10821},     {2, LampColour::Yellow, 10822},
    {3, LampColour::Green, 10823},  {4, LampColour::Yellow, 10824},  {5, LampColour::Yellow, 10825},
    {6, LampColour::Yellow, 10826}, {7, LampColour::Yellow, 10827},  {8, LampColour::Yellow, 10828},
    {12, LampColour::Red, 10829},   {13, LampColour::Red, 10830},    {14, LampColour::Red, 10831},
    {15, LampColour::Red, 10832},   {19, LampColour::Green, 10833},  {20, LampColour::Green, 10834},
    {30, LampColour::Yellow, 10835}, {31, LampColour::Red, 10836},
}};

// The 17 lamp states of an "SE" answer (read as a decimal 64-bit number).
std::array<bool, kStatusRows> StatusLamps(const QString& seAnswer);

// Whether an axis's power stage reports its temperature ("Z", "I", "a",
// "b", "l", case-sensitive) and whether its motor has a sensor (not "0").
bool StageReportsTemperature(QChar stageType);
bool MotorHasSensor(QChar motorType);

// Bar colours of the temperature bars, as 0x00RRGGBB.
inline constexpr std::uint32_t kBarGreen = 0x00FF00;
inline constexpr std::uint32_t kBarOrange = 0xFFE925;
inline constexpr std::uint32_t kBarRed = 0xFF0000;
inline constexpr std::uint32_t kBarBlue = 0x0000FF;

struct Temperature {
  double degrees = 0.0;  // the answer in tenths of a degree, divided by 10
  int barPosition = 0;
  std::uint32_t colour = kBarGreen;
  QString text;  // "%0.1f °C"
};
// Power stage: bar 0..100 = degrees; green below 65, orange from 65 to
// below 80, red from 80.
Temperature StageTemperature(const QString& answer);
// Motor: bar 0..600 covers -300..+300 degrees; green above 0, blue at or
// below 0.
Temperature MotorTemperature(const QString& answer);

// ---------------------------------------------------------------------------
// One poll of the status page

// What the page asks about each shown axis.
struct StatusAxisPlan {
  int axis = 1;
  bool stageTemperature = false;
  bool motorTemperature = false;
};

struct StatusAxisData {
  std::array<bool, kStatusRows> lamps{};
  std::optional<Temperature> stage;
  std::optional<Temperature> motor;
};

// The "WXP_STATUS_DATA" commands for module m and the axes planned.
QStringList StatusDataCommands(int module, const QList<StatusAxisPlan>& plan);
// The reply of that job decoded by the plan it was posted with; an axis
// whose answers are missing is left out.
QList<StatusAxisData> DecodeStatusData(const QList<StatusAxisPlan>& plan, const QStringList& reply);
// The plan for the first `axes` axes of a module with these type strings.
QList<StatusAxisPlan> StatusPlan(int axes, const QString& stageTypes, const QString& motorTypes);

}  // namespace panels
