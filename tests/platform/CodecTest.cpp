/*
 * Pins the mapping between Windows-1252 bytes and QString, and the splitting and joining of text
 * lines on raw bytes. The codec must return all 256 byte values unchanged, while characters
 * without a byte of their own are replaced. The line functions accept CRLF or a lone LF on reading
 * and write CRLF.
 */
#include "platform/Codec.h"
#include "platform/TextLines.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace platform;

TEST(Codec, EveryByteRoundTrips) {
  QByteArray all(256, Qt::Uninitialized);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  const QString text = fromCp1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(toCp1252(text), all);
}

TEST(Codec, HighControlRangeIsWindows1252) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  };
  const Case cases[] = {
      {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
      {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160},
      {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019},
      {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
      {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153},
      {0x9E, 0x017E}, {0x9F, 0x0178},
      // unassigned bytes keep their own value
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
      // Latin-1 around the range
      {0x7F, 0x007F}, {0xA0, 0x00A0}, {0xE4, 0x00E4}, {0xFF, 0x00FF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(cp1252ToChar(c.byte).unicode(), c.unicode);
    EXPECT_EQ(static_cast<unsigned char>(charToCp1252(QChar(c.unicode))), c.byte);
  }
}

TEST(Codec, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // U+4E2D and U+0100 each become a single "?", so four characters still give four bytes.
  EXPECT_EQ(toCp1252(QString::fromUtf8("a\u4E2Dz\u0100")), QByteArray("a?z?"));
}

TEST(Codec, GermanTextIsOneBytePerCharacter) {
  const QString text = QString::fromUtf8("Schnittstelle geöffnet: Größe €5");
  const QByteArray bytes = toCp1252(text);
  EXPECT_EQ(bytes.size(), text.size());
  EXPECT_EQ(fromCp1252(bytes), text);
}

TEST(TextLines, AcceptsCrLfAndLoneLf) {
  // The empty line between two CRLFs is kept, and "last" counts without a line end. A final line
  // end opens no extra entry, so "one\r\n" gives one line.
  const QByteArray file("first\r\nsecond\nthird\r\n\r\nlast");
  EXPECT_EQ(splitTextLines(file),
            (QStringList{"first", "second", "third", "", "last"}));
  EXPECT_EQ(splitTextLines("one\r\n"), QStringList{"one"});
  EXPECT_TRUE(splitTextLines("").isEmpty());
}

TEST(TextLines, WritesCrLfAndRoundTrips) {
  const QStringList lines{QString::fromUtf8("Grüße"), "", "1P5R"};
  const QByteArray bytes = joinTextLines(lines);
  // The literal is split before "e" because \xDF would otherwise take the e as another hex digit.
  EXPECT_EQ(bytes, QByteArray("Gr\xFC\xDF" "e\r\n\r\n1P5R\r\n"));
  EXPECT_EQ(splitTextLines(bytes), lines);
}

TEST(TextLines, LineReaderReadsLikeATextFile) {
  // QBuffer reads through this pointer, so the array must outlive it.
  QByteArray data("a\r\nb\nc");
  QBuffer buffer(&data);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  LineReader reader(buffer);
  QStringList got;
  QString line;
  while (reader.readLine(line)) got << line;
  EXPECT_EQ(got, (QStringList{"a", "b", "c"}));
}
