// Firmware files and module-list answers. Properties: the HEX reader of every
// variant either refuses with a message or gives a full-size image whose size
// lies inside it; a QTV image is sent through its checksum, which it holds; a
// WXP image has its start word set; the module list numbers rows from 01 per
// kind and keeps the module number; every erase command names the row's
// digits.
//
// The images are built in the controllers' layouts scaled down about 1000
// times (512 bytes QTV, 1 KB WXP, the checksums and the start word where the
// scale puts them): the rules are the same, and an input costs microseconds
// instead of the milliseconds that five images of up to 1 MB take, so the
// fuzzer tries thousands of inputs a second instead of a handful.

#include "transfer/Firmware.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace transfer::firmware;

constexpr ImageLayout kSmallQtvSystem{0x200, 0x40, 0xFC, 0xFC};
constexpr ImageLayout kSmallQtvIndexer{0x200, 0x1A0, 0x1F0, 0x1F4};
constexpr ImageLayout kSmallWxp{0x400, 0, 0x1F4, 0x1F4, 0x1F0};

void checkImage(const HexImage& image, quint32 limit) {
  if (image.ok() == !image.error.isEmpty()) std::abort();
  if (!image.ok()) return;
  if (static_cast<quint32>(image.image.size()) != limit) std::abort();
  if (image.size == 0 || image.size > limit) std::abort();
}

void checkQtv(const HexImage& image, const ImageLayout& layout) {
  checkImage(image, layout.imageSize);
  if (!image.ok()) return;
  if (image.size < layout.crcAt + 4 || image.size % 256 != 0) std::abort();
  const quint32 crc = Crc32(QByteArrayView(image.image).sliced(layout.crcFrom, layout.crcTo - layout.crcFrom));
  for (quint32 k = 0; k < 4; ++k) {
    if (static_cast<quint8>(image.image[layout.crcAt + k]) != static_cast<quint8>(crc >> (8 * k))) std::abort();
  }
}

void checkModules(const QByteArray& bytes) {
  const QStringList answers = QString::fromLatin1(bytes).split(QLatin1Char('\x06'));
  ModuleListBuilder builder;
  for (qsizetype k = 0; k + 1 < answers.size() && k < 200; k += 2) {
    const int module = static_cast<int>(k / 2 + 1);
    const std::optional<ModuleRow> row = builder.Module(module, answers[k], answers[k + 1]);
    if (!row) continue;
    if (row->module != module || !row->text.startsWith(QLatin1Char('['))) std::abort();
    for (const QString& command : KillCommands(row->text)) {
      if (command != QLatin1String("KILL") && !command.endsWith(row->text.mid(1, 2))) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const HexVariant variant : {HexVariant::QtvIndexer, HexVariant::QtvSystem, HexVariant::Wxp}) {
    const quint32 limit = variant == HexVariant::Wxp ? kSmallWxp.imageSize : kSmallQtvSystem.imageSize;
    checkImage(ReadIntelHex(file, variant, limit), limit);
  }
  checkQtv(BuildQtvSystemImage(file, kSmallQtvSystem), kSmallQtvSystem);
  checkQtv(BuildQtvIndexerImage(file, kSmallQtvIndexer), kSmallQtvIndexer);
  const WxpImage wxp = BuildWxpImage(file, kSmallWxp);
  checkImage(wxp, kSmallWxp.imageSize);
  if (wxp.ok() && wxp.startAddress == 0xFFFFFFFF) std::abort();
  (void)IsZrbSystemFile(file);
  (void)IsQtvIndexerFile(file);
  checkModules(QByteArray(file.data(), file.size()).left(4096));
  return 0;
}
