/*
 * Builds the command texts for the I/O, main, analog and PID modules and turns their answers into
 * lamps, texts, bar positions and plot values. A command list fixes the order in which its decoder
 * reads the reply: entry 0 is the job name, the answers start at 1. StatusReportChain carries
 * state across replies: Start hands out the first job, then OnReply writes what came in through
 * StatusReportWriter and names the next job, until its outcome is no longer Continue.
 */
#include "panels/ModuleAnswers.h"

#include "panels/AnswerDecoders.h"
#include "platform/Codec.h"
#include "shell/ModuleTree.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace panels {

namespace {

QString num(int value) { return QString::number(value); }

const QString kStarLine = QString(28, u'*');

// The fields of an answer of several commands sent as one text.
QStringList fieldTexts(const QString& answer, qsizetype limit) {
  QStringList texts;
  for (const AnswerField& field : SplitAnswerFields(answer)) {
    // Surplus fields are dropped. An answer with fewer fields gives a shorter list, so callers
    // cannot count on getting as many entries as the limit.
    if (texts.size() >= limit) break;
    texts << field.text;
  }
  return texts;
}

int clampToInt(double value) {
  // Both tests are negated so that NaN, for which either comparison is false, ends at the smallest
  // int and does not reach the cast, which is undefined for it.
  if (!(value > double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
  if (!(value < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  return int(value);
}

}  // namespace

FaultLamps FaultLampsOf(std::int64_t status) {
  // Both bits of a mask must be set: bit 0 together with bit 16 for the first lamp, with bit 17
  // for the second. Status 0x30001 lights both, while 0x30000 lights neither because bit 0 is
  // missing.
  return {(status & 0x10001) == 0x10001, (status & 0x20001) == 0x20001};
}

// ---------------------------------------------------------------------------
// Digital I/O module

QStringList IoReadCommands(int module) {
  return {QStringLiteral("EG%1R").arg(module), QStringLiteral("AG%1R").arg(module), QStringLiteral("SIO%1").arg(module)};
}

QString IoSetCommand(int module, int output, bool on) {
  return QStringLiteral("A%1.%2%3").arg(module).arg(output).arg(QChar(on ? u'S' : u'R'));
}

QString IoStatusResetCommand(int module) { return QStringLiteral("AG%1S0 SIOC%1").arg(module); }

// The indices follow the order of IoReadCommands: inputs, outputs, then status. Inputs and outputs
// keep their low eight bits, one bit for each line.
IoState DecodeIoRead(const QStringList& reply) {
  IoState state;
  state.inputs = std::uint8_t(DecimalValue(AnswerAt(reply, 1)) & 0xFF);
  state.outputs = std::uint8_t(DecimalValue(AnswerAt(reply, 2)) & 0xFF);
  state.faults = FaultLampsOf(DecimalValue(AnswerAt(reply, 3)));
  return state;
}

// ---------------------------------------------------------------------------
// Main module

std::array<bool, kMainStatusLamps> MainStatusLamps(std::int64_t status) {
  std::array<bool, kMainStatusLamps> lamps{};
  for (int bit = 0; bit < kMainStatusLamps; ++bit) lamps[std::size_t(bit)] = (status >> bit) & 1;
  return lamps;
}

QString DisplayKindCommand(int index) { return QStringLiteral("TT=%1").arg(index); }

// An empty answer, text that is no number and a number outside 0 to 3 all give nullopt, so a
// caller can tell a bad answer from kind 0.
std::optional<int> DisplayKindOf(const QString& answer) {
  const QString trimmed = answer.trimmed();
  bool ok = false;
  const int kind = trimmed.toInt(&ok);
  if (!ok || kind < 0 || kind > 3) return std::nullopt;
  return kind;
}

QString StatusWordText(const QString& answer) {
  // The cast to unsigned wraps a negative status into its two's complement bits, so -1 becomes
  // "FFFF FFFF"; 65537 becomes "0001 0001". Bits above the lowest 32 are cut off.
  const auto low = std::uint32_t(std::uint64_t(DecimalValue(answer)) & 0xFFFFFFFFU);
  const QString hex = QStringLiteral("%1").arg(low, 8, 16, QLatin1Char('0')).toUpper();
  return hex.left(4) + u' ' + hex.mid(4);
}

// Module 2 with two axes gives "2.1SE 2.2SE", sent as one command text, so its answers come back
// as the fields of one answer.
QString AxisStatusCommand(int axisModule, int axes) {
  QStringList commands;
  for (int axis = 1; axis <= axes; ++axis) commands << QStringLiteral("%1.%2SE").arg(axisModule).arg(axis);
  QString text = commands.join(u' ');
  // The one axis of an R4QM or R5QM module is asked with a blank after its
  // command, as those modules expect it.
  if (axes == 1) text += u' ';
  return text;
}

void StatusReportWriter::write(const QString& text) { m_bytes += platform::toCp1252(text); }

void StatusReportWriter::Header(const QDate& date, const QString& name, const QString& version,
                                const QString& fieldBus, const QString& mac, const QString& status) {
  write(QString::asprintf("Date: %02d.%02d.%04d\r\n\r\n", date.day(), date.month(), date.year()));
  write(QStringLiteral("Modul 0:\r\n*********** ") + name + QStringLiteral(" **********\r\n"));
  write(QStringLiteral("Feldbus:  ") + fieldBus + QStringLiteral("\r\n"));
  write(QStringLiteral("Mac-Addr: ") + mac + QStringLiteral("\r\n"));
  write(version + QStringLiteral("\r\n\r\n**** Systemstatus (HEX) ****\r\n"));
  write(QStringLiteral("ST: ") + status);
  EndModule();
}

void StatusReportWriter::Module(int n, const QString& name, const QString& version) {
  // The name is appended with + after the number is filled in, so a percent sign in it is not
  // taken for a placeholder.
  write(QStringLiteral("Modul %1:\r\n********** ").arg(n) + name + QStringLiteral(" **********\r\n") + version);
}

// Closes the block that Header or Module opened. AxisStatus writes its own closing star line, so a
// module with a status block must not be closed here as well.
void StatusReportWriter::EndModule() { write(QStringLiteral("\r\n") + kStarLine + QStringLiteral("\r\n\r\n")); }

void StatusReportWriter::AxisStatus(int axisModule, const QStringList& statusAnswers) {
  write(QStringLiteral("\r\n\r\n***** Achsstatus (HEX) *****\r\n"));
  int axis = 1;
  for (const QString& answer : statusAnswers) {
    write(QStringLiteral("%1.%2: ").arg(axisModule).arg(axis++) + StatusWordText(answer) + QStringLiteral("\r\n"));
  }
  write(kStarLine + QStringLiteral("\r\n\r\n"));
}

// Starting again throws away the text and the counters of an earlier run.
StatusReportChain::Job StatusReportChain::Start() {
  m_writer = StatusReportWriter();
  m_nModule = 1;
  m_nAxisModule = 1;
  m_nPendingAxes = 0;
  m_running = true;
  return {QStringLiteral("WXP_MAIN_STAT_SAVE_1"),
          {QStringLiteral("IM0"), QStringLiteral("IV0"), QStringLiteral("IC3T"), QStringLiteral("IMR"),
           QStringLiteral("ST")}};
}

StatusReportChain::Job StatusReportChain::moduleJob() const {
  return {QStringLiteral("WXP_MAIN_STAT_SAVE_2"), {QStringLiteral("IV") + num(m_nModule), QStringLiteral("IM") + num(m_nModule)}};
}

// When the limit is passed, next keeps its old content and the chain is no longer running, so the
// caller must look at the outcome before it posts next.
StatusReportChain::Outcome StatusReportChain::nextModule(Job& next) {
  ++m_nModule;
  if (m_nModule > kMaxModules) {
    m_running = false;
    return Outcome::TooManyModules;
  }
  next = moduleJob();
  return Outcome::Continue;
}

// Two counters run side by side: m_nModule counts slots, m_nAxisModule only axis modules. With an
// I/O module in slot 1 and a two-axis module in slot 2, slot 2 is asked with "IV2" and "IM2", but
// its axes with "1.1SE 1.2SE".
StatusReportChain::Outcome StatusReportChain::OnReply(unsigned char status, const QStringList& reply,
                                                      const QDate& today, Job& next) {
  const QString job = reply.value(0);
  if (job == QStringLiteral("WXP_MAIN_STAT_SAVE_1")) {
    m_writer.Header(today, AnswerAt(reply, 1), AnswerAt(reply, 2), AnswerAt(reply, 3), AnswerAt(reply, 4),
                    StatusWordText(AnswerAt(reply, 5)));
    m_nModule = 1;
    next = moduleJob();
    return Outcome::Continue;
  }
  if (job == QStringLiteral("WXP_MAIN_STAT_SAVE_2")) {
    if (status == 21) {  // NAK: no module in this slot, the report is complete
      m_running = false;
      return Outcome::Complete;
    }
    const QString name = AnswerAt(reply, 2);
    m_writer.Module(m_nModule, name, AnswerAt(reply, 1));
    if (shell::IsAxisModule(name)) {
      // The axis count is kept until the status reply comes, where it limits the fields that are
      // written. The module's block stays open until then.
      m_nPendingAxes = shell::ModuleStatusAxes(name);
      if (m_nPendingAxes > 0) {
        next = {QStringLiteral("WXP_MAIN_STAT_SAVE_GETSTAT"), {AxisStatusCommand(m_nAxisModule, m_nPendingAxes)}};
        return Outcome::Continue;
      }
      ++m_nAxisModule;  // numbered like the tree numbers it, without a status block
    }
    m_writer.EndModule();
    return nextModule(next);
  }
  // WXP_MAIN_STAT_SAVE_GETSTAT
  m_writer.AxisStatus(m_nAxisModule, fieldTexts(AnswerAt(reply, 1), m_nPendingAxes));
  ++m_nAxisModule;
  return nextModule(next);
}

// ---------------------------------------------------------------------------
// Analog module

std::optional<int> ChannelTypeOf(const QString& answer) {
  bool ok = false;
  const int type = answer.trimmed().toInt(&ok);
  if (!ok || type < 0 || type > 2) return std::nullopt;
  return type;
}

// The four AD queries come before the four DA ones. AnalogInputTypeCommands and
// AnalogOutputDataCommands cut their halves out by position, so this order must stay.
QStringList ChannelTypeQueries(int module) {
  QStringList commands;
  for (const char* kind : {"AD", "DA"}) {
    for (int c = 1; c <= 4; ++c) commands << QStringLiteral("%1%2.%3T").arg(QLatin1String(kind)).arg(module).arg(c);
  }
  return commands;
}

QStringList ChannelTypeSetCommands(bool analogInputs, int module, const std::array<int, 4>& types) {
  QStringList commands;
  for (int c = 1; c <= 4; ++c) {
    commands << QStringLiteral("%1%2.%3T%4")
                    .arg(QLatin1String(analogInputs ? "AD" : "DA"))
                    .arg(module)
                    .arg(c)
                    .arg(types[std::size_t(c - 1)]);
  }
  return commands;
}

QStringList AnalogInputTypeCommands(int module) { return ChannelTypeQueries(module).mid(0, 4); }

QStringList AnalogInputDataCommands(int module) {
  QStringList commands;
  for (int c = 1; c <= 4; ++c) commands << QStringLiteral("AD%1.%2").arg(module).arg(c);
  commands << QStringLiteral("SAIO%1").arg(module);
  return commands;
}

BarRange AnalogInputRange(int type) { return type == 1 ? BarRange{-8192, 8192} : BarRange{0, 16384}; }

// The factors are 10/16384 for type 0, 10/8192 for type 1 and 20/16384 for type 2. A value of 8192
// therefore reads 5.000 V, 10.000 V or 10.000 mA. An unknown type gives an empty text.
QString AnalogInputText(int value, int type) {
  switch (type) {
    case 0: return QString::asprintf("%0.3f V", value * 0.0006103515625);
    case 1: return QString::asprintf("%0.3f V", value * 0.001220703125);
    case 2: return QString::asprintf("%0.3f mA", value * 0.001220703125);
    default: return {};
  }
}

// The reply holds the four output values at 1 to 4 and the four output types at 5 to 8.
QStringList AnalogOutputDataCommands(int module) {
  QStringList commands;
  for (int c = 1; c <= 4; ++c) commands << QStringLiteral("DA%1.%2").arg(module).arg(c);
  return commands + ChannelTypeQueries(module).mid(4, 4);
}

QString AnalogOutputSetCommand(int module, int output, int position) {
  return QStringLiteral("DA%1.%2=%3").arg(module).arg(output).arg(position);
}

BarRange AnalogOutputRange(int type) { return type == 1 ? BarRange{-32767, 32767} : BarRange{0, 65535}; }

// Full scale is the upper end of AnalogOutputRange: 65535 gives 10.000 V for type 0 and 20.000 mA
// for type 2, 32767 gives 10.000 V for type 1.
QString AnalogOutputText(int position, int type, bool voltsOrMilliamps) {
  if (!voltsOrMilliamps) return num(position);
  switch (type) {
    case 0: return QString::asprintf("%0.3f V", position * 10.0 / 65535.0);
    case 1: return QString::asprintf("%0.3f V", position * 10.0 / 32767.0);
    case 2: return QString::asprintf("%0.3f mA", position * 20.0 / 65535.0);
    default: return {};
  }
}

std::array<QString, 5> AnalogOutputScaleLabels(int type, bool voltsOrMilliamps) {
  std::array<QString, 5> labels;
  for (int i = 0; i < 5; ++i) {
    QString& text = labels[std::size_t(i)];
    if (voltsOrMilliamps) {
      switch (type) {
        case 0: text = QString::asprintf("%0.1f V", i * 2.5); break;
        case 1: text = QString::asprintf("%0.1f V", -10.0 + i * 5.0); break;
        case 2: text = QString::asprintf("%0.1fmA", i * 5.0); break;
        default: break;
      }
      continue;
    }
    // The five marks lie 16384 apart, which would overshoot the slider's range at its ends, so
    // those are pulled in by one. Type 1 gives -32767, -16384, 0, 16384, 32767; the other types
    // give 0, 16384, 32768, 49152, 65535.
    int value = (type == 1 ? -32768 : 0) + i * 16384;
    if (i == 0 && type == 1) ++value;
    if (i == 4) --value;
    text = num(value);
  }
  return labels;
}

// One code unit is a thirtieth of a millisecond, and the steps widen along the list: codes 1 to 29
// singly, then 30 to 270 by 30, 300 to 1350 by 150, and from 1500 on by 300. Index 38 gives (38 -
// 36) * 150 = 300, which is 10 ms. Code 0 stands for an index outside the list.
int IntervalCode(int index) {
  if (index < 0 || index >= kIntervalEntries) return 0;
  if (index <= 28) return index + 1;
  if (index <= 37) return (index - 28) * 30;
  if (index <= 45) return (index - 36) * 150;
  return (index - 41) * 300;
}

// The branches must split at the same indices as IntervalCode, or the text shown would not match
// the code sent: index 46 is "50 ms" here and code 1500 there.
QString IntervalText(int index) {
  if (index < 0 || index >= kIntervalEntries) return {};
  if (index <= 28) return QString::asprintf("%0.2f \u00b5s", (index + 1) * 33.333333333333336);
  if (index <= 37) return QStringLiteral("%1 ms").arg(index - 28);
  if (index <= 45) return QStringLiteral("%1 ms").arg((index - 36) * 5);
  return QStringLiteral("%1 ms").arg((index - 41) * 10);
}

// The reverse of IntervalCode. A code between two entries falls to the lower one: 100 gives 100 /
// 30 + 28 = 31, whose own code is 90. At 300 and 1500 the neighbouring formulas agree, so no index
// is skipped or given twice.
std::optional<int> IntervalIndex(int code) {
  if (code < 1 || code > 3000) return std::nullopt;
  if (code < 30) return code - 1;
  if (code <= 300) return code / 30 + 28;
  if (code <= 1500) return code / 150 + 36;
  return code / 300 + 41;
}

int FillPercent(int samples) {
  const int n = std::clamp(samples, 0, kSampleMemory);
  // Dividing by 81.92 makes 8192 samples 100 percent, and adding 0.5 rounds to the nearest whole:
  // 4096 samples give 50.
  return int(n / 81.92 + 0.5);
}

int BlocksFor(int samples) {
  const int n = std::clamp(samples, 0, kSampleMemory);
  // Rounds up, so a block that is only partly filled is still fetched; no samples need no block.
  return (n + kSampleBlock - 1) / kSampleBlock;
}

QString SampleQueryCommand(int module) { return QStringLiteral("AD%1W").arg(module); }
QString SampleBlockCommand(int module, int block) { return QStringLiteral("AD%1B%2").arg(module).arg(block); }

QString SampleTypeCommand(int module) {
  return AnalogInputTypeCommands(module).join(u' ') + QStringLiteral(" AD%1ZR").arg(module);
}

// Module 2, code 30 and channel 1 give "AD2Z30 AD2.1R": the code goes out ahead of the channel's
// start.
QString SampleStartCommand(int module, int code, int channel) {
  return QStringLiteral("AD%1Z%2 AD%1.%3R").arg(module).arg(code).arg(channel);
}

QString SampleStopCommand(int module, int channel) { return QStringLiteral("AD%1.%2S").arg(module).arg(channel); }

QStringList SampleBlockFields(const QString& answer) {
  QString text = answer;
  // Only the one closing semicolon goes, so "5;7;" gives two fields and not a third empty one. The
  // check for an empty text is needed because split would return one empty field for it.
  if (text.endsWith(u';')) text.chop(1);
  QStringList fields;
  if (text.isEmpty()) return fields;
  for (const QString& field : text.split(u';')) {
    if (fields.size() >= kSampleBlock) break;
    fields << field.left(32);
  }
  return fields;
}

QByteArray SampleFileBytes(const QStringList& samples) {
  QByteArray bytes;
  for (const QString& sample : samples) bytes += platform::toCp1252(sample) + "\r\n";
  return bytes;
}

SamplePlot SamplePlotFor(const QStringList& samples, int type) {
  SamplePlot plot;
  // Values are stored as the distance down from full scale, so a larger sample gives a smaller
  // number. For type 1, 8192 becomes 0, 0 becomes 8192 and -8192 becomes 16384.
  plot.fullScale = type == 1 ? 8192 : 16384;
  plot.values.reserve(samples.size());
  // The subtraction runs in 64 bits and is clamped before it is narrowed, so an extreme sample
  // cannot overflow.
  for (const QString& sample : samples) plot.values << qint32(std::clamp<std::int64_t>(
                                              plot.fullScale - std::int64_t(DecimalInt(sample)), INT32_MIN, INT32_MAX));
  return plot;
}

// ---------------------------------------------------------------------------
// PID/PWM and temperature module

std::array<double, 4> PidDivisors(const QString& scales) {
  const QStringList fields = scales.split(u';');
  std::array<double, 4> divisors{};
  for (int c = 1; c <= 4; ++c) {
    // The answer lists the channels backwards: "1;2;4;8" gives channel 1 the divisor 8 and channel
    // 4 the divisor 1. Zero and values that are not finite become 1, which leaves a reading
    // unscaled.
    const double value = FloatValue(fields.value(4 - c));
    divisors[std::size_t(c - 1)] = (value == 0.0 || !std::isfinite(value)) ? 1.0 : value;
  }
  return divisors;
}

ChannelScale ChannelScaleOf(QChar unitLetter) {
  switch (unitLetter.toUpper().unicode()) {
    case u'D': return {QStringLiteral("\u00b0C"), 12, {0, 600}};
    case u'V': return {QStringLiteral("V"), 8, {0, 400}};
    default: return {};
  }
}

AnalogReading PidReading(const QString& field, double divisor, const QString& unit) {
  const double value = FloatValue(field) / (divisor == 0.0 ? 1.0 : divisor);
  AnalogReading reading;
  reading.text = QString::asprintf("%0.2f ", value) + unit;
  // The bar starts 300 below zero, so its position is the whole part plus 300: 25.7 gives 325 and
  // -25.7 gives 275. Clamping keeps a huge or non-finite reading within int.
  reading.barPosition = clampToInt(std::trunc(value) + 300.0);
  reading.warm = value > 0.0;
  return reading;
}

QString PidAnalogCommand(int module, const char* prefix) {
  QStringList commands;
  for (int c = 1; c <= 4; ++c) commands << QStringLiteral("%1%2.%3").arg(QLatin1String(prefix)).arg(module).arg(c);
  return commands.join(u' ');
}

// Asks P, I, D and R for controllers 1 to 4 in turn, then F for controller 4. PidSetCommand maps
// its field index in the same order, so the two must change together.
QString PidGetCommand(int module) {
  QString text;
  for (int c = 1; c <= 4; ++c) {
    for (const char* p : {"P ", "I ", "D ", "R "}) text += QStringLiteral("ADM%1.%2").arg(module).arg(c) + QLatin1String(p);
  }
  return text + QStringLiteral("ADM%1.4F").arg(module);
}

// Accepts forms such as "-1.5", "5.", ".5" and "1e-3", but no decimal comma. The limit of 20
// characters applies after the outer blanks are removed.
bool IsPidValue(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString value = PidValueText(text);
  return value.size() <= 20 && number.match(value).hasMatch();
}

QString PidValueText(const QString& text) {
  // Blanks only: a control character stays and makes the value no number.
  qsizetype first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

QStringList PidFieldsOf(const QString& answer) { return fieldTexts(answer, kPidFields); }

QStringList AnalogFieldsOf(const QString& answer) { return fieldTexts(answer, 4); }

QStringList PidMonitorCommands(int module) {
  return {QStringLiteral("EMG%1R").arg(module), QStringLiteral("AMG%1R").arg(module), PidAnalogCommand(module, "ADM"),
          QStringLiteral("SPID%1R").arg(module)};
}

// Reads the reply in the order of PidMonitorCommands. The four analog values share answer 3
// because they are asked as one text; inputs and outputs keep their low four bits.
PidMonitorData DecodePidMonitor(const QStringList& reply) {
  PidMonitorData data;
  data.inputs = int(DecimalValue(AnswerAt(reply, 1)) & 0xF);
  data.outputs = int(DecimalValue(AnswerAt(reply, 2)) & 0xF);
  data.analog = AnalogFieldsOf(AnswerAt(reply, 3));
  data.status = DecimalValue(AnswerAt(reply, 4));
  return data;
}

// All or nothing: a wrong number of texts or a single one that is no number gives nullopt, so no
// partial set of parameters is built.
std::optional<QString> PidSetCommand(int module, const QStringList& texts) {
  if (texts.size() != kPidFields) return std::nullopt;
  QStringList commands;
  for (int i = 0; i < kPidFields; ++i) {
    const QString value = PidValueText(texts[i]);
    if (!IsPidValue(value)) return std::nullopt;
    // Four fields belong to each controller: index 6 gives controller 6 / 4 + 1 = 2 and row 6 % 4
    // = 2, the D value. An index from 16 on is the F value of controller 4.
    const int controller = i < 16 ? i / 4 + 1 : 4;
    static constexpr std::array<char, 4> kRows = {'P', 'I', 'D', 'R'};
    const char name = i < 16 ? kRows[std::size_t(i % 4)] : 'F';
    commands << QStringLiteral("ADM%1.%2%3=%4").arg(module).arg(controller).arg(QChar::fromLatin1(name)).arg(value);
  }
  return commands.join(u' ');
}

QString TextFilePath(const QString& chosen) {
  // "data" becomes "data.txt", while "data.csv" stays, and so does "run1.5", whose suffix is "5".
  // An empty path stays empty and does not turn into a file named ".txt".
  if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty()) return chosen;
  return chosen + QStringLiteral(".txt");
}

}  // namespace panels
