/*
 * Translates between the names, numbers and texts used in transfers, without keeping any state of
 * its own. Job names are matched against fixed tables to find the chain steps they stand for or
 * the kind of transfer, and that kind then selects the string ids for its name and for what an
 * ended transfer leaves behind. Value files are read into a ValueFile, whose values can be turned
 * into write commands. Those commands are numbered purely by position, so the order of the values
 * must survive from file to command.
 */
#include "transfer/ChainTables.h"

#include "documents/RegisterFiles.h"
#include "platform/FileErrorText.h"
#include "platform/TextLines.h"
#include "shell/ShellIds.h"
#include "transfer/TransferTexts.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace transfer {
namespace {

// One row of the job name test that StepsFor runs.
struct StepTest {
  ChainStep step;
  const char* suffix;  // after the prefix; nullptr: the firmware marker
  // True compares the whole job name, false accepts the name anywhere inside it. With prefix "A_",
  // "A_PROG_SEND2" still gives ProgramSend, while "A_REG_SEND2" gives no step.
  bool exact;
};

constexpr StepTest kStepTable[] = {
    {ChainStep::RegistersReceived, "REG_RCV", true},
    {ChainStep::RegistersSent, "REG_SEND", true},
    {ChainStep::ParameterReceive, "PAR_RCV", false},
    {ChainStep::ParameterSend, "PAR_SEND", false},
    {ChainStep::ProgramReceive, "PROG_RCV", false},
    {ChainStep::ProgramSend, "PROG_SEND", false},
    {ChainStep::ProgramDelete, "PROG_DEL", false},
    {ChainStep::Firmware, nullptr, false},
};

}  // namespace

// Tests every row instead of stopping at the first match, so the result may hold several steps, in
// table order, or none. The firmware marker is used without the prefix.
std::vector<ChainStep> StepsFor(const QString& jobName, const QString& prefix,
                                const QString& firmwareMarker) {
  std::vector<ChainStep> steps;
  for (const StepTest& test : kStepTable) {
    const QString name = test.suffix ? prefix + QLatin1String(test.suffix) : firmwareMarker;
    const bool matches = test.exact ? jobName == name : jobName.contains(name);
    if (matches) steps.push_back(test.step);
  }
  return steps;
}

TransferKind TransferKindOf(const QString& jobName) {
  // The flash and text-register names hold the shorter ones ("FREG_SEND"
  // holds "REG_SEND"): they come first.
  static const std::pair<const char*, TransferKind> kMarks[] = {
      {"FREG_SEND", TransferKind::FlashSend},       {"FTREG_SEND", TransferKind::FlashSend},
      {"FREG_RCV", TransferKind::FlashReceive},     {"FTREG_RCV", TransferKind::FlashReceive},
      {"TREG_DEL", TransferKind::FlashDelete},      {"REG_DEL", TransferKind::FlashDelete},
      {"PROG_SEND", TransferKind::ProgramSend},     {"PROG_RCV", TransferKind::ProgramReceive},
      {"PROG_DEL", TransferKind::ProgramDelete},    {"PAR_SEND", TransferKind::ParameterSend},
      {"PAR_RCV", TransferKind::ParameterReceive},  {"REG_SEND", TransferKind::RegisterSend},
      {"REG_RCV", TransferKind::RegisterReceive},   {"_FW_", TransferKind::Firmware},
  };
  // The first mark found decides, so a new mark that contains another must stand before it.
  for (const auto& [mark, kind] : kMarks) {
    if (jobName.contains(QLatin1String(mark))) return kind;
  }
  return TransferKind::Unknown;
}

// Unknown leaves the switch and gets the general wording, as would a value outside the
// enumeration.
unsigned TransferNameId(TransferKind kind) {
  switch (kind) {
    case TransferKind::ProgramSend: return IDS_TRANSFER_PROGRAM_SEND;
    case TransferKind::ProgramReceive: return IDS_TRANSFER_PROGRAM_RECEIVE;
    case TransferKind::ProgramDelete: return IDS_TRANSFER_PROGRAM_DELETE;
    case TransferKind::ParameterSend: return IDS_TRANSFER_PARAMETER_SEND;
    case TransferKind::ParameterReceive: return IDS_TRANSFER_PARAMETER_RECEIVE;
    case TransferKind::RegisterSend: return IDS_TRANSFER_REGISTER_SEND;
    case TransferKind::RegisterReceive: return IDS_TRANSFER_REGISTER_RECEIVE;
    case TransferKind::FlashSend: return IDS_TRANSFER_FLASH_SEND;
    case TransferKind::FlashReceive: return IDS_TRANSFER_FLASH_RECEIVE;
    case TransferKind::FlashDelete: return IDS_TRANSFER_FLASH_DELETE;
    case TransferKind::Firmware: return IDS_TRANSFER_FIRMWARE;
    case TransferKind::Unknown: break;
  }
  return shell::IDS_A_TRANSFER;
}

