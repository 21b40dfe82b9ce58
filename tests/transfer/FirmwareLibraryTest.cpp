// The firmware library: the Intel HEX reader against files the converters
// Debian ships (objcopy, srec_cat) make from binary images at test time, a
// table of broken files, the CRC, the images, block commands, identity
// checks, the module list and the erase commands.

#include "transfer/Firmware.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace transfer::firmware;

// The same size and seed give the same bytes on each run, so a failing case can be repeated.
// bounded(256) excludes its upper limit, which gives values 0 to 255.
QByteArray randomBytes(qsizetype size, quint32 seed) {
  QRandomGenerator random(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& b : bytes) b = static_cast<char>(random.bounded(256));
  return bytes;
}

// A piece of a binary image placed at an address of the HEX file.
struct Piece {
  quint32 address;
  qsizetype size;
};

// One run of a converter. The objcopy branch converts piece0.bin alone, so an objcopy case must
// hold exactly one piece: a second would be copied into the expected image but be missing from the
// HEX file.
struct ConverterCase {
  const char* name;
  bool objcopy;          // objcopy (one piece, type 02, start record 03, CR LF) or srec_cat (type 04, LF)
  int recordLength;      // srec_cat: bytes per record
  QList<Piece> pieces;   // srec_cat may place several, leaving gaps
  HexVariant variant;
};

// Writes the pieces as binary files, has a real converter turn them into out.hex and hands that
// text to the test. Each test has its own fixture object and so its own directory, which lets
// every case use the same file names.
class HexConverters : public ::testing::TestWithParam<ConverterCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // A missing tool fails the case instead of skipping it, and a fatal failure in SetUp keeps the
    // test body from running.
    if (QStandardPaths::findExecutable(QStringLiteral("objcopy")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("srec_cat")).isEmpty())
      GTEST_FAIL() << "objcopy and srec_cat are needed (scripts/setup.sh installs binutils and srecord)";
  }

  QString writeBinary(int index, const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("piece%1.bin").arg(index));
    // The file is closed and flushed when this local object is destroyed, so the bytes are on disk
    // before a converter opens the path.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Returns what the program left in out.hex, not its standard output, so the arguments must name
  // that file as the output. The checks are EXPECT because ASSERT needs a function that returns
  // void.
  QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile out(m_dir.filePath(QStringLiteral("out.hex")));
    EXPECT_TRUE(out.open(QIODevice::ReadOnly));
    return out.readAll();
  }

  QTemporaryDir m_dir;
};

