// The HPGL and DXF readers: the statement tables, the DXF structure read
// as group pairs, left-out entities, and drawings as CAD programs write them.

#include "motiondesigner/PathEdit.h"
#include "motiondesigner/PathImport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace motiondesigner;

namespace {

// Points on arcs carry the error of the 57.29577951 degrees per radian.
void ExpectNear(CDoublePoint actual, CDoublePoint expected, double tolerance = 1e-6) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

QByteArray Dxf(std::initializer_list<const char*> pairs) {
  QByteArray text;
  for (const char* line : pairs) text += QByteArray(line) + '\n';
  return text;
}

QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(KALVORIN_MOTION_FIXTURES "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

}  // namespace

TEST(HpglImport, StatementTable) {
  struct Case {
    const char* line;
    bool element;
    CDoublePoint end;
    int attribute;
  };
  const Case cases[] = {
      {"PD 100 200;", true, {0, 100}, DRAWATTR_DRAWN},
      {"PD100,200,300,400;", true, {100, 200}, DRAWATTR_DRAWN},
      {"PD100,200", true, {100, 200}, DRAWATTR_DRAWN},  // no final ";": nothing is lost
      {"PU-50,-7.5;", true, {-50.0, -7.5}, DRAWATTR_PENUP},
      {"PU100,200;\r", true, {100, 200}, DRAWATTR_PENUP},
      {"IN;SP1;PU0,0;", false, {}, 0},
      {"PU,", false, {}, 0},
      {"PU;", false, {}, 0},
      {"pd100,200;", false, {}, 0},
      {"PDx,y;", false, {}, 0},
  };
  for (const Case& c : cases) {
    const DrawObjList objects = ParseHpgl(QByteArray(c.line));
    ASSERT_EQ(objects.size(), c.element ? 1u : 0u) << c.line;
    if (!c.element) continue;
    EXPECT_EQ(objects[0]->m_nType, DRAWOBJ_LINE);
    EXPECT_EQ(objects[0]->m_ptStart, CDoublePoint(0, 0));
    EXPECT_EQ(objects[0]->m_ptEnd, c.end) << c.line;
    EXPECT_EQ(objects[0]->m_nAttribute, c.attribute) << c.line;
  }
}

TEST(HpglImport, ChainsFromPointToPoint) {
  const DrawObjList objects = ParseHpgl("IN;\r\nPU100,200;\r\nPD300,200;\r\nPD300,-400;");
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]->m_nAttribute, DRAWATTR_PENUP);
  EXPECT_EQ(objects[1]->m_ptStart, CDoublePoint(100, 200));
  EXPECT_EQ(objects[2]->m_ptEnd, CDoublePoint(300, -400));
  EXPECT_TRUE(PathIsConnected(objects));
}

TEST(DxfImport, ArcsRunClockwiseFromTheirEndAngle) {
  struct Case {
    const char* a1;
    const char* a2;
    float start;
    float sweep;
  };
  const Case cases[] = {{"0", "90", 90.0f, -90.0f},
                        {"270", "90", 90.0f, -180.0f},
                        {"-90", "450", 90.0f, -180.0f},  // out of range: normalised first
                        {"350", "10", 10.0f, -20.0f}};
  for (const Case& c : cases) {
    const DxfImport import = ParseDxf(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "10", "10", "20", "20", "40",
                                           "5", "50", c.a1, "51", c.a2, "0", "ENDSEC", "0", "EOF"}),
                                      {0, 0});
    ASSERT_EQ(import.objects.size(), 2u) << c.a1;
    const CDrawObj& connect = *import.objects[0];
    const CDrawObj& arc = *import.objects[1];
    EXPECT_EQ(connect.m_nAttribute, DRAWATTR_CONNECT);
    EXPECT_EQ(connect.m_ptEnd, arc.m_ptStart);
    EXPECT_EQ(arc.m_nType, DRAWOBJ_ARC_CW);
    EXPECT_FLOAT_EQ(arc.m_fStartAngle, c.start);
    EXPECT_FLOAT_EQ(arc.m_fSweep, c.sweep);
    EXPECT_TRUE(ArcIsConsistent(arc));
  }
  const DxfImport quarter = ParseDxf(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "10", "10", "20", "20", "40",
                                          "5", "50", "0", "51", "90", "0", "ENDSEC"}),
                                     {0, 0});
  ExpectNear(quarter.objects[1]->m_ptStart, {10, 25});
  ExpectNear(quarter.objects[1]->m_ptEnd, {15, 20});
}

