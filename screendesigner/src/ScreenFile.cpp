#include "screendesigner/ScreenFile.h"

#include "platform/Codec.h"

namespace screendesigner {
namespace {

const QByteArray kOpening = QByteArrayLiteral("<VIEW1>\r\n");
const QByteArray kClosing = QByteArrayLiteral("</VIEW1>");
const QString kLineEnd = QStringLiteral("\r\n");

// One line of the file: its text without the line end, and where its bytes
// (line end included) lie.
struct Line {
  QString text;
  qsizetype begin;
  qsizetype end;
};

QList<Line> linesOf(const QByteArray& bytes) {
  QList<Line> lines;
  qsizetype begin = 0;
  while (begin < bytes.size()) {
    qsizetype feed = bytes.indexOf('\n', begin);
    const qsizetype end = feed < 0 ? bytes.size() : feed + 1;
    qsizetype textEnd = feed < 0 ? bytes.size() : feed;
    if (feed >= 0 && textEnd > begin && bytes[textEnd - 1] == '\r') --textEnd;
    lines.append({platform::fromCp1252(bytes.mid(begin, textEnd - begin)), begin, end});
    begin = end;
  }
  return lines;
}

// Whether a line of the screen block holds an entry: not the block's tags,
// not blank, not a section comment.
bool isEntry(const QString& line) {
  const QString text = line.trimmed();
  return !text.isEmpty() && !text.startsWith(u'<') && !text.startsWith(QLatin1String("//"));
}

}  // namespace

ScreenFileContent ReadScreenFile(const QByteArray& file) {
  ScreenFileContent content;
  // Editors that save as UTF-8 put a byte-order mark in front; the file is
  // read past it.
  const QByteArray bytes = file.startsWith("\xEF\xBB\xBF") ? file.sliced(3) : file;
  const QList<Line> lines = linesOf(bytes);
  for (const Line& line : lines) content.holdsText = content.holdsText || !line.text.trimmed().isEmpty();
  qsizetype i = 0;
  while (i < lines.size()) {
    if (!lines[i].text.startsWith(u'<')) {
      ++i;
      continue;
    }
    // "<VIEW1>" is closed by the line whose text from its third character
    // on is "VIEW1>", normally "</VIEW1>".
    const QString tag = lines[i].text.mid(1);
    const qsizetype first = i;
    QString block = lines[i].text + kLineEnd;
    for (++i; i < lines.size(); ++i) {
      block += lines[i].text + kLineEnd;
      if (lines[i].text.mid(2) == tag) {
        ++i;
        break;
      }
    }
    if (!content.hasScreen) {
      content.hasScreen = true;
      content.screen = block;
      for (qsizetype k = first + 1; k < i; ++k)
        content.screenHasEntries = content.screenHasEntries || isEntry(lines[k].text);
    } else {
      content.laterBlockTexts.append(block);
      content.laterBlocks.append(bytes.mid(lines[first].begin, lines[i - 1].end - lines[first].begin));
    }
  }
  return content;
}

QByteArray WriteScreenFile(const QString& screenText, const QByteArrayList& laterBlocks) {
  QByteArray file = kOpening + platform::toCp1252(screenText) + kClosing;
  for (const QByteArray& block : laterBlocks) {
    if (!file.endsWith('\n')) file += "\r\n";
    file += block;
  }
  return file;
}

}  // namespace screendesigner
