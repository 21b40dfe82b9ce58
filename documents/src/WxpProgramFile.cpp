#include "documents/WxpProgramFile.h"

#include <QRegularExpression>

#include <optional>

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

// The split of files that are no first-tag files (see below): the sections
// only at the end of the file, a block only at a "$row,count" line, so a
// program line that merely looks like a tag or a block header stays a
// program line.
CodeEditorFileParts tolerantSplit(const QByteArray& file) {
  CodeEditorFileParts parts;
  const QList<FileLine> lines = linesOf(file);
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

// The plain reading of the format goes by the first tag: the sections start
// at the first "<BREAKPOINT>" (else the first "<BOOKMARK>") wherever it
// stands, the comment blocks at the first "$", and the two bytes in front of
// them end the program. A file that is exactly what a save writes for that
// reading is read that way, so a file the user passes between this program
// and any tool that reads the format plainly shows the same program in both;
// any other file goes to the tolerant split.
std::optional<CodeEditorFileParts> firstTagSplit(const QByteArray& file) {
  if (file.contains('$')) return std::nullopt;  // comment blocks are never written
  qsizetype start = file.indexOf(kBreakpointTag);
  if (start < 0) start = file.indexOf(kBookmarkTag);
  CodeEditorFileParts parts;
  if (start < 0) {
    parts.program = file;
    return parts;
  }
  if (start < 2) return std::nullopt;
  parts.program = file.left(start - 2);
  parts.tail = file.mid(start);
  const MprSections sections = ParseMprSections(*parts.tail);
  if (parts.program + BuildMprTail(sections.breakpoints, sections.bookmarks) != file) return std::nullopt;
  return parts;
}

CodeEditorFileParts splitWithoutEndLine(const QByteArray& file) {
  if (std::optional<CodeEditorFileParts> parts = firstTagSplit(file)) return *std::move(parts);
  return tolerantSplit(file);
}

const QByteArray& endLine() {
  static const QByteArray line = QByteArray("\r\n") + kProgramEndTag;
  return line;
}

// The tail as BuildMprTail writes it (or none).
bool isWrittenTail(const QByteArray& tail) {
  const MprSections sections = ParseMprSections(tail);
  return tail == BuildMprTail(sections.breakpoints, sections.bookmarks);
}

// Whether a text followed by the tail reads back wrong without the end line.
// A text ending in end lines of its own is judged by what is in front of
// them: one more end line is written exactly where the text without them
// needs one, so the reader can tell the written line from the text's own.
bool needsEndLine(const QByteArray& program, const QByteArray& tail) {
  QByteArray text = program;
  while (text.endsWith(endLine())) text.chop(endLine().size());
  const CodeEditorFileParts parts = splitWithoutEndLine(text + tail);
  const bool readsBack = parts.program == text && !parts.blocks &&
                         parts.tail.value_or(QByteArray()) == tail.mid(2);
  return !readsBack;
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
  if (needsEndLine(program, tail)) return program + endLine() + tail;
  return program + tail;
}

CodeEditorFileParts SplitMprFile(const QByteArray& file) {
  // The end line counts only where the save would have written it: behind a
  // text that reads back wrong without it, in front of sections exactly as
  // the save writes them. Elsewhere it is a line of the program. A file
  // shorter than the line cannot hold it; the search is not even started
  // there, as the library's search reads before a one-byte file.
  const qsizetype end = file.size() < endLine().size() ? -1 : file.lastIndexOf(endLine());
  if (end >= 0) {
    const QByteArray program = file.left(end);
    const QByteArray tail = file.mid(end + endLine().size());
    if (isWrittenTail(tail) && needsEndLine(program, tail)) {
      CodeEditorFileParts parts;
      parts.program = program;
      if (!tail.isEmpty()) parts.tail = tail.mid(2);
      return parts;
    }
  }
  return splitWithoutEndLine(file);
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
