#pragma once
// The firmware library: plain functions over bytes and texts, no link and no
// widgets. One Intel HEX reader for the three kinds of HEX firmware (QTV
// indexer, QTV system, WXP module), the CRC that seals an image, the image
// builders, the block commands, the identity checks of the files, the
// module-list answers of a WXP controller and its erase commands.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace transfer::firmware {

// ---- Intel HEX ------------------------------------------------------------

enum class HexVariant {
  QtvIndexer,  // a line starting with Ctrl-Z ends the file, empty lines are skipped
  QtvSystem,   // every line must be a record
  Wxp,         // as the system files; the module windows are folded into the image
};

inline constexpr quint32 kQtvImageSize = 0x80000;
inline constexpr quint32 kWxpImageSize = 0x100000;

// An image read from a HEX file: every byte the file does not set is 0xFF.
// size is the highest offset written plus one. error is empty on success
// and otherwise says what is wrong, naming the line.
struct HexImage {
  QByteArray image;
  quint32 size = 0;
  QString error;
  bool ok() const { return error.isEmpty(); }
};

// Records end with CR LF or LF alone; digits may be upper- or lower-case.
// Every record checksum is verified. Type 00 data, 01 end of file (reading
// stops there), 02 segment address (x 16), 04 linear upper address; 03 and
// 05 (start addresses) and other types are ignored. A record whose count
// does not match its line, or whose data fall outside the image, refuses
// the file.
HexImage ReadIntelHex(QByteArrayView file, HexVariant variant);
// The same into an image of imageSize bytes instead of the variant's own.
HexImage ReadIntelHex(QByteArrayView file, HexVariant variant, quint32 imageSize);

// The image offset of a WXP address: the window of upper address 0x1B00
// lies at 0x80000, that of 0x1A00 at 0; other addresses are their own offset.
quint32 FoldWxpAddress(quint32 address);

// ---- CRC ------------------------------------------------------------------

// Bitwise CRC-32, polynomial 0x04C11DB7, initial value 0, no final XOR, no
// appended zero bits: the first four bytes only shift in.
quint32 Crc32(QByteArrayView bytes);
// Stores the CRC of image[from, to) least significant byte first at `at`.
void StoreCrc(QByteArray& image, quint32 from, quint32 to, quint32 at);

// ---- Images ---------------------------------------------------------------

inline constexpr quint32 kQtvSystemCrcFrom = 0x10000;
inline constexpr quint32 kQtvSystemCrcAt = 0x3FFFC;
inline constexpr quint32 kQtvIndexerCrcFrom = 0x68000;
inline constexpr quint32 kQtvIndexerCrcTo = 0x7CFF8;
inline constexpr quint32 kQtvIndexerCrcAt = 0x7CFFC;
inline constexpr quint32 kWxpStartWordAt = 0x7CFF8;
inline constexpr quint32 kWxpCrcAt = 0x7CFFC;

// Where an image's parts lie: its size, the range its CRC covers and where
// the CRC is stored, and (WXP) the start word, whose value starts the range.
// The builders take the controllers' layouts; one scaled down keeps every
// rule at a fraction of the work (the fuzz target builds its images so).
struct ImageLayout {
  quint32 imageSize;
  quint32 crcFrom;
  quint32 crcTo;
  quint32 crcAt;
  quint32 startWordAt = 0;
};
inline constexpr ImageLayout kQtvSystemLayout{kQtvImageSize, kQtvSystemCrcFrom, kQtvSystemCrcAt, kQtvSystemCrcAt};
inline constexpr ImageLayout kQtvIndexerLayout{kQtvImageSize, kQtvIndexerCrcFrom, kQtvIndexerCrcTo, kQtvIndexerCrcAt};
inline constexpr ImageLayout kWxpLayout{kWxpImageSize, 0, kWxpCrcAt, kWxpCrcAt, kWxpStartWordAt};

