#pragma once
// Commands and answers of the WXP module panels (digital I/O, main module,
// analog module, PID/PWM and temperature module) and the two files they
// write: the status report "Version.txt" and the sample file "ADSave1.txt".
// Plain functions; nothing here touches a widget.

#include "shell/ModuleTree.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace panels {

// ---------------------------------------------------------------------------
// Status words shared by the module panels

// The two fault lamps of a module status word: bit 0 with bit 16 (output
// short circuit, converter fail) and bit 0 with bit 17 (isolated supply).
struct FaultLamps {
  bool first = false;   // status & 0x10001 == 0x10001
  bool second = false;  // status & 0x20001 == 0x20001
  bool operator==(const FaultLamps&) const = default;
};
FaultLamps FaultLampsOf(std::int64_t status);

// ---------------------------------------------------------------------------
// Digital I/O module

QStringList IoReadCommands(int module);
QString IoSetCommand(int module, int output, bool on);
QString IoStatusResetCommand(int module);

struct IoState {
  std::uint8_t inputs = 0;
  std::uint8_t outputs = 0;
  FaultLamps faults;
  bool operator==(const IoState&) const = default;
};
// The reply of "WXP_IO_READ" (answers 1 to 3); missing answers read as 0.
IoState DecodeIoRead(const QStringList& reply);

// ---------------------------------------------------------------------------
// Main module

inline constexpr int kMainStatusLamps = 13;
std::array<bool, kMainStatusLamps> MainStatusLamps(std::int64_t status);
QString DisplayKindCommand(int index);
// The display kind of a "TTR" answer; nullopt outside the four kinds.
std::optional<int> DisplayKindOf(const QString& answer);

// Status text of a status word: its low 32 bits as eight upper-case hex
// digits with a blank after the fourth ("0000 00FF").
QString StatusWordText(const QString& answer);

// The commands of a module's axis status (axis module k, `axes` axes): four
// axes "k.1SE k.2SE k.3SE k.4SE", one axis "k.1SE " with its trailing
// blank; empty for no axes.
QString AxisStatusCommand(int axisModule, int axes);

// The status report, written part by part as the chain's replies arrive.
class StatusReportWriter {
 public:
  void Header(const QDate& date, const QString& name, const QString& version, const QString& fieldBus,
              const QString& mac, const QString& status);
  void Module(int n, const QString& name, const QString& version);
  void EndModule();
  void AxisStatus(int axisModule, const QStringList& statusAnswers);
  const QByteArray& Bytes() const { return m_bytes; }

 private:
  void write(const QString& text);
  QByteArray m_bytes;
};

// The report chain: which job comes next for each reply, and the bytes.
class StatusReportChain {
 public:
  // The chain gives up after the last module slot without a NAK.
  static constexpr int kMaxModules = shell::kModuleSlots;

  struct Job {
    QString name;
    QStringList commands;
  };
  enum class Outcome { Continue, Complete, TooManyModules };

  Job Start();
  // The reply of a job of the chain (job name first). Sets next when the
  // chain goes on.
  Outcome OnReply(unsigned char status, const QStringList& reply, const QDate& today, Job& next);
  const QByteArray& Bytes() const { return m_writer.Bytes(); }
  bool Running() const { return m_running; }

 private:
  Job moduleJob() const;
  Outcome nextModule(Job& next);

  StatusReportWriter m_writer;
  int m_nModule = 1;
  int m_nAxisModule = 1;
  int m_nPendingAxes = 0;
  bool m_running = false;
};

// ---------------------------------------------------------------------------
// Analog module

// A channel type answer: 0, 1 or 2; nullopt for anything else.
std::optional<int> ChannelTypeOf(const QString& answer);
QStringList ChannelTypeQueries(int module);  // AD m.1T .. m.4T, DA m.1T .. m.4T
QStringList ChannelTypeSetCommands(bool analogInputs, int module, const std::array<int, 4>& types);

struct BarRange {
  int low = 0;
  int high = 0;
  bool operator==(const BarRange&) const = default;
};

