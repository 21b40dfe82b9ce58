#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Splits text into fields. Empty fields keep their places, a leading and a
// trailing one included. The separator is one character, or two counted as a
// pair (CR LF); inside a pair split each lone character of the pair also ends
// a field, so no text is ever overwritten by the next. An empty text or an
// empty separator gives no fields.
QStringList splitString(const QString& text, const QString& separator);

}  // namespace platform
