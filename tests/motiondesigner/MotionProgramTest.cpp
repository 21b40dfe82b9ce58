// Motion program text: the worked example for each family and the edge cases.

#include "motiondesigner/MotionProgram.h"

#include "link/JobProtocol.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace motiondesigner;

namespace {

// Checks program text at two levels: GenerateProgram for a whole path and FormatSegment for one
// segment, with the name and axis helpers tested beside them. The builders below derive axis names
// and the interpolation flag from the controller family, so a test names only the family and its
// path. QTV and ZRB programs are lists of lines between IS and IR, while a WXP program is one
// string with line breaks inside it and H at its end.
constexpr int kZrb = comlink::CONTROLLER_ZRB_YKD;
constexpr int kQtv = comlink::CONTROLLER_QTV;
constexpr int kWxp = comlink::CONTROLLER_WXP;

std::unique_ptr<CDrawObj> Line(double x1, double y1, double x2, double y2) {
  return MakeLine({x1, y1}, {x2, y2});
}

// Leaves the centre and both end points unset; a test that generates a whole path fills them in
// itself.
std::unique_ptr<CDrawObj> Arc(int type, double radius, float start, float sweep) {
  auto arc = std::make_unique<CDrawObj>();
  arc->m_nType = type;
  arc->m_dRadius = radius;
  arc->m_fStartAngle = start;
  arc->m_fSweep = sweep;
  return arc;
}

// The worked example: from (10, 20) a line to (110, 20), then a
// counter-clockwise arc of radius 25 around (110, 45) from 270 by 90.
DrawObjList Example() {
  DrawObjList path;
  path.push_back(Line(10, 20, 110, 20));
  auto arc = Arc(DRAWOBJ_ARC_CCW, 25, 270.0f, 90.0f);
  // 270 degrees is straight below the centre, (110, 45 - 25) = (110, 20), where the line ends. A
  // further 90 leads to the right of it, (110 + 25, 45) = (135, 45).
  arc->m_ptStart = {110.0, 20.0};
  arc->m_ptEnd = {135.0, 45.0};
  arc->m_ptCentre = {110.0, 45.0};
  path.push_back(std::move(arc));
  return path;
}

GenerateInput Input(int family, const DrawObjList& path, const QString& title = QStringLiteral("Part.mcf")) {
  GenerateInput input;
  input.context.family = family;
  // WXP axis names need a module before the dot; the other families take a bare axis number.
  input.context.axisX = family == kWxp ? QStringLiteral("1.1") : QStringLiteral("1");
  input.context.axisY = family == kWxp ? QStringLiteral("1.2") : QStringLiteral("2");
  input.interpolation = family == kWxp;
  // Only a pointer is kept, so the path must outlive the input. The tests hold it in a local
  // variable for that reason.
  input.elements = &path;
  input.title = title;
  return input;
}

SegmentContext Context(int family, int decimals = 0) {
  SegmentContext context;
  context.family = family;
  context.axisX = family == kWxp ? QStringLiteral("1.1") : QStringLiteral("1");
  context.axisY = family == kWxp ? QStringLiteral("1.2") : QStringLiteral("2");
  context.decimals = decimals;
  return context;
}

}  // namespace

TEST(MotionProgram, WorkedExampleQtvAndZrb) {
  const DrawObjList path = Example();
  for (const int family : {kQtv, kZrb}) {
    const GeneratedProgram program = GenerateProgram(Input(family, path));
    ASSERT_TRUE(program.ok);
    // The start segment gives positions, the line its extent, 110 - 10 = 100. Two blanks precede H
    // because the text of a line without a Y part already ends in one and " H" is appended. The
    // arc gets no H.
    EXPECT_EQ(program.lines, (QStringList{"IS", "1P20S+10 2P20S+20", "1+100  H", "KR25 KS270 KW+90", "IR"}));
    EXPECT_EQ(program.name, "Part");
  }
}

TEST(MotionProgram, WorkedExampleWxp) {
  const DrawObjList path = Example();
  const GeneratedProgram program = GenerateProgram(Input(kWxp, path));
  ASSERT_TRUE(program.ok);
  // The list has a single entry; the neighbouring literals join into one string, and the line
  // breaks are part of it.
  EXPECT_EQ(program.lines, QStringList{"1.1P20S+10 1.2P20S+20\r\n1.1P18S+100 \r\n1I1R;2R\r\n"
                                       "1KR25 1KS270 1KW+90\r\n1KG1;2\r\nH"});
}

