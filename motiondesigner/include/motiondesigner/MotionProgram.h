#pragma once
// Turning a motion path into motion program text for a controller family.
// Plain functions: the designer hands them its axis names, number format and
// interpolation flag and opens the result as a new program document.

#include "motiondesigner/DrawObj.h"

#include <QString>
#include <QStringList>

namespace motiondesigner {

// Segment kinds.
inline constexpr int SEG_START_POSITION = 0;  // the path's start, absolute
inline constexpr int SEG_LINE = 1;            // a line, relative
inline constexpr int SEG_ARC = 2;             // an arc

// What a segment's text depends on.
struct SegmentContext {
  int family = 0;          // CONTROLLER_ZRB_YKD 0, CONTROLLER_QTV 1, CONTROLLER_WXP 2
  QString axisX;           // "1" or, for WXP, "module.axis"
  QString axisY;
  int decimals = 0;        // digits after the point
};

// The text of one segment: kinds 0 and 1 take a and b as X and Y values,
// kind 2 (or more) a as radius, b as start angle and the sweep. For WXP the
// axis names must hold a module part ("1.2"); AxisHasModule tells.
QString FormatSegment(const SegmentContext& context, double a, double b, int kind, double sweep);

// A WXP axis name is "module.axis": a "." with text on both sides.
bool AxisHasModule(const QString& axis);

struct GenerateInput {
  SegmentContext context;
  bool interpolation = false;  // arcs and interpolated lines (WXP)
  const DrawObjList* elements = nullptr;
  QString title;  // the document's title
};

struct GeneratedProgram {
  bool ok = false;
  QStringList lines;    // the hand-over array: one line per element (QTV,
                        // ZRB/YKD) or the whole program in one (WXP)
  QString name;         // the program's name
  QString badAxis;      // WXP: the axis name without a module part
};

GeneratedProgram GenerateProgram(const GenerateInput& input);

// The program name of a document title: a trailing ".mcf" (any case) removed.
QString ProgramNameOf(const QString& title);

}  // namespace motiondesigner
