#pragma once
// The register file (".are") and the text-register file (".art") as plain
// data. Both hold one value line per register, then a comment block
// "$row,1" plus the comment for every commented row; a register file ends
// with the start block "<START>", the first register's number, "</START>".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace documents {

struct RegisterFileContent {
  QStringList values;    // trimmed value lines
  QStringList comments;  // from the first "$" line up to the start block
  // The number of the first register as the start block gives it; none
  // when the file has no start block.
  std::optional<int> firstRegister;
};

// Reads an ".are" file; the comment lines keep their blanks when the path
// ends in ".are". std::nullopt with errorText when the bytes are binary or
// the start block holds no number.
std::optional<RegisterFileContent> ReadRegisterFile(const QByteArray& bytes, const QString& path,
                                                    QString* errorText);

// Reads an ".art" file (comment lines keep their blanks with ".art"). A text
// register file has no start block: a line "<START>" is a value or comment
// like any other.
std::optional<RegisterFileContent> ReadTextRegisterFile(const QByteArray& bytes, const QString& path,
                                                        QString* errorText);

// The comment part of the rows: "$row,1" and the comment for every row
// (counted from 1) whose comment is not empty. A comment is one line in the
// file, so line breaks inside it become blanks; a comment whose first
// non-blank character is "$", or that begins with "<START>" after its
// blanks, is protected by one leading blank.
QByteArray WriteCommentBlocks(const QStringList& comments);

// An ".are" file: values, the comment part as given, the start block.
QByteArray WriteRegisterFile(const QStringList& values, const QByteArray& commentPart,
                             const QString& firstNumber);

// An ".art" file: values and the comment blocks of the rows (as
// WriteCommentBlocks, but "<START>" needs no protection there).
QByteArray WriteTextRegisterFile(const QStringList& values, const QStringList& comments);

// The comments of a comment part by row: a "$" line starts the comment of
// the row between "$" and the first comma; the lines after it are appended
// without separators (a protected line loses its one protecting blank).
// Rows below 1 are left out. hasStartBlock: the lines come from a register
// file (false: a text-register file, whose writer protects only "$").
std::map<int, QString> CommentsByRow(const QStringList& commentLines, bool hasStartBlock = true);

// The comment part's lines, each followed by CR LF, as a file holds them.
QByteArray JoinCommentLines(const QStringList& commentLines);

}  // namespace documents
