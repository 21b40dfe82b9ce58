#pragma once
// The plain parts of the QTV and ZRB/YKD program transfers: program names,
// the texts that go to the controller and the readers of what comes back.
// No link, no widgets: everything here is tested as tables.
//
//   QTV block text   ETB, name padded to 8, the program (lines ending in CR),
//                    EOT up to the next multiple of 256 characters (a whole
//                    block of EOT when the text fills its last block)
//   ZRB/YKD text     ACK, ETB, name padded to 8, every line padded to 32
//                    characters (no line ends), EOT
//   ZRB/YKD answer   9 leading characters, 32 per line, 2 trailing ones

#include "link/LongAnswer.h"
#include "transfer/ChainTables.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace transfer {

inline constexpr int kProgramNameWidth = 8;
inline constexpr int kQtvBlockSize = 256;
inline constexpr int kZrbLineWidth = 32;
// The link restarts a program receive's wait by whole lines of this width.
static_assert(kZrbLineWidth == comlink::kLongAnswerLineBytes);
inline constexpr int kZrbAnswerHead = 9;
inline constexpr int kZrbAnswerTail = 2;
// A controller that announces or sends more lines than this does not make
// the program swell: announcements are cut to it and a QTV receive that
// goes on beyond it is stopped.
inline constexpr int kMaxProgramLines = 200000;
// The most lines a ZRB/YKD program read back whole may have: the link takes
// an announced answer of at most kLongAnswerMaxAnnounced characters, 32 a
// line. A longer announcement is refused before the program is asked for.
inline constexpr int kZrbMaxReceivedLines = int(comlink::kLongAnswerMaxAnnounced / kZrbLineWidth);

// The name a program file proposes: its file name without a four-character
// extension (".apr"; the fourth-last character is ".").
QString ProgramNameFromFile(const QString& fileName);
// The name padded on the right with blanks to 8 characters; a longer name
// stays whole.
QString PaddedProgramName(const QString& name);
// Text without the blanks at its end.
QString WithoutTrailingBlanks(const QString& text);
// Two program names are the same with the blanks at their ends removed
// (a controller may list them padded).
bool SameProgramName(const QString& a, const QString& b);

// ---- QTV ----

// One program of the send queue.
struct QtvQueuedProgram {
  QString name;       // unpadded
  QString text;       // the program, lines ending in CR
  QString blockText;  // what the blocks are cut from
  int blocks = 0;     // blockText.size() / 256

  bool operator==(const QtvQueuedProgram&) const = default;
};

// The program text of editor rows: each row without blanks at both ends,
// followed by CR.
QString QtvTextOfRows(const QStringList& rows);
// The program text of file lines: each line as read, followed by CR.
QString QtvTextOfLines(const QStringList& lines);
QtvQueuedProgram QtvQueueEntry(const QString& text, const QString& name);
// Block index (from 0) of the entry's block text.
QString QtvBlock(const QtvQueuedProgram& program, int index);
// The lines of a program text (CR-separated, the last CR ends the last line).
QStringList QtvLinesOfText(const QString& text);
// An answer to "J" that ends the program (it holds EOT).
bool QtvIsProgramEnd(const QString& answer);
// The number after the first character of an "O<n>" answer; nothing when
// the answer does not begin with "O". A text that is no number reads as 0;
// a count beyond kMaxProgramLines is cut to it.
std::optional<int> AnnouncedCount(const QString& answer);

// ---- ZRB/YKD ----

// A program row padded on the right with blanks to 32 characters; a longer
// row stays whole.
QString ZrbLine(const QString& row);
// ACK, ETB, padded name, the rows as ZrbLine, EOT.
QString ZrbSendText(const QString& name, const QStringList& rows);
// The lines of a received program: lines slices of 32 characters of the
// body (the answer without its 9 leading and 2 trailing characters), each
// without trailing blanks; a short body gives short or empty last lines.
// Nothing when the answer is shorter than head and tail together.
std::optional<QStringList> ZrbReceivedLines(const QString& answer, int lines);

}  // namespace transfer
