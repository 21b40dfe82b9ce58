#pragma once
// Frames of the firmware downloads, as pure functions.
//
// QTV images go in blocks of 256 bytes as hexadecimal text, each answered by
// a single ACK or ETX: system firmware as STX "W" address data ETX, indexer
// firmware as EOT digit "W" address data ACK (the digit picks indexer 1 or 2).
// ZRB/YKD loader and BIOS go as raw bytes answered by a marker character.

#include <QByteArray>
#include <QByteArrayView>

namespace comlink {

inline constexpr quint32 kQtvBlockSize = 256;
inline constexpr quint32 kQtvSystemStart = 0x10000;
inline constexpr quint32 kQtvIndexerStart = 0x68000;

// STX "W" five hex digits of the address (bits 19..0), 512 hex digits, ETX.
QByteArray QtvSystemBlockFrame(quint32 address, QByteArrayView block);
// EOT digit "W" address and data as above, ACK.
QByteArray QtvIndexerBlockFrame(char indexer, quint32 address, QByteArrayView block);
// EOT digit command ACK: "E" erases the indexer, "Z" ends its download.
QByteArray QtvIndexerCommand(char indexer, char command);

// The 256 bytes of the image at the address; bytes beyond the image are
// 0xFF (no code).
QByteArray QtvImageBlock(const QByteArray& image, quint32 address);
// Only 0xFF: nothing to program, the block is not sent.
bool IsBlankBlock(QByteArrayView block);

// Number of blocks of blockSize bytes needed for byteCount bytes.
constexpr quint32 BlockCount(quint32 byteCount, quint32 blockSize) {
  return (byteCount + blockSize - 1) / blockSize;
}

// ZRB/YKD: the controller's ROM answers a 0x00 with 0xD5, the bootstrap
// loader with "3" and the complete BIOS with "@".
inline constexpr char kZrbRomMark = static_cast<char>(0xD5);
inline constexpr char kZrbLoaderMark = '3';
inline constexpr char kZrbBiosMark = 0x40;
inline constexpr quint32 kZrbBiosBlockSize = 1000;

}  // namespace comlink
