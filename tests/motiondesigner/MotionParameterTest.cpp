// The segment parameter dialog: the fields it shows, OK's arithmetic and
// its refusals, and the dialog's own controls.

#include "motiondesigner/MotionIds.h"
#include "motiondesigner/MotionParameter.h"
#include "motiondesigner/PathEdit.h"

#include "support/ScriptedDialogs.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace motiondesigner;

namespace {

// Follows a segment's values from the drawing object into text fields and back. SegmentFieldsOf
// writes them as text with a given number of decimals, a test edits that text, and
// ApplySegmentFields parses it and either updates the object or refuses and leaves it as it was.
// The dialog test takes the same route through the edit controls and accept(). Arcs here lie
// around the origin with radius 10, their end points computed from the angles so that they start
// out consistent.
CDrawObj Arc(int type, float start, float sweep) {
  CDrawObj arc;
  arc.m_nType = type;
  arc.m_dRadius = 10;
  arc.m_fStartAngle = start;
  arc.m_fSweep = sweep;
  arc.m_ptStart = PointOnCircle({}, 10, start);
  arc.m_ptEnd = PointOnCircle({}, 10, double(start) + sweep);
  return arc;
}

}  // namespace

TEST(SegmentFields, StartAngleShownWithinATurn) {
  const CDrawObj arc = Arc(DRAWOBJ_ARC_CW, -90.0f, -90.0f);
  const SegmentFields fields = SegmentFieldsOf(arc, 2);
  // -90 + 360 = 270, shown with the two decimals asked for.
  EXPECT_EQ(fields.startAngle, QStringLiteral("270.00"));
  EXPECT_EQ(fields.radius, QStringLiteral("10.00"));
  CDrawObj copy = arc;
  ASSERT_EQ(ApplySegmentFields(copy, fields), SegmentEdit::Applied);
  // OK stores what the field showed, so an unedited round trip turns the stored -90 into 270.
  EXPECT_FLOAT_EQ(copy.m_fStartAngle, 270.0f);
}

TEST(SegmentFields, ArcTable) {
  struct Case {
    int type;
    const char* start;
    const char* sweep;
    const char* radius;
    SegmentEdit result;
    float storedStart;
    float storedSweep;
  };
  // The type decides the sweep's sign, whatever was typed: clockwise turns 90 into -90,
  // counter-clockwise turns -45 into 45. Start angles are brought into one turn, -30 + 360 = 330
  // and 400 - 360 = 40. The refused rows expect 5 and 5, the values the arc is built with, which
  // shows that a refusal changes neither angle.
  const Case cases[] = {
      {DRAWOBJ_ARC_CW, "0", "90", "10", SegmentEdit::Applied, 0.0f, -90.0f},
      {DRAWOBJ_ARC_CCW, "0", "-45", "10", SegmentEdit::Applied, 0.0f, 45.0f},
      {DRAWOBJ_ARC_CCW, "-30", "10", "10", SegmentEdit::Applied, 330.0f, 10.0f},  // not 30
      {DRAWOBJ_ARC_CCW, "400", "10", "10", SegmentEdit::Applied, 40.0f, 10.0f},
      {DRAWOBJ_ARC_CCW, "0", "10", "0", SegmentEdit::RadiusRefused, 5.0f, 5.0f},
      {DRAWOBJ_ARC_CCW, "0", "10", "-3", SegmentEdit::RadiusRefused, 5.0f, 5.0f},
      {7, "0", "10", "10", SegmentEdit::NotEditable, 5.0f, 5.0f},
  };
  for (const Case& c : cases) {
    CDrawObj arc = Arc(c.type, 5.0f, 5.0f);
    SegmentFields fields = SegmentFieldsOf(arc, 3);
    fields.startAngle = QString::fromLatin1(c.start);
    fields.sweep = QString::fromLatin1(c.sweep);
    fields.radius = QString::fromLatin1(c.radius);
    EXPECT_EQ(ApplySegmentFields(arc, fields), c.result) << c.start << " " << c.sweep << " " << c.radius;
    EXPECT_FLOAT_EQ(arc.m_fStartAngle, c.storedStart);
    EXPECT_FLOAT_EQ(arc.m_fSweep, c.storedSweep);
    // Once applied, the end points must have been recomputed from the typed angles and radius, or
    // the arc would contradict itself.
    if (c.result == SegmentEdit::Applied) {
      EXPECT_TRUE(ArcIsConsistent(arc));
    }
  }
}

