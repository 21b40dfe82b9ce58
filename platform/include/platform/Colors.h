#pragma once
// Colours stored as numbers: 0x00BBGGRR (red in the low byte), the form in
// which settings, messages and files hand colours around. These two
// functions are the one place where such a number becomes a QColor and back.

#include <QColor>

#include <cstdint>

namespace platform {

using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(int red, int green, int blue) {
  return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// The top byte carries no colour and is ignored; the result is opaque.
inline QColor fromColorRef(COLORREF colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

inline COLORREF toColorRef(const QColor& colour) {
  return MakeColorRef(colour.red(), colour.green(), colour.blue());
}

}  // namespace platform
