// Firmware files and module-list answers. Properties: the HEX reader of every
// variant either refuses with a message or gives a full-size image whose size
// lies inside it; a QTV image is sent through its checksum; a WXP image has
// its start word set; the module list numbers rows from 01 per kind and keeps
// the module number; every erase command names the row's digits.

#include "transfer/Firmware.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace transfer::firmware;

void checkImage(const HexImage& image, quint32 limit) {
  if (image.ok() == !image.error.isEmpty()) std::abort();
  if (!image.ok()) return;
  if (static_cast<quint32>(image.image.size()) != limit) std::abort();
  if (image.size == 0 || image.size > limit) std::abort();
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
    checkImage(ReadIntelHex(file, variant), variant == HexVariant::Wxp ? kWxpImageSize : kQtvImageSize);
  }
  const HexImage system = BuildQtvSystemImage(file);
  checkImage(system, kQtvImageSize);
  if (system.ok() && (system.size < kQtvSystemCrcAt + 4 || system.size % 256 != 0)) std::abort();
  const WxpImage wxp = BuildWxpImage(file);
  checkImage(wxp, kWxpImageSize);
  if (wxp.ok() && wxp.startAddress == 0xFFFFFFFF) std::abort();
  (void)IsZrbSystemFile(file);
  (void)IsQtvIndexerFile(file);
  checkModules(QByteArray(file.data(), file.size()).left(4096));
  return 0;
}
