/*
 * Builds command texts and decodes answers for extended status, direct command entry, I/O
 * monitors, the power-stage current sheet and the password. Apart from the latch in
 * GeneralStatusLatch, nothing is remembered between calls. Where several commands go out together,
 * their order fixes which answer belongs to which value, so a command list and its decoder must
 * change together. Several decoders return nullopt for unreadable input, so that it can be told
 * from zero or off.
 */
#include "panels/DeviceDecoders.h"

#include <algorithm>

namespace panels {

// ---------------------------------------------------------------------------
// Extended status

std::optional<std::uint16_t> ExtendedAxisWord(const QString& seAnswer, int axis) {
  // Axes count from 0 here, with four hex digits each: in "0008010A" axis 1 takes "010A", which is
  // 266. A short group or a character that is not hex gives nullopt rather than part of a word.
  if (axis < 0) return std::nullopt;
  const qsizetype from = qsizetype(axis) * 4;
  if (from + 4 > seAnswer.size()) return std::nullopt;
  std::uint16_t word = 0;
  for (qsizetype i = from; i < from + 4; ++i) {
    const char16_t c = seAnswer[i].unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (digit < 0) return std::nullopt;
    word = std::uint16_t(word * 16 + digit);
  }
  return word;
}

LampColour ExtendedAxisBitColour(int bit) {
  return bit == 3 || bit == 8 || bit == 9 ? LampColour::Green : LampColour::Red;
}

LampColour GeneralStatusColour(int bit) {
  switch (bit) {
    case 0:
    case 5:
    case 7: return LampColour::Green;
    case 1:
    case 6: return LampColour::Yellow;
    default: return LampColour::Red;
  }
}

std::array<bool, 8> GeneralStatusLatch::Apply(int status) {
  std::array<bool, 8> lamps{};
  for (int bit = 0; bit < 8; ++bit) lamps[std::size_t(bit)] = (status >> bit) & 1;
  // Once bit 4 has been seen its lamp stays lit: status 16 followed by 0 still shows it. This
  // needs the same latch object to receive the successive statuses.
  if (lamps[4]) m_latched = true;
  lamps[4] = lamps[4] || m_latched;
  return lamps;
}

std::uint32_t ExtendedTemperatureColour(std::int64_t degrees) {
  // Whole degrees here, not the tenths that StageTemperature takes. A negative reading shows red,
  // like one of 80 or more.
  if (degrees < 0) return kBarRed;
  if (degrees < 70) return kBarGreen;
  if (degrees < 80) return kBarOrange;
  return kBarRed;
}

// ---------------------------------------------------------------------------
// Direct mode

QStringList PushHistory(QStringList history, const QString& line) {
  history.removeAll(line);
  history.prepend(line);
  while (history.size() > kDirectHistory) history.removeLast();
  return history;
}

bool IsSendableLine(const QString& line) {
  return std::none_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QStringList SentWords(const QString& line) {
  if (!line.contains(u' ')) return {line};
  QStringList words = line.split(u' ', Qt::SkipEmptyParts);
  // A trailing blank adds one empty word, since splitting dropped it: "SE1 ST " gives "SE1", "ST"
  // and "". DirectLogEntries pairs words with answers by position.
  if (line.endsWith(u' ')) words << QString();
  return words;
}

std::optional<QString> HexAnswerText(const QString& data) {
  if (data.isEmpty()) return std::nullopt;
  for (QChar c : data) {
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  // Keeps the low 32 bits, so the text has eight digits in two groups: "255" becomes "0000 00FF"
  // and "4294967296" becomes "0000 0000".
  const auto low = std::uint32_t(std::uint64_t(DecimalValue(data)) & 0xFFFFFFFFu);
  QString hex = QStringLiteral("%1").arg(low, 8, 16, QLatin1Char('0')).toUpper();
  hex.insert(4, u' ');
  return hex;
}

QList<DirectLogEntry> DirectLogEntries(const QString& lastLine, unsigned char status, const QString& answer,
                                       bool hex) {
  QString combined = answer;
  // The first answer's status arrives apart from the text; putting its mark in front lets one loop
  // cut out the answers alike. With another status, text ahead of the first mark gets no entry.
  if (status == 0x06) combined.prepend(kAck);
  else if (status == 0x15) combined.prepend(kNak);
  QList<qsizetype> marks;
  for (qsizetype i = 0; i < combined.size(); ++i) {
    if (combined[i] == kAck || combined[i] == kNak) marks << i;
  }
  const QStringList words = SentWords(lastLine);
  QList<DirectLogEntry> entries;
  for (qsizetype j = 0; j < marks.size(); ++j) {
    const qsizetype from = marks[j] + 1;
    const qsizetype to = j + 1 < marks.size() ? marks[j + 1] : combined.size();
    DirectLogEntry entry;
    entry.ack = combined[marks[j]] == kAck;
    entry.word = words.value(j);
    entry.data = combined.mid(from, to - from);
    if (hex) {
      if (const auto converted = HexAnswerText(entry.data)) entry.data = *converted;
    }
    entries << entry;
  }
  return entries;
}

// ---------------------------------------------------------------------------
// I/O monitors

QList<bool> IoBits(const QString& answer, int count) {
  QList<bool> bits;
  for (int k = 0; k < count; ++k) bits << (k < answer.size() && answer[k] == u'1');
  return bits;
}

std::optional<LimitPair> LimitOf(QChar c) {
  switch (c.unicode()) {
    case u'2': return LimitPair{true, true};
    case u'+': return LimitPair{true, false};
    case u'-': return LimitPair{false, true};
    case u'0': return LimitPair{false, false};
    default: return std::nullopt;
  }
}

QList<std::optional<LimitPair>> DecodeLimits(const QString& suiAnswer, int axes) {
  QList<std::optional<LimitPair>> limits;
  for (int a = 0; a < axes; ++a) {
    // The first two characters are skipped, so axis 0 stands at index 2. A missing or unknown
    // character is nullopt, distinct from '0', which is a pair with both off.
    const qsizetype at = 2 + a;
    limits << (at < suiAnswer.size() ? LimitOf(suiAnswer[at]) : std::nullopt);
  }
  return limits;
}

QStringList QtvIoDataCommands(int axes) {
  QStringList commands{QStringLiteral("EG1R"), QStringLiteral("AG1R"), QStringLiteral("SUI"),
                       QStringLiteral("ST"),   QStringLiteral("AD1R"), QStringLiteral("XP22R")};
  if (axes > 1) commands << QStringLiteral("AD2R") << QStringLiteral("YP22R");
  return commands;
}

QString OutputSwitchCommand(int output, bool on) {
  return QStringLiteral("A%1").arg(output) + QLatin1Char(on ? 'S' : 'R');
}

QString AnalogVoltText(const QString& answer) {
  const float volts = float(FloatValue(answer)) * 5.0f / 1024.0f;
  return QString::asprintf("%0.3f", double(volts));
}

QStringList ZrbIoPollCommands(int axes, int outputBank, int inputBank, bool zrbFamily) {
  // A bank spans two groups: bank 1 gives g = 3, hence AG3R, and AG4R if there are more than 3
  // axes. Clamping keeps the group numbers within 1 to 8.
  const int g = 2 * std::clamp(outputBank, 0, 3) + 1;
  const int h = 2 * std::clamp(inputBank, 0, 3) + 1;
  auto group = [&](const char* kind, int number, bool present) {
    // A group that is not asked for stays as an empty string, so the other commands keep their
    // places in the list of five.
    return zrbFamily && present ? QStringLiteral("%1%2R").arg(QLatin1String(kind)).arg(number) : QString();
  };
  return {group("AG", g, true), group("AG", g + 1, axes > g), group("EG", h, true), group("EG", h + 1, axes > h),
          QStringLiteral("SUI")};
}

// Lamps count from 0 and outputs from 1, 16 to a bank: lamp 0 of bank 1 is output 17.
int ZrbOutputNumber(int outputBank, int lamp) { return lamp + 1 + 16 * outputBank; }

// ---------------------------------------------------------------------------
// Power-stage current sheet

std::optional<StageScale> StageScaleOf(int controllerType, bool smallStage) {
  switch (controllerType) {
    case 0: return StageScale{63, 5, 0.1, 6, 2000};
    case 1: return StageScale{25, 1, smallStage ? 0.04 : 0.1, 256, 2000};
    default: return std::nullopt;
  }
}

QString StageTipText(int controllerType, bool smallStage, int position) {
  // A small stage of type 1 counts 0.04 A per position, the others 0.1 A: position 25 reads "1.00
  // A" or "2.5 A".
  if (controllerType == 1 && smallStage) return QString::asprintf("%0.2f A", position / 25.0);
  return QString::asprintf("%0.1f A", position / 10.0);
}

QString StageStepResolutionText(int controllerType, int position, const QString& previous, const QString& stepWord) {
  // The list follows the position and not the size of the step: 5 is 1/20 and 6 is 1/8. A position
  // outside it leaves the previous text standing.
  static const char* const kZrb[] = {"1/1 ", "1/2 ", "1/4 ", "1/5 ", "1/10 ", "1/20 ", "1/8 "};
  if (controllerType == 0) {
    if (position < 0 || position > 6) return previous;
    return QLatin1String(kZrb[position]) + stepWord;
  }
  if (controllerType == 1) {
    if (position == 0) return QStringLiteral("variabel");
    return QStringLiteral("1/%1").arg(position) + stepWord;
  }
  return previous;
}

QString StageDelayText(int position) { return QStringLiteral("%1 ms").arg(position); }

QStringList StageScaleLabels(int controllerType, bool smallStage) {
  QStringList labels{QStringLiteral("0")};
  if (controllerType == 0) {
    for (int value = 10; value <= 50; value += 10) labels << QString::asprintf("%0.1f", value / 10.0);
    labels << QStringLiteral("6.3A");
  } else if (controllerType == 1) {
    const double perStep = smallStage ? 0.04 : 0.1;
    for (int value = 5; value <= 25; value += 5) labels << QString::asprintf("%0.1f", value * perStep);
    labels.last() += QLatin1Char('A');
  }
  return labels;
}

QStringList StageReadCommands(const QString& axis) {
  QStringList commands;
  // P45 comes before P43. DecodeStageRead and StageWriteCommands go by this same order, so
  // changing it in one place alone would swap values between parameters.
  for (const char* p : {"P40R", "P41R", "P42R", "P45R", "P43R"}) commands << axis + QLatin1String(p);
  return commands;
}

QStringList StageWriteCommands(const QString& axis, const StageValues& values) {
  static constexpr std::array<const char*, 5> kParameters = {"P40S", "P41S", "P42S", "P45S", "P43S"};
  QStringList commands;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i]) commands << axis + QLatin1String(kParameters[i]) + QString::number(*values[i]);
  }
  return commands;
}

