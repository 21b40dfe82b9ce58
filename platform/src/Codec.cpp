/*
 * Converts between Windows-1252 bytes and UTF-16 text, one byte to one code unit, so both sides
 * have the same length. Decoding looks bytes up in a table built on first use; encoding searches
 * kHighControls backwards. Any byte decoded and encoded again comes back unchanged.
 */
#include "platform/Codec.h"

#include <array>

namespace platform {
namespace {

// 0x80..0x9F: the only range where Windows-1252 differs from Latin-1. The
// unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their C1 value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Full byte -> UTF-16 table, built once.
const std::array<char16_t, 256>& byteToUnicode() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<char16_t>(i);
    for (int i = 0; i < 32; ++i) t[0x80 + i] = kHighControls[i];
    return t;
  }();
  return table;
}

}  // namespace

QChar cp1252ToChar(unsigned char byte) { return QChar(byteToUnicode()[byte]); }

char charToCp1252(QChar ch) {
  const char16_t u = ch.unicode();
  // Here byte and code unit are equal, so only the rest needs the search: U+20AC is found at index
  // 0 and gives 0x80.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == u) return static_cast<char>(0x80 + i);
  }
  return '?';
}

QString fromCp1252(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  const auto& table = byteToUnicode();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
  }
  return text;
}

QByteArray toCp1252(const QString& text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = charToCp1252(text[i]);
  return bytes;
}

}  // namespace platform
