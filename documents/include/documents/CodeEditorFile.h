#pragma once
// The byte layout of a WXP program file as the code editor reads it: the
// program text, then optional comment blocks of older files ("$row,count"
// headers with their lines), then the breakpoint and bookmark sections that
// the document reads itself. Pure functions over bytes, no widgets.

#include <QByteArray>
#include <optional>

namespace documents {

struct CodeEditorFileParts {
  QByteArray program;                   // text before the first block or section
  std::optional<QByteArray> tail;       // from "<BREAKPOINT>" or "<BOOKMARK>" on
  std::optional<QByteArray> blocks;     // from the first "$" header on
};

// Splits a file. A comment block starts only at the beginning of a line, so
// a "$" inside a program line stays program text. The line end in front of
// the first block or section belongs to the last program line and is dropped.
CodeEditorFileParts SplitCodeEditorFile(const QByteArray& file);

// Inserts the comment blocks into the program text as "//" comments: the
// first line of a block ends its row's line, tabbed out to a common column;
// further lines become lines of their own right after it. Line ends of the
// result are CR LF.
QByteArray MergeCommentBlocks(const QByteArray& program, const QByteArray& blocks);

// The program part of one line: cut at its first "//" and its line end,
// trailing blanks and tabs removed.
QByteArray CodeWithoutComment(const QByteArray& line);

}  // namespace documents
