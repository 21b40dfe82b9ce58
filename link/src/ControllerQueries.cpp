/*
 * Supplies the serial search settings and interprets controller replies. Replies are matched by
 * substring or reduced to a one-byte count, read as signed or unsigned.
 */
#include "link/ControllerQueries.h"

#include <algorithm>
#include <cstdint>

namespace comlink {

const QStringList& SearchBaudRates() {
  static const QStringList rates{"9600",  "14400",  "19200",  "28800", "38400",
                                 "57600", "115200", "230400", "460800"};
  return rates;
}

QString SearchSettingsText(const QString& rate) { return rate + QStringLiteral(", n, 8, 1"); }

bool ContainsFamilyMark(const QString& answer) {
  for (const char* mark : {"ZRB", "QTV", "F7U", "WXP"})
    if (answer.contains(QLatin1String(mark))) return true;
  return false;
}

// Parsing stops at the first non-digit after an optional sign, so "12abc" gives 12 and text
// without leading digits gives 0.
int AnswerCount(const QString& answer) {
  const QString text = answer.trimmed();
  qsizetype end = 0;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  while (end < text.size() && text[end].isDigit()) ++end;
  // Wide enough for any digits that follow; the count is the low byte.
  const long long value = text.left(std::min<qsizetype>(end, 18)).toLongLong();
  // Sign-extends the low byte: "200" becomes -56.
  return static_cast<std::int8_t>(static_cast<unsigned char>(value & 0xFF));
}

// Undoes that sign extension, so "200" is 200 again.
int ModuleAxisCount(const QString& answer) { return static_cast<unsigned char>(AnswerCount(answer)); }

}  // namespace comlink
