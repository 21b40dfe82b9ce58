// The Intel HEX reader and the CRC of the firmware images.

#include "transfer/Firmware.h"

#include "platform/StringTable.h"
#include "transfer/FirmwareTexts.h"

#include <algorithm>
#include <array>

namespace transfer::firmware {
namespace {

constexpr char kCtrlZ = 0x1A;
// The shortest record has no data: the end record ":00000001FF" is exactly 11 characters long.
constexpr qsizetype kRecordOverhead = 11;  // ":" count(2) address(4) type(2) checksum(2)

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

QString lineError(unsigned id, qsizetype lineNumber) {
  return platform::LoadResString(id).arg(lineNumber);
}

// One record's bytes (count, address, type, data, checksum) decoded from
// its hex digits; nothing when a character is no hex digit.
std::optional<QByteArray> decodeRecord(QByteArrayView line) {
  // ReadLine has checked that an even number of characters follows the colon, so no digit is left
  // over. The loop fills each byte or gives up, so uninitialized contents never get out.
  QByteArray bytes((line.size() - 1) / 2, Qt::Uninitialized);
  for (qsizetype k = 0; k < bytes.size(); ++k) {
    const int high = hexDigit(line[1 + 2 * k]);
    const int low = hexDigit(line[2 + 2 * k]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[k] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

quint8 byteAt(const QByteArray& bytes, qsizetype k) { return static_cast<quint8>(bytes[k]); }

class HexReader {
 public:
  HexReader(HexVariant variant, quint32 imageSize)
      : m_variant(variant), m_limit(imageSize) {
    // Bytes that no record covers stay 0xFF, the value IsBlank looks for, so blocks that lie
    // wholly in a gap count as blank.
    m_result.image = QByteArray(imageSize, static_cast<char>(0xFF));
  }

  // Usable once per reader: the result is moved out at each return, and the base address and end
  // flag are not reset.
  HexImage Read(QByteArrayView file) {
    qsizetype lineNumber = 0;
    qsizetype position = 0;
    while (position < file.size() && !m_ended) {
      qsizetype end = file.indexOf('\n', position);
      // The last line may lack its line feed; it then runs to the end of the file.
      if (end < 0) end = file.size();
      QByteArrayView line = file.sliced(position, end - position);
      position = end + 1;
      ++lineNumber;
      if (line.endsWith('\r')) line.chop(1);
      // Only this variant stops at Ctrl-Z and passes over empty lines; in the others an empty line
      // fails as "not a record". The line was counted before the skip, so error messages still
      // give the file's own line numbers.
      if (m_variant == HexVariant::QtvIndexer) {
        if (line.startsWith(kCtrlZ)) break;
        if (line.isEmpty()) continue;
      }
      if (!ReadLine(line, lineNumber)) return std::move(m_result);
    }
    // Zero means that no record stored a single byte, for instance in a file holding just an end
    // record.
    if (m_highest == 0) m_result.error = platform::LoadResString(IDS_FW_NO_DATA);
    else m_result.size = m_highest;
    return std::move(m_result);
  }

 private:
  bool fail(QString error) {
    m_result.error = std::move(error);
    return false;
  }

  bool ReadLine(QByteArrayView line, qsizetype lineNumber) {
    if (line.size() < kRecordOverhead || line[0] != ':' || (line.size() - 1) % 2 != 0)
      return fail(lineError(IDS_FW_NOT_A_RECORD, lineNumber));
    const std::optional<QByteArray> bytes = decodeRecord(line);
    if (!bytes) return fail(lineError(IDS_FW_NOT_A_RECORD, lineNumber));
    const qsizetype count = byteAt(*bytes, 0);
    // Five bytes frame the data: count, two of address, type and checksum. The slices and words
    // taken below rely on this length.
    if (bytes->size() != count + 5) return fail(lineError(IDS_FW_COUNT_MISMATCH, lineNumber));
    // The checksum byte brings the sum of all record bytes to 0 modulo 256: 00 00 00 01 FF add up
    // to 0x100, which leaves 0.
    quint8 sum = 0;
    for (const char b : *bytes) sum = static_cast<quint8>(sum + static_cast<quint8>(b));
    if (sum != 0) return fail(lineError(IDS_FW_BAD_CHECKSUM, lineNumber));

    const quint32 address16 = byteAt(*bytes, 1) * 256u + byteAt(*bytes, 2);
    const quint8 type = byteAt(*bytes, 3);
    const auto wordAt = [&](qsizetype k) { return byteAt(*bytes, k) * 256u + byteAt(*bytes, k + 1); };
    switch (type) {
      case 0x00: return StoreData(address16, QByteArrayView(*bytes).sliced(4, count), lineNumber);
      case 0x01: m_ended = true; return true;
      case 0x02:
        if (count != 2) return fail(lineError(IDS_FW_NOT_A_RECORD, lineNumber));
        // The new base replaces the old one and holds for all data records up to the next 02 or 04
        // record. A segment of 0x1000 gives 0x10000; in a 04 record the word 0x0001 gives the same
        // base.
        m_base = wordAt(4) * 16u;
        return true;
      case 0x04:
        if (count != 2) return fail(lineError(IDS_FW_NOT_A_RECORD, lineNumber));
        m_base = wordAt(4) << 16;
        return true;
      default: return true;  // 03 and 05 start addresses; nothing to load
    }
  }

  bool StoreData(quint32 address16, QByteArrayView data, qsizetype lineNumber) {
    const quint32 address = m_base + address16;
    const quint32 offset = m_variant == HexVariant::Wxp ? FoldWxpAddress(address) : address;
    // The offset is tested first so that the subtraction cannot wrap, and subtracting avoids an
    // overflowing offset + size. With a limit of 0x100, 8 bytes at 0xF8 fit and 9 do not. The
    // message shows the address before folding.
    if (offset >= m_limit || data.size() > m_limit - offset) {
      return fail(platform::LoadResString(IDS_FW_OUTSIDE_IMAGE)
                      .arg(lineNumber)
                      .arg(QString::number(address, 16).toUpper()));
    }
    std::copy(data.begin(), data.end(), m_result.image.begin() + offset);
    if (!data.isEmpty()) m_highest = std::max<quint32>(m_highest, offset + static_cast<quint32>(data.size()));
    return true;
  }

  HexVariant m_variant;
  quint32 m_limit;
  HexImage m_result;
  quint32 m_base = 0;
  quint32 m_highest = 0;  // one past the highest offset written
  bool m_ended = false;
};

// The CRC step of one byte, from its most significant bit down.
constexpr quint32 crcStep(quint32 c, quint8 byte) {
  // Data bits enter at the low end, so the first four bytes only fill the register: from 0, the
  // bytes 61 62 63 64 leave 0x61626364.
  for (int bit = 7; bit >= 0; --bit) {
    const bool top = (c & 0x80000000u) != 0;
    c = (c << 1) | ((byte >> bit) & 1u);
    if (top) c ^= 0x04C11DB7u;
  }
  return c;
}

// The same step a byte at a time: the top byte's eight shifts fold into one
// table entry, the data byte shifts in below them.
constexpr std::array<quint32, 256> makeCrcTable() {
  std::array<quint32, 256> table{};
  // The data byte is 0 here because Crc32 XORs the real one in after the lookup.
  for (quint32 top = 0; top < 256; ++top) table[top] = crcStep(top << 24, 0);
  return table;
}
constexpr std::array<quint32, 256> kCrcTable = makeCrcTable();
// Starts from the register as "abcd" leaves it, so this pins the CRC of "abcde".
static_assert(crcStep(0x61626364u, 0x65) == 0xCA07BF45u);

}  // namespace

quint32 FoldWxpAddress(quint32 address) {
  const quint32 upper = address >> 16;
  // This test must come first, since an upper half with the bits of 0x1B00 also has those of
  // 0x1A00. 0x1A000000 folds to 0 and 0x1B000000 to 0x80000; other addresses pass unchanged.
  if ((upper & 0x1B00) == 0x1B00) return address - 0x1AF80000u;
  if ((upper & 0x1A00) == 0x1A00) return address - 0x1A000000u;
  return address;
}

HexImage ReadIntelHex(QByteArrayView file, HexVariant variant) {
  return ReadIntelHex(file, variant, variant == HexVariant::Wxp ? kWxpImageSize : kQtvImageSize);
}

HexImage ReadIntelHex(QByteArrayView file, HexVariant variant, quint32 imageSize) {
  return HexReader(variant, imageSize).Read(file);
}

quint32 Crc32(QByteArrayView bytes) {
  quint32 c = 0;
  // The shift binds tighter than the XOR, and the index is the top byte that the shift pushes out.
  // The register starts at 0, with no final inversion and no zero bytes appended.
  for (const char b : bytes) c = (c << 8 ^ kCrcTable[c >> 24]) ^ static_cast<quint8>(b);
  return c;
}

void StoreCrc(QByteArray& image, quint32 from, quint32 to, quint32 at) {
  const quint32 end = std::min<quint32>(to, static_cast<quint32>(image.size()));
  // The range excludes its end and is cut at the image's end; an empty one stores a CRC of 0.
  const quint32 crc = from < end ? Crc32(QByteArrayView(image).sliced(from, end - from)) : 0;
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12. Bytes that would fall behind the image
  // are dropped.
  for (int k = 0; k < 4; ++k) {
    if (at + k < static_cast<quint32>(image.size())) image[at + k] = static_cast<char>(crc >> (8 * k));
  }
}

}  // namespace transfer::firmware