// Firmware has a name of its own in TransferNameId but shares the general ending text with Unknown
// here.
unsigned TransferLeftId(TransferKind kind) {
  switch (kind) {
    case TransferKind::ProgramSend:
    case TransferKind::FlashSend: return IDS_LEFT_INCOMPLETE;
    case TransferKind::ParameterSend:
    case TransferKind::RegisterSend: return IDS_LEFT_VALUES_IN_PART;
    case TransferKind::ProgramReceive:
    case TransferKind::ParameterReceive:
    case TransferKind::RegisterReceive:
    case TransferKind::FlashReceive: return IDS_LEFT_UNCHANGED;
    case TransferKind::ProgramDelete:
    case TransferKind::FlashDelete: return IDS_LEFT_DELETED_IN_PART;
    case TransferKind::Firmware:
    case TransferKind::Unknown: break;
  }
  return shell::IDS_TRANSFER_ENDED;
}

// Only the first character counts: "3" and "3 ok" both give 3, while an empty answer, "0" or a
// letter gives no count.
std::optional<int> AxisCountOf(const QString& answer) {
  if (answer.isEmpty()) return std::nullopt;
  const QChar first = answer.front();
  if (first < QLatin1Char('1') || first > QLatin1Char('9')) return std::nullopt;
  return first.unicode() - '0';
}

// Runs through all parameters of one axis before the next: 2 axes with 2 parameters give 1P1R,
// 1P2R, 2P1R, 2P2R. A zero or negative argument gives an empty list.
QStringList ParameterReadCommands(int axes, int parametersPerSet) {
  QStringList commands;
  commands.reserve(std::max(0, axes * parametersPerSet));
  for (int axis = 1; axis <= axes; ++axis) {
    for (int parameter = 1; parameter <= parametersPerSet; ++parameter) {
      commands.append(QStringLiteral("%1P%2R").arg(axis).arg(parameter));
    }
  }
  return commands;
}

QStringList ParameterWriteCommands(const QStringList& values, int parametersPerSet, int fallbackPerSet) {
  // A source without a set size would divide by zero: it is numbered as
  // the controller's sets are.
  const int perSet = parametersPerSet > 0 ? parametersPerSet : std::max(1, fallbackPerSet);
  QStringList commands;
  commands.reserve(values.size());
  for (qsizetype k = 1; k <= values.size(); ++k) {
    // Rounds up, since k counts from 1. With 50 per set, value 50 gives 99 / 50 = axis 1,
    // parameter 50, and value 51 gives 100 / 50 = axis 2, parameter 1.
    const qsizetype axis = (k + perSet - 1) / perSet;
    const qsizetype parameter = k - (axis - 1) * perSet;
    commands.append(QStringLiteral("%1P%2S").arg(axis).arg(parameter) + values.at(k - 1));
  }
  return commands;
}

QStringList RegisterReadCommands(int count) {
  QStringList commands;
  commands.reserve(std::max(0, count));
  for (int number = 1; number <= count; ++number) commands.append(QStringLiteral("R%1R").arg(number));
  return commands;
}

// Values past kRegisterCount are dropped without notice; a shorter list writes only the registers
// it has values for, starting at R1.
QStringList RegisterWriteCommands(const QStringList& values) {
  const qsizetype count = std::min<qsizetype>(values.size(), kRegisterCount);
  QStringList commands;
  commands.reserve(count);
  for (qsizetype number = 1; number <= count; ++number) {
    commands.append(QStringLiteral("R%1S").arg(number) + values.at(number - 1));
  }
  return commands;
}

// The first line starting with '$' ends the values for good: "10", "20", "$A", "30" give two
// values and one header line, and "30" is neither kept nor counted.
ValueFile ParseValueFile(const QByteArray& bytes) {
  ValueFile file;
  bool inValues = true;
  for (const QString& line : platform::splitTextLines(bytes)) {
    if (line.startsWith(QLatin1Char('$'))) {
      inValues = false;
      ++file.headerLines;
    } else if (inValues) {
      file.values.append(line);
    }
  }
  return file;
}

// Register files have their own reader, which can fail, unlike ParseValueFile. No header lines are
// counted for them, hence the 0.
std::optional<ValueFile> ParseRegisterValueFile(const QByteArray& bytes, QString* error) {
  const std::optional<documents::RegisterFileContent> content = documents::ReadRegisterFile(bytes, QString(), error);
  if (!content) return std::nullopt;
  return ValueFile{content->values, 0};
}

// Returns nothing if the file cannot be opened, is too large or, for registers, cannot be parsed.
// The caller may pass a null error.
std::optional<ValueFile> ReadValueFile(const QString& path, QString* error, ValueFileKind kind) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = platform::fileErrorText(path, platform::FileAccess::Read);
    return std::nullopt;
  }
  if (file.size() > kMaxValueFileBytes) {
    if (error) *error = QStringLiteral("%1: > %2 bytes").arg(path).arg(kMaxValueFileBytes);
    return std::nullopt;
  }
  // The size checked above may be outdated if the file is still growing, so the read is bounded as
  // well and the result never exceeds the limit.
  const QByteArray bytes = file.read(kMaxValueFileBytes + 1).left(kMaxValueFileBytes);
  if (kind == ValueFileKind::Registers) return ParseRegisterValueFile(bytes, error);
  return ParseValueFile(bytes);
}

}  // namespace transfer