TEST(DxfImport, CircleAndUnchainedLinesGetConnectingLines) {
  const DxfImport import = ParseDxf(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "10", "0", "20", "0", "40",
                                         "10", "0", "LINE", "10", "10", "20", "0", "11", "50", "21", "0", "0", "LINE",
                                         "10", "60", "20", "0", "11", "70", "21", "0", "0", "ENDSEC"}),
                                    {-5, -5});
  ASSERT_EQ(import.objects.size(), 5u);
  EXPECT_EQ(import.objects[0]->m_ptStart, CDoublePoint(-5, -5));
  EXPECT_EQ(import.objects[0]->m_ptEnd, CDoublePoint(10, 0));
  EXPECT_EQ(import.objects[1]->m_nType, DRAWOBJ_ARC_CCW);
  EXPECT_FLOAT_EQ(import.objects[1]->m_fSweep, 360.0f);
  EXPECT_EQ(import.objects[2]->m_nAttribute, DRAWATTR_DRAWN);  // starts at the circle's point: no gap
  EXPECT_EQ(import.objects[3]->m_nAttribute, DRAWATTR_CONNECT);
  EXPECT_EQ(import.objects[3]->m_ptEnd, CDoublePoint(60, 0));
  EXPECT_TRUE(PathIsConnected(import.objects));
}

TEST(DxfImport, StructureIsReadAsGroupPairs) {
  // A layer named LINE, a handle "40" and z = 40 are values, not structure;
  // entities outside ENTITIES and after its ENDSEC are not read.
  const DxfImport import =
      ParseDxf(Dxf({"0", "SECTION", "2", "BLOCKS", "0", "LINE", "10", "1", "20", "1", "11", "2", "21", "2", "0",
                    "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "5", "40", "8", "LINE", "10", "3", "20",
                    "4", "30", "40", "40", "7", "0", "ENDSEC", "0", "SECTION", "2", "OBJECTS", "0", "LINE", "10",
                    "9", "20", "9", "11", "9", "21", "9", "0", "ENDSEC", "0", "EOF"}),
               {0, 0});
  ASSERT_EQ(import.objects.size(), 2u);
  EXPECT_EQ(import.objects[1]->m_ptCentre, CDoublePoint(3, 4));
  EXPECT_EQ(import.objects[1]->m_dRadius, 7.0);
  EXPECT_TRUE(import.skipped.empty());
}

TEST(DxfImport, LeftOutEntitiesAreCounted) {
  const DxfImport import = ParseDxf(
      Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE", "0", "VERTEX", "0", "VERTEX", "0", "SEQEND", "0",
           "LWPOLYLINE", "0", "LWPOLYLINE", "0", "ARC", "10", "0", "20", "0", "40", "1", "50", "0", "51", "90", "230",
           "-1", "0", "LINE", "10", "1", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1"}),
      {0, 0});
  EXPECT_EQ(import.skipped.at(QStringLiteral("POLYLINE")), 1);
  EXPECT_EQ(import.skipped.at(QStringLiteral("LWPOLYLINE")), 2);
  EXPECT_EQ(import.skipped.at(QStringLiteral("ARC (mirrored)")), 1);
  EXPECT_EQ(import.skipped.at(QStringLiteral("LINE (incomplete)")), 1);
  EXPECT_EQ(import.skipped.count(QStringLiteral("VERTEX")), 0u);
  EXPECT_TRUE(import.objects.empty());  // the last LINE was cut by the end of the file
  EXPECT_TRUE(import.truncated);
  EXPECT_EQ(SkippedSummary(import).count(QLatin1Char('\n')), 3);
}

