#pragma once
// CMotionParameter (dialog 174): the exact values of one path element, a
// line's start and end or an arc's centre, radius, start angle and sweep.
// OK writes them into the element; the arithmetic is SegmentFields /
// ApplySegmentFields, usable without the dialog.

#include "motiondesigner/DrawObj.h"

#include <QDialog>
#include <QRect>
#include <QString>

#include <array>

class QLabel;
class QGroupBox;
class QLineEdit;

namespace motiondesigner {

// The texts of the dialog's fields.
struct SegmentFields {
  QString radius, startAngle, sweep, centreX, centreY;
  QString startX, startY, endX, endY;
};

// The element's values in the number format "%0.<decimals>f"; the start
// angle shown in [0, 360).
SegmentFields SegmentFieldsOf(const CDrawObj& object, int decimals);

enum class SegmentEdit { Applied, RadiusRefused, NotEditable };

// Writes the fields into the element (a text that is no number reads as 0).
// A line takes its points. An arc takes centre, radius, the start angle
// brought into [0, 360) and the sweep with the sign of its type (clockwise
// arcs 0 or less, counter-clockwise 0 or more); its points follow from
// them. A radius of 0 or less is refused, and elements of other types are
// left alone; both leave the element unchanged.
SegmentEdit ApplySegmentFields(CDrawObj& object, const SegmentFields& fields);

class CMotionParameter : public QDialog {
  Q_OBJECT
 public:
  // The element is edited in place on OK; decimals give the number format.
  CMotionParameter(CDrawObj* object, int decimals, QWidget* parent = nullptr);

  void accept() override;
  // The outer coloured frame around first..last, in the dialog's own
  // coordinates (the point fields sit inside their group boxes).
  QRect FieldFrame(const QWidget* first, const QWidget* last) const;

  QLineEdit* m_editRadius = nullptr;      // 1385
  QLineEdit* m_editStartAngle = nullptr;  // 1386
  QLineEdit* m_editSweep = nullptr;       // 1387
  QLineEdit* m_editCentreX = nullptr;     // 1395
  QLineEdit* m_editCentreY = nullptr;     // 1396
  QLineEdit* m_editStartX = nullptr;      // 1397
  QLineEdit* m_editStartY = nullptr;      // 1398
  QLineEdit* m_editEndX = nullptr;        // 1399
  QLineEdit* m_editEndY = nullptr;        // 1400

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SegmentFields fields() const;

  CDrawObj* m_pObj;
  QLabel* m_stcPicture = nullptr;  // 1388
};

}  // namespace motiondesigner
