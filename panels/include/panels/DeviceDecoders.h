#pragma once
// Reading and building the controller texts of the extended status panel,
// direct mode, the I/O monitors of QTV and ZRB/YKD, the power-stage current
// sheet and the password dialog. Plain functions; nothing here touches a
// widget.

#include "panels/AnswerDecoders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace panels {

// ---------------------------------------------------------------------------
// Extended status

inline constexpr int kExtStatusAxes = 8;  // lamp columns of the panel
inline constexpr int kExtAxisBits = 10;   // lamps per axis

// The ten bits of axis a (0-based) in an "SE" answer of four hexadecimal
// digits per axis; nullopt when the answer has not all four digits of that
// axis (the lamps then keep what they showed).
std::optional<std::uint16_t> ExtendedAxisWord(const QString& seAnswer, int axis);
// Colour of an axis bit lamp and of a general status lamp.
LampColour ExtendedAxisBitColour(int bit);
LampColour GeneralStatusColour(int bit);

// The general status byte with the programming error (bit 4) latched: once
// seen set it stays lit until reset.
class GeneralStatusLatch {
 public:
  std::array<bool, 8> Apply(int status);
  void Reset() { m_latched = false; }
  bool Latched() const { return m_latched; }

 private:
  bool m_latched = false;
};

// Bar colour (kBarGreen, kBarOrange, kBarRed): green below 70 degrees, yellow from 70 to below 80, red from 80; a
// negative reading (a fault of the sensor) is red.
std::uint32_t ExtendedTemperatureColour(std::int64_t degrees);

// ---------------------------------------------------------------------------
// Direct mode

inline constexpr int kDirectHistory = 20;

// The history after a line was entered: the line at the top, an equal
// older entry removed, at most 20 entries.
QStringList PushHistory(QStringList history, const QString& line);
// A line may go out when it holds no control character (below 0x20 or
// DEL): they would end or break the frame.
bool IsSendableLine(const QString& line);
// The sent line's words: split at blanks, runs of blanks giving no empty
// word; a line without blank is one word, a line ending in a blank gets an
// empty last word.
QStringList SentWords(const QString& line);
// Decimal digits only: eight upper-case hex digits of the low 32 bits with
// a blank after the fourth ("0000 00FF"); nullopt for anything else.
std::optional<QString> HexAnswerText(const QString& data);

struct DirectLogEntry {
  bool ack = true;  // false: NAK
  QString word;     // the sent word it answers (empty when there are fewer)
  QString data;     // as shown (converted when HEX applies)
  bool operator==(const DirectLogEntry&) const = default;
};
// The log entries of an answer: one per status character, the first status
// being the reply's own (ACK 0x06 or NAK 0x15; another adds none). Empty
// when the answer holds no status: the answer is shown as it came.
QList<DirectLogEntry> DirectLogEntries(const QString& lastLine, unsigned char status, const QString& answer,
                                       bool hex);

// ---------------------------------------------------------------------------
// I/O monitors

// Lamp states from a "0"/"1" string: character k equal to '1' is on; a
// missing character is off.
QList<bool> IoBits(const QString& answer, int count);

// Limit switches of one axis.
struct LimitPair {
  bool plus = false;
  bool minus = false;
  bool operator==(const LimitPair&) const = default;
};
// '2' both, '+' plus, '-' minus, '0' none; nullopt (no change) otherwise.
std::optional<LimitPair> LimitOf(QChar c);
// The limit characters of a "SUI" answer for the first `axes` axes (from
// position 2); an entry is nullopt where the character is missing or unknown.
QList<std::optional<LimitPair>> DecodeLimits(const QString& suiAnswer, int axes);

// QTV monitor: the "DATA" commands for the axis count.
QStringList QtvIoDataCommands(int axes);
// "A<n>S" to switch an output on, "A<n>R" off.
QString OutputSwitchCommand(int output, bool on);
// The analog value as volts ("%0.3f" of value x 5 / 1024).
QString AnalogVoltText(const QString& answer);

// ZRB/YKD monitor: groups of 8 outputs and 16 inputs, one per axis.
inline constexpr int kZrbMaxGroups = 8;
// The poll commands for the banks chosen (0..3): the first and second
// output group, the first and second input group, "SUI"; a second group
// beyond the axis count is an empty command, and for another family every
// group command is empty.
QStringList ZrbIoPollCommands(int axes, int outputBank, int inputBank, bool zrbFamily);
// The output a lamp of an output bank switches (lamp 0..15).
int ZrbOutputNumber(int outputBank, int lamp);

// ---------------------------------------------------------------------------
// Power-stage current sheet

// Slider range, tick and amperes per step of a controller family.
struct StageScale {
  int sliderMax = 0;
  int tick = 1;
  double ampsPerStep = 0.1;
  int stepResolutionMax = 0;
  int delayMax = 2000;
};
// ZRB/YKD (type 0) and QTV (type 1, small stage 0.04 A per step); nullopt
// for another family.
std::optional<StageScale> StageScaleOf(int controllerType, bool smallStage);
QString StageTipText(int controllerType, bool smallStage, int position);
QString StageStepResolutionText(int controllerType, int position, const QString& previous, const QString& stepWord);
QString StageDelayText(int position);
// The scale under a current slider, "0" first and the range end with "A".
QStringList StageScaleLabels(int controllerType, bool smallStage);

// The values of a page in the order stop, run, boost current, step
// resolution, delay; nullopt where a value was not read (and so is not
// written).
using StageValues = std::array<std::optional<int>, 5>;
QStringList StageReadCommands(const QString& axis);
// The writes of the values present, in the order of the fields.
QStringList StageWriteCommands(const QString& axis, const StageValues& values);
// The "CUR_READ_DATA" reply with the status of each answer: a value is
// missing where its answer is missing, refused or no number.
StageValues DecodeStageRead(const QStringList& reply, const QByteArray& statuses);
// The pages of the sheet for the "S" answer's axis count: 1 to 8.
int StageSheetPages(int reportedAxes);

// ---------------------------------------------------------------------------
// Password

inline constexpr int kRightsPrograms = 1;
inline constexpr int kRightsParameters = 2;
inline constexpr int kRightsRegisters = 4;

struct PasswordStatus {
  bool unlocked = false;
  int freeMask = 0;  // bit set: the kind may be read and written freely
  bool operator==(const PasswordStatus&) const = default;
};
// The "PWR" answer: first character unlocked, last character the mask;
// nullopt for NAK or an empty answer (no password function).
std::optional<PasswordStatus> DecodePasswordStatus(unsigned char status, const QString& answer);
// The lamp and box of one kind: free shows red on and unticked; protected
// shows green on and ticked while unlocked.
struct RightsDisplay {
  bool free = false;
  bool ticked = false;
  bool operator==(const RightsDisplay&) const = default;
};
RightsDisplay RightsOf(const PasswordStatus& status, int kindBit);
// The mask of the unticked kinds ("PWS<mask>").
int PermissionMask(bool programsTicked, bool parametersTicked, bool registersTicked);

enum class PasswordCheck { Ok, Empty, Blank, Control };
// A password goes out only when not empty and free of blanks and control
// characters: a blank would split the command, a leading one turn "PS"
// into the delete command.
PasswordCheck CheckPassword(const QString& password);
// A word put into a command ("IBS" + autorun name): no blank or other white
// space, which would make two commands of it, and no control character.
// Empty is left to the caller.
PasswordCheck CheckCommandWord(const QString& word);

}  // namespace panels