TEST(DxfImport, NoEntitiesSectionGivesNothing) {
  EXPECT_TRUE(ParseDxf("0\nLINE\n10\n1\n", {0, 0}).objects.empty());
  EXPECT_TRUE(ParseDxf("garbage\n", {0, 0}).objects.empty());
  EXPECT_TRUE(ParseDxf("", {0, 0}).objects.empty());
}

TEST(DxfImport, FixturesAsCadProgramsWriteThem) {
  const char* names[] = {"r12_lf.dxf", "r12_crlf.dxf", "r2000_lf.dxf", "r2000_crlf.dxf"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const DxfImport import = ParseDxf(Fixture(name), {0, 0});
    ASSERT_EQ(import.objects.size(), 5u);
    const DrawObjList& o = import.objects;
    EXPECT_EQ(o[0]->m_ptStart, CDoublePoint(0, 0));
    EXPECT_EQ(o[0]->m_ptEnd, CDoublePoint(100, 0));
    EXPECT_EQ(o[1]->m_nAttribute, DRAWATTR_CONNECT);
    ExpectNear(o[2]->m_ptStart, {100, 100});
    ExpectNear(o[2]->m_ptEnd, {100, 0});
    EXPECT_EQ(o[2]->m_ptCentre, CDoublePoint(100, 50));
    EXPECT_FLOAT_EQ(o[2]->m_fStartAngle, 90.0f);
    EXPECT_FLOAT_EQ(o[2]->m_fSweep, -180.0f);
    EXPECT_EQ(o[3]->m_ptEnd, CDoublePoint(25, 100));
    EXPECT_EQ(o[4]->m_ptCentre, CDoublePoint(0, 100));
    EXPECT_EQ(o[4]->m_dRadius, 25.0);
    EXPECT_TRUE(PathIsConnected(o));
    EXPECT_FALSE(import.truncated);
    EXPECT_EQ(import.skipped.at(QStringLiteral("POLYLINE")), 1);
    EXPECT_EQ(import.skipped.at(QStringLiteral("TEXT")), 1);
    if (QByteArray(name).startsWith("r2000")) {
      EXPECT_EQ(import.skipped.at(QStringLiteral("LWPOLYLINE")), 1);
      EXPECT_EQ(import.skipped.at(QStringLiteral("SPLINE")), 1);
      EXPECT_EQ(import.skipped.at(QStringLiteral("CIRCLE (mirrored)")), 1);
      EXPECT_EQ(import.skipped.size(), 5u);
    } else {
      EXPECT_EQ(import.skipped.size(), 2u);
    }
  }
}

TEST(DxfImport, ReanchorMovesAConnectingStartOrConnects) {
  DxfImport import = ParseDxf(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "5", "20", "5", "11", "6",
                                   "21", "6", "0", "ENDSEC"}),
                              {0, 0});
  ReanchorImport(import.objects, {100, 100});
  EXPECT_EQ(import.objects[0]->m_ptStart, CDoublePoint(100, 100));
  EXPECT_EQ(import.objects[0]->m_ptEnd, CDoublePoint(5, 5));
  DrawObjList drawn;
  drawn.push_back(MakeLine({1, 1}, {2, 2}));
  ReanchorImport(drawn, {1, 1});
  ASSERT_EQ(drawn.size(), 1u);
  ReanchorImport(drawn, {100, 100});
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->m_nAttribute, DRAWATTR_CONNECT);
  EXPECT_EQ(drawn[0]->m_ptStart, CDoublePoint(100, 100));
  EXPECT_TRUE(PathIsConnected(drawn));
}
