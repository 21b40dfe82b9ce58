/*
 * Holds the text rules for indenting, labels, commenting and bookmark jumps as functions without
 * state. The view fetches lines and markers, asks here, and applies the answer to the editor.
 */
#include "documents/WxpEditorText.h"

#include <algorithm>

namespace documents {

// The brace must be the very last byte: a blank behind it gives no extra step.
long IndentAfterEnter(long previousIndent, const QByteArray& previousCode) {
  return previousIndent + (previousCode.endsWith('{') ? kIndentStep : 0);
}

bool OutdentsClosingBrace(long indent, const QByteArray& lineCode) {
  return indent > 0 && lineCode.trimmed() == "}";
}

bool OpensLabelCompletion(char before, const QByteArray& wordBeforeStar) {
  return QByteArray("ENUo").contains(before) && !wordBeforeStar.contains('*');
}

// "*A* G0" gives "*A*", a lone star gives an empty label, and a line without a leading star gives
// none.
std::optional<QByteArray> LabelOfLine(const QByteArray& line) {
  if (!line.startsWith('*')) return std::nullopt;
  const qsizetype second = line.indexOf('*', 1);
  return second < 0 ? QByteArray() : line.left(second + 1);
}

QByteArray LabelCompletionList(QList<QByteArray> labels) {
  // Scintilla reads "?1" as the number of the picture shown beside the entry.
  for (QByteArray& label : labels) label += "?1";
  std::sort(labels.begin(), labels.end());
  return labels.join(' ');
}

LineRange CommentedLines(long selectionStartLine, long selectionEndLine) {
  return {std::min(selectionStartLine, selectionEndLine),
          std::max(selectionStartLine, selectionEndLine)};
}

QByteArray CommentedLine(const QByteArray& line) { return "//" + line; }

QByteArray UncommentedLine(const QByteArray& line) {
  return line.startsWith("//") ? line.mid(2) : line;
}

// With marks 2, 5 and 9, forward from 5 gives 9 and forward from 9 wraps to 2. Without a mark off
// the caret line there is no result.
std::optional<long> NextBookmark(const QList<long>& markedLines, long caretLine, bool forward) {
  std::optional<long> wrapped;
  std::optional<long> found;
  for (long line : markedLines) {
    if (line == caretLine) continue;
    const bool ahead = forward ? line > caretLine : line < caretLine;
    std::optional<long>& slot = ahead ? found : wrapped;
    // Going down the smallest line of either part wins, going up the largest.
    const bool better = !slot || (forward ? line < *slot : line > *slot);
    if (better) slot = line;
  }
  return found ? found : wrapped;
}

}  // namespace documents
