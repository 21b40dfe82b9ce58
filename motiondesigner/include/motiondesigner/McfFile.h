#pragma once
// The motion file ".mcf": the archive of a path's elements, little-endian,
// with no header, trailer or checksum.
//
//   count    u16, or 0xFFFF followed by a u32 when the count is 0xFFFF or more
//   element  the first: the class record FFFF (tag) 0000 (schema) 0008
//            "CDrawObj"; every later one: the class reference 8001
//            then i32 type, i32 attribute and, by type:
//              line (1):  start x, y, end x, y               (4 x f64)
//              arc (2, 3): start, end, centre (6 x f64), radius f64,
//                          start angle f32, sweep f32
//              other:     nothing more
//
// The reader takes only what the writer makes: the class record first, the
// reference 8001 after it, and a count the bytes can hold. Any other record
// (null object, object reference, another class, another schema) and a file
// that ends inside an element are refused with the reason, and so is a
// drawing of more than kMaxMotionElements. Trailing bytes
// after the last element are ignored.

#include "motiondesigner/DrawObj.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace motiondesigner {

QByteArray WriteMotionFile(const DrawObjList& objects);

// The elements of a motion file, or nothing with the reason in errorText
// (current language).
std::optional<DrawObjList> ReadMotionFile(const QByteArray& bytes, QString* errorText);

// The most elements a drawing may hold (about 100 MB in memory); a file
// with more is refused rather than swelling the program.
inline constexpr quint64 kMaxMotionElements = 1'000'000;

// The smallest number of bytes an element takes (class reference, type and
// attribute): the bound a count must respect.
inline constexpr qsizetype kMinElementBytes = 2 + 8;

}  // namespace motiondesigner
