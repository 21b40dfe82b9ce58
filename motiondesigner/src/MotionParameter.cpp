/*
 * Shows the geometry of one path element in a dialog and writes the edited numbers back.
 * SegmentFieldsOf formats the element into texts, the dialog puts them into edit fields, and on OK
 * accept collects them with fields() and passes them to ApplySegmentFields, which checks and
 * stores them. The element changes only on that last step, so Cancel leaves it as it was. Lines
 * are edited by their two points, arcs by radius, angles and centre, from which the end points
 * follow.
 */
#include "motiondesigner/MotionParameter.h"

#include "motiondesigner/AxisConfig.h"
#include "motiondesigner/MotionIds.h"
#include "motiondesigner/PathEdit.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace motiondesigner {
namespace {

// Fixed notation with a point as separator, the form LeadingNumber reads back: 12.3456 with 2
// decimals gives "12.35".
QString Format(double value, int decimals) { return QString::asprintf("%0.*f", decimals, value); }

QLineEdit* NumberEdit(QWidget* parent, int id, const QString& text, const QString& name) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::number(id));
  edit->setAccessibleName(name);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

QLabel* Label(QWidget* parent, int id, unsigned text) {
  auto* label = new QLabel(platform::LoadResString(text), parent);
  label->setObjectName(QString::number(id));
  return label;
}

// The picture of the element type: the element with its start (green),
// end (red) and, for an arc, its centre (blue) marked as on the plot.
QPixmap ElementPicture(int type) {
  QPixmap picture(120, 120);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  auto mark = [&](QPointF p, QColor colour) {
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawEllipse(p, 4, 4);
  };
  painter.setPen(QPen(QColor(0, 198, 255), 2));
  if (type == DRAWOBJ_ARC_CW || type == DRAWOBJ_ARC_CCW) {
    const QRectF circle(20, 20, 80, 80);
    // Screen y runs downwards: a clockwise arc from 180 to 90 degrees.
    const bool clockwise = type == DRAWOBJ_ARC_CW;
    // Qt measures from three o'clock, counter-clockwise positive. The clockwise arc runs from the
    // left (20, 60) by -90 degrees to the top (60, 20), the other from the right (100, 60) by +90
    // to the same top, so both share the end mark.
    painter.drawArc(circle, clockwise ? 180 * 16 : 0, clockwise ? -90 * 16 : 90 * 16);
    mark(QPointF(60, 60), QColor(0, 0, 255));
    mark(clockwise ? QPointF(20, 60) : QPointF(100, 60), QColor(0, 255, 0));
    mark(QPointF(60, 20), QColor(255, 0, 0));
  } else {
    painter.drawLine(QPointF(20, 100), QPointF(100, 20));
    mark(QPointF(20, 100), QColor(0, 255, 0));
    mark(QPointF(100, 20), QColor(255, 0, 0));
  }
  return picture;
}

}  // namespace

SegmentFields SegmentFieldsOf(const CDrawObj& object, int decimals) {
  SegmentFields fields;
  fields.radius = Format(object.m_dRadius, decimals);
  // Only the start angle is normalised; the sweep keeps its sign, which tells the direction.
  fields.startAngle = Format(NormaliseAngle(object.m_fStartAngle), decimals);
  fields.sweep = Format(object.m_fSweep, decimals);
  fields.centreX = Format(object.m_ptCentre.x, decimals);
  fields.centreY = Format(object.m_ptCentre.y, decimals);
  fields.startX = Format(object.m_ptStart.x, decimals);
  fields.startY = Format(object.m_ptStart.y, decimals);
  fields.endX = Format(object.m_ptEnd.x, decimals);
  fields.endY = Format(object.m_ptEnd.y, decimals);
  return fields;
}

