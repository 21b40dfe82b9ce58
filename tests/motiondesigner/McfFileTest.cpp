// The ".mcf" archive: golden bytes, bit-exact round trips and the refusals.

#include "motiondesigner/McfFile.h"
#include "motiondesigner/MotionIds.h"
#include "platform/StringTable.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace motiondesigner;

namespace {

std::unique_ptr<CDrawObj> Line(CDoublePoint a, CDoublePoint b, int attribute = DRAWATTR_DRAWN) {
  return MakeLine(a, b, attribute);
}

// Angles are in degrees and the sweep is signed, so the end point lies at start + sweep. With
// centre (100, -25), radius 25, start 90 and sweep -90, the arc runs from about (100, 0) to (125,
// -25). Both end points are stored along with the angles, and a round trip must keep them all.
std::unique_ptr<CDrawObj> Arc(int type, CDoublePoint centre, double radius, float start, float sweep) {
  auto arc = std::make_unique<CDrawObj>();
  arc->m_nType = type;
  arc->m_ptCentre = centre;
  arc->m_dRadius = radius;
  arc->m_fStartAngle = start;
  arc->m_fSweep = sweep;
  const double s = start / kDegreesPerRadian;
  const double e = (start + sweep) / kDegreesPerRadian;
  arc->m_ptStart = {centre.x + radius * std::cos(s), centre.y + radius * std::sin(s)};
  arc->m_ptEnd = {centre.x + radius * std::cos(e), centre.y + radius * std::sin(e)};
  return arc;
}

// The digits give bytes in file order, not a number: "0180" is the little-endian word 0x8001.
QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

QByteArray Le16(quint16 v) {
  const quint16 le = qToLittleEndian(v);
  return QByteArray(reinterpret_cast<const char*>(&le), 2);
}
QByteArray Le32(quint32 v) {
  const quint32 le = qToLittleEndian(v);
  return QByteArray(reinterpret_cast<const char*>(&le), 4);
}
// Goes through the bit pattern, so negative zero and NaN payloads survive.
QByteArray LeF64(double v) {
  const quint64 le = qToLittleEndian(std::bit_cast<quint64>(v));
  return QByteArray(reinterpret_cast<const char*>(&le), 8);
}

// Fourteen bytes that introduce the class before its first object: new-class tag ffff, schema 0,
// name length 8, then the name without a terminator.
const QByteArray kClassRecord = Hex("ffff00000800") + QByteArray("CDrawObj");

// The 40 bytes of a line: type 1, attribute 0, then start and end as doubles.
QByteArray LineFields(double x1, double y1, double x2, double y2) {
  return Le32(1) + Le32(0) + LeF64(x1) + LeF64(y1) + LeF64(x2) + LeF64(y2);
}

}  // namespace

// An empty list is a successful read, distinct from the empty optional that signals a refusal.
TEST(McfFile, EmptyDrawingIsTwoZeroBytes) {
  EXPECT_EQ(WriteMotionFile({}), Hex("0000"));
  QString error;
  const auto read = ReadMotionFile(Hex("0000"), &error);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->empty());
}

TEST(McfFile, OneLineIsFiftySixBytesInFieldOrder) {
  DrawObjList list;
  list.push_back(Line({10.0, 20.0}, {110.0, -20.5}));
  const QByteArray bytes = WriteMotionFile(list);
  ASSERT_EQ(bytes.size(), 56);
  EXPECT_EQ(bytes, Le16(1) + kClassRecord + LineFields(10, 20, 110, -20.5));
}