TEST_P(HexConverters, ReadsTheImageTheConverterWrote) {
  const ConverterCase& c = GetParam();
  const quint32 imageSize = c.variant == HexVariant::Wxp ? kWxpImageSize : kQtvImageSize;
  // Erased flash reads 0xFF, so bytes that no piece covers, gaps included, must come back as 0xFF.
  QByteArray expected(imageSize, static_cast<char>(0xFF));
  quint32 highest = 0;
  QStringList arguments;
  for (int k = 0; k < c.pieces.size(); ++k) {
    const Piece& piece = c.pieces[k];
    // The seed differs for each piece, so data placed at another piece's address would not match.
    const QByteArray bytes = randomBytes(piece.size, 17 + k);
    const QString path = writeBinary(k, bytes);
    // The converter gets the full address, while the image is indexed by the folded one:
    // 0x1B000010 goes to 0x80010. The copy below has no bounds check, so every piece in the table
    // must fit its image.
    const quint32 offset = c.variant == HexVariant::Wxp ? FoldWxpAddress(piece.address) : piece.address;
    std::copy(bytes.begin(), bytes.end(), expected.begin() + offset);
    // One past the last byte used, whatever order the pieces come in. For srec_wxp_windows that is
    // 0x80010 + 900 = 0x80394.
    highest = std::max<quint32>(highest, offset + piece.size);
    // srec_cat applies a filter to the input named before it, so each path is followed directly by
    // its own format and offset.
    arguments << path << QStringLiteral("-binary") << QStringLiteral("-offset")
              << QStringLiteral("0x%1").arg(piece.address, 0, 16);
  }
  const QString out = m_dir.filePath(QStringLiteral("out.hex"));
  QByteArray hex;
  if (c.objcopy) {
    hex = run(QStringLiteral("objcopy"),
              {QStringLiteral("-I"), QStringLiteral("binary"), QStringLiteral("-O"), QStringLiteral("ihex"),
               QStringLiteral("--change-addresses"), QStringLiteral("0x%1").arg(c.pieces[0].address, 0, 16),
               QStringLiteral("--set-start"), QStringLiteral("0x1234"), m_dir.filePath(QStringLiteral("piece0.bin")),
               out});
    // Checks the test's own premise: the objcopy cases are the ones that feed CR LF line ends to
    // the reader, the srec_cat cases plain LF.
    EXPECT_TRUE(hex.contains("\r\n"));
  } else {
    arguments << QStringLiteral("-execution-start-address=0x%1").arg(c.pieces[0].address, 0, 16)
              << QStringLiteral("-o") << out << QStringLiteral("-intel")
              << QStringLiteral("-obs=%1").arg(c.recordLength);
    hex = run(QStringLiteral("srec_cat"), arguments);
    EXPECT_FALSE(hex.contains('\r'));
  }
  const HexImage image = ReadIntelHex(hex, c.variant);
  ASSERT_TRUE(image.ok()) << image.error.toStdString();
  // The size counts from address 0 and includes gaps: srec_linear_7_gap holds 133 data bytes, but
  // its size is 0x20000 + 33 = 0x20021.
  EXPECT_EQ(image.size, highest);
  EXPECT_TRUE(image.image == expected);
  // Lower-case digits read the same.
  const HexImage lower = ReadIntelHex(hex.toLower(), c.variant);
  ASSERT_TRUE(lower.ok()) << lower.error.toStdString();
  EXPECT_TRUE(lower.image == expected);
}

// The addresses are picked around 64 KB borders, where the upper address has to change. 0x1FFF0
// leaves 16 bytes before 0x20000, and 0xFFF9 leaves 7 before 0x10000, one full record of that
// case's length.
INSTANTIATE_TEST_SUITE_P(
    Files, HexConverters,
    ::testing::Values(
        ConverterCase{"objcopy_segment_below_64k", true, 16, {{0x1F00, 700}}, HexVariant::QtvSystem},
        ConverterCase{"objcopy_segment_across_64k", true, 16, {{0x1FFF0, 3000}}, HexVariant::QtvIndexer},
        ConverterCase{"objcopy_indexer_area", true, 16, {{0x68000, 5000}}, HexVariant::QtvIndexer},
        ConverterCase{"srec_linear_32", false, 32, {{0x10000, 4096}, {0x3FF00, 256}}, HexVariant::QtvSystem},
        ConverterCase{"srec_linear_7_gap", false, 7, {{0xFFF9, 100}, {0x20000, 33}}, HexVariant::QtvSystem},
        ConverterCase{"srec_linear_255", false, 255, {{0x10000, 70000}}, HexVariant::Wxp},
        ConverterCase{"srec_wxp_windows", false, 64, {{0x1A000000, 600}, {0x1B000010, 900}}, HexVariant::Wxp}),
    [](const ::testing::TestParamInfo<ConverterCase>& info) { return std::string(info.param.name); });

// ---- Broken files ------------------------------------------------------------

struct BrokenCase {
  const char* name;
  HexVariant variant;
  // Converted as a C string, so the text ends at its first zero byte and a case cannot contain
  // one.
  const char* file;
  int line;  // the line the message names; 0 when none
};

class BrokenHex : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenHex, IsRefusedNamingTheLine) {
  const BrokenCase& c = GetParam();
  const HexImage image = ReadIntelHex(QByteArray(c.file), c.variant);
  ASSERT_FALSE(image.ok());
  if (c.line > 0) {
    EXPECT_TRUE(image.error.contains(QString::number(c.line))) << image.error.toStdString();
  }
}

