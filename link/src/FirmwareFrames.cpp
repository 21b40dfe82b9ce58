#include "link/FirmwareFrames.h"

#include "link/Frames.h"

#include <algorithm>
#include <array>

namespace comlink {
namespace {

QByteArray blockText(quint32 address, QByteArrayView block) {
  QByteArray text = QByteArray::number(address & 0xFFFFF, 16).toUpper().rightJustified(5, '0');
  text += QByteArray(block.data(), block.size()).toHex().toUpper();
  return text;
}

// Controller-side code: the stub the ROM loads after its 0xD5 and the head of
// the loader it starts, which then takes the BIOS file. Only transmitted,
// never run here. These bytes stand in for the controller maker's loader
// until its code is supplied; the download procedure does not depend on them.
constexpr std::array<unsigned char, kZrbStubSize> kStub = {
    0x75, 0x81, 0x30, 0x75, 0x98, 0x50, 0x75, 0x89, 0x20, 0x75, 0x8D, 0xFD, 0xD2, 0x8E, 0x90, 0x00,
    0x00, 0x30, 0x98, 0xFD, 0xE5, 0x99, 0xC2, 0x98, 0xF0, 0xA3, 0xE5, 0x82, 0xB4, 0xA0, 0xF3, 0x02};
constexpr std::array<unsigned char, 8> kLoaderHead = {0x75, 0x81, 0x60, 0x90, 0x10, 0x00, 0x75, 0x99};

}  // namespace

QByteArray QtvSystemBlockFrame(quint32 address, QByteArrayView block) {
  QByteArray frame;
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
  QByteArray block(kQtvBlockSize, static_cast<char>(0xFF));
  if (address < static_cast<quint32>(image.size())) {
    const qsizetype available = std::min<qsizetype>(kQtvBlockSize, image.size() - address);
    std::copy_n(image.constData() + address, available, block.data());
  }
  return block;
}

bool IsBlankBlock(QByteArrayView block) {
  return std::all_of(block.begin(), block.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) == 0xFF; });
}

QByteArray ZrbFirstStageStub() {
  return QByteArray(reinterpret_cast<const char*>(kStub.data()), kZrbStubSize);
}

QByteArray ZrbBootstrapLoader() {
  QByteArray loader(kZrbBootstrapSize, static_cast<char>(0xFF));
  // 256 bytes of loader code (its head, the rest zero), then 0xFF.
  std::fill_n(loader.data(), kZrbLoaderCodeSize, '\0');
  std::copy(kLoaderHead.begin(), kLoaderHead.end(), loader.data());
  return loader;
}

}  // namespace comlink