TEST(SegmentFields, PointsFollowFromCentreRadiusAndAngles) {
  for (int type : {DRAWOBJ_ARC_CCW, DRAWOBJ_ARC_CW}) {
    CDrawObj arc = Arc(type, 5.0f, 5.0f);
    // Both types get the same typed sweep of 90. Clockwise stores it as -90, so the arc from (10,
    // 0) ends at (0, -10) instead of (0, 10).
    const SegmentFields fields{"10", "0", "90", "0", "0", {}, {}, {}, {}};
    ASSERT_EQ(ApplySegmentFields(arc, fields), SegmentEdit::Applied);
    EXPECT_NEAR(arc.m_ptStart.x, 10.0, 1e-6);
    EXPECT_NEAR(arc.m_ptEnd.x, 0.0, 1e-6);
    EXPECT_NEAR(arc.m_ptEnd.y, type == DRAWOBJ_ARC_CCW ? 10.0 : -10.0, 1e-6);
  }
  CDrawObj line = *MakeLine({1, 2}, {3, 4});
  SegmentFields fields = SegmentFieldsOf(line, 0);
  fields.endX = QStringLiteral("-7.25");
  // Text that is no number counts as 0 and does not refuse the edit, so the end's y becomes 0.0
  // below.
  fields.endY = QStringLiteral("abc");
  ASSERT_EQ(ApplySegmentFields(line, fields), SegmentEdit::Applied);
  // The start was written with no decimals and read back; 1 and 2 are whole numbers, so nothing is
  // lost.
  EXPECT_EQ(line.m_ptStart, CDoublePoint(1, 2));
  EXPECT_EQ(line.m_ptEnd, CDoublePoint(-7.25, 0.0));
}

TEST(MotionParameterDialog, LineShowsPointsOnlyAndRefusedRadiusKeepsItOpen) {
  testsupport::ScriptedDialogs dialogs;
  auto line = MakeLine({1, 2}, {3, 4});
  // The dialog works on the object behind the pointer, so the line has to outlive it; the line is
  // declared first and therefore destroyed last.
  CMotionParameter lineDialog(line.get(), 1);
  lineDialog.show();
  // The controls are found by object name, which is their id written in decimal.
  auto edit = [](QWidget& dialog, int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); };
  EXPECT_TRUE(edit(lineDialog, IDC_PAR_END_X)->isVisible());
  EXPECT_FALSE(edit(lineDialog, IDC_PAR_RADIUS)->isVisible());
  EXPECT_EQ(edit(lineDialog, IDC_PAR_START_Y)->text(), QStringLiteral("2.0"));
  // The coloured frames go round the point fields, inside their groups.
  for (QLineEdit* field : {lineDialog.m_editStartX, lineDialog.m_editEndY}) {
    // The fields sit inside group boxes, so their position is mapped to dialog coordinates before
    // it is compared with the frame.
    const QRect inDialog(field->mapTo(&lineDialog, QPoint(0, 0)), field->size());
    EXPECT_TRUE(lineDialog.FieldFrame(field, field).contains(inDialog));
  }
  edit(lineDialog, IDC_PAR_END_X)->setText(QStringLiteral("30"));
  lineDialog.accept();
  EXPECT_EQ(lineDialog.result(), QDialog::Accepted);
  // Only the end's x was edited; y keeps its 4.
  EXPECT_EQ(line->m_ptEnd, CDoublePoint(30, 4));

  CDrawObj arc = Arc(DRAWOBJ_ARC_CW, 0.0f, -90.0f);
  CMotionParameter arcDialog(&arc, 2);
  arcDialog.show();
  EXPECT_FALSE(edit(arcDialog, IDC_PAR_START_X)->isVisible());
  edit(arcDialog, IDC_PAR_RADIUS)->setText(QStringLiteral("0"));
  arcDialog.accept();
  // A refused radius leaves the dialog open with one message recorded, and the arc keeps its
  // radius of 10.
  EXPECT_TRUE(arcDialog.isVisible());
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(arc.m_dRadius, 10.0);
}