// Four data bytes at address 0. The checksum brings the sum of the record's bytes to zero modulo
// 256: 04 + 01 + 02 + 03 + 04 = 0x0E, and 0x100 - 0x0E = 0xF2.
constexpr const char* kGood = ":0400000001020304F2\r\n";

// The address cases carry correct checksums, so it is the range that refuses them. In
// across_qtv_end the record starts at 0x70000 + 0xFFFE = 0x7FFFE and its four bytes would reach
// 0x80001. The line named is that of the data record, not of the address record before it.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenHex,
    ::testing::Values(
        BrokenCase{"bad_checksum", HexVariant::QtvSystem, ":0400000001020304F2\r\n:0400040001020304F3\r\n", 2},
        BrokenCase{"short_line", HexVariant::QtvSystem, ":0400000001020304F2\r\n:0400\r\n", 2},
        BrokenCase{"count_overrun", HexVariant::QtvIndexer, ":0800000001020304EE\n", 1},
        BrokenCase{"count_short", HexVariant::Wxp, ":0200000001020304F8\n", 1},
        BrokenCase{"no_colon", HexVariant::QtvSystem, "0400000001020304F2\r\n", 1},
        BrokenCase{"not_hex", HexVariant::QtvSystem, ":04000000010203G4F2\r\n", 1},
        BrokenCase{"beyond_qtv_image", HexVariant::QtvSystem, ":020000040008F2\r\n:0400000001020304F2\r\n", 2},
        BrokenCase{"across_qtv_end", HexVariant::QtvIndexer, ":020000040007F3\r\n:04FFFE0001020304F5\r\n", 2},
        BrokenCase{"beyond_wxp_image", HexVariant::Wxp, ":020000040010EA\n:0400000001020304F2\n", 2},
        BrokenCase{"ctrl_z_system", HexVariant::QtvSystem, ":0400000001020304F2\r\n\x1A\r\n", 2},
        BrokenCase{"ctrl_z_wxp", HexVariant::Wxp, ":0400000001020304F2\r\n\x1A", 2},
        BrokenCase{"empty_line_system", HexVariant::QtvSystem, ":0400000001020304F2\r\n\r\n:00000001FF\r\n", 2},
        BrokenCase{"empty_line_wxp", HexVariant::Wxp, ":0400000001020304F2\n\n:00000001FF\n", 2},
        BrokenCase{"no_data", HexVariant::QtvIndexer, ":00000001FF\r\n", 0},
        BrokenCase{"empty_file", HexVariant::Wxp, "", 0}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// This tolerance belongs to the indexer variant: the table above expects an empty line or a Ctrl-Z
// to be refused for the other two.
TEST(IntelHex, IndexerSkipsEmptyLinesAndEndsAtCtrlZ) {
  const QByteArray file = QByteArray(kGood) + "\r\n\r\n" + "\x1A" + "garbage after the end\r\n";
  const HexImage image = ReadIntelHex(file, HexVariant::QtvIndexer);
  ASSERT_TRUE(image.ok()) << image.error.toStdString();
  EXPECT_EQ(image.size, 4u);
  // The fifth byte shows that the fill begins right behind the data.
  EXPECT_EQ(image.image.left(5), QByteArray::fromHex("01020304FF"));
}

TEST(IntelHex, StopsAtTheEndRecordAndIgnoresStartRecords) {
  const QByteArray file = QByteArray(":0400000500001234B1\n:0400000300001234B3\n") + kGood +
                          ":00000001FF\nnot a record at all\n";
  const HexImage image = ReadIntelHex(file, HexVariant::QtvSystem);
  ASSERT_TRUE(image.ok()) << image.error.toStdString();
  // Four bytes means that neither start record was taken as data and that the line after the end
  // record was not parsed.
  EXPECT_EQ(image.size, 4u);
}

TEST(IntelHex, ExtendedAddressAndSegmentAddress) {
  // Upper address 0x0001, record address 0x2000: offset 0x12000.
  HexImage image = ReadIntelHex(":020000040001F9\r\n:01200000AA35\r\n", HexVariant::QtvSystem);
  ASSERT_TRUE(image.ok()) << image.error.toStdString();
  // The cast is needed where char is signed: 0xAA would otherwise compare as -86.
  EXPECT_EQ(static_cast<quint8>(image.image[0x12000]), 0xAA);
  EXPECT_EQ(image.size, 0x12001u);
  // Segment 0x1000 (x 16 = 0x10000) plus 0x0010.
  image = ReadIntelHex(":020000021000EC\r\n:01001000BB34\r\n", HexVariant::QtvSystem);
  ASSERT_TRUE(image.ok()) << image.error.toStdString();
  EXPECT_EQ(static_cast<quint8>(image.image[0x10010]), 0xBB);
}

// The 0x1A window folds to the start of the image and the 0x1B window to 0x80000, each keeping its
// low offset. A small address passes unchanged.
TEST(IntelHex, WxpWindowsFold) {
  EXPECT_EQ(FoldWxpAddress(0x1B000000), 0x80000u);
  EXPECT_EQ(FoldWxpAddress(0x1B000010), 0x80010u);
  EXPECT_EQ(FoldWxpAddress(0x1A000200), 0x200u);
  EXPECT_EQ(FoldWxpAddress(0x00001234), 0x1234u);
}

// ---- CRC and images -----------------------------------------------------------

TEST(FirmwareCrc, Vectors) {
  // Up to four bytes nothing is mixed yet: "abcd" comes back as its own codes, first character
  // highest. The fifth byte brings the first real change, and empty input gives 0.
  EXPECT_EQ(Crc32("abcd"), 0x61626364u);
  EXPECT_EQ(Crc32("abcde"), 0xCA07BF45u);
  EXPECT_EQ(Crc32(""), 0u);
}

TEST(FirmwareImages, QtvSystemImageCoversItsChecksum) {
  // Data only at 0x10000: the image is still sent through the CRC's block.
  const HexImage image = BuildQtvSystemImage(":020000040001F9\r\n:0400000001020304F2\r\n:00000001FF\r\n");
  ASSERT_TRUE(image.ok()) << image.error.toStdString();
  EXPECT_EQ(image.size, 0x40000u);
  // The second argument of sliced is a length. The sum runs from 0x10000 up to, but not including,
  // 0x3FFFC, where it is stored itself.
  const quint32 crc = Crc32(QByteArrayView(image.image).sliced(0x10000, 0x3FFFC - 0x10000));
  // The checksum is stored low byte first.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(static_cast<quint8>(image.image[0x3FFFC + k]), (crc >> (8 * k)) & 0xFF);
}

TEST(FirmwareImages, QtvIndexerEndingAtTheChecksum) {
  const HexImage image = BuildQtvIndexerImage(":020000040007F3\r\n:01CFFF00AA87\r\n");
  ASSERT_TRUE(image.ok()) << image.error.toStdString();
  // The file's single byte lies at 0x70000 + 0xCFFF = 0x7CFFF, the last byte of the checksum's
  // place, so the image ends at 0x7D000. That is 512000 bytes, or 2000 blocks of 256 without a
  // remainder.
  EXPECT_EQ(image.size, 0x7D000u);
  EXPECT_EQ(image.size / 256 + 10, 2010u);
  // The CRC of an area the file leaves untouched is over 0xFF bytes.
  QByteArray blank(0x7CFF8 - 0x68000, static_cast<char>(0xFF));
  const quint32 crc = Crc32(blank);
  // The indexer's sum stops at 0x7CFF8, four bytes before the place where it is stored.
  EXPECT_EQ(static_cast<quint8>(image.image[0x7CFFC]), crc & 0xFF);
}

// The records themselves are valid, but nothing fills the start word at 0x7CFF8, and without it
// there is no address to begin the checksum at.
TEST(FirmwareImages, WxpWithoutStartAddressIsRefused) {
  const WxpImage image = BuildWxpImage(":020000040001F9\r\n:0400000001020304F2\r\n");
  EXPECT_FALSE(image.ok());
}

TEST(FirmwareImages, WxpSealsFromTheStartAddress) {
  // Start word 0x00010000 at 0x7CFF8, data at 0x10000.
  const WxpImage image =
      BuildWxpImage(":020000040001F9\r\n:0400000001020304F2\r\n:020000040007F3\r\n:04CFF8000000010034\r\n");
  ASSERT_TRUE(image.ok()) << image.error.toStdString();
  // The record's bytes 00 00 01 00 are read low byte first, which gives 0x00010000.
  EXPECT_EQ(image.startAddress, 0x10000u);
  // The range begins at the start address and, unlike the indexer's, takes in the start word at
  // 0x7CFF8.
  const quint32 crc = Crc32(QByteArrayView(image.image).sliced(0x10000, 0x7CFFC - 0x10000));
  EXPECT_EQ(static_cast<quint8>(image.image[0x7CFFC]), crc & 0xFF);
  EXPECT_EQ(static_cast<quint8>(image.image[0x7CFFF]), crc >> 24);
  EXPECT_EQ(image.size, 0x7D000u);
}

TEST(FirmwareBlocks, Commands) {
  QByteArray image(0x20000, static_cast<char>(0xFF));
  image[0xFFF0] = 0x12;
  image[0x10000] = 0x34;
  // The ZRB command takes a block number, with 16 bytes to a block: 4095 x 16 = 0xFFF0. Block 4096
  // lies at 0x10000, which four digits cannot hold, so the prefix changes from OS to OX and the
  // address starts again at 0000.
  const QString block4095 = ZrbBlockCommand(image, 4095);
  EXPECT_TRUE(block4095.startsWith(QStringLiteral("OSFFF012FF")));
  EXPECT_EQ(block4095.size(), 2 + 4 + 32);
  EXPECT_TRUE(ZrbBlockCommand(image, 4096).startsWith(QStringLiteral("OX000034FF")));
  // Here the argument is a byte offset, not a block number. Five address digits reach past 64 KB
  // without a change of prefix, and 256 bytes make 512 digits.
  const QString w = WxpBlockCommand(image, 0x10000);
  EXPECT_TRUE(w.startsWith(QStringLiteral("W1000034FF")));
  EXPECT_EQ(w.size(), 1 + 5 + 512);
  EXPECT_TRUE(IsBlank(image, 0x10100, 256));
  EXPECT_FALSE(IsBlank(image, 0x10000, 256));
  EXPECT_TRUE(IsBlank(image, 0x30000, 256));  // beyond the image
}

// ---- Identity ----------------------------------------------------------------

TEST(FirmwareIdentity, Files) {
  QByteArray indexer(100, 'x');
  // Counted from the end of a CR LF file: 8 digits of data, 2 of checksum, 2 for the line end and
  // 13 for the end record make 25.
  indexer.replace(100 - 25, 8, "AAAAAAAA");
  EXPECT_TRUE(IsQtvIndexerFile(indexer));
  // One character less shifts the place read to 74, where an x comes before the first A.
  EXPECT_FALSE(IsQtvIndexerFile(indexer.left(99)));
  EXPECT_FALSE(IsQtvIndexerFile("AAAAAAAA"));  // shorter than the place it is read from
  // The digits spell "QTV Tavrilo", matched here as HEX text in the middle of other characters.
  EXPECT_TRUE(IsQtvSystemFile("...5154562054617672696C6F..."));

  QByteArray zrb(0x10000, '\0');
  zrb.replace(0xFFC0, 12, "RZ/BKYXDxxxx");  // pairs swapped: "ZRB/YKDX..."
  EXPECT_TRUE(IsZrbSystemFile(zrb));
  zrb[0xFFC0] = 'Q';
  EXPECT_FALSE(IsZrbSystemFile(zrb));
  // Ends five bytes after 0xFFC0, too short to hold the identity.
  EXPECT_FALSE(IsZrbSystemFile(QByteArray(0xFFC5, '\0')));
  EXPECT_FALSE(IsZrbSystemFile(QByteArray(kZrbMaxFileSize + 1, '\0')));

  // The result is the expected text as hex digits: the row number in brackets and everything from
  // the space on are dropped, and " System" is added, here "R4QM01.2 System". The main module's
  // row gives "WXP10 System-Lib", a KEGM row the bare name.
  EXPECT_EQ(WxpExpectedIdentity(QStringLiteral("[01]R4QM01.2 x")), "5234514D30312E322053797374656D");
  EXPECT_EQ(WxpExpectedIdentity(QStringLiteral("[01]R4QM01 x")), "5234514D30312053797374656D");
  EXPECT_EQ(WxpExpectedIdentity(QStringLiteral("WXP10 main")), "57585031302053797374656D2D4C6962");
  EXPECT_EQ(WxpExpectedIdentity(QStringLiteral("[02]KEGM01")), "4B45474D3031");
}

// ---- Module list and erase commands --------------------------------------------

TEST(FirmwareModules, NumbersEachKindFromOneAndKeepsModuleNumbers) {
  // The builder keeps a count for each kind between calls, so modules must be added in the order
  // in which they are to be numbered.
  ModuleListBuilder builder;
  const ModuleRow main = builder.MainModule(QStringLiteral("WXP01 V2.13 x"), QStringLiteral("WXP01"));
  EXPECT_EQ(main.version, QStringLiteral("V2.13"));
  EXPECT_EQ(builder.Module(1, QStringLiteral("KEGM01\r\nV1.0 b"), QStringLiteral("KEGM01"))->text,
            QStringLiteral("[01]KEGM01"));
  // An unknown kind gives no row, and it uses up no number: the next KEGM01 is still the second.
  EXPECT_FALSE(builder.Module(2, QStringLiteral("x"), QStringLiteral("UNKNOWN")).has_value());
  const std::optional<ModuleRow> second = builder.Module(3, QStringLiteral("KEGM01\nV1.1 b"), QStringLiteral("KEGM01"));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->text, QStringLiteral("[02]KEGM01"));
  EXPECT_EQ(second->module, 3);  // the row is 2, the module 3
  EXPECT_EQ(second->version, QStringLiteral("V1.1"));
  // Without a version text the row is named from the identification, and another kind starts its
  // own count at 01.
  EXPECT_EQ(builder.Module(4, {}, QStringLiteral("JOZ01"))->text, QStringLiteral("[01]JOZ01"));
  EXPECT_EQ(ModuleListBuilder().Module(1, {}, QStringLiteral("KEGM01"))->text, QStringLiteral("[01]KEGM01"));
}

