#include "documents/ParameterFiles.h"

#include "documents/ProgramFile.h"

#include "platform/Codec.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/TextLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace documents {
namespace {

QString& folderOverride() {
  static QString folder;
  return folder;
}

bool isHeader(const QString& line) { return line.startsWith(u'$'); }

// The line count after the comma of a header; a garbled count counts as
// one line, a negative one or a header without a comma as none (the next
// line is then the next header, not this block's text).
int headerLineCount(const QString& header) {
  const int comma = header.indexOf(u',');
  if (comma < 0) return 0;
  bool ok = false;
  const int count = TrimBlanks(header.mid(comma + 1)).toInt(&ok);
  if (!ok) return 1;
  return std::max(count, 0);
}

}  // namespace

QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first) == u' ') ++first;
  while (last > first && text.at(last - 1) == u' ') --last;
  return text.mid(first, last - first);
}

bool LooksLikeText(const QByteArray& bytes) { return !bytes.contains('\0'); }

bool IsValidNumberText(const QString& text) {
  // Anchored at the very end: a "$" anchor would let a trailing line feed
  // through, which would split the value line in the file.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]*(?:\\.[0-9]*)?")));
  return pattern.match(text).hasMatch();
}

ParameterFileContent SplitParameterLines(const QByteArray& bytes, bool keepCommentBlanks) {
  ParameterFileContent content;
  bool inComments = false;
  for (const QString& line : platform::splitTextLines(bytes)) {
    if (!inComments && isHeader(line)) inComments = true;
    if (inComments)
      content.comments << (keepCommentBlanks ? line : TrimBlanks(line));
    else
      content.values << TrimBlanks(line);
  }
  return content;
}

std::optional<ParameterFileContent> ReadParameterFile(const QByteArray& bytes, const QString& path,
                                                      QString* errorText) {
  if (!LooksLikeText(bytes)) {
    if (errorText) *errorText = platform::LoadResString(filetext::kNotText);
    return std::nullopt;
  }
  ParameterFileContent content = SplitParameterLines(bytes, path.endsWith(QStringLiteral(".apa")));
  if (content.values.isEmpty()) {
    if (errorText) *errorText = platform::LoadResString(filetext::kNoParameters);
    return std::nullopt;
  }
  return content;
}

int CommentLineCount(const QString& comment) { return 1 + static_cast<int>(comment.count(QStringLiteral("\r\n"))); }

namespace {
// A lone LF would end a line on reading without being counted in the
// header: every line end of a comment is written as CR LF.
QString withCrLfLineEnds(const QString& comment) {
  static const QRegularExpression loneLineFeed(QStringLiteral("(?<!\r)\n"));
  if (!comment.contains(u'\n')) return comment;
  return QString(comment).replace(loneLineFeed, QStringLiteral("\r\n"));
}
}  // namespace

QByteArray WriteParameterFile(const QStringList& values, const QStringList& comments,
                              int parametersPerSet) {
  QByteArray bytes = WriteDataLines(values);
  for (int p = 1; p <= parametersPerSet; ++p) {
    const QString comment = withCrLfLineEnds(comments.value(p - 1));
    bytes += QStringLiteral("$%1,%2\r\n").arg(p).arg(CommentLineCount(comment)).toLatin1();
    bytes += platform::toCp1252(comment);
    bytes += platform::kLineEnd;
  }
  return bytes;
}

ParameterNames ReadParameterNames(const QByteArray& bytes) {
  ParameterNames names;
  bool inHelp = false;
  for (const QString& line : platform::splitTextLines(bytes)) {
    if (inHelp) {
      names.help << line;
      continue;
    }
    const QString trimmed = TrimBlanks(line);
    if (isHeader(trimmed)) {
      names.help << trimmed;
      inHelp = true;
    } else {
      names.values << trimmed;
    }
  }
  return names;
}

std::optional<ParameterNames> LoadParameterNames(int controllerType) {
  QFile file(ParameterNameFilePath(controllerType));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError || !LooksLikeText(bytes)) return std::nullopt;
  return ReadParameterNames(bytes);
}

int CountHelpHeaders(const QStringList& help) {
  // The headers of blocks: a help line that begins with "$" is text.
  return static_cast<int>(HelpBlockTexts(help).size());
}

QStringList HelpBlockTexts(const QStringList& help) {
  QStringList texts;
  qsizetype i = 0;
  // Lines before the first header belong to no block.
  while (i < help.size() && !isHeader(help.at(i))) ++i;
  while (i < help.size()) {
    // A line no block took and that is no header belongs to no block.
    if (!isHeader(help.at(i))) {
      ++i;
      continue;
    }
    const int count = headerLineCount(help.at(i));
    ++i;
    const qsizetype end = std::min<qsizetype>(i + count, help.size());
    texts << help.mid(i, end - i).join(QStringLiteral("\r\n"));
    i = end;
  }
  return texts;
}

QString ParameterNameFileName(int controllerType, int language) {
  const QString letter = language == 0 ? QStringLiteral("D") : QStringLiteral("E");
  switch (controllerType) {
    case 0: return letter + QStringLiteral("_ZRB.PAR");
    case 1: return letter + QStringLiteral("_QTV.PAR");
    default: return letter + QStringLiteral("_WXP.PAR");
  }
}

QString ParameterNameFolder() {
  if (!folderOverride().isEmpty()) return folderOverride();
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Parameter"));
  if (QDir(beside).exists()) return beside;
  const QString installed = QStandardPaths::locate(QStandardPaths::AppDataLocation, QStringLiteral("Parameter"),
                                                   QStandardPaths::LocateDirectory);
  return installed.isEmpty() ? beside : installed;
}

void SetParameterNameFolder(const QString& folder) { folderOverride() = folder; }

QString ParameterNameFilePath(int controllerType) {
  const int language = platform::readInt(platform::settings::Language, 1);
  return QDir(ParameterNameFolder()).filePath(ParameterNameFileName(controllerType, language));
}

}  // namespace documents
