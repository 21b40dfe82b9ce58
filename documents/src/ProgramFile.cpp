#include "documents/ProgramFile.h"

#include "platform/Codec.h"
#include "platform/TextLines.h"

#include <QRegularExpression>

namespace documents {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isHeader(const QString& line) { return line.startsWith(QLatin1Char('$')); }

// Removes the character " " (only that one) from both ends.
QString trimBlanks(const QString& line) {
  qsizetype first = 0;
  qsizetype last = line.size();
  while (first < last && line[first] == QLatin1Char(' ')) ++first;
  while (last > first && line[last - 1] == QLatin1Char(' ')) --last;
  return line.mid(first, last - first);
}

// Row and line count of a header "$row,count"; false when it has no comma
// or its numbers are not decimal.
bool parseHeader(const QString& line, int* row, int* count) {
  const qsizetype comma = line.indexOf(QLatin1Char(','));
  if (comma < 0) return false;
  bool rowOk = false;
  bool countOk = false;
  *row = line.mid(1, comma - 1).trimmed().toInt(&rowOk);
  *count = line.mid(comma + 1).trimmed().toInt(&countOk);
  return rowOk && countOk && *count >= 0;
}

}  // namespace

ProgramFileContent ParseProgramFile(const QByteArray& bytes) {
  ProgramFileContent content;
  const QStringList lines = platform::splitTextLines(bytes);
  qsizetype i = 0;
  while (i < lines.size() && !isHeader(lines[i])) ++i;
  content.lines.reserve(i);
  for (qsizetype line = 0; line < i; ++line) content.lines << trimBlanks(lines[line]);
  content.comments.reserve(lines.size() - i);
  for (; i < lines.size(); ++i) content.comments << lines[i];
  return content;
}

QMap<int, QString> DecodeCommentBlocks(const QStringList& comments) {
  QMap<int, QString> result;
  qsizetype i = 0;
  while (i < comments.size()) {
    int row = 0;
    int count = 0;
    if (!isHeader(comments[i]) || !parseHeader(comments[i], &row, &count)) {
      ++i;
      continue;
    }
    ++i;
    const qsizetype available = std::min<qsizetype>(count, comments.size() - i);
    const QString text = comments.mid(i, available).join(kCrLf);
    i += available;
    if (row >= 1) result[row] = text;
  }
  return result;
}

QString EncodeCommentBlocks(const QMap<int, QString>& comments) {
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n"));
  QString part;
  for (auto it = comments.cbegin(); it != comments.cend(); ++it) {
    if (it.value().isEmpty()) continue;
    QStringList lines = it.value().split(lineEnd);
    // A comment that ends with a line end after its text gets no second one
    // (reading gives the text without it). After an empty line it is kept:
    // a comment of line ends alone would read back empty, and dropping it
    // would cost one more empty line on every save.
    if (lines.size() > 1 && lines.last().isEmpty() && !lines.at(lines.size() - 2).isEmpty()) lines.removeLast();
    part += QStringLiteral("$%1,%2").arg(it.key()).arg(lines.size()) + kCrLf;
    for (const QString& line : lines) part += line + kCrLf;
  }
  return part;
}

bool StartsWithHeaderMark(const QString& line) {
  qsizetype blanks = 0;
  while (blanks < line.size() && line[blanks] == QLatin1Char(' ')) ++blanks;
  return blanks < line.size() && line[blanks] == QLatin1Char('$');
}

QString ProtectedLine(const QString& line) {
  return StartsWithHeaderMark(line) ? QLatin1Char(' ') + line : line;
}

QByteArray WriteDataLines(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += ProtectedLine(line) + kCrLf;
  return platform::toCp1252(text);
}

QByteArray WriteProgramFile(const QStringList& lines, const QMap<int, QString>& comments) {
  return WriteDataLines(lines) + platform::toCp1252(EncodeCommentBlocks(comments));
}

}  // namespace documents
