/*
 * Splits text at the whole separator or at any single character of it, keeping empty fields.
 */
#include "platform/SplitString.h"

namespace platform {

QStringList splitString(const QString& text, const QString& separator) {
  QStringList fields;
  if (text.isEmpty() || separator.isEmpty()) return fields;

  QString field;
  qsizetype i = 0;
  while (i < text.size()) {
    // The whole separator is tried first: with "\r\n", the pair ends one field, not two.
    if (text.mid(i, separator.size()) == separator) {
      fields << field;
      field.clear();
      i += separator.size();
    } else if (separator.contains(text[i])) {
      fields << field;
      field.clear();
      ++i;
    } else {
      field += text[i];
      ++i;
    }
  }
  fields << field;
  return fields;
}

}  // namespace platform
