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

// A comment line trimmed of blanks, but one that was protected keeps its
// one blank in front of the "$" (it is a comment, not a header).
QString trimmedCommentLine(const QString& line) {
  const QString trimmed = TrimBlanks(line);
  return isHeader(trimmed) && !isHeader(line) ? QLatin1Char(' ') + trimmed : trimmed;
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
  for (; i < lines.size() && !isHeader(lines.at(i)) && !endsPart(lines.at(i)); ++i)
    content.values << TrimBlanks(lines.at(i));
  for (; i < lines.size() && !endsPart(lines.at(i)); ++i)
    content.comments << (keepCommentBlanks ? lines.at(i) : trimmedCommentLine(lines.at(i)));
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

// The line ends a file is read with (CR LF, LF) become blanks.
QString oneLine(QString comment) {
  comment.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  comment.replace(u'\n', u' ');
  return comment;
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

QByteArray WriteCommentBlocks(const QStringList& comments) {
  QByteArray bytes;
  for (qsizetype row = 0; row < comments.size(); ++row) {
    if (comments.at(row).isEmpty()) continue;
    bytes += QStringLiteral("$%1,1\r\n").arg(row + 1).toLatin1();
    bytes += platform::toCp1252(ProtectedLine(oneLine(comments.at(row))));
    bytes += platform::kLineEnd;
  }
  return bytes;
}

QByteArray WriteRegisterFile(const QStringList& values, const QByteArray& commentPart,
                             const QString& firstNumber) {
  QByteArray bytes = WriteDataLines(values);
  bytes += commentPart;
  bytes += "<START>\r\n";
  bytes += platform::toCp1252(firstNumber);
  bytes += "\r\n</START>";
  return bytes;
}

QByteArray WriteTextRegisterFile(const QStringList& values, const QStringList& comments) {
  return WriteDataLines(values) + WriteCommentBlocks(comments);
}

std::map<int, QString> CommentsByRow(const QStringList& commentLines) {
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
      gathered += ReadProtectedLine(line);
    }
  }
  flush();
  return comments;
}

QByteArray JoinCommentLines(const QStringList& commentLines) { return platform::joinTextLines(commentLines); }

}  // namespace documents
