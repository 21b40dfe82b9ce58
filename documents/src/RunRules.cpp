/*
 * Holds the text rules for running and watching a program: it parses answers into states and
 * positions, builds breakpoint commands, and works out what to ask for when a word is hovered. The
 * functions keep no state between calls. Numeric answers go through numberOf, and an answer that
 * is no number or points outside the program gives an empty result. The Wxp functions work with
 * byte offsets into the whole text, the others with lines and columns.
 */
#include "documents/RunRules.h"

#include <QRegularExpression>

#include <algorithm>

namespace documents {
namespace {

std::optional<long> numberOf(const QString& answer) {
  bool ok = false;
  const long value = answer.trimmed().toLong(&ok);
  return ok ? std::optional<long>(value) : std::nullopt;
}

QChar charAt(const QString& text, qsizetype index) { return index < text.size() ? text.at(index) : QChar(); }

// The smallest index of any of the characters in text, or -1.
qsizetype firstOf(const QString& text, QStringView characters) {
  qsizetype first = -1;
  for (QChar c : characters) {
    const qsizetype at = text.indexOf(c);
    if (at >= 0 && (first < 0 || at < first)) first = at;
  }
  return first;
}

// Start positions of the lines of a text (CR LF, LF or CR end a line).
QList<long> lineStarts(const QByteArray& text) {
  QList<long> starts{0};
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Steps over the CR of a CR LF pair so that the pair ends one line, not two. "AB\r\nCD" gives
    // the starts 0 and 4.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') starts.append(long(i + 1));
  }
  return starts;
}

// The operand form of the register, module and input rules: "Z" after the
// first character, "S" and "R" turned to ";".
QString operandForm(QString word) {
  word.insert(1, QLatin1Char('Z'));
  for (QChar& c : word) {
    if (c == u'S' || c == u'R') c = u';';
  }
  return word;
}

}  // namespace

std::optional<ProgramStatus> ParseProgramStatus(const QString& answer) {
  // The highest character read below is at index 7, so a shorter answer cannot be evaluated.
  if (answer.size() < 8) return std::nullopt;
  return ProgramStatus{answer.at(3) == u'1', answer.at(4) == u'1', answer.at(7) == u'1'};
}

std::optional<int> ProgramLineOf(const QString& answer, int lineCount) {
  const std::optional<long> line = numberOf(answer);
  if (!line || *line < 1 || *line > lineCount) return std::nullopt;
  return int(*line);
}

std::optional<TextSpan> StatementAt(const QString& line, const QString& positionAnswer) {
  const std::optional<long> position = numberOf(positionAnswer);
  if (!position || *position < 1 || *position > line.size()) return std::nullopt;
  const int from = int(*position) - 1;
  // The answer counts columns from 1. For "G1 X10 Y5" and answer 4, from is 3 and the next blank
  // is at 6, so the span covers "X10". Without a further blank it runs to the end of the line.
  const qsizetype blank = line.indexOf(QLatin1Char(' '), from + 1);
  return TextSpan{from, int(blank < 0 ? line.size() : blank)};
}

// SWBC goes first to clear the old set, so the list describes the whole set and not a change to
// it. Rows 7 and 3 give SWBC, SWBS3, SWBS7; an empty list just clears.
QStringList BreakpointCommands(QList<int> rows) {
  std::sort(rows.begin(), rows.end());
  QStringList commands{QStringLiteral("SWBC")};
  for (int row : rows) commands << QStringLiteral("SWBS%1").arg(row);
  return commands;
}

QStringList WxpBreakpointCommands(const QByteArray& text, QList<int> lines) {
  std::sort(lines.begin(), lines.end());
  const QList<long> starts = lineStarts(text);
  QStringList commands{QStringLiteral("SWBC")};
  for (int line : lines) {
    if (line < 0 || line >= starts.size()) continue;
    commands << QStringLiteral("SWBS%1").arg(starts[line] + 1);
  }
  return commands;
}

