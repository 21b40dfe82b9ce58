// Firmware images, block commands and the identity checks of the files.

#include "transfer/Firmware.h"

#include "platform/StringTable.h"
#include "transfer/FirmwareTexts.h"

#include <algorithm>

namespace transfer::firmware {
namespace {

constexpr quint32 kQtvBlock = 256;

// 1 and 256 both give 256, 257 gives 512, and 0 stays 0.
quint32 roundUpToBlock(quint32 size) { return (size + kQtvBlock - 1) / kQtvBlock * kQtvBlock; }

// The size a QTV image is sent up to: at least through its checksum.
HexImage sealQtv(HexImage image, const ImageLayout& layout) {
  // An image that failed to read passes through unsealed, so its error reaches the caller.
  if (!image.ok()) return image;
  StoreCrc(image.image, layout.crcFrom, layout.crcTo, layout.crcAt);
  // The checksum is usually not counted in the size the reader found, so the larger of both ends
  // is taken, then rounded to whole blocks and capped at the image. Data up to 1000 with a
  // checksum ending at 600 gives 1024.
  image.size = std::min(layout.imageSize, roundUpToBlock(std::max(image.size, layout.crcAt + 4)));
  return image;
}

quint32 littleEndianWord(const QByteArray& image, quint32 at) {
  quint32 word = 0;
  // Starts with the highest byte, so 78 56 34 12 reads as 0x12345678. The caller must keep at + 3
  // inside the image.
  for (int k = 3; k >= 0; --k) word = word << 8 | static_cast<quint8>(image[at + k]);
  return word;
}

QString hexBytes(const QByteArray& image, quint32 offset, quint32 length) {
  // Whatever lies behind the image's end is sent as FF, so a block command has its full length
  // even for a short last block.
  QByteArray bytes(length, static_cast<char>(0xFF));
  if (offset < static_cast<quint32>(image.size())) {
    const quint32 available = std::min<quint32>(length, image.size() - offset);
    std::copy_n(image.constData() + offset, available, bytes.data());
  }
  return QString::fromLatin1(bytes.toHex().toUpper());
}

bool contains(QByteArrayView file, const char* text) { return file.indexOf(QByteArrayView(text)) >= 0; }

}  // namespace

HexImage BuildQtvSystemImage(QByteArrayView file, const ImageLayout& layout) {
  return sealQtv(ReadIntelHex(file, HexVariant::QtvSystem, layout.imageSize), layout);
}

HexImage BuildQtvIndexerImage(QByteArrayView file, const ImageLayout& layout) {
  return sealQtv(ReadIntelHex(file, HexVariant::QtvIndexer, layout.imageSize), layout);
}

WxpImage BuildWxpImage(QByteArrayView file, const ImageLayout& layout) {
  WxpImage result;
  // Assigns only the HexImage part; the start address is read from the finished image below.
  static_cast<HexImage&>(result) = ReadIntelHex(file, HexVariant::Wxp, layout.imageSize);
  if (!result.ok()) return result;
  result.startAddress = littleEndianWord(result.image, layout.startWordAt);
  if (result.startAddress == 0xFFFFFFFF) {
    // Every block would lie below the start and nothing would be sent.
    result.error = platform::LoadResString(IDS_FW_NO_SYSTEM_FILE);
    return result;
  }
  // The start word comes from the file and can hold any value; the minimum keeps the CRC range
  // from beginning behind the checksum's own place.
  StoreCrc(result.image, std::min(result.startAddress, layout.crcAt), layout.crcTo, layout.crcAt);
  // The block chain sends up to this size, so it has to reach past the checksum.
  result.size = std::max(result.size, layout.crcAt + 4);
  return result;
}

QString WxpBlockCommand(const QByteArray& image, quint32 offset) {
  // The low 20 bits as five hex digits: offset 0xABC00 becomes "WABC00", followed by the block's
  // bytes.
  return QStringLiteral("W%1").arg(offset & 0xFFFFF, 5, 16, QLatin1Char('0')).toUpper() +
         hexBytes(image, offset, kWxpBlockSize);
}

QString ZrbBlockCommand(const QByteArray& image, quint32 blockIndex) {
  // Four digits reach only 64 KB, so the prefix tells the halves apart. With 16-byte blocks, block
  // 4095 begins with "OSFFF0" and block 4096 with "OX0000".
  const quint32 address = blockIndex * kZrbBlockSize;
  const QString prefix = address < 0x10000
                             ? QStringLiteral("OS%1").arg(address, 4, 16, QLatin1Char('0'))
                             : QStringLiteral("OX%1").arg(address - 0x10000, 4, 16, QLatin1Char('0'));
  return prefix.toUpper() + hexBytes(image, address, kZrbBlockSize);
}

bool IsBlank(const QByteArray& image, quint32 offset, quint32 length) {
  // Nothing behind the image counts as content, which agrees with the FF padding in hexBytes. A
  // block that crosses the end is judged by its existing bytes alone.
  if (offset >= static_cast<quint32>(image.size())) return true;
  const quint32 end = std::min<quint32>(offset + length, image.size());
  return std::all_of(image.begin() + offset, image.begin() + end,
                     [](char b) { return static_cast<quint8>(b) == 0xFF; });
}

bool IsQtvIndexerFile(QByteArrayView file) {
  // The eight characters must be followed by exactly 17 more, so added or missing line ends at the
  // end of the file change the outcome.
  return file.size() >= 25 && file.sliced(file.size() - 25, 8) == QByteArrayView("AAAAAAAA");
}

// Searches the file's text as it stands, without decoding records: the digits must be in upper
// case and unbroken by a line end.
bool IsQtvSystemFile(QByteArrayView file) { return contains(file, "5154562054617672696C6F"); }

QByteArray WxpExpectedIdentity(const QString& rowText) {
  // Later rows of the table override earlier ones.
  struct Rule {
    // Unused places are null, which the loop below has to test before comparing.
    const char* names[3];
    const char* text;
  };
  static constexpr Rule kRules[] = {
      {{"KEGM"}, "4B45474D3031"},
      {{"HAGM"}, "4841474D3031"},
      {{"L9XM"}, "4C39584D3031"},
      {{"VUH"}, "5655484D30312053797374656D"},
      {{"R4QM01"}, "5234514D30312053797374656D"},
      {{"R4WM01"}, "5234574D30312053797374656D"},
      {{"R4WM02"}, "5234574D30322053797374656D"},
      {{"R4QM01.2"}, "5234514D30312E322053797374656D"},
      {{"R4QM02"}, "5234514D30322053797374656D"},
      {{"NUVM01", "JOZ01", "QEH01"}, "4E55564D3031"},
  };
  QByteArray expected = "XXXX-1-2-3-4-a-b-c-A__B_CXXXX";  // which no file holds
  // "WXP10" also contains "WXP", so the longer name is asked for first.
  if (rowText.contains(QLatin1String("WXP10"))) expected = "57585031302053797374656D2D4C6962";
  else if (rowText.contains(QLatin1String("WXP"))) expected = "57585030312053797374656D2D4C6962";
  // Runs through all rules without stopping at a match. A row with "R4QM01.2" also matches
  // "R4QM01", and the longer name wins only because it stands later in the table.
  for (const Rule& rule : kRules) {
    for (const char* name : rule.names) {
      if (name && rowText.contains(QLatin1String(name))) expected = rule.text;
    }
  }
  return expected;
}

bool IsWxpModuleFile(QByteArrayView file, const QString& rowText) {
  return file.indexOf(WxpExpectedIdentity(rowText)) >= 0;
}

bool IsZrbSystemFile(QByteArrayView file) {
  constexpr qsizetype kAt = 0xFFC0;
  // Twelve bytes are read from 0xFFC0 on, so the file needs at least 65484 bytes.
  if (file.size() < kAt + 12 || file.size() > kZrbMaxFileSize) return false;
  QByteArray identity;
  // The two bytes of each 16-bit word are swapped in the file: "ZRB/" is stored as "RZ/B".
  for (qsizetype k = 0; k < 12; k += 2) {
    identity += file[kAt + k + 1];
    identity += file[kAt + k];
  }
  return identity.startsWith("ZRB/YKD");
}

std::optional<QString> ZrbDateCode(const QString& oiAnswer) {
  // The code is characters 5 to 15, counted from 0, so 16 characters are the least that hold it
  // whole.
  if (oiAnswer.size() < 16) return std::nullopt;
  return oiAnswer.mid(5, 11);
}

}  // namespace transfer::firmware
