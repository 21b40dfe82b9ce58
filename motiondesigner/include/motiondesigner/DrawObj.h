#pragma once
// One element of a motion path: a straight line or a circular arc in the
// plane of two axes, in world units. Angles are degrees counter-clockwise
// from +x; a negative sweep runs clockwise. Both arc types are drawn,
// stored and generated alike; the sign of the sweep gives the direction.

#include "motiondesigner/DoublePoint.h"

#include <memory>
#include <vector>

class QPainter;

namespace motiondesigner {

class CPlotArea;

inline constexpr int DRAWOBJ_LINE = 1;
inline constexpr int DRAWOBJ_ARC_CW = 2;
inline constexpr int DRAWOBJ_ARC_CCW = 3;

inline constexpr int DRAWATTR_DRAWN = 0;    // an element of the path
inline constexpr int DRAWATTR_PENUP = 1;    // a pen-up move of an HPGL drawing
inline constexpr int DRAWATTR_CONNECT = 2;  // a connecting line of a DXF drawing

class CDrawObj {
 public:
  // The fields of a loaded element come from the file; a line's arc fields
  // stay zero.
  CDrawObj() = default;
  // A drawn element from start to end; the creator sets the type (and an
  // arc's centre, radius and angles).
  CDrawObj(CDoublePoint start, CDoublePoint end) : m_ptStart(start), m_ptEnd(end) {}

  bool IsArc() const { return m_nType == DRAWOBJ_ARC_CW || m_nType == DRAWOBJ_ARC_CCW; }

  // Draws the element on its plot area's scale (m_pPlot must be set): the
  // pen by the attribute (an attribute outside 0..2 draws with pen 0), the
  // point markers filled with the first colour. False without a painter.
  bool Draw(QPainter* painter) const;

  int m_nType = 0;
  CDoublePoint m_ptStart;
  CDoublePoint m_ptEnd;
  const CPlotArea* m_pPlot = nullptr;  // not stored
  int m_nAttribute = DRAWATTR_DRAWN;
  CDoublePoint m_ptCentre;
  double m_dRadius = 0.0;
  float m_fStartAngle = 0.0f;
  float m_fSweep = 0.0f;
};

using DrawObjList = std::vector<std::unique_ptr<CDrawObj>>;

// A drawn line from start to end.
std::unique_ptr<CDrawObj> MakeLine(CDoublePoint start, CDoublePoint end, int attribute = DRAWATTR_DRAWN);

// Degrees per radian.
inline constexpr double kDegreesPerRadian = 57.29577951;

}  // namespace motiondesigner
