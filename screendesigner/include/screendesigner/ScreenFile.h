#pragma once
// The ".vnHmi" screen file: Windows-1252 text, no header. The screen text
// with section comments stands in one tagged block:
//
//   <VIEW1>\r\n  ...screen text, lines ending in CR LF...  </VIEW1>
//
// (the closing line without a line end). A block opens at a line starting
// with "<" and closes at the line that repeats its tag after "</"; an
// unclosed block runs to the end of the file. The first block is the screen;
// further blocks are kept as they stand and written back after it. Lines
// outside blocks are ignored. Lines end in CR LF or LF alone; a UTF-8
// byte-order mark at the start is read past.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

namespace screendesigner {

// Files larger than this are refused.
inline constexpr qint64 kMaxScreenFileBytes = 8 * 1024 * 1024;

struct ScreenFileContent {
  bool hasScreen = false;
  // The first block, its tag lines included, every line ending in CR LF.
  QString screen;
  // The further blocks in the same form, and as their bytes in the file
  // (from the opening line to the closing line's end).
  QStringList laterBlockTexts;
  QByteArrayList laterBlocks;
  // The file holds some text; the screen block holds lines other than its
  // tags, blanks and section comments.
  bool holdsText = false;
  bool screenHasEntries = false;
};

ScreenFileContent ReadScreenFile(const QByteArray& bytes);

// The file of a screen text (with comments) and the further blocks.
QByteArray WriteScreenFile(const QString& screenText, const QByteArrayList& laterBlocks = {});

}  // namespace screendesigner