TEST(MotionProgram, EmptyPathStillMakesAProgram) {
  const DrawObjList path;
  // Without a first element there is no start position to write, so only the frame remains.
  EXPECT_EQ(GenerateProgram(Input(kQtv, path)).lines, (QStringList{"IS", "IR"}));
  EXPECT_EQ(GenerateProgram(Input(kWxp, path)).lines, QStringList{"H"});
}

// The meaning of a and b depends on the kind: the X and Y extents of a line, the coordinates of a
// start position, or the radius and start angle of an arc. The sweep matters to arcs alone and is
// 0 in the other rows.
struct SegmentCase {
  int family;
  int decimals;
  double a;
  double b;
  int kind;
  double sweep;
  const char* expected;
};

class Segments : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(Segments, Text) {
  const SegmentCase& c = GetParam();
  EXPECT_EQ(FormatSegment(Context(c.family, c.decimals), c.a, c.b, c.kind, c.sweep), QString(c.expected));
}

// A line drops an axis whose written extent is zero: 0.3 with no decimals is written as 0 and
// vanishes, while 0.006 with two decimals becomes 0.01 and stays. A start position keeps both axes
// and writes zero without a sign, as an arc does with its sweep. A zero-length WXP line still
// yields its interpolation command.
INSTANTIATE_TEST_SUITE_P(
    Table, Segments,
    ::testing::Values(SegmentCase{kQtv, 0, 0, 50, SEG_LINE, 0, "2+50"},          // no X extent
                      SegmentCase{kQtv, 0, 100, 0, SEG_LINE, 0, "1+100 "},        // no Y extent
                      SegmentCase{kQtv, 0, 0, 0, SEG_LINE, 0, ""},                // zero length
                      SegmentCase{kWxp, 0, 0, 0, SEG_LINE, 0, "\r\n1I1R;2R"},
                      SegmentCase{kQtv, 0, 0, 0, SEG_START_POSITION, 0, "1P20S0 2P20S0"},
                      SegmentCase{kQtv, 0, -5, -7, SEG_LINE, 0, "1-5 2-7"},
                      // Zero is decided on the written number.
                      SegmentCase{kQtv, 0, 0.3, 0, SEG_LINE, 0, ""},
                      SegmentCase{kWxp, 0, -3e-15, 50, SEG_LINE, 0, "1.2P18S+50\r\n1I1R;2R"},
                      SegmentCase{kQtv, 2, -0.004, 0.006, SEG_LINE, 0, "2+0.01"},
                      SegmentCase{kQtv, 0, -0.2, 0.4, SEG_START_POSITION, 0, "1P20S0 2P20S0"},
                      SegmentCase{kQtv, 0, 25, 90, SEG_ARC, -0.2, "KR25 KS90 KW0"},
                      SegmentCase{kQtv, 2, 1.5, 0, SEG_LINE, 0, "1+1.50 "},
                      SegmentCase{kQtv, 0, 25, 90, SEG_ARC, -90, "KR25 KS90 KW-90"},  // clockwise
                      SegmentCase{kQtv, 0, 25, 90, SEG_ARC, 0, "KR25 KS90 KW0"},
                      SegmentCase{kWxp, 0, 25, 0, SEG_ARC, -90, "1KR25 1KS0 1KW-90\r\n1KG1;2"},
                      SegmentCase{kZrb, 0, 10, -20, SEG_START_POSITION, 0, "1P20S+10 2P20S-20"}));

// Each extent is the difference of the rounded positions: the path ends
// where it started, whatever the decimals.
TEST(MotionProgram, RoundingDoesNotDriftAlongThePath) {
  struct Case {
    int decimals;
    double step;
    QStringList expected;  // the lines after the start segment, before "IR"
  };
  // With step 10.4 the positions round to 10, 21, 31, 42, 52, 62, 73, 83, 94 and 104, so the
  // extents alternate between 10 and 11 and the return is -104. Rounding each length by itself
  // would give ten times 10 and end 4 short of the start.
  const Case cases[] = {
      {0, 10.4, {"1+10  H", "1+11  H", "1+10  H", "1+11  H", "1+10  H", "1+10  H", "1+11  H", "1+10  H", "1+11  H",
                 "1+10  H", "1-104  H"}},
      {2, 0.1, {"1+0.10  H", "1+0.10  H", "1+0.10  H", "1+0.10  H", "1+0.10  H", "1+0.10  H", "1+0.10  H",
                "1+0.10  H", "1+0.10  H", "1+0.10  H", "1-1.00  H"}},
  };
  for (const Case& c : cases) {
    DrawObjList path;
    // Each end is computed by the same expression as the next start, so neighbouring lines meet
    // exactly.
    for (int i = 0; i < 10; ++i) path.push_back(Line(c.step * i, 0, c.step * (i + 1), 0));
    path.push_back(Line(c.step * 10, 0, 0, 0));
    GenerateInput input = Input(kQtv, path);
    input.context.decimals = c.decimals;
    QStringList lines = GenerateProgram(input).lines;
    // IS, the start segment, eleven lines and IR; mid(2, 11) below relies on this count.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.mid(2, 11), c.expected) << c.decimals;
    double sum = 0;
    // Drops the axis digit and reads up to the first blank, so "1-104  H" gives -104.
    for (const QString& line : lines.mid(2, 11)) sum += line.mid(1).section(QLatin1Char(' '), 0, 0).toDouble();
    EXPECT_NEAR(sum, 0.0, 1e-9);
  }
}

