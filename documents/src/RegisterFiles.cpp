#include "documents/RegisterFiles.h"

#include "documents/ParameterFiles.h"
#include "documents/ProgramFile.h"

#include "platform/Codec.h"
#include "platform/StringTable.h"
#include "platform/TextLines.h"

namespace documents {
namespace {

const QString kStart = QStringLiteral("<START>");

bool isHeader(const QString& line) { return line.startsWith(u'$'); }
bool isStart(const QString& line) { return line.startsWith(kStart); }

void fail(QString* errorText, unsigned id) {
  if (errorText) *errorText = platform::LoadResString(id);
}

// The line ends a file is read with (CR LF, LF) become blanks.
QString oneLine(QString comment) {
  comment.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  comment.replace(u'\n', u' ');
  return comment;
}

// A line that, written as it is, would be read as a header or (in a file
// with a start block) as the start block: its first non-blank character is
// "$", or "<START>" follows its blanks. Written with one more leading blank,
// it reads back as it was.
bool needsProtection(const QString& line, bool hasStartBlock) {
  return StartsWithHeaderMark(line) || (hasStartBlock && isStart(TrimBlanks(line)));
}

QString protectedLine(const QString& line, bool hasStartBlock) {
  return needsProtection(line, hasStartBlock) ? QLatin1Char(' ') + line : line;
}

// The comment text of a line read untrimmed: a protected line loses the one
// blank its writer put in front.
QString unprotectedLine(const QString& line, bool hasStartBlock) {
  return line.startsWith(u' ') && needsProtection(line, hasStartBlock) ? line.mid(1) : line;
}

// A comment line trimmed of blanks, but a protected one keeps one blank in
// front (it is a comment, not a header or the start block).
QString trimmedCommentLine(const QString& line, bool hasStartBlock) {
  const QString trimmed = TrimBlanks(line);
  return line.startsWith(u' ') && needsProtection(line, hasStartBlock) ? QLatin1Char(' ') + trimmed : trimmed;
}

QByteArray writeCommentBlocks(const QStringList& comments, bool hasStartBlock) {
  QByteArray bytes;
  for (qsizetype row = 0; row < comments.size(); ++row) {
    if (comments.at(row).isEmpty()) continue;
    bytes += QStringLiteral("$%1,1\r\n").arg(row + 1).toLatin1();
    bytes += platform::toCp1252(protectedLine(oneLine(comments.at(row)), hasStartBlock));
    bytes += platform::kLineEnd;
  }
  return bytes;
}

// Register values: protected against the start block here, against "$" by
// the writer of every data part.
QByteArray writeValueLines(const QStringList& values) {
  QStringList lines;
  lines.reserve(values.size());
  for (const QString& value : values) lines << (isStart(TrimBlanks(value)) ? QLatin1Char(' ') + value : value);
  return WriteDataLines(lines);
}

// Both files share their layout; the start block, which ends the comment
// part and gives the first register's number, is the register file's own.
std::optional<RegisterFileContent> readRegisterLines(const QByteArray& bytes, bool keepCommentBlanks,
                                                     bool hasStartBlock, QString* errorText) {
  if (!LooksLikeText(bytes)) {
    fail(errorText, filetext::kNotText);
    return std::nullopt;
  }
  const QStringList lines = platform::splitTextLines(bytes);
  RegisterFileContent content;
  const auto endsPart = [&](const QString& line) { return hasStartBlock && isStart(line); };
  qsizetype i = 0;
  while (i < lines.size() && !isHeader(lines.at(i)) && !endsPart(lines.at(i))) ++i;
  // Sized once: a large file would otherwise leave the list's outgrown
  // copies behind.
  content.values.reserve(i);
  for (qsizetype value = 0; value < i; ++value) content.values << TrimBlanks(lines.at(value));
  for (; i < lines.size() && !endsPart(lines.at(i)); ++i)
    content.comments << (keepCommentBlanks ? lines.at(i) : trimmedCommentLine(lines.at(i), hasStartBlock));
  if (i < lines.size() && hasStartBlock) {
    bool ok = false;
    const int number = TrimBlanks(lines.value(i + 1)).toInt(&ok);
    if (!ok) {
      fail(errorText, filetext::kBadStartBlock);
      return std::nullopt;
    }
    content.firstRegister = number;
  }
  return content;
}


}  // namespace

std::optional<RegisterFileContent> ReadRegisterFile(const QByteArray& bytes, const QString& path,
                                                    QString* errorText) {
  return readRegisterLines(bytes, path.endsWith(QStringLiteral(".are")), true, errorText);
}

std::optional<RegisterFileContent> ReadTextRegisterFile(const QByteArray& bytes, const QString& path,
                                                        QString* errorText) {
  return readRegisterLines(bytes, path.endsWith(QStringLiteral(".art")), false, errorText);
}

QByteArray WriteCommentBlocks(const QStringList& comments) { return writeCommentBlocks(comments, true); }

QByteArray WriteRegisterFile(const QStringList& values, const QByteArray& commentPart,
                             const QString& firstNumber) {
  QByteArray bytes = writeValueLines(values);
  bytes += commentPart;
  bytes += "<START>\r\n";
  bytes += platform::toCp1252(firstNumber);
  bytes += "\r\n</START>";
  return bytes;
}

QByteArray WriteTextRegisterFile(const QStringList& values, const QStringList& comments) {
  return WriteDataLines(values) + writeCommentBlocks(comments, false);
}

std::map<int, QString> CommentsByRow(const QStringList& commentLines, bool hasStartBlock) {
  std::map<int, QString> comments;
  int row = 0;
  QString gathered;
  const auto flush = [&] {
    if (!gathered.isEmpty() && row >= 1) comments[row] = gathered;
    gathered.clear();
  };
  for (const QString& line : commentLines) {
    if (isHeader(line)) {
      flush();
      const int comma = line.indexOf(u',');
      row = TrimBlanks(line.mid(1, comma < 0 ? -1 : comma - 1)).toInt();
    } else {
      gathered += unprotectedLine(line, hasStartBlock);
    }
  }
  flush();
  return comments;
}

QByteArray JoinCommentLines(const QStringList& commentLines) { return platform::joinTextLines(commentLines); }

}  // namespace documents