TEST(McfFile, LineArcLineIsOneHundredSeventyTwoBytesWithReferences) {
  DrawObjList list;
  list.push_back(Line({0, 0}, {100, 0}));
  list.push_back(Arc(DRAWOBJ_ARC_CW, {100.0, -25.0}, 25, 90.0f, -90.0f));
  list.push_back(Line({125, -25}, {125, -100}));
  const QByteArray bytes = WriteMotionFile(list);
  // Each element is a tag plus fields. Only the first carries the 14-byte class record; later ones
  // use a 2-byte reference, the high bit plus class index 1. An arc adds 32 bytes to a line's 40:
  // centre, radius and two floats. The arc's tag is therefore at 2 + 14 + 40 = 56, its fields at
  // 58 and the next tag at 58 + 72 = 130.
  ASSERT_EQ(bytes.size(), 2 + (14 + 40) + (2 + 72) + (2 + 40));
  EXPECT_EQ(bytes.size(), 172);
  EXPECT_EQ(bytes.mid(56, 2), Hex("0180"));
  EXPECT_EQ(bytes.mid(58, 8), Le32(2) + Le32(0));
  EXPECT_EQ(bytes.mid(130, 2), Hex("0180"));
  // The arc's tail: radius, start angle and sweep as 32-bit floats.
  EXPECT_EQ(bytes.mid(58 + 56, 8), LeF64(25));
  EXPECT_EQ(bytes.mid(58 + 64, 4), Le32(std::bit_cast<quint32>(90.0f)));
  EXPECT_EQ(bytes.mid(58 + 68, 4), Le32(std::bit_cast<quint32>(-90.0f)));
}

// A 16-bit count of 65535 would be the same bytes as the ffff marker, so that count already needs
// the marker and 32 bits, while 65534 is the last short one.
TEST(McfFile, LargeCountUsesTheLongForm) {
  DrawObjList list;
  for (int i = 0; i < 65535; ++i) list.push_back(Line({double(i), 0.0}, {double(i + 1), 0.0}));
  const QByteArray bytes = WriteMotionFile(list);
  EXPECT_EQ(bytes.left(6), Hex("ffff") + Le32(65535));
  EXPECT_EQ(bytes.size(), 6 + 14 + 40 + 65534 * 42);
  QString error;
  const auto read = ReadMotionFile(bytes, &error);
  ASSERT_TRUE(read.has_value()) << error.toStdString();
  ASSERT_EQ(read->size(), 65535u);
  EXPECT_EQ(read->back()->m_ptEnd, CDoublePoint(65535.0, 0.0));
  // One fewer still fits the short form.
  list.pop_back();
  EXPECT_EQ(WriteMotionFile(list).left(2), Le16(65534));
}

TEST(McfFile, ArcsAndOddValuesReadBackBitForBit) {
  DrawObjList list;
  list.push_back(Arc(DRAWOBJ_ARC_CW, {-3.25, 1e-300}, 1e9, 725.125f, -359.875f));
  list.push_back(Arc(DRAWOBJ_ARC_CCW, {0.1, 0.2}, 0.3, -90.0f, 360.0f));
  list.push_back(Line({std::numeric_limits<double>::quiet_NaN(), -0.0}, {double(INFINITY), 5.0}, 7));
  auto other = std::make_unique<CDrawObj>();
  // A type that is neither line nor arc stores just type and attribute, 8 bytes after its tag.
  other->m_nType = 7;
  other->m_nAttribute = -1;
  list.push_back(std::move(other));
  const QByteArray bytes = WriteMotionFile(list);
  EXPECT_EQ(bytes.size(), 2 + (14 + 72) + (2 + 72) + (2 + 40) + (2 + 8));
  QString error;
  const auto read = ReadMotionFile(bytes, &error);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 4u);
  // Compares bytes because NaN never equals itself, so comparing fields would fail even on a
  // perfect copy.
  EXPECT_EQ(WriteMotionFile(*read), bytes);
  const CDrawObj& arc = *(*read)[0];
  EXPECT_EQ(std::bit_cast<quint32>(arc.m_fStartAngle), std::bit_cast<quint32>(725.125f));
  EXPECT_EQ(std::bit_cast<quint32>(arc.m_fSweep), std::bit_cast<quint32>(-359.875f));
  EXPECT_EQ(std::bit_cast<quint64>(arc.m_ptCentre.y), std::bit_cast<quint64>(1e-300));
  EXPECT_EQ((*read)[2]->m_nAttribute, 7);
  EXPECT_TRUE(std::signbit((*read)[2]->m_ptStart.y));
  EXPECT_EQ((*read)[3]->m_nType, 7);
  EXPECT_EQ((*read)[3]->m_nAttribute, -1);
}

