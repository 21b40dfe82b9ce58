#include "documents/RegisterFiles.h"

#include "documents/ParameterFiles.h"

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

// Both files share their layout; only the start block's number is the
// register file's own.
std::optional<RegisterFileContent> readRegisterLines(const QByteArray& bytes, bool keepCommentBlanks,
                                                     bool readStartNumber, QString* errorText) {
  if (!LooksLikeText(bytes)) {
    fail(errorText, filetext::kNotText);
    return std::nullopt;
  }
  const QStringList lines = platform::splitTextLines(bytes);
  RegisterFileContent content;
  qsizetype i = 0;
  for (; i < lines.size() && !isHeader(lines.at(i)) && !isStart(lines.at(i)); ++i)
    content.values << TrimBlanks(lines.at(i));
  for (; i < lines.size() && !isStart(lines.at(i)); ++i)
    content.comments << (keepCommentBlanks ? lines.at(i) : TrimBlanks(lines.at(i)));
  if (i < lines.size() && readStartNumber) {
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

QString oneLine(QString comment) {
  comment.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  comment.replace(u'\r', u' ');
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
    bytes += platform::toCp1252(oneLine(comments.at(row)));
    bytes += platform::kLineEnd;
  }
  return bytes;
}

QByteArray WriteRegisterFile(const QStringList& values, const QByteArray& commentPart,
                             const QString& firstNumber) {
  QByteArray bytes = platform::joinTextLines(values);
  bytes += commentPart;
  bytes += "<START>\r\n";
  bytes += platform::toCp1252(firstNumber);
  bytes += "\r\n</START>";
  return bytes;
}

QByteArray WriteTextRegisterFile(const QStringList& values, const QStringList& comments) {
  return platform::joinTextLines(values) + WriteCommentBlocks(comments);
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
      gathered += line;
    }
  }
  flush();
  return comments;
}

QByteArray JoinCommentLines(const QStringList& commentLines) { return platform::joinTextLines(commentLines); }

}  // namespace documents
