#pragma once
// Intel HEX text made from pieces of binary data, for the firmware tests and
// the benchmark: type 04 upper addresses, records of up to 32 bytes, CR LF.

#include <QByteArray>
#include <QList>

namespace transfertest {

struct HexPiece {
  quint32 address;
  QByteArray bytes;
};

inline QByteArray hexRecord(quint8 type, quint16 address, QByteArrayView data) {
  QByteArray bytes;
  bytes += static_cast<char>(data.size());
  bytes += static_cast<char>(address >> 8);
  bytes += static_cast<char>(address & 0xFF);
  bytes += static_cast<char>(type);
  bytes += QByteArray(data.data(), data.size());
  quint8 sum = 0;
  for (const char b : bytes) sum = static_cast<quint8>(sum + static_cast<quint8>(b));
  bytes += static_cast<char>(static_cast<quint8>(-sum));
  return ':' + bytes.toHex().toUpper() + "\r\n";
}

inline QByteArray hexFileOf(const QList<HexPiece>& pieces) {
  QByteArray file;
  qint64 upper = -1;
  for (const HexPiece& piece : pieces) {
    for (qsizetype k = 0; k < piece.bytes.size();) {
      const quint32 address = piece.address + static_cast<quint32>(k);
      if (static_cast<qint64>(address >> 16) != upper) {
        upper = address >> 16;
        const char word[2] = {static_cast<char>(upper >> 8), static_cast<char>(upper & 0xFF)};
        file += hexRecord(4, 0, QByteArrayView(word, 2));
      }
      // A record stays inside its 64 KB window.
      const qsizetype room = 0x10000 - (address & 0xFFFF);
      const qsizetype take = std::min<qsizetype>({32, piece.bytes.size() - k, room});
      file += hexRecord(0, static_cast<quint16>(address & 0xFFFF), QByteArrayView(piece.bytes).sliced(k, take));
      k += take;
    }
  }
  return file + ":00000001FF\r\n";
}

// A WXP module file: the start word at 0x7CFF8 and the pieces.
inline QByteArray wxpFileOf(quint32 start, QList<HexPiece> pieces) {
  QByteArray word(4, '\0');
  for (int k = 0; k < 4; ++k) word[k] = static_cast<char>(start >> (8 * k));
  pieces.append({0x7CFF8, word});
  return hexFileOf(pieces);
}

}  // namespace transfertest