TEST(McfFile, MoreElementsThanADrawingMayHoldAreRefused) {
  QByteArray bytes = Hex("ffff") + Le32(kMaxMotionElements + 1) + kClassRecord + Le32(7) + Le32(0);
  // The first element came with the class record, so these references bring the total to exactly
  // the declared count. The archive is complete and only the limit can cause the refusal.
  for (quint64 i = 1; i <= kMaxMotionElements; ++i) bytes += Hex("0180") + Le32(7) + Le32(0);
  QString error;
  EXPECT_FALSE(ReadMotionFile(bytes, &error).has_value());
  EXPECT_EQ(error, platform::LoadResString(IDS_MCF_TOO_MANY).arg(kMaxMotionElements));
  EXPECT_TRUE(error.contains("1000000"));
}

struct Refusal {
  // Becomes the test name suffix, so it must be unique and use only letters, digits or
  // underscores.
  const char* name;
  QByteArray bytes;
  unsigned reason;
};

class McfRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(McfRefusal, IsRefusedWithItsReason) {
  QString error;
  EXPECT_FALSE(ReadMotionFile(GetParam().bytes, &error).has_value());
  EXPECT_EQ(error, platform::LoadResString(GetParam().reason));
  // Two empty strings would also match above, so the reason must have text.
  EXPECT_FALSE(error.isEmpty());
}

const QByteArray kOneLine = LineFields(1, 2, 3, 4);

// Each row damages one thing. Several rows with a bad tag repeat the line fields so that enough
// bytes follow and the tag, not a short file, decides the reason. In "cutInsideName" the padding
// fills the eight name bytes, giving "CDrawxxx" and a class error instead of truncation. In
// "oversizedCount" nine elements cannot fit in the 54 bytes left, since even the smallest takes
// 10, so the count itself is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, McfRefusal,
    ::testing::Values(
        Refusal{"schema1", Le16(1) + Hex("ffff01000800") + "CDrawObj" + kOneLine, IDS_MCF_BAD_SCHEMA},
        Refusal{"otherClass", Le16(1) + Hex("ffff00000800") + "CDrawOb2" + kOneLine, IDS_MCF_BAD_CLASS},
        Refusal{"longerName", Le16(1) + Hex("ffff00000900") + "CDrawObjX" + kOneLine, IDS_MCF_BAD_CLASS},
        Refusal{"nullObject", Le16(1) + Hex("0000") + kOneLine + kOneLine, IDS_MCF_BAD_RECORD},
        Refusal{"bigObjectTag", Le16(1) + Hex("ff7f") + Le32(1) + kOneLine + kOneLine, IDS_MCF_BAD_RECORD},
        Refusal{"objectReference", Le16(2) + kClassRecord + kOneLine + Hex("0100") + kOneLine,
                IDS_MCF_BAD_RECORD},
        Refusal{"secondClassRecord", Le16(2) + kClassRecord + kOneLine + kClassRecord + kOneLine,
                IDS_MCF_BAD_RECORD},
        Refusal{"referenceFirst", Le16(1) + Hex("0180") + kOneLine + kOneLine, IDS_MCF_BAD_RECORD},
        Refusal{"otherClassIndex", Le16(2) + kClassRecord + kOneLine + Hex("0280") + kOneLine,
                IDS_MCF_BAD_RECORD},
        Refusal{"cutInsideElement", Le16(1) + kClassRecord + kOneLine.left(30), IDS_MCF_TRUNCATED},
        Refusal{"cutInsideName", Le16(1) + Hex("ffff00000800") + "CDraw" + QByteArray(20, 'x'),
                IDS_MCF_BAD_CLASS},
        Refusal{"cutInsideCount", Hex("ffff01"), IDS_MCF_TRUNCATED},
        Refusal{"empty", QByteArray(), IDS_MCF_TRUNCATED},
        Refusal{"oversizedCount", Le16(9) + kClassRecord + kOneLine, IDS_MCF_BAD_COUNT},
        Refusal{"forgedLongCount", Hex("ffff") + Le32(0xFFFFFFFF) + kClassRecord + kOneLine,
                IDS_MCF_BAD_COUNT}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });
