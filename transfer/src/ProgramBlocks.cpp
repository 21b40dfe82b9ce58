/*
 * Converts programs between rows of text and the forms in which the two families transfer them:
 * equal blocks for QTV, one text of fixed-width lines for ZRB. QtvQueueEntry pads a program to
 * whole blocks so that QtvBlock can cut each one out by its index. The functions keep no state
 * between calls.
 */
#include "transfer/ProgramBlocks.h"

#include <algorithm>

namespace transfer {

QString ProgramNameFromFile(const QString& fileName) {
  // The dot has to be fourth from the end: "PART.apr" becomes "PART", while "PART.c" stays whole.
  if (fileName.size() >= 4 && fileName.at(fileName.size() - 4) == QLatin1Char('.')) return fileName.chopped(4);
  return fileName;
}

QString PaddedProgramName(const QString& name) { return name.leftJustified(kProgramNameWidth, QLatin1Char(' ')); }

QString WithoutTrailingBlanks(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) --end;
  return text.left(end);
}

bool SameProgramName(const QString& a, const QString& b) {
  return WithoutTrailingBlanks(a).trimmed() == WithoutTrailingBlanks(b).trimmed();
}

QString QtvTextOfRows(const QStringList& rows) {
  QString text;
  for (const QString& row : rows) text += row.trimmed() + kCr;
  return text;
}

QString QtvTextOfLines(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + kCr;
  return text;
}

QtvQueuedProgram QtvQueueEntry(const QString& text, const QString& name) {
  QtvQueuedProgram program{name, text, kEtb + PaddedProgramName(name) + text, 0};
  // A text that fills its last block exactly is followed by a whole block
  // of EOT: the controller needs at least one to see the end.
  program.blocks = static_cast<int>(program.blockText.size() / kQtvBlockSize + 1);
  // Two and a half blocks of text give 2 + 1 = 3 blocks, the last half filled with EOT; exactly
  // two blocks also give 3.
  program.blockText = program.blockText.leftJustified(qsizetype(program.blocks) * kQtvBlockSize, kEot);
  return program;
}

QString QtvBlock(const QtvQueuedProgram& program, int index) {
  return program.blockText.mid(qsizetype(index) * kQtvBlockSize, kQtvBlockSize);
}

QStringList QtvLinesOfText(const QString& text) {
  QStringList lines = text.split(kCr);
  // The closing carriage return leaves one empty part after the split. Only that one is dropped,
  // so blank lines at the end of a program survive.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool QtvIsProgramEnd(const QString& answer) { return answer.contains(kEot); }

std::optional<int> AnnouncedCount(const QString& answer) {
  if (!answer.startsWith(QLatin1Char('O'))) return std::nullopt;
  // The leading digits, as the controller's numbers are read ("O12x" is
  // 12, "O" or "Ox" 0); more than nine of them are beyond any limit.
  qsizetype n = 1;
  while (n < answer.size() && answer.at(n) >= QLatin1Char('0') && answer.at(n) <= QLatin1Char('9')) ++n;
  // Nine digits still fit an int, so the conversion below cannot overflow.
  if (n - 1 > 9) return kMaxProgramLines;
  return std::min(answer.mid(1, n - 1).toInt(), kMaxProgramLines);
}

// Pads but does not cut, so a row has to fit the width or the lines after it shift.
QString ZrbLine(const QString& row) { return row.leftJustified(kZrbLineWidth, QLatin1Char(' ')); }

QString ZrbSendText(const QString& name, const QStringList& rows) {
  QString text;
  text.reserve(10 + rows.size() * kZrbLineWidth);
  text += kAck;
  text += kEtb;
  text += PaddedProgramName(name);
  for (const QString& row : rows) text += ZrbLine(row);
  text += kEot;
  return text;
}

std::optional<QStringList> ZrbReceivedLines(const QString& answer, int lines) {
  if (answer.size() < kZrbAnswerHead + kZrbAnswerTail) return std::nullopt;
  const QString body = answer.mid(kZrbAnswerHead, answer.size() - kZrbAnswerHead - kZrbAnswerTail);
  QStringList result;
  const int count = std::clamp(lines, 0, kMaxProgramLines);
  result.reserve(count);
  // Lines beyond the end of the body come out empty, so the result has the clamped number of
  // entries even for a short answer.
  for (int i = 0; i < count; ++i)
    result.append(WithoutTrailingBlanks(body.mid(qsizetype(i) * kZrbLineWidth, kZrbLineWidth)));
  return result;
}

}  // namespace transfer
