// The HPGL and DXF readers: the statement tables, the DXF structure read
// as group pairs, left-out entities, and drawings as CAD programs write them.

#include "motiondesigner/PathEdit.h"
#include "motiondesigner/PathImport.h"
#include "motiondesigner/MotionProgram.h"
#include "link/JobProtocol.h"

#include <QFile>

#include <map>
#include <vector>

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

using Skipped = std::map<QString, int>;

// The end points of the elements in order, and their attributes.
std::vector<CDoublePoint> Ends(const DrawObjList& objects) {
  std::vector<CDoublePoint> ends;
  for (const auto& object : objects) ends.push_back(object->m_ptEnd);
  return ends;
}

TEST(HpglImport, StatementTable) {
  struct Case {
    const char* text;
    std::vector<CDoublePoint> ends;  // from the origin
    std::vector<int> attributes;
    Skipped skipped;
  };
  constexpr int U = DRAWATTR_PENUP;
  constexpr int D = DRAWATTR_DRAWN;
  const Case cases[] = {
      // Several pairs in one statement, blanks as separators.
      {"PD1000,0,1000,1000,0,1000,0,0;", {{1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, {D, D, D, D}, {}},
      {"PU 500,500;", {{500, 500}}, {U}, {}},
      {"PD 100 200;", {{100, 200}}, {D}, {}},
      {"PD100,200", {{100, 200}}, {D}, {}},  // no final ";"
      {"PU-50,-7.5;", {{-50.0, -7.5}}, {U}, {}},
      {"pu10,20;pd30,20;", {{10, 20}, {30, 20}}, {U, D}, {}},
      // PR relative, PA and bare moves in the current mode and pen.
      {"PU10,10;PR;PD5,0,0,5;PA;PD0,0;", {{10, 10}, {15, 10}, {15, 15}, {0, 0}}, {U, D, D, D}, {}},
      {"PR10,10;PD;PR-10,0;", {{10, 10}, {0, 10}}, {U, D}, {}},
      {"PD;PA100,0;", {{100, 0}}, {D}, {}},
      // The next mnemonic ends a statement; line ends stand anywhere.
      {"PU0,0PD10,0\r\n,10,10\nPU", {{10, 0}, {10, 10}}, {D, D}, {}},
      // Moves that go nowhere add nothing.
      {"IN;SP1;PU0,0;", {}, {}, {{"SP", 1}}},
      // IN starts afresh: pen up, absolute, ETX.
      {"PR;PD5,5;DT*;IN;PA10,10;PD;LBA*B\x03PD1,1", {{5, 5}, {10, 10}, {1, 1}}, {D, U, D}, {{"DT", 1}, {"LB", 1}}},
      {"PU,", {}, {}, {}},
      {"PU;PD;", {}, {}, {}},
      // Labels are skipped to their terminator, blanks and mnemonics inside.
      {"LBLEFT OF PD9,9\x03PD1,1;", {{1, 1}}, {D}, {{"LB", 1}}},
      {"DT*;LBPD 5,5*PD2,2;", {{2, 2}}, {D}, {{"DT", 1}, {"LB", 1}}},
      {"LBno terminator PD5,5\nPD3,3;", {{3, 3}}, {D}, {{"LB", 1}}},
      // A quoted string is one parameter: its mnemonics and ";" do nothing.
      {"CO\"drawn with PD pens\";PD5,5;", {{5, 5}}, {D}, {}},
      {"PU1,1;CO\"x;PD9,9;\"PD2,2", {{1, 1}, {2, 2}}, {U, D}, {}},
      {"co \"a\"\"PD\"\"b\";pd1,1", {{1, 1}}, {D}, {}},
      {"BP1,\"PD plot; PA\";PR;PD3,3;", {{3, 3}}, {D}, {{"BP", 1}}},
      {"PD1,1;MG\"PU;PD-5,-5\"PD2,2;", {{1, 1}, {2, 2}}, {D, D}, {{"MG", 1}}},
      // A string never closed ends with its line.
      {"CO\"open PD5,5\nPD4,4;", {{4, 4}}, {D}, {}},
      // Buffered and displayed labels are skipped like drawn ones.
      {"BLPD 5,5\x03WDPU;PD 7,7\x03PD1,1;", {{1, 1}}, {D}, {{"BL", 1}, {"WD", 1}}},
      // Other statements are counted by mnemonic; encoded polylines whole.
      {"SP1;VS10;SP2;CI50;PEabcPD;PD7,7;", {{7, 7}}, {D}, {{"SP", 2}, {"VS", 1}, {"CI", 1}, {"PE", 1}}},
      // A pair cut short or a text that is no number.
      {"PD10,10,20;", {{10, 10}}, {D}, {{"PD (incomplete)", 1}}},
      {"PD1,2,--,4;PD5,5", {{1, 2}, {5, 5}}, {D, D}, {{"PD (incomplete)", 1}}},
      // A byte-order mark is read past.
      {"\xEF\xBB\xBFPD4,4;", {{4, 4}}, {D}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ImportedDrawing import = ParseHpgl(QByteArray(c.text));
    EXPECT_EQ(Ends(import.objects), c.ends);
    std::vector<int> attributes;
    for (const auto& object : import.objects) attributes.push_back(object->m_nAttribute);
    EXPECT_EQ(attributes, c.attributes);
    EXPECT_EQ(import.skipped, c.skipped);
    if (!import.objects.empty()) {
      EXPECT_EQ(import.objects[0]->m_ptStart, CDoublePoint(0, 0));
    }
    EXPECT_TRUE(PathIsConnected(import.objects));
  }
}

TEST(HpglImport, PlotFilesAsPlottersAndCadProgramsWriteThem) {
  struct Case {
    const char* name;
    std::vector<CDoublePoint> ends;
    int drawn;
    Skipped skipped;
  };
  const Case cases[] = {
      {"plot_one_line.plt",
       {{1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}, {500, 500}, {600, 500}, {600, 600}},
       6,
       {{"SP", 2}}},
      {"plot_relative.plt",
       {{100, 100}, {150, 100}, {150, 150}, {100, 150}, {100, 100}, {300, 300}, {400, 300}, {350, 320}, {0, 0}},
       6,
       {{"IP", 1}, {"SC", 1}, {"SP", 3}, {"DI", 1}, {"LB", 1}}},
      {"plot_cad.plt",
       {{2000, 2000}, {4000, 2000}, {4000, 4000}, {2000, 4000}, {2000, 2000}, {2500, 2500}, {3500, 2500},
        {3000, 3500}, {2500, 2500}},
       7,
       {{"SP", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportedDrawing import = ParseHpgl(Fixture(c.name));
    EXPECT_EQ(Ends(import.objects), c.ends);
    int drawn = 0;
    for (const auto& object : import.objects) drawn += object->m_nAttribute == DRAWATTR_DRAWN ? 1 : 0;
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(import.skipped, c.skipped);
    EXPECT_TRUE(PathIsConnected(import.objects));
  }
  EXPECT_EQ(SkippedSummary(ParseHpgl(Fixture("plot_relative.plt"))),
            QStringLiteral("1 x DI\n1 x IP\n1 x LB\n1 x SC\n3 x SP"));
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
    const ImportedDrawing import = ParseDxf(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "10", "10", "20", "20", "40",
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
  const ImportedDrawing quarter = ParseDxf(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "10", "10", "20", "20", "40",
                                          "5", "50", "0", "51", "90", "0", "ENDSEC"}),
                                     {0, 0});
  ExpectNear(quarter.objects[1]->m_ptStart, {10, 25});
  ExpectNear(quarter.objects[1]->m_ptEnd, {15, 20});
}

TEST(DxfImport, CircleAndUnchainedLinesGetConnectingLines) {
  const ImportedDrawing import = ParseDxf(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "10", "0", "20", "0", "40",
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
  const ImportedDrawing import =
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
  const ImportedDrawing import = ParseDxf(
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

// Centre and radius near the largest number put an arc's ends beyond it:
// the arc is left out, and no point of the path is infinite.
TEST(DxfImport, ArcsEndingBeyondTheRangeOfNumbersAreLeftOut) {
  const ImportedDrawing import = ParseDxf(
      Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "10", "1e308", "20", "0", "40", "1e308", "50", "0", "51", "90",
           "0", "CIRCLE", "10", "1e308", "20", "5e307", "40", "1e308", "0", "LINE", "10", "0", "20", "0", "11", "1",
           "21", "1", "0", "ENDSEC"}),
      {0, 0});
  EXPECT_EQ(import.skipped.at(QStringLiteral("ARC (out of range)")), 1);
  EXPECT_EQ(import.skipped.at(QStringLiteral("CIRCLE (out of range)")), 1);
  ASSERT_EQ(import.objects.size(), 1u);
  EXPECT_EQ(import.objects.front()->m_ptEnd, CDoublePoint(1, 1));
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
    const ImportedDrawing import = ParseDxf(Fixture(name), {0, 0});
    // The arc begins where the line ends: it is taken from its DXF start,
    // counter-clockwise; the circle lies apart and gets a connecting line.
    ASSERT_EQ(import.objects.size(), 4u);
    const DrawObjList& o = import.objects;
    EXPECT_EQ(o[0]->m_ptStart, CDoublePoint(0, 0));
    EXPECT_EQ(o[0]->m_ptEnd, CDoublePoint(100, 0));
    EXPECT_EQ(o[1]->m_nAttribute, DRAWATTR_DRAWN);
    EXPECT_EQ(o[1]->m_nType, DRAWOBJ_ARC_CCW);
    EXPECT_EQ(o[1]->m_ptStart, CDoublePoint(100, 0));
    ExpectNear(o[1]->m_ptEnd, {100, 100});
    EXPECT_EQ(o[1]->m_ptCentre, CDoublePoint(100, 50));
    EXPECT_FLOAT_EQ(o[1]->m_fStartAngle, 270.0f);
    EXPECT_FLOAT_EQ(o[1]->m_fSweep, 180.0f);
    EXPECT_EQ(o[2]->m_nAttribute, DRAWATTR_CONNECT);
    EXPECT_EQ(o[2]->m_ptEnd, CDoublePoint(25, 100));
    EXPECT_EQ(o[3]->m_ptCentre, CDoublePoint(0, 100));
    EXPECT_EQ(o[3]->m_dRadius, 25.0);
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

TEST(DxfImport, ClosedOutlinesChainWithoutConnectingLines) {
  struct Case {
    const char* name;
    CDoublePoint first;  // where the outline begins
    int lines;
    int arcs;
  };
  const Case cases[] = {
      {"outline_rounded_ccw.dxf", {20, 0}, 4, 4},
      {"outline_rounded_cw.dxf", {0, 20}, 4, 4},
      {"outline_slot.dxf", {0, 0}, 2, 2},
      {"outline_mixed.dxf", {0, 0}, 2, 2},
      {"bom_rounded.dxf", {20, 0}, 4, 4},
  };
  // At the outline's first point, and far from it (one connecting line in
  // front, also when the first line is written against the path).
  for (const Case& c : cases) {
    for (const CDoublePoint start : {c.first, CDoublePoint(500, 500)}) {
      SCOPED_TRACE(std::string(c.name) + (start == c.first ? " from its first point" : " from far away"));
      const ImportedDrawing import = ParseDxf(Fixture(c.name), start);
      const DrawObjList& o = import.objects;
      const std::size_t lead = start == c.first ? 0 : 1;
      ASSERT_EQ(o.size(), lead + std::size_t(c.lines + c.arcs));
      if (lead) {
        EXPECT_EQ(o[0]->m_nAttribute, DRAWATTR_CONNECT);
        EXPECT_EQ(o[0]->m_ptStart, start);
        EXPECT_EQ(o[0]->m_ptEnd, c.first);
      }
      int lines = 0;
      for (std::size_t i = lead; i < o.size(); ++i) {
        EXPECT_EQ(o[i]->m_nAttribute, DRAWATTR_DRAWN) << i;
        lines += o[i]->IsArc() ? 0 : 1;
      }
      EXPECT_EQ(lines, c.lines);
      EXPECT_TRUE(PathIsConnected(o));
      ExpectNear(o.back()->m_ptEnd, c.first);  // closed
      EXPECT_TRUE(import.skipped.empty());
    }
  }
}

// The program of an imported outline has one segment per entity: no move
// between a line and the arc that continues it.
TEST(DxfImport, ProgramOfAnOutlineHasNoMoveBetweenItsEntities) {
  const ImportedDrawing import = ParseDxf(Fixture("outline_rounded_ccw.dxf"), {20, 0});
  GenerateInput input;
  input.context.family = comlink::CONTROLLER_QTV;
  input.context.axisX = QStringLiteral("1");
  input.context.axisY = QStringLiteral("2");
  input.elements = &import.objects;
  const QStringList lines = GenerateProgram(input).lines;
  EXPECT_EQ(lines, (QStringList{"IS", "1P20S+20 2P20S0", "1+160  H", "KR20 KS270 KW+90", "2+60 H",
                                "KR20 KS0 KW+90", "1-160  H", "KR20 KS90 KW+90", "2-60 H", "KR20 KS180 KW+90",
                                "IR"}));
}

TEST(DxfImport, ChainedArcsTurnTheWayThePathRuns) {
  // Counter-clockwise outline: each corner is met at its DXF start and runs
  // counter-clockwise; clockwise outline: met at its DXF end, clockwise.
  const ImportedDrawing ccw = ParseDxf(Fixture("outline_rounded_ccw.dxf"), {20, 0});
  ASSERT_EQ(ccw.objects.size(), 8u);
  EXPECT_EQ(ccw.objects[1]->m_nType, DRAWOBJ_ARC_CCW);
  EXPECT_FLOAT_EQ(ccw.objects[1]->m_fStartAngle, 270.0f);
  EXPECT_FLOAT_EQ(ccw.objects[1]->m_fSweep, 90.0f);
  const ImportedDrawing cw = ParseDxf(Fixture("outline_rounded_cw.dxf"), {0, 20});
  ASSERT_EQ(cw.objects.size(), 8u);
  EXPECT_EQ(cw.objects[1]->m_nType, DRAWOBJ_ARC_CW);
  EXPECT_FLOAT_EQ(cw.objects[1]->m_fStartAngle, 180.0f);
  EXPECT_FLOAT_EQ(cw.objects[1]->m_fSweep, -90.0f);
  // A circle the path touches starts there.
  const ImportedDrawing touched = ParseDxf(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "0", "20", "0",
                                                "11", "10", "21", "0", "0", "CIRCLE", "10", "20", "20", "0", "40",
                                                "10", "0", "ENDSEC"}),
                                           {0, 0});
  ASSERT_EQ(touched.objects.size(), 2u);
  EXPECT_EQ(touched.objects[1]->m_ptStart, CDoublePoint(10, 0));
  EXPECT_FLOAT_EQ(touched.objects[1]->m_fStartAngle, 180.0f);
  EXPECT_FLOAT_EQ(touched.objects[1]->m_fSweep, 360.0f);
}

TEST(DxfImport, BinaryFilesAreRefused) {
  const ImportedDrawing import = ParseDxf(Fixture("binary_header.dxf"), {0, 0});
  EXPECT_TRUE(import.binary);
  EXPECT_TRUE(import.objects.empty());
  EXPECT_FALSE(ParseDxf(Fixture("bom_rounded.dxf"), {0, 0}).binary);
}

TEST(DxfImport, ReanchorMovesAConnectingStartOrConnects) {
  ImportedDrawing import = ParseDxf(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "5", "20", "5", "11", "6",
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
