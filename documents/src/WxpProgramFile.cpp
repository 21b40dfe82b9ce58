#include "documents/WxpProgramFile.h"

#include <QRegularExpression>

namespace documents {

namespace {

struct FileLine {
  qsizetype start = 0;
  QByteArray text;  // without its line end
};

// The file's lines with their offsets; a line ends at LF, a CR before the
// LF belongs to the line end.
QList<FileLine> linesOf(const QByteArray& file) {
  QList<FileLine> lines;
  qsizetype start = 0;
  while (start <= file.size()) {
    qsizetype end = file.indexOf('\n', start);
    if (end < 0) end = file.size();
    QByteArray text = file.mid(start, end - start);
    if (text.endsWith('\r')) text.chop(1);
    lines.append({start, std::move(text)});
    start = end + 1;
  }
  return lines;
}

bool isTag(const QByteArray& line) {
  return line == kBreakpointTag || line == kBookmarkTag || line == kBreakpointEndTag ||
         line == kBookmarkEndTag;
}

bool isLineNumber(const QByteArray& line) {
  bool ok = false;
  line.trimmed().toInt(&ok);
  return ok;
}

bool isSectionLine(const QByteArray& line) {
  return line.trimmed().isEmpty() || isTag(line) || isLineNumber(line);
}

// The first line of the sections at the end of the file, or -1: a line that
// is exactly an opening tag, followed only by section lines among which its
// closing tag stands.
qsizetype tailLine(const QList<FileLine>& lines) {
  qsizetype first = lines.size();
  while (first > 0 && isSectionLine(lines[first - 1].text)) --first;
  for (qsizetype i = first; i < lines.size(); ++i) {
    const QByteArray& text = lines[i].text;
    const char* close = text == kBreakpointTag ? kBreakpointEndTag
                        : text == kBookmarkTag ? kBookmarkEndTag
                                               : nullptr;
    if (!close) continue;
    for (qsizetype j = i + 1; j < lines.size(); ++j) {
      if (lines[j].text == close) return i;
    }
  }
  return -1;
}

// The last line kProgramEndTag after which only section lines follow, or -1.
qsizetype programEndLine(const QList<FileLine>& lines) {
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    if (lines[i].text == kProgramEndTag) return i;
    if (!isSectionLine(lines[i].text)) return -1;
  }
  return -1;
}

bool isBlockHeader(const QByteArray& line) {
  static const QRegularExpression header(QStringLiteral("^\\$\\s*\\d+\\s*,\\s*\\d+\\s*$"));
  return line.startsWith('$') && header.match(QString::fromLatin1(line)).hasMatch();
}

// The file's bytes before `end`, less the line end that closes them.
QByteArray programBefore(const QByteArray& file, qsizetype end) {
  QByteArray program = file.left(end);
  if (program.endsWith('\n')) program.chop(1);
  if (program.endsWith('\r')) program.chop(1);
  return program;
}

QByteArray numberLines(const QList<int>& lines) {
  QByteArray text;
  for (int line : lines) text += QByteArray::number(line) + "\r\n";
  return text;
}

qint64 entryLine(const QByteArray& entry) {
  const qsizetype bar = entry.indexOf('|');
  bool ok = false;
  const qint64 line = entry.left(bar < 0 ? 0 : bar).toLongLong(&ok);
  return ok ? line : -1;
}

}  // namespace

QByteArray BuildMprTail(const QList<int>& breakpoints, const QList<int>& bookmarks) {
  QByteArray tail;
  if (!breakpoints.isEmpty()) {
    tail += QByteArray("\r\n") + kBreakpointTag + "\r\n" + numberLines(breakpoints) +
            kBreakpointEndTag + "\r\n";
  }
  if (!bookmarks.isEmpty())
    tail += QByteArray("\r\n") + kBookmarkTag + "\r\n" + numberLines(bookmarks) + kBookmarkEndTag;
  return tail;
}

QByteArray BuildMprFile(const QByteArray& program, const QByteArray& tail) {
  const QByteArray file = program + tail;
  const CodeEditorFileParts parts = SplitMprFile(file);
  if (parts.program == program && !parts.blocks) return file;
  return program + "\r\n" + kProgramEndTag + tail;
}

CodeEditorFileParts SplitMprFile(const QByteArray& file) {
  CodeEditorFileParts parts;
  const QList<FileLine> lines = linesOf(file);
  if (const qsizetype end = programEndLine(lines); end >= 0) {
    parts.program = programBefore(file, lines[end].start);
    if (end + 1 < lines.size()) parts.tail = file.mid(lines[end + 1].start);
    return parts;
  }
  const qsizetype tail = tailLine(lines);
  const qsizetype programLines = tail < 0 ? lines.size() : tail;
  qsizetype blocks = -1;
  for (qsizetype i = 0; i < programLines && blocks < 0; ++i) {
    if (isBlockHeader(lines[i].text)) blocks = i;
  }
  const qsizetype tailStart = tail < 0 ? file.size() : lines[tail].start;
  if (tail >= 0) parts.tail = file.mid(tailStart);
  if (blocks >= 0) {
    const qsizetype blockStart = lines[blocks].start;
    parts.blocks = tail < 0 ? file.mid(blockStart) : programBefore(file, tailStart).mid(blockStart);
    parts.program = programBefore(file, blockStart);
  } else {
    parts.program = tail < 0 ? file : programBefore(file, tailStart);
  }
  return parts;
}

MprSections ParseMprSections(const QByteArray& tail) {
  MprSections sections;
  QList<int>* current = nullptr;
  for (const FileLine& line : linesOf(tail)) {
    const QByteArray text = line.text.trimmed();
    if (text == kBreakpointTag) current = &sections.breakpoints;
    else if (text == kBookmarkTag) current = &sections.bookmarks;
    else if (text == kBreakpointEndTag || text == kBookmarkEndTag) current = nullptr;
    else if (bool ok = false; current && (text.toInt(&ok), ok)) current->append(text.toInt());
  }
  return sections;
}

QList<QByteArray> CommentsToTakeOver(const QByteArray& existingFile) {
  QList<QByteArray> entries;
  const QList<FileLine> lines = linesOf(existingFile);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const qsizetype comment = lines[i].text.indexOf("//");
    if (comment < 0) continue;
    const QByteArray number = QByteArray::number(i) + "|";
    entries.append(comment == 0 ? number + lines[i].text
                                : number + "\t\t\t" + lines[i].text.mid(comment));
  }
  return entries;
}

QByteArray MergeTakenOverComments(const QList<QByteArray>& codeLines,
                                  const QList<QByteArray>& entries) {
  QByteArray merged;
  qsizetype next = 0;
  for (qsizetype line = 0; line < codeLines.size(); ++line) {
    merged += codeLines[line];
    while (next < entries.size() && entryLine(entries[next]) < line) ++next;
    if (next < entries.size() && entryLine(entries[next]) == line) {
      merged += entries[next].mid(entries[next].indexOf('|') + 1);
      ++next;
    }
    merged += "\r\n";
  }
  return merged;
}

}  // namespace documents