TEST(MotionProgram, ArcEndAtNinetyDegreesGivesOnlyTheYPart) {
  // A quarter arc ending straight above its centre: its end's x differs
  // from the centre's in the last bits only; the line after it goes up.
  DrawObjList path;
  auto arc = Arc(DRAWOBJ_ARC_CCW, 50, 0.0f, 90.0f);
  arc->m_ptCentre = {0.0, 0.0};
  arc->m_ptStart = {50.0, 0.0};
  // The cosine of 90 degrees comes out as a tiny number rather than 0. The next line's X extent is
  // just as tiny and must not appear in the text.
  arc->m_ptEnd = {50.0 * std::cos(90.0 / kDegreesPerRadian), 50.0};
  path.push_back(std::move(arc));
  // The argument is evaluated before the push, so back() is still the arc here.
  path.push_back(Line(path.back()->m_ptEnd.x, 50, 0, 100));
  EXPECT_EQ(GenerateProgram(Input(kWxp, path)).lines,
            QStringList{"1.1P20S+50 1.2P20S0\r\n1KR50 1KS0 1KW+90\r\n1KG1;2\r\n1.2P18S+50\r\n1I1R;2R\r\nH"});
}

TEST(MotionProgram, ZeroLengthLineWithoutInterpolationIsAHold) {
  DrawObjList path;
  path.push_back(Line(0, 0, 0, 0));
  // The segment's text is empty, but its line is kept with the appended " H".
  EXPECT_EQ(GenerateProgram(Input(kQtv, path)).lines, (QStringList{"IS", "1P20S0 2P20S0", " H", "IR"}));
}

TEST(MotionProgram, AttributeDoesNotChangeTheText) {
  DrawObjList path;
  path.push_back(Line(0, 0, 10, 0));
  path.back()->m_nAttribute = DRAWATTR_PENUP;
  // Index 2 is the first segment after IS and the start position; a pen-up move is written like a
  // drawn one.
  EXPECT_EQ(GenerateProgram(Input(kQtv, path)).lines[2], "1+10  H");
}

TEST(MotionProgram, ProgramNameLosesOnlyATrailingMcf) {
  // The ending is matched without regard to case and only at the very end, so "a.mcf.old" stays
  // whole.
  EXPECT_EQ(ProgramNameOf("Part.mcf"), "Part");
  EXPECT_EQ(ProgramNameOf("Part.MCF"), "Part");
  EXPECT_EQ(ProgramNameOf("Part"), "Part");
  EXPECT_EQ(ProgramNameOf("a.mcf.old"), "a.mcf.old");
  EXPECT_EQ(ProgramNameOf("VuvuruZoredad1"), "VuvuruZoredad1");
}

TEST(MotionProgram, WxpAxisWithoutModuleIsReportedAndNothingGenerated) {
  const DrawObjList path = Example();
  GenerateInput input = Input(kWxp, path);
  // The path is valid and the X axis still has its module, so the Y axis name is the only cause of
  // failure.
  input.context.axisY = QStringLiteral("2");
  const GeneratedProgram program = GenerateProgram(input);
  EXPECT_FALSE(program.ok);
  EXPECT_EQ(program.badAxis, "2");
  EXPECT_TRUE(program.lines.isEmpty());
  // Something must stand on both sides of the dot, and the module may have more than one digit.
  EXPECT_FALSE(AxisHasModule("1."));
  EXPECT_FALSE(AxisHasModule(".1"));
  EXPECT_TRUE(AxisHasModule("12.3"));
}
