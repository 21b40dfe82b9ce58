#pragma once
// What a WXP program file (".mpr") reads as, to compare with what was saved:
// the lines of the text and the lines that carry a breakpoint or a bookmark.
// Two readers: the plain reading of the format, written out step by step as
// a reader that takes the format literally goes (first tag, first "$", the
// two bytes in front, the comment blocks merged in, the section walks that
// toggle markers), and this program's own, as the WXP editor view uses it. Also the program the
// fuzz target makes of its input, and the save-and-read check over it.

#include "documents/CodeEditorFile.h"
#include "documents/WxpProgramFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cctype>
#include <set>

namespace mprfuzz {

struct Reading {
  QList<QByteArray> lines;
  std::set<int> breakpoints;  // lines that carry the marker
  std::set<int> bookmarks;
  bool operator==(const Reading&) const = default;
};

// The lines of a text as the editor counts them: CR LF, CR or LF end a line.
inline QList<QByteArray> editorLines(const QByteArray& text) {
  QList<QByteArray> lines;
  QByteArray line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    lines.append(line);
    line.clear();
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  lines.append(line);
  return lines;
}

// Every line end made CR LF, as the editor converts them.
inline QByteArray withCrLf(const QByteArray& text) { return editorLines(text).join("\r\n"); }

// A decimal number as the plain reading takes one: leading blanks and
// line-end characters skipped, a sign, digits; no digits read as 0.
inline long long leadingNumber(const QByteArray& text) {
  qsizetype i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 1'000'000'000'000LL)
    value = value * 10 + (text[i++] - '0');
  return negative ? -value : value;
}

// ---- the plain reading of the format ---------------------------------------

inline qsizetype lineStart(const QByteArray& text, long long line) {
  qsizetype at = 0;
  for (long long k = 0; k < line && at < text.size(); ++k) {
    while (at < text.size() && text[at] != '\r' && text[at] != '\n') ++at;
    if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n') ++at;
    ++at;
  }
  return at;
}

// The comment blocks of the whole file merged into the text: per "$row,n"
// header the first comment line ends the row's line behind 25 - L/2 tabs,
// every further one is a line of its own behind 25 tabs.
inline QByteArray mergedComments(QByteArray text, const QByteArray& file) {
  qsizetype offset = 0;
  qsizetype search = 0;
  while (true) {
    const qsizetype dollar = file.indexOf('$', search);
    if (dollar < 0) break;
    const qsizetype comma = file.indexOf(',', dollar);
    if (comma < 0) break;
    qsizetype cr = file.indexOf('\r', comma);
    if (cr < 0) cr = file.size();
    const long long row = leadingNumber(file.mid(dollar + 1, comma - dollar - 1));
    const long long n = leadingNumber(file.mid(comma + 1, cr - comma - 1));
    const long long target = row - 1 + offset;
    offset += n - 1;
    const QList<QByteArray> lines = editorLines(text);
    if (target < 0 || target >= lines.size() || n < 0 || n > 100000) break;  // no such line
    const qsizetype length = lines[target].size();
    qsizetype at = lineStart(text, target) + length;
    qsizetype behind = cr;  // the CR of the line before the next comment line
    qsizetype last = cr;
    for (long long j = 0; j < n; ++j) {
      if (behind >= file.size()) break;  // the block runs past the end of the file
      qsizetype from = behind + 1;
      if (from < file.size() && file[from] == '\n') ++from;
      qsizetype next = file.indexOf('\r', from);
      if (next < 0) next = file.size();
      QByteArray insert;
      const qsizetype tabs = j == 0 ? 25 - length / 2 : 25;
      insert += QByteArray(std::max<qsizetype>(0, tabs), '\t') + "//" + file.mid(from, next - from);
      if ((j == 0 && n > 1) || (j > 0 && j + 1 < n)) insert += "\r\n";
      text.insert(at, insert);
      at += insert.size();
      last = from;
      behind = next;
    }
    search = std::max(last, dollar + 1);
  }
  return text;
}

// The lines toggled by a section walk: from the first CR LF after the tag,
// each piece up to the next CR LF, until a piece holds the closing tag or no
// CR LF follows. A marker cannot be set on a line the text does not have.
inline void walkSection(const QByteArray& tail, const char* open, const char* close, std::set<int>& marks,
                        qsizetype lineCount) {
  const qsizetype tag = tail.indexOf(open);
  if (tag < 0) return;
  qsizetype at = tail.indexOf("\r\n", tag);
  while (at >= 0) {
    const qsizetype next = tail.indexOf("\r\n", at + 2);
    if (next < 0) break;
    const QByteArray piece = tail.mid(at + 2, next - at - 2);
    if (piece.contains(close)) break;
    const long long line = leadingNumber(piece);
    if (line >= 0 && line < lineCount && !marks.erase(static_cast<int>(line))) marks.insert(static_cast<int>(line));
    at = next;
  }
}