StageValues DecodeStageRead(const QStringList& reply, const QByteArray& statuses) {
  StageValues values;
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = ReadNumberAt(reply, statuses, qsizetype(i) + 1);
  return values;
}

int StageSheetPages(int reportedAxes) { return std::clamp(reportedAxes, 1, 8); }

// ---------------------------------------------------------------------------
// Password

namespace {
int digitOf(QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0; }
}  // namespace

std::optional<PasswordStatus> DecodePasswordStatus(unsigned char status, const QString& answer) {
  if (status == 0x15 || answer.isEmpty()) return std::nullopt;
  // A first digit other than 0 means unlocked, and the low three bits of the last are the free
  // mask. "15" gives unlocked with mask 5; a single "3" serves as both.
  return PasswordStatus{digitOf(answer.front()) != 0, digitOf(answer.back()) & 7};
}

RightsDisplay RightsOf(const PasswordStatus& status, int kindBit) {
  const bool free = (status.freeMask & kindBit) != 0;
  return RightsDisplay{free, !free && status.unlocked};
}

int PermissionMask(bool programsTicked, bool parametersTicked, bool registersTicked) {
  return (programsTicked ? 0 : kRightsPrograms) | (parametersTicked ? 0 : kRightsParameters) |
         (registersTicked ? 0 : kRightsRegisters);
}

PasswordCheck CheckPassword(const QString& password) {
  // Tested here because CheckCommandWord passes an empty word as Ok.
  if (password.isEmpty()) return PasswordCheck::Empty;
  return CheckCommandWord(password);
}

PasswordCheck CheckCommandWord(const QString& word) {
  // Control characters are tested first, so a tab is reported as Control although isSpace() would
  // match it too.
  if (!IsSendableLine(word)) return PasswordCheck::Control;
  if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); })) return PasswordCheck::Blank;
  return PasswordCheck::Ok;
}

}  // namespace panels
