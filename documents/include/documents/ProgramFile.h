#pragma once
// The program file (".apr") and the comment blocks that every text document
// file carries after its data: data lines first, then for each commented row
// a header "$row,count" followed by that many comment lines. The data part
// ends at the first line that begins with "$".

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace documents {

// A program file as read: the program lines (blanks trimmed at both ends)
// and the comment part from its first "$" line on, unchanged.
struct ProgramFileContent {
  QStringList lines;
  QStringList comments;
};

ProgramFileContent ParseProgramFile(const QByteArray& bytes);

// The comments of a comment part by row (rows counted from 1). Headers that
// cannot be read or name no row are skipped; a block that announces more
// lines than remain keeps the lines that are there. Comment lines are joined
// with CR LF.
QMap<int, QString> DecodeCommentBlocks(const QStringList& comments);

// The comment part of a file: one block per non-empty comment, in row
// order. Every line end inside a comment is written as CR LF, so the header's
// count always matches the lines that follow it.
QString EncodeCommentBlocks(const QMap<int, QString>& comments);

// The bytes of a program file: one line per program row, then the comment
// blocks. A program line that begins with "$" is written with one leading
// blank, which reading trims again, so it cannot end the data part.
QByteArray WriteProgramFile(const QStringList& lines, const QMap<int, QString>& comments);

}  // namespace documents