std::optional<WxpStatement> WxpStatementAt(const QByteArray& text, const QString& positionAnswer) {
  const std::optional<long> position = numberOf(positionAnswer);
  if (!position || *position < 0 || *position >= text.size()) return std::nullopt;
  const QList<long> starts = lineStarts(text);
  // Finds the first line start beyond the position; the line before it contains the position. In
  // "AB\r\nCD" position 4 has no later start, so the line is 2 - 1 = 1 and the statement "CD"
  // spans 4 to 6.
  const auto next = std::upper_bound(starts.begin(), starts.end(), *position);
  const int line = int(next - starts.begin()) - 1;
  qsizetype lineEnd = next == starts.end() ? text.size() : *next;
  while (lineEnd > *position && (text[lineEnd - 1] == '\n' || text[lineEnd - 1] == '\r')) --lineEnd;
  const QByteArray rest = text.mid(*position, lineEnd - *position);
  qsizetype length = rest.indexOf(' ');
  if (length < 0) length = rest.indexOf('\t');
  if (length < 0) length = rest.size();
  return WxpStatement{line, *position, *position + long(length), rest.left(length)};
}

std::optional<int> WxpStatusWord(const QString& answer) {
  const std::optional<long> status = numberOf(answer);
  if (!status) return std::nullopt;
  return int(*status);
}

// Cuts the word at the first operator, then chooses the form by its first characters. "R12S" and
// "R12=5" both ask for "R12R" under the name "R12", while a bare "R12" gives nothing because no
// separator ends it. Words with a dot near the front, such as "A1.2", use the operand form "AZ1.2"
// for both parts.
std::optional<DwellRequest> DwellRequestFor(const QString& hovered) {
  QString word = hovered;
  const qsizetype cut = firstOf(word, u"=!<>+-*/");
  const bool wasCut = cut >= 0;
  if (wasCut) word.truncate(cut);
  if (word.isEmpty()) return std::nullopt;
  // A register or parameter: the part before its own separator, read with
  // "R"; the operator cut counts as the separator.
  auto readOf = [&](QStringView separators) -> std::optional<DwellRequest> {
    qsizetype end = firstOf(word, separators);
    if (end < 0 && wasCut) end = word.size();
    if (end <= 0) return std::nullopt;
    const QString name = word.left(end);
    return DwellRequest{name + u'R', name};
  };
  const QChar first = word.at(0);
  if (first == u'R') return readOf(u"SB");
  if (first == u'A') {
    if (charAt(word, 1) == u'G') {
      const qsizetype s = word.indexOf(u'S');
      if (s < 0) return std::nullopt;
      const QString name = word.left(s);
      return DwellRequest{name + u'R', name};
    }
    if (charAt(word, 2) == u'.' || charAt(word, 3) == u'.') {
      const QString operand = operandForm(word);
      return DwellRequest{operand, operand};
    }
    return std::nullopt;
  }
  if (first == u'E' && charAt(word, 1) != u'G') {
    word.remove(u'^');
    word.remove(u'v');
    const QString operand = operandForm(word);
    return DwellRequest{operand, operand};
  }
  // isDigit also accepts digits of other scripts, so the range test limits this to 0 to 9.
  if (first.isDigit() && first.unicode() < 128 && (charAt(word, 1) == u'.' || charAt(word, 2) == u'.') &&
      word.contains(u'P'))
    return readOf(u"S");
  return std::nullopt;
}

QString DwellValueText(const QString& answer, bool hex) {
  static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
  if (!hex || !digitsOnly.match(answer).hasMatch()) return answer;
  bool ok = false;
  const qulonglong value = answer.toULongLong(&ok);
  if (!ok) return answer;  // beyond 64 bits
  // Shows the low 32 bits as eight digits: 255 becomes 0x000000FF. The upper-casing applies to the
  // digits, not to the "0x" prefix.
  return QStringLiteral("0x") +
         QStringLiteral("%1").arg(quint32(value & 0xFFFFFFFFull), 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace documents
