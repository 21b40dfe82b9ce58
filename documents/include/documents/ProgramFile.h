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
// order. Every line end inside a comment (CR LF or LF, the line ends a file
// is read with) is written as CR LF, so the header's count always matches
// the lines that follow it. A line end that closes a comment's text is the
// block's own (it reads back without it); one after an empty line is kept,
// so a comment of line ends alone never reads back empty and a second save
// writes the same file.
QString EncodeCommentBlocks(const QMap<int, QString>& comments);

// A data line as a file holds it: a line whose first non-blank character is
// "$" gets one more leading blank, so it cannot be taken for a header when
// read back (readers trim value lines of blanks, so the text comes back as
// it was). Every document file writes its data lines through here.
bool StartsWithHeaderMark(const QString& line);
QString ProtectedLine(const QString& line);

// The data part of a document file: every line protected, each followed by
// CR LF, in Windows-1252.
QByteArray WriteDataLines(const QStringList& lines);

// The bytes of a program file: one line per program row, then the comment
// blocks. Program lines are protected (WriteDataLines), so a line that
// begins with "$" cannot end the data part.
QByteArray WriteProgramFile(const QStringList& lines, const QMap<int, QString>& comments);

}  // namespace documents
