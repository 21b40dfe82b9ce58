/*
 * Turns programs, parameters, registers and text registers into the command strings and data
 * blocks of a WXP transfer, and reads the answers and files back into values. Nothing here sends
 * or receives; callers pass text in and get text or lists out. For sending, content is cut into
 * blocks and announced by a "Q..." command that carries a length or block count. For receiving, an
 * answer starting with "O" gives the size or first register, and the content arrives as pieces.
 * ReceiveAssembly holds state between calls; the free functions keep none.
 */
#include "transfer/WxpTables.h"

#include "documents/CodeEditorFile.h"
#include "documents/RegisterFiles.h"
#include "documents/WxpProgramFile.h"
#include "platform/Codec.h"
#include "platform/TextLines.h"

#include <algorithm>

namespace transfer {
namespace {

struct WxpStepTest {
  WxpStep step;
  const char* name;
  // True demands the whole job name; false accepts the name anywhere inside a longer job name.
  bool exact;
};

constexpr WxpStepTest kWxpStepTable[] = {
    {WxpStep::RegistersReceived, "WXP_REG_RCV", true},
    {WxpStep::RegistersSent, "WXP_REG_SEND", true},
    {WxpStep::TextRegistersReceived, "WXP_TXTREG_RCV", true},
    {WxpStep::FlashTextReceive, "WXP_FTREG_RCV", false},
    {WxpStep::FlashTextSend, "WXP_FTREG_SEND", false},
    {WxpStep::FlashReceive, "WXP_FREG_RCV", false},
    {WxpStep::FlashSend, "WXP_FREG_SEND", false},
    {WxpStep::ParameterReceive, "WXP_PAR_RCV", false},
    {WxpStep::ParameterSend, "WXP_PAR_SEND", false},
    {WxpStep::ProgramReceive, "WXP_PROG_RCV", false},
    {WxpStep::ProgramSend, "WXP_PROG_SEND", false},
    {WxpStep::ProgramDelete, "WXP_PROG_DEL", false},
    {WxpStep::RegisterDelete, "WXP_REG_DEL", false},
    {WxpStep::TextRegisterDelete, "WXP_TREG_DEL", false},
    {WxpStep::Firmware, "WXP_FW_LOAD", false},
};

const QString kCrLf = QStringLiteral("\r\n");

QString withoutTrailing(const QString& text, const QString& suffix) {
  return text.endsWith(suffix, Qt::CaseInsensitive) ? text.left(text.size() - suffix.size()) : text;
}

}  // namespace

// Steps come back in table order, not in the order they appear in the job name:
// "WXP_PROG_SEND+WXP_PAR_SEND" gives ParameterSend, then ProgramSend. Matching is case-sensitive,
// and a name without a match gives an empty list.
std::vector<WxpStep> WxpStepsFor(const QString& jobName) {
  std::vector<WxpStep> steps;
  for (const WxpStepTest& test : kWxpStepTable) {
    const QLatin1String name(test.name);
    if (test.exact ? jobName == name : jobName.contains(name)) steps.push_back(test.step);
  }
  return steps;
}

// ---------------------------------------------------------------------------
// Programs

QStringList CutProgramBlocks(const QString& text) {
  // Joined together, the blocks give the text again; the last may be shorter, and empty text gives
  // no blocks.
  QStringList blocks;
  blocks.reserve(text.size() / kWxpProgramBlock + 1);
  for (qsizetype start = 0; start < text.size(); start += kWxpProgramBlock) {
    blocks.append(text.mid(start, kWxpProgramBlock));
  }
  return blocks;
}

QString ProgramAnnouncement(const QString& name, qsizetype length) {
  // The two-argument arg() fills both places in one pass, so a "%2" inside the name stays as it
  // is. "TEST" with 1200 gives "QPTEST S1200".
  return QStringLiteral("QP%1 S%2").arg(name, QString::number(length));
}

QString ProgramNameOf(const QString& titleOrFileName) {
  return withoutTrailing(titleOrFileName, QStringLiteral(".mpr"));
}

QString ProgramTextOfMpr(const QByteArray& file) {
  const QByteArray program = documents::SplitMprFile(file).program;
  QByteArray text;
  text.reserve(program.size() + program.size() / 16);
  QList<QByteArray> lines = program.split('\n');
  // split() leaves an empty entry after a final line end; kept, it would add a blank line to the
  // program.
  if (program.endsWith('\n')) lines.removeLast();
  for (const QByteArray& line : lines) {
    text += documents::CodeWithoutComment(line);
    text += "\r\n";
  }
  // The program part is empty or its last line ended without a line end.
  if (program.isEmpty()) text.clear();
  return platform::fromCp1252(text);
}

QString PreviewProgramText(const QString& screenText) {
  // Nothing is put between the screen text and "*LOOP*", so the latter continues the last line
  // unless the screen text ends with a line end.
  return QStringLiteral("TA=1\r\nwhile (TA!=1) {} T10\r\n\r\n") + screenText +
         QStringLiteral("*LOOP*\r\n\r\nN*LOOP*");
}

std::optional<qint64> ProgramSizeOf(const QString& answer) {
  // No leading "O" means no size at all, whereas an "O" without a readable number gives 0.
  if (!answer.startsWith(QLatin1Char('O'))) return std::nullopt;
  return answer.mid(1).trimmed().toLongLong();
}

// Needed before an object is reused, since Add only accumulates.
void ReceiveAssembly::Clear() {
  m_pieces.clear();
  m_nSize = 0;
  m_bTruncated = false;
}

// Returns true once a piece holds the end mark; whatever follows the mark in that piece is
// dropped. Past the size limit the data is discarded but the mark is still looked for, so the
// caller can see the transfer end. The truncated flag then stays set until Clear.
bool ReceiveAssembly::Add(const QString& piece) {
  const qsizetype eot = piece.indexOf(kEot);
  const QString data = eot < 0 ? piece : piece.left(eot);
  const qsizetype room = kWxpMaxReceived - m_nSize;
  if (data.size() > room) m_bTruncated = true;
  // left() with a negative count would return the whole string, hence the lower bound of 0.
  const QString kept = data.left(std::max<qsizetype>(0, room));
  m_nSize += kept.size();
  m_pieces.append(kept);
  return eot >= 0;
}

// ---------------------------------------------------------------------------
// Parameters

int WxpAxisSetsOf(const QString& answer) {
  const qsizetype blank = answer.indexOf(QLatin1Char(' '));
  bool ok = false;
  // Without a blank the index is -1 and left() takes the whole answer. Text that is no number,
  // zero and negative counts all end as 0.
  const int sets = answer.left(blank).trimmed().toInt(&ok);
  return ok && sets > 0 ? sets : 0;
}

WxpParameterRead WxpParameterReads(int axisSets, int parametersPerSet, const QList<int>& moduleAxes) {
  WxpParameterRead reads;
  // Multiplied as qsizetype so that the product cannot overflow an int.
  const qsizetype total = std::max(0, axisSets) * static_cast<qsizetype>(std::max(0, parametersPerSet));
  reads.commands.reserve(total);
  reads.labels.reserve(total);
  int module = 0;
  int axis = 1;
  for (int set = 0; set < axisSets; ++set) {
    for (int p = 1; p <= parametersPerSet; ++p) {
      const QString label = QStringLiteral("%1.%2P%3").arg(module + 1).arg(axis).arg(p);
      reads.labels.append(label);
      reads.commands.append(label + QLatin1Char('R'));
    }
    // An axis count reached moves on to the next module. With moduleAxes {2, 1} and four sets the
    // labels start 1.1, 1.2, 2.1, 3.1. Past the end of the list value() gives 0, which axis never
    // equals, so the remaining sets keep counting up in that module.
    if (axis == moduleAxes.value(module, 0)) {
      ++module;
      axis = 1;
    } else {
      ++axis;
    }
  }
  return reads;
}

QString ParameterSetCommand(const QString& label, const QString& value) {
  return label + QLatin1Char('S') + value;
}

// Values stand before the first "$" line; after it only further "$" lines count. "1.1P5 20"
// becomes "1.1P5S20", split at the first blank so the value keeps later ones. A line without a
// blank is taken as a finished command.
ApmFile ParseApmFile(const QByteArray& bytes) {
  ApmFile file;
  bool inValues = true;
  for (const QString& line : platform::splitTextLines(bytes)) {
    if (line.startsWith(QLatin1Char('$'))) {
      inValues = false;
      ++file.setCheckCount;
    } else if (inValues) {
      const qsizetype blank = line.indexOf(QLatin1Char(' '));
      file.commands.append(blank < 0 ? line : ParameterSetCommand(line.left(blank), line.mid(blank + 1)));
    }
  }
  return file;
}

// ---------------------------------------------------------------------------
// Registers and text registers

QStringList WxpRegisterWriteCommands(const QStringList& values, int first) {
  QStringList commands;
  commands.reserve(values.size());
  for (qsizetype i = 0; i < values.size(); ++i) {
    // The value is appended after arg() has run, so a "%" in it is left alone. Values 5 and 7 from
    // register 10 give "R10S5" and "R11S7".
    commands.append(QStringLiteral("R%1S").arg(first + i) + values.at(i));
  }
  return commands;
}

// All or nothing: a line with a quote, which would end the quoted text early, empties the
// commands. badLine is then the zero-based index in lines, not the register number. Lines beyond
// the limit are counted in leftOut and not checked.
TextRegisterCommands WxpTextRegisterWriteCommands(const QStringList& lines, int first) {
  TextRegisterCommands result;
  const qsizetype count = std::min<qsizetype>(lines.size(), kWxpMaxTextRegisters);
  result.leftOut = static_cast<int>(lines.size() - count);
  result.commands.reserve(count);
  for (qsizetype i = 0; i < count; ++i) {
    if (lines.at(i).contains(QLatin1Char('"'))) {
      result.commands.clear();
      result.badLine = static_cast<int>(i);
      return result;
    }
    result.commands.append(QStringLiteral("TR%1=\"").arg(first + i) + lines.at(i) + QLatin1Char('"'));
  }
  return result;
}

QStringList WxpRegisterReadCommands(bool textRegisters) {
  QStringList commands;
  const int count = textRegisters ? 100 : 1000;
  commands.reserve(count);
  for (int number = 1; number <= count; ++number) {
    commands.append((textRegisters ? QStringLiteral("TR%1R") : QStringLiteral("R%1R")).arg(number));
  }
  return commands;
}

QStringList CutFlashBlocks(const QStringList& values, bool textRegisters) {
  const QString separator = textRegisters ? kCrLf : QStringLiteral(";");
  QStringList blocks;
  QString block;
  const auto close = [&] {
    // Text blocks keep their closing line end, since a block of one empty line would otherwise be
    // empty and read back as no line.
    if (!textRegisters) block.chop(separator.size());
    blocks.append(block);
    block.clear();
  };
  for (const QString& value : values) {
    block += value;
    block += separator;
    // Checked after a whole value is added, so no value is split across blocks; a block may
    // therefore exceed the limit by part of its last value and separator.
    if (block.size() > kWxpFlashBlock) close();
  }
  if (!block.isEmpty()) close();
  return blocks;
}

// Announces the number of blocks, not the length as for programs: three blocks from register 1
// give "QR", the name, then " S3;1".
QString FlashAnnouncement(bool textRegisters, const QString& name, qsizetype blocks, int first) {
  return (textRegisters ? QStringLiteral("QTR") : QStringLiteral("QR")) + name +
         QStringLiteral(" S%1;%2").arg(QString::number(blocks), QString::number(first));
}

std::optional<int> FlashFirstRegisterOf(const QString& answer) {
  const QStringList fields = answer.split(QLatin1Char(';'));
  if (!fields.value(0).startsWith(QLatin1Char('O'))) return std::nullopt;
  return fields.value(1).trimmed().toInt();
}

namespace {

// One answer of a flash read holds whole values: registers separated by
// ";" (trailing ones dropped), text lines by CR LF (a closing one dropped;
// a piece that is one line end is one empty line).
QStringList splitFlashPiece(const QString& piece, bool textRegisters) {
  QString text = piece;
  if (textRegisters) {
    // Splitting an empty string would give one empty line, so an empty piece must leave here.
    if (text.isEmpty()) return {};
    if (text.endsWith(kCrLf)) text.chop(2);
    return text.split(kCrLf);
  }
  while (text.endsWith(QLatin1Char(';'))) text.chop(1);
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
}

}  // namespace

// Pieces are split one by one, so a value must not run across two of them; CutFlashBlocks cuts the
// same way.
QStringList SplitFlashContent(const QStringList& pieces, bool textRegisters) {
  QStringList values;
  for (const QString& piece : pieces) values += splitFlashPiece(piece, textRegisters);
  return values;
}

std::optional<RegisterContent> ParseRegisterContent(const QByteArray& bytes, bool textRegisters, QString* error) {
  const std::optional<documents::RegisterFileContent> content =
      textRegisters ? documents::ReadTextRegisterFile(bytes, QString(), error)
                    : documents::ReadRegisterFile(bytes, QString(), error);
  if (!content) return std::nullopt;
  // The name is left empty, and a file that states no first register starts at 1.
  return RegisterContent{QString(), content->values, content->firstRegister.value_or(1)};
}

QString RegisterNameOf(const QString& titleOrFileName, bool textRegisters) {
  return withoutTrailing(titleOrFileName, textRegisters ? QStringLiteral(".art") : QStringLiteral(".are"));
}

// ---------------------------------------------------------------------------
// Delete

QStringList WxpDeleteCommands(int kind, const QStringList& names) {
  // Any kind other than 0 and 1 deletes text registers.
  const QString prefix = kind == 0 ? QStringLiteral("QDP") : kind == 1 ? QStringLiteral("QDR") : QStringLiteral("QDTR");
  QStringList commands;
  commands.reserve(names.size());
  for (const QString& name : names) commands.append(prefix + name);
  return commands;
}

}  // namespace transfer