// QTV images sealed with their CRC. The size covers the checksum, rounded up
// to whole blocks of 256 bytes, so that the CRC block is always sent.
HexImage BuildQtvSystemImage(QByteArrayView file, const ImageLayout& layout = kQtvSystemLayout);
HexImage BuildQtvIndexerImage(QByteArrayView file, const ImageLayout& layout = kQtvIndexerLayout);

struct WxpImage : HexImage {
  quint32 startAddress = 0xFFFFFFFF;  // the word at 0x7CFF8
};
// The 1 MB WXP image sealed with the CRC from the start address up to and
// including the start word. A file that leaves the start word unset is
// refused with "No Systemfile!" (nothing would be sent).
WxpImage BuildWxpImage(QByteArrayView file, const ImageLayout& layout = kWxpLayout);

// ---- Block commands -------------------------------------------------------

inline constexpr quint32 kWxpBlockSize = 256;
inline constexpr quint32 kZrbBlockSize = 16;
inline constexpr quint32 kZrbMaxFileSize = 128 * 1024;  // 8192 blocks

// "W", five hex digits of the offset, 512 hex digits of the 256 bytes there
// (0xFF beyond the image).
QString WxpBlockCommand(const QByteArray& image, quint32 offset);
// "OS" + four hex digits of the address below 0x10000, "OX" + address -
// 0x10000 from block 4096 on, then the 16 bytes as 32 hex digits.
QString ZrbBlockCommand(const QByteArray& image, quint32 blockIndex);
// The bytes of [offset, offset + length) are all 0xFF (bytes beyond the
// image count as 0xFF).
bool IsBlank(const QByteArray& image, quint32 offset, quint32 length);

// ---- Identity of the files ------------------------------------------------

inline constexpr qsizetype kIndexerFileLimit = 500000;
inline constexpr qsizetype kSystemFileLimit = 2000000;

// "AAAAAAAA" at 25 to 18 bytes before the end of a QTV indexer file.
bool IsQtvIndexerFile(QByteArrayView file);
// The QTV system file's text names the system.
bool IsQtvSystemFile(QByteArrayView file);
// The text a WXP module's file must contain, from the module row's text.
QByteArray WxpExpectedIdentity(const QString& rowText);
bool IsWxpModuleFile(QByteArrayView file, const QString& rowText);
// The 12 characters at 0xFFC0 with each pair swapped begin with "ZRB/YKD".
bool IsZrbSystemFile(QByteArrayView file);

// ---- WXP module list ------------------------------------------------------

// One row of the module list: its text ("[01]KEGM01 ..."), image, and the
// module number it was listed under (the n of "IM" + n).
struct ModuleRow {
  QString text;
  int image = 0;
  int module = 0;
  QString version;
};

// The version in an "IV" answer: from the first "V" up to the next blank
// (main module), or the text after the first line break up to the next
// blank (the others).
QString MainModuleVersion(const QString& ivAnswer);
QString ModuleVersion(const QString& ivAnswer);

// Numbers the modules of one listing by kind, from 01 for each kind.
class ModuleListBuilder {
 public:
  // The main module: row 0.
  ModuleRow MainModule(const QString& ivAnswer, const QString& imAnswer) const;
  // Module n's answers: its row, or nothing when the answer names no kind
  // the dialog knows.
  std::optional<ModuleRow> Module(int module, const QString& ivAnswer, const QString& imAnswer);

 private:
  int m_kegm = 1, m_nuvm = 1, m_vuh = 1, m_hagm = 1, m_l9xm = 1;
};

// The erase commands for a module row ("KILL" for the main module,
// "KILLIO" + nn, ...); nn are the two digits after the row's bracket.
QStringList KillCommands(const QString& rowText);

// ---- ZRB/YKD --------------------------------------------------------------

// The 11 characters of the "OI" answer from position 5 on, or nothing when
// the answer is too short to hold them.
std::optional<QString> ZrbDateCode(const QString& oiAnswer);

}  // namespace transfer::firmware
