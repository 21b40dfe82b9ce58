// Firmware frames and the rules of the controller queries, as pure functions.

#include "link/ControllerQueries.h"
#include "link/FirmwareFrames.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

namespace linktest {
namespace {

using namespace comlink;

// Each byte equals its index, so the hex pair at text offset 2 * i must read as i, and a shifted
// or swapped byte shows.
QByteArray countingBlock() {
  QByteArray block(256, '\0');
  for (int i = 0; i < 256; ++i) block[i] = static_cast<char>(i);
  return block;
}

TEST(FirmwareFrames, SystemBlockIsStxWAddressHexDataEtx) {
  const QByteArray frame = QtvSystemBlockFrame(0x1A2B0, countingBlock());
  // 1 STX + 1 'W' + 5 address digits + 2 * 256 hex digits + 1 ETX = 520 bytes.
  ASSERT_EQ(frame.size(), 520);
  EXPECT_EQ(frame.left(7), QByteArray("\x02W1A2B0"));
  EXPECT_EQ(frame.mid(7, 8), QByteArray("00010203"));
  EXPECT_EQ(frame.mid(7 + 2 * 0xAB, 2), QByteArray("AB"));
  EXPECT_EQ(frame.right(3), QByteArray("FF\x03"));
}

TEST(FirmwareFrames, IndexerBlockIsEotDigitWAddressHexDataAck) {
  const QByteArray frame = QtvIndexerBlockFrame('2', 0x68100, QByteArray(256, '\x5A'));
  ASSERT_EQ(frame.size(), 521);
  // The literal is split because a hex escape takes in the hex digits that follow it; unsplit, the
  // '2' would become part of the escape.
  EXPECT_EQ(frame.left(8), QByteArray("\x04" "2W68100"));
  EXPECT_EQ(frame.mid(8, 512), QByteArray(512 / 2, 'x').replace("x", "5A"));
  EXPECT_EQ(frame.back(), '\x06');
}

TEST(FirmwareFrames, AddressKeepsItsLowTwentyBits) {
  // The address field holds five hex digits: 0x123400 loses its leading 1, and 0x100 is filled up
  // with zeros to 00100.
  EXPECT_EQ(QtvSystemBlockFrame(0x123400, QByteArray(256, '\0')).mid(2, 5), "23400");
  EXPECT_EQ(QtvSystemBlockFrame(0x100, QByteArray(256, '\0')).mid(2, 5), "00100");
}

TEST(FirmwareFrames, IndexerCommands) {
  EXPECT_EQ(QtvIndexerCommand('1', 'E'), QByteArray("\x04" "1E\x06"));
  EXPECT_EQ(QtvIndexerCommand('2', 'Z'), QByteArray("\x04" "2Z\x06"));
}

TEST(FirmwareFrames, ImageBlocksArePaddedWithNoCode) {
  const QByteArray image = QByteArray(300, '\x11');
  EXPECT_EQ(QtvImageBlock(image, 0), QByteArray(256, '\x11'));
  // After offset 256, 300 - 256 = 44 image bytes remain and 212 bytes of 0xFF fill the block. At
  // offset 512 nothing remains, so the block is all fill and counts as blank.
  EXPECT_EQ(QtvImageBlock(image, 256), QByteArray(44, '\x11') + QByteArray(212, '\xFF'));
  EXPECT_TRUE(IsBlankBlock(QtvImageBlock(image, 512)));
  EXPECT_FALSE(IsBlankBlock(QtvImageBlock(image, 256)));
}

TEST(FirmwareFrames, BlockCounts) {
  EXPECT_EQ(BlockCount(2500, 1000), 3u);
  EXPECT_EQ(BlockCount(2000, 1000), 2u);
  EXPECT_EQ(BlockCount(1, 1000), 1u);
  EXPECT_EQ(BlockCount(0, 1000), 0u);
}

TEST(ControllerQueries, FamilyMarks) {
  // A mark may stand anywhere in the answer, as in "xxF7Uyy", but its case and unbroken spelling
  // matter: "qtv" and "ZR B" do not identify.
  struct Case {
    const char* answer;
    bool identifies;
  } cases[] = {{"QTV-2 V1.00", true}, {"ZRB 4.1", true}, {"xxF7Uyy", true},  {"WXP", true},
               {"qtv", false},        {"", false},       {"ZR B", false}};
  for (const Case& c : cases) EXPECT_EQ(ContainsFamilyMark(c.answer), c.identifies) << c.answer;
}

TEST(ControllerQueries, CountsAreSignedBytes) {
  struct Case {
    const char* answer;
    // The number is cut to eight signed bits: 300 - 256 = 44, and 255 becomes -1. An answer that
    // does not begin with a number counts as 0.
    int count;
  } cases[] = {{"2", 2}, {"-1", -1}, {"3 axes", 3}, {"", 0}, {"x", 0}, {"300", 44}, {"255", -1}};
  for (const Case& c : cases) EXPECT_EQ(AnswerCount(c.answer), c.count) << c.answer;
}

TEST(ControllerQueries, SearchRates) {
  EXPECT_EQ(SearchBaudRates(), QStringList({"9600", "14400", "19200", "28800", "38400", "57600",
                                            "115200", "230400", "460800"}));
  EXPECT_EQ(SearchSettingsText("57600"), "57600, n, 8, 1");
}

TEST(LinkTexts, BlockCounterInBothLanguages) {
  auto& table = platform::StringTable::instance();
  // The string table is one shared instance, so the language is put back at the end for the tests
  // that follow.
  const int language = table.language();
  table.setLanguage(platform::LANG_ENGLISH);
  EXPECT_EQ(text::SentBlocksText(3, 12), "Sent 3 of 12 blocks");
  EXPECT_EQ(text::StageResultText(text::kStageBios, false), "BIOS file - Err");
  table.setLanguage(platform::LANG_GERMAN);
  EXPECT_EQ(text::SentBlocksText(3, 12), QString::fromUtf8("3 von 12 Blöcken gesendet"));
  EXPECT_EQ(text::StageResultText(text::kStageUrloader, true), "Urloader - Ok");
  table.setLanguage(language);
}

}  // namespace
}  // namespace linktest