// Every check comes before the first assignment of its branch, so a result other than Applied
// leaves the object unchanged. Text without a leading number counts as 0.
SegmentEdit ApplySegmentFields(CDrawObj& object, const SegmentFields& fields) {
  if (object.m_nType == DRAWOBJ_LINE) {
    object.m_ptStart = {LeadingNumber(fields.startX), LeadingNumber(fields.startY)};
    object.m_ptEnd = {LeadingNumber(fields.endX), LeadingNumber(fields.endY)};
    return SegmentEdit::Applied;
  }
  if (!object.IsArc()) return SegmentEdit::NotEditable;
  const double radius = LeadingNumber(fields.radius);
  // Written as a negated comparison so that NaN would be refused as well; an empty field reads as
  // 0 and is refused too.
  if (!(radius > 0.0)) return SegmentEdit::RadiusRefused;
  float sweep = float(LeadingNumber(fields.sweep));
  // The element type fixes the direction and the typed sign gives way: 90 entered for a clockwise
  // arc is stored as -90.
  if ((object.m_nType == DRAWOBJ_ARC_CW && sweep > 0.0f) || (object.m_nType == DRAWOBJ_ARC_CCW && sweep < 0.0f)) {
    sweep = -sweep;
  }
  object.m_dRadius = radius;
  object.m_fStartAngle = float(NormaliseAngle(LeadingNumber(fields.startAngle)));
  object.m_fSweep = sweep;
  object.m_ptCentre = {LeadingNumber(fields.centreX), LeadingNumber(fields.centreY)};
  // The end points of an arc are derived, and the start and end texts are ignored, so points,
  // centre and radius stay consistent. A start angle of 30 with a sweep of 90 puts the end at 120
  // degrees.
  object.m_ptStart = PointOnCircle(object.m_ptCentre, radius, object.m_fStartAngle);
  object.m_ptEnd = PointOnCircle(object.m_ptCentre, radius, double(object.m_fStartAngle + object.m_fSweep));
  return SegmentEdit::Applied;
}

// Keeps the pointer and writes through it in accept, so object must not be null and must outlive
// the dialog.
CMotionParameter::CMotionParameter(CDrawObj* object, int decimals, QWidget* parent)
    : QDialog(parent), m_pObj(object) {
  setObjectName(QString::number(IDD_MOTION_PARAMETER));
  const SegmentFields values = SegmentFieldsOf(*object, decimals);
  // Any type other than the two arcs gets the line layout; whether it can be edited is decided
  // later by ApplySegmentFields.
  const bool line = object->m_nType != DRAWOBJ_ARC_CW && object->m_nType != DRAWOBJ_ARC_CCW;
  setWindowTitle(platform::LoadResString(object->m_nType == DRAWOBJ_ARC_CW    ? IDS_PAR_CAPTION_CW
                                         : object->m_nType == DRAWOBJ_ARC_CCW ? IDS_PAR_CAPTION_CCW
                                                                              : IDS_PAR_CAPTION_LINE));
  m_stcPicture = new QLabel(this);
  m_stcPicture->setObjectName(QString::number(IDC_PAR_PICTURE));
  m_stcPicture->setPixmap(ElementPicture(object->m_nType));

  // All nine fields are created for every type, so fields() can read them without null checks. The
  // ones not shown keep their formatted values.
  m_editRadius = NumberEdit(this, IDC_PAR_RADIUS, values.radius, QStringLiteral("Radius"));
  m_editStartAngle = NumberEdit(this, IDC_PAR_START_ANGLE, values.startAngle, QStringLiteral("Start angle"));
  m_editSweep = NumberEdit(this, IDC_PAR_SWEEP, values.sweep, QStringLiteral("Sweep"));
  m_editCentreX = NumberEdit(this, IDC_PAR_CENTRE_X, values.centreX, QStringLiteral("Centre X"));
  m_editCentreY = NumberEdit(this, IDC_PAR_CENTRE_Y, values.centreY, QStringLiteral("Centre Y"));
  m_editStartX = NumberEdit(this, IDC_PAR_START_X, values.startX, QStringLiteral("Start X"));
  m_editStartY = NumberEdit(this, IDC_PAR_START_Y, values.startY, QStringLiteral("Start Y"));
  m_editEndX = NumberEdit(this, IDC_PAR_END_X, values.endX, QStringLiteral("End X"));
  m_editEndY = NumberEdit(this, IDC_PAR_END_Y, values.endY, QStringLiteral("End Y"));

  // The captions are addressed as offsets from IDS_PAR_RADIUS: +1 start angle, +2 sweep, +3 start,
  // +4 end, +5 centre. Their ids must stay consecutive in this order.
  auto* startGroup = new QGroupBox(platform::LoadResString(IDS_PAR_RADIUS + 3), this);
  startGroup->setObjectName(QString::number(IDC_PAR_START_GROUP));
  auto* startLayout = new QVBoxLayout(startGroup);
  startLayout->addWidget(m_editStartX);
  startLayout->addWidget(m_editStartY);
  auto* endGroup = new QGroupBox(platform::LoadResString(IDS_PAR_RADIUS + 4), this);
  endGroup->setObjectName(QString::number(IDC_PAR_END_GROUP));
  auto* endLayout = new QVBoxLayout(endGroup);
  endLayout->addWidget(m_editEndX);
  endLayout->addWidget(m_editEndY);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(platform::LoadResString(IDS_PAR_CANCEL));
  // Goes to the override below, which can keep the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &CMotionParameter::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CMotionParameter::reject);

  auto* layout = new QGridLayout(this);
  layout->addWidget(m_stcPicture, 0, 0, 7, 1);
  if (line) {
    // A line shows its points only; the arc fields are left out.
    layout->addWidget(startGroup, 0, 1, 3, 1);
    layout->addWidget(endGroup, 3, 1, 3, 1);
    // These are children of the dialog but in no layout; without hiding they would appear unplaced
    // over the other controls.
    for (QWidget* widget : {static_cast<QWidget*>(m_editRadius), static_cast<QWidget*>(m_editStartAngle),
                            static_cast<QWidget*>(m_editSweep), static_cast<QWidget*>(m_editCentreX),
                            static_cast<QWidget*>(m_editCentreY)}) {
      widget->hide();
    }
  } else {
    layout->addWidget(Label(this, IDC_PAR_RADIUS_LABEL, IDS_PAR_RADIUS), 0, 1);
    layout->addWidget(m_editRadius, 1, 1);
    layout->addWidget(Label(this, IDC_PAR_START_LABEL, IDS_PAR_RADIUS + 1), 2, 1);
    layout->addWidget(m_editStartAngle, 3, 1);
    layout->addWidget(Label(this, IDC_PAR_SWEEP_LABEL, IDS_PAR_RADIUS + 2), 4, 1);
    layout->addWidget(m_editSweep, 5, 1);
    layout->addWidget(Label(this, IDC_PAR_CENTRE_LABEL, IDS_PAR_RADIUS + 5), 0, 2);
    layout->addWidget(m_editCentreX, 1, 2);
    layout->addWidget(m_editCentreY, 2, 2);
    // Hiding a group also makes the edits inside it invisible, which paintEvent relies on to skip
    // their frames.
    startGroup->hide();
    endGroup->hide();
  }
  layout->addWidget(buttons, 6, 1, 1, 2);
}

