#pragma once
// The axis configuration the motion designer reads from the controller: the
// reply of the worker's axis query (items "command;answer": "S", for WXP
// "IA1", "IA2", ..., then the factors "..P3R" and positions "..P20R" of the
// two axes), parsed into axis names, factors, number format and start point;
// and the built-in lists used when no controller answers.
//
// A reply that lacks an item gives that item's built-in value (factor 1,
// position 0), and a reply without axis names gives the family's built-in
// names, so the designer always comes up usable.

#include <QPoint>
#include <QString>
#include <QStringList>

namespace motiondesigner {

struct AxisConfig {
  int axisCount = 0;           // the "S" answer as a signed 8-bit number
  QStringList axisNames;       // the entries of both axis boxes
  double factorX = 1.0;
  double factorY = 1.0;
  int decimals = 0;            // digits after the point of the Y factor's answer
  QPoint origin;               // the axes' positions, world units
  bool interpolation = false;  // WXP: arcs and interpolated lines
  bool usedDefaults = false;   // an item or the names came from the built-in list
};

// The family's built-in reply.
QStringList BuiltInAxisList(int family);

// The text of item index after its first ";" (empty when it has none).
QString ItemAnswer(const QString& item);

// The reply parsed for the family; an empty list parses the built-in one.
AxisConfig ParseAxisConfig(const QStringList& items, int family);

// Leading number of a controller answer: blanks, sign and digits as far as
// they go ("2 IO" gives 2); no number gives 0. The integer form saturates.
int LeadingInteger(const QString& text);
double LeadingNumber(const QString& text);

// Digits after the first "." of a number's text (0 without one), at most 15.
int DecimalsOf(const QString& text);

}  // namespace motiondesigner
