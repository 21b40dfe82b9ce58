#pragma once
// The plain rules of running and debugging programs on the controller:
// reading the status answers, where a halt or error position lies in the
// program, the breakpoint commands, and which controller read a hovered
// word of a WXP program asks for. No widgets, no jobs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace documents {

// --- QTV and ZRB/YKD ---------------------------------------------------------

// The "SB" answer: character 3 "1" a program error, character 4 "1" a
// power-stage error, character 7 "1" the program runs. Nothing when the
// answer is too short to hold character 7.
struct ProgramStatus {
  bool programError = false;
  bool powerStageError = false;
  bool running = false;
};
std::optional<ProgramStatus> ParseProgramStatus(const QString& answer);

// A line number answer ("IPZR", "INZR") naming one of lineCount program
// lines (1-based); nothing for 0, a negative line, a line past the last or
// an answer that is no number.
std::optional<int> ProgramLineOf(const QString& answer, int lineCount);

// The statement at a position counted from 1 in a program line: from
// position - 1 up to the first blank at or after index position (the
// line's end when there is none). Nothing when the position lies outside
// the text or is no number.
struct TextSpan {
  int from = 0;
  int to = 0;
};
std::optional<TextSpan> StatementAt(const QString& line, const QString& positionAnswer);

// "SWBC", then "SWBS<row>" for every breakpoint row in ascending order.
QStringList BreakpointCommands(QList<int> rows);

// --- WXP ----------------------------------------------------------------------

// "SWBC", then "SWBS<p>" for every breakpoint line (0-based, ascending),
// p being the position of the line's first character plus 1 in text (each
// CR LF counted as two characters). Lines beyond the text are left out.
QStringList WxpBreakpointCommands(const QByteArray& text, QList<int> lines);

// The statement at a 0-based character position of the text: its line
// (0-based) and the span from the position to the first blank, else the
// first tab, else the line's end. Nothing when the position is outside the
// text or is no number.
struct WxpStatement {
  int line = 0;
  long from = 0;
  long to = 0;
  QByteArray text;
};
std::optional<WxpStatement> WxpStatementAt(const QByteArray& text, const QString& positionAnswer);

// The poll's "ST" answer as a number; nothing when it is none.
std::optional<int> WxpStatusWord(const QString& answer);

// --- values of program words on hover -----------------------------------------

// What a hovered word asks: the read command and the name the tip shows.
struct DwellRequest {
  QString command;
  QString name;
};
// Nothing when the word names no operand the controller can read. A hover
// only ever reads: the word is cut at the first of "=", "!", "<", ">",
// "+", "-", "*", "/" before the rules apply.
std::optional<DwellRequest> DwellRequestFor(const QString& word);

// The value as the tip shows it: with hex, an answer of decimal digits only
// as "0x" and eight hexadecimal digits of its low 32 bits; otherwise as
// received.
QString DwellValueText(const QString& answer, bool hex);

}  // namespace documents