SegmentFields CMotionParameter::fields() const {
  // The values fill SegmentFields by position. All are texts, so the compiler would not notice two
  // swapped entries; keep the order equal to the declaration.
  return {m_editRadius->text(), m_editStartAngle->text(), m_editSweep->text(),
          m_editCentreX->text(), m_editCentreY->text(), m_editStartX->text(),
          m_editStartY->text(), m_editEndX->text(), m_editEndY->text()};
}

void CMotionParameter::accept() {
  switch (ApplySegmentFields(*m_pObj, fields())) {
    case SegmentEdit::RadiusRefused:
      // The dialog stays open after the message with the typed texts intact, so the radius can be
      // corrected.
      platform::AfxMessageBox(IDS_PAR_RADIUS_REFUSED, platform::MB_OK | platform::MB_ICONWARNING);
      return;
    case SegmentEdit::NotEditable:
      // Closes with the rejected result, so the caller does not take the element for changed.
      QDialog::reject();
      return;
    case SegmentEdit::Applied:
      QDialog::accept();
  }
}

QRect CMotionParameter::FieldFrame(const QWidget* first, const QWidget* last) const {
  // Mapped to dialog coordinates because the start and end edits sit inside group boxes, where
  // their own positions are relative to the group. The united rectangle grows by 4 pixels on each
  // side: 80 x 20 becomes 88 x 28.
  const auto inDialog = [this](const QWidget* widget) { return QRect(widget->mapTo(this, QPoint(0, 0)), widget->size()); };
  return inDialog(first).united(inDialog(last)).adjusted(-4, -4, 4, 4);
}

// Coloured double frames around the field groups, in the colours of the
// element's marks on the plot.
void CMotionParameter::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  auto frame = [&](const QWidget* first, const QWidget* last, QColor colour) {
    // Skips the fields hidden for this element type, so the one list of frames below serves both
    // layouts.
    if (!first->isVisible()) return;
    const QRect outer = FieldFrame(first, last);
    painter.setPen(colour);
    painter.drawRect(outer);
    // The second outline lies one pixel inside the first and makes the frame two pixels thick.
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
  };
  frame(m_editStartX, m_editStartY, QColor(0, 255, 0));
  frame(m_editEndX, m_editEndY, QColor(255, 0, 0));
  frame(m_editRadius, m_editRadius, QColor(204, 0, 0));
  frame(m_editStartAngle, m_editStartAngle, QColor(0, 255, 0));
  frame(m_editSweep, m_editSweep, QColor(255, 80, 80));
  frame(m_editCentreX, m_editCentreY, QColor(0, 0, 255));
}

}  // namespace motiondesigner
