#pragma once
// The one code page of controller commands, answers and document files:
// Windows-1252. One character is one byte, so lengths and block sizes can be
// counted on either side of the conversion.

#include <QByteArray>
#include <QString>

namespace platform {

// Byte -> character. Every byte has a character (the five bytes the code page
// leaves open map to the C1 controls of the same value), so every byte
// sequence survives a round trip through QString.
QString fromCp1252(const QByteArray& bytes);

// Character -> byte. A character the code page cannot hold becomes '?'.
QByteArray toCp1252(const QString& text);

// One character of the code page, as above.
QChar cp1252ToChar(unsigned char byte);
// The byte of one character, or '?' when the code page has none.
char charToCp1252(QChar ch);

}  // namespace platform
