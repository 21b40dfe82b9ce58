/*
 * Builds the text frames that carry a QTV image to the system or an indexer, and cuts that image
 * into padded blocks.
 */
#include "link/FirmwareFrames.h"

#include "link/Frames.h"

#include <algorithm>

namespace comlink {
namespace {

QByteArray blockText(quint32 address, QByteArrayView block) {
  // Five hex digits, higher address bits dropped: 0x1F00 gives "01F00" and 0x123456 gives "23456".
  QByteArray text = QByteArray::number(address & 0xFFFFF, 16).toUpper().rightJustified(5, '0');
  text += QByteArray(block.data(), block.size()).toHex().toUpper();
  return text;
}

}  // namespace

QByteArray QtvSystemBlockFrame(quint32 address, QByteArrayView block) {
  QByteArray frame;
  // STX, 'W', 5 address digits, 512 hex digits for 256 bytes, and ETX.
  frame.reserve(520);
  frame += STX;
  frame += 'W';
  frame += blockText(address, block);
  frame += ETX;
  return frame;
}

QByteArray QtvIndexerBlockFrame(char indexer, quint32 address, QByteArrayView block) {
  QByteArray frame;
  frame.reserve(521);
  frame += EOT;
  frame += indexer;
  frame += 'W';
  frame += blockText(address, block);
  frame += ACK;
  return frame;
}

QByteArray QtvIndexerCommand(char indexer, char command) {
  QByteArray frame(1, EOT);
  frame += indexer;
  frame += command;
  frame += ACK;
  return frame;
}

QByteArray QtvImageBlock(const QByteArray& image, quint32 address) {
  // Bytes past the image's end stay 0xFF: for a 300-byte image, the block at 256 holds 44 image
  // bytes and 212 of padding.
  QByteArray block(kQtvBlockSize, static_cast<char>(0xFF));
  if (address < static_cast<quint32>(image.size())) {
    const qsizetype available = std::min<qsizetype>(kQtvBlockSize, image.size() - address);
    std::copy_n(image.constData() + address, available, block.data());
  }
  return block;
}

// An empty block counts as blank too.
bool IsBlankBlock(QByteArrayView block) {
  return std::all_of(block.begin(), block.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) == 0xFF; });
}

}  // namespace comlink
