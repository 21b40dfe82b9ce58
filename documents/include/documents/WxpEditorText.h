#pragma once
// The text rules of the WXP editor's typing aids, line commands and
// bookmarks, without the editor: indentation after Enter, the outdent of a
// closing brace, when the label completion opens and what it lists, the
// lines a comment command covers and the next bookmark. Lines count from 0.

#include <QByteArray>
#include <QList>

#include <optional>

namespace documents {

inline constexpr long kIndentStep = 4;

// The indentation of a new line after Enter: the previous line's, one step
// more when its code part (comment cut away) ends with "{".
long IndentAfterEnter(long previousIndent, const QByteArray& previousCode);

// Whether a "}" just typed outdents its line: the line is indented and its
// code part is the "}" alone.
bool OutdentsClosingBrace(long indent, const QByteArray& lineCode);

// Whether a "*" just typed opens the label completion: the character before
// it is one of "E", "N", "U", "o" (the ends of GOTO-like words that take a
// label are upper case and open none) and the word before the caret holds no
// other "*" (so a "*" closing a label opens nothing).
bool OpensLabelCompletion(char before, const QByteArray& wordBeforeStar);

// The label of a line: from its leading "*" up to and including the second
// "*" (empty when there is none); no label when the line does not begin
// with "*".
std::optional<QByteArray> LabelOfLine(const QByteArray& line);

// The completion list: every label followed by "?1" (picture 1), sorted,
// joined with single blanks.
QByteArray LabelCompletionList(QList<QByteArray> labels);

struct LineRange {
  long first = 0;
  long last = 0;
};

// The lines a comment or uncomment command covers: from the line of the
// selection's start to the line of its end.
LineRange CommentedLines(long selectionStartLine, long selectionEndLine);

// A line with "//" put in front; and without its leading "//" (a line whose
// "//" does not stand at its start is left alone).
QByteArray CommentedLine(const QByteArray& line);
QByteArray UncommentedLine(const QByteArray& line);

// The bookmark to go to from the caret line: the next marked line after it
// (searching on from line 0 after the last line), or before it going up
// (on from the last line). Never the caret line itself.
std::optional<long> NextBookmark(const QList<long>& markedLines, long caretLine, bool forward);

}  // namespace documents