inline Reading plainReading(const QByteArray& file) {
  Reading reading;
  if (file.isEmpty()) {  // the load fails; the editor stays empty
    reading.lines = {QByteArray()};
    return reading;
  }
  const qsizetype dollar = file.indexOf('$');
  qsizetype sections = file.indexOf("<BREAKPOINT>");
  if (sections < 0) sections = file.indexOf("<BOOKMARK>");
  qsizetype cut = dollar;
  if (sections >= 0 && (cut < 0 || sections < cut)) cut = sections;
  QByteArray text = cut < 0 ? file : file.left(std::max<qsizetype>(0, cut - 2));
  if (dollar >= 0) text = mergedComments(text, file);
  reading.lines = editorLines(text);
  if (sections >= 0) {
    const QByteArray tail = file.mid(sections);
    walkSection(tail, "<BREAKPOINT>", "</BREAKPOINT>", reading.breakpoints, reading.lines.size());
    walkSection(tail, "<BOOKMARK>", "</BOOKMARK>", reading.bookmarks, reading.lines.size());
  }
  return reading;
}

// ---- this program's reader ---------------------------------------------------

inline std::set<int> linesIn(const QList<int>& numbers, qsizetype lineCount) {
  std::set<int> lines;
  for (int line : numbers) {
    if (line >= 0 && line < lineCount) lines.insert(line);
  }
  return lines;
}

inline Reading ownReading(const QByteArray& file) {
  using namespace documents;
  const CodeEditorFileParts parts = SplitMprFile(file);
  const QByteArray text = parts.blocks ? MergeCommentBlocks(parts.program, *parts.blocks) : parts.program;
  const MprSections sections = ParseMprSections(parts.tail.value_or(QByteArray()));
  Reading reading;
  reading.lines = editorLines(text);
  reading.breakpoints = linesIn(sections.breakpoints, reading.lines.size());
  reading.bookmarks = linesIn(sections.bookmarks, reading.lines.size());
  return reading;
}

// ---- programs and the check -------------------------------------------------

// A program as the editor saves it: CR LF line ends, markers on its lines.
struct Program {
  QByteArray text;
  std::set<int> breakpoints;
  std::set<int> bookmarks;
};

// The program the fuzz target makes of its input: the input read as a
// file (a file with comment blocks taken as text), its sections as markers.
inline Program programOf(const QByteArray& input) {
  using namespace documents;
  const CodeEditorFileParts parts = SplitMprFile(input);
  Program program;
  program.text = withCrLf(parts.blocks ? input : parts.program);
  const qsizetype lineCount = editorLines(program.text).size();
  const MprSections sections = ParseMprSections(parts.tail.value_or(QByteArray()));
  program.breakpoints = linesIn(sections.breakpoints, lineCount);
  program.bookmarks = linesIn(sections.bookmarks, lineCount);
  return program;
}

inline Reading asSaved(const Program& program) {
  return {editorLines(program.text), program.breakpoints, program.bookmarks};
}

inline QByteArray savedFile(const Program& program) {
  const QList<int> breakpoints(program.breakpoints.begin(), program.breakpoints.end());
  const QList<int> bookmarks(program.bookmarks.begin(), program.bookmarks.end());
  return documents::BuildMprFile(program.text, documents::BuildMprTail(breakpoints, bookmarks));
}

// What is wrong with saving the program, or nothing: this program reads the
// file back as saved, and where the plain reading takes the text and
// sections right, the file is exactly those bytes (no end line), so it
// still does.
inline const char* saveProblem(const Program& program) {
  const QByteArray file = savedFile(program);
  const Reading saved = asSaved(program);
  if (ownReading(file) != saved) return "read back differently";
  const QList<int> breakpoints(program.breakpoints.begin(), program.breakpoints.end());
  const QList<int> bookmarks(program.bookmarks.begin(), program.bookmarks.end());
  const QByteArray plain = program.text + documents::BuildMprTail(breakpoints, bookmarks);
  if (plainReading(plain) == saved && file != plain) return "end line where the plain reading is right";
  return nullptr;
}

}  // namespace mprfuzz
