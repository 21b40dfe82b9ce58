/*
 * Cuts a code editor file into program text, comment blocks and trailing sections, and joins the
 * comments to the code again. SplitCodeEditorFile only cuts bytes; MergeCommentBlocks takes the
 * program and block parts and appends each comment to the row its header names. CodeWithoutComment
 * works the other way on a single line and removes a comment with the tabs before it.
 */
#include "documents/CodeEditorFile.h"

#include <QList>
#include <algorithm>

namespace documents {

namespace {

constexpr int kCommentColumnTabs = 25;

// Index of the first "$" that begins a line, or -1.
qsizetype firstBlockHeader(const QByteArray& file) {
  for (qsizetype i = file.indexOf('$'); i >= 0; i = file.indexOf('$', i + 1)) {
    if (i == 0 || file[i - 1] == '\n' || file[i - 1] == '\r') return i;
  }
  return -1;
}

// The file's bytes before `end`, less the line end that closes them.
QByteArray programBefore(const QByteArray& file, qsizetype end) {
  QByteArray program = file.left(end);
  // LF goes before CR, so a CR LF pair is removed as one line end. Blank lines before it stay.
  if (program.endsWith('\n')) program.chop(1);
  if (program.endsWith('\r')) program.chop(1);
  return program;
}

QList<QByteArray> splitLines(const QByteArray& text) {
  QByteArray normal = text;
  // The pair is replaced first; otherwise each CR LF would count as two line ends.
  normal.replace("\r\n", "\n");
  normal.replace('\r', '\n');
  return normal.split('\n');
}

struct BlockHeader {
  int row = 0;
  int count = 0;
};

// "$12,3" gives row 12 and count 3. A line without a comma gives no header, which ends the merge.
std::optional<BlockHeader> parseHeader(const QByteArray& line) {
  const qsizetype comma = line.indexOf(',');
  if (comma < 0) return std::nullopt;
  bool rowOk = false;
  bool countOk = false;
  BlockHeader header{line.mid(1, comma - 1).trimmed().toInt(&rowOk),
                     line.mid(comma + 1).trimmed().toInt(&countOk)};
  if (!rowOk || !countOk) header.count = 0;  // unreadable: no lines taken
  return header;
}

QByteArray firstCommentText(qsizetype lineLength, const QByteArray& text) {
  // A tab counts as two characters of code: a line of 10 gets 25 - 5 = 20 tabs, one of 50 or more
  // gets none.
  const qsizetype tabs = std::max<qsizetype>(0, kCommentColumnTabs - lineLength / 2);
  return QByteArray(tabs, '\t') + "//" + text;
}

QByteArray furtherCommentLine(const QByteArray& text) {
  return QByteArray(kCommentColumnTabs, '\t') + "//" + text;
}

}  // namespace

CodeEditorFileParts SplitCodeEditorFile(const QByteArray& file) {
  CodeEditorFileParts parts;
  const qsizetype blocks = firstBlockHeader(file);
  qsizetype sections = file.indexOf("<BREAKPOINT>");
  if (sections < 0) sections = file.indexOf("<BOOKMARK>");
  if (sections >= 0) parts.tail = file.mid(sections);
  if (blocks >= 0) parts.blocks = file.mid(blocks);
  qsizetype end = -1;
  // With both parts present the program ends at the earlier one. With one missing, its -1 loses to
  // the other in max.
  if (blocks >= 0 && sections >= 0) end = std::min(blocks, sections);
  else end = std::max(blocks, sections);
  parts.program = end < 0 ? file : programBefore(file, end);
  return parts;
}

QByteArray MergeCommentBlocks(const QByteArray& program, const QByteArray& blocks) {
  QList<QByteArray> lines = splitLines(program);
  const QList<QByteArray> source = splitLines(blocks);
  qsizetype offset = 0;
  for (qsizetype i = 0; i < source.size();) {
    if (!source[i].startsWith('$')) {
      ++i;
      continue;
    }
    const auto header = parseHeader(source[i]);
    if (!header) break;
    const qsizetype available = source.size() - (i + 1);
    const qsizetype taken = std::min<qsizetype>(std::max(header->count, 0), available);
    // In the width of qsizetype: a row of INT_MIN must not overflow.
    const qsizetype target = qsizetype{header->row} - 1 + offset;
    if (taken > 0 && target >= 0 && target < lines.size()) {
      lines[target] += firstCommentText(lines[target].size(), source[i + 1]);
      for (qsizetype j = 1; j < taken; ++j)
        lines.insert(target + j, furtherCommentLine(source[i + 1 + j]));
      offset += taken - 1;
    }
    if (taken < header->count) break;  // the block runs past the end of the file
    i += 1 + taken;
  }
  return lines.join("\r\n");
}

QByteArray CodeWithoutComment(const QByteArray& line) {
  QByteArray code = line;
  const qsizetype comment = code.indexOf("//");
  if (comment >= 0) code.truncate(comment);
  const qsizetype lineEnd = code.indexOf("\r\n");
  if (lineEnd >= 0) code.truncate(lineEnd);
  while (code.endsWith('\n') || code.endsWith('\r')) code.chop(1);
  while (code.endsWith(' ') || code.endsWith('\t')) code.chop(1);
  return code;
}

}  // namespace documents