// Analog input page.
QStringList AnalogInputTypeCommands(int module);
QStringList AnalogInputDataCommands(int module);
BarRange AnalogInputRange(int type);
// "%0.3f V" / "%0.3f mA" of an input value; empty for an unknown type.
QString AnalogInputText(int value, int type);

// Analog output page.
QStringList AnalogOutputDataCommands(int module);
QString AnalogOutputSetCommand(int module, int output, int position);
BarRange AnalogOutputRange(int type);
QString AnalogOutputText(int position, int type, bool voltsOrMilliamps);
std::array<QString, 5> AnalogOutputScaleLabels(int type, bool voltsOrMilliamps);

// Sampling memory.
inline constexpr int kSampleMemory = 8192;
inline constexpr int kSampleBlock = 128;
inline constexpr int kIntervalEntries = 52;
int IntervalCode(int index);
QString IntervalText(int index);
// The list entry of an interval code read back; nullopt for a code of no
// entry (0, negative, above 3000).
std::optional<int> IntervalIndex(int code);
int FillPercent(int samples);
// Blocks of a memory of n samples (0 for none, at most 64).
int BlocksFor(int samples);
QString SampleQueryCommand(int module);       // "AD%dW"
QString SampleBlockCommand(int module, int block);
QString SampleTypeCommand(int module);        // "AD m.1T ... AD mZR"
QString SampleStartCommand(int module, int code, int channel);
QString SampleStopCommand(int module, int channel);
// The sample texts of a block answer ("12;-7;3;"), at most one block's
// worth, each text at most 32 characters.
QStringList SampleBlockFields(const QString& answer);
// The lines of the sample file: each text, CR LF.
QByteArray SampleFileBytes(const QStringList& samples);

// The path a text file of the panels is saved under: a name typed without
// an extension gets ".txt" (the report and the sample file are text files).
QString TextFilePath(const QString& chosen);
// The plot values of the samples for the channel type they were recorded
// with: full scale minus each sample.
struct SamplePlot {
  QList<qint32> values;
  int fullScale = 0;
};
SamplePlot SamplePlotFor(const QStringList& samples, int type);

// ---------------------------------------------------------------------------
// PID/PWM and temperature module

// The monitor's poll of a "HAGM" module decoded: inputs, outputs, the four
// analog fields and the status word.
struct PidMonitorData {
  int inputs = 0;
  int outputs = 0;
  QStringList analog;  // at most four fields
  std::int64_t status = 0;
};
QStringList PidMonitorCommands(int module);
PidMonitorData DecodePidMonitor(const QStringList& reply);
// The analog fields of a multi-command answer, at most four.
QStringList AnalogFieldsOf(const QString& answer);

// The divisors of an "IPIDS" answer in channel order (field 4 first); a
// zero, empty or non-numeric divisor is 1.
std::array<double, 4> PidDivisors(const QString& scales);
struct ChannelScale {
  QString unit;
  int blocks = 10;
  BarRange range{0, 100};
};
ChannelScale ChannelScaleOf(QChar unitLetter);
struct AnalogReading {
  QString text;   // "%0.2f %s"
  int barPosition = 0;
  bool warm = false;  // above 0: red bar, else blue
};
AnalogReading PidReading(const QString& field, double divisor, const QString& unit);
QString PidAnalogCommand(int module, const char* prefix);  // "ADM1.1 ADM1.2 ..." / "TK1.1 ..."

inline constexpr int kPidFields = 17;
// A controller value as the settings page may send it: a decimal number
// (sign, point and exponent allowed, as the controller itself answers them,
// "  12" or "1.5E2"), with blanks around it only; nothing inside a value
// that could end the command.
bool IsPidValue(const QString& text);
// The value as it goes out: the blanks around it removed.
QString PidValueText(const QString& text);
// The box texts of a "PWMSET_GETDATA" answer: its fields, at most 17.
QStringList PidFieldsOf(const QString& answer);
QString PidGetCommand(int module);
// The write command of the seventeen box texts; nullopt when a text is not a
// number (nothing may be sent then).
std::optional<QString> PidSetCommand(int module, const QStringList& texts);

}  // namespace panels