// The number in an erase command is the one in the row's brackets, counted within its kind, not
// the module number: a second KEGM01 that is module 3 is erased with KILLIO02. The main module has
// no brackets and gets the plain KILL.
TEST(FirmwareModules, KillCommands) {
  EXPECT_EQ(KillCommands(QStringLiteral("WXP01")), QStringList{QStringLiteral("KILL")});
  EXPECT_EQ(KillCommands(QStringLiteral("[03]KEGM01")), QStringList{QStringLiteral("KILLIO03")});
  EXPECT_EQ(KillCommands(QStringLiteral("[02]R4QM01")), QStringList{QStringLiteral("KILLVUH02")});
  EXPECT_EQ(KillCommands(QStringLiteral("[01]QEH01")), QStringList{QStringLiteral("KILLAIO01")});
  EXPECT_EQ(KillCommands(QStringLiteral("[01]HAGM01")), QStringList{QStringLiteral("KILLPID01")});
  EXPECT_EQ(KillCommands(QStringLiteral("[01]L9XM01")), QStringList{QStringLiteral("KILLL9X01")});
}

TEST(FirmwareModules, ZrbDateCode) {
  // Takes the eleven characters after "ZRB/Y", the date and the letter behind it, and drops the
  // rest. A text too short for that gives no code rather than a partial one.
  EXPECT_EQ(ZrbDateCode(QStringLiteral("ZRB/Y2024-01-02XYZ")), QStringLiteral("2024-01-02X"));
  EXPECT_FALSE(ZrbDateCode(QStringLiteral("ZRB/Y2024")).has_value());
}

}  // namespace
