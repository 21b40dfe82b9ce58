/*
 * Creates line elements and paints one path element on the plot. Draw takes colours, marker stamps
 * and the conversion to pixels from the CPlotArea behind m_pPlot, and paints nothing while that
 * pointer or the painter is null.
 */
#include "motiondesigner/DrawObj.h"

#include "motiondesigner/PlotArea.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace motiondesigner {

std::unique_ptr<CDrawObj> MakeLine(CDoublePoint start, CDoublePoint end, int attribute) {
  auto line = std::make_unique<CDrawObj>(start, end);
  line->m_nType = DRAWOBJ_LINE;
  line->m_nAttribute = attribute;
  return line;
}

bool CDrawObj::Draw(QPainter* painter) const {
  if (!painter || !m_pPlot) return false;
  const CPlotArea& plot = *m_pPlot;
  // Attributes the tools never make (a file may hold any) draw with pen 0.
  const int pen = (m_nAttribute >= 0 && m_nAttribute <= 2) ? m_nAttribute : 0;
  painter->setPen(QPen(platform::fromColorRef(plot.m_crCurve[pen]), 1));
  painter->setBrush(platform::fromColorRef(plot.m_crCurve[0]));
  const QImage& stamp = plot.MarkerStamp(pen);
  auto marker = [&](QPoint p) { painter->drawImage(QPoint(p.x() - 2, p.y() - 2), stamp); };

  if (m_nType == DRAWOBJ_LINE) {
    const QPoint start = plot.WorldToPixel(m_ptStart);
    const QPoint end = plot.WorldToPixel(m_ptEnd);
    marker(start);
    painter->drawLine(start, end);
    marker(end);
  } else if (IsArc()) {
    const QPoint start = plot.WorldToPixel(m_ptStart);
    // Only the Y scale sets the radius, so the arc stays a circle on screen: radius 1000 at unit 1
    // and 40 world units per pixel gives 25 pixels.
    const int radius = SaturatePixel(m_dRadius / UsableUnit(plot.m_dUnitY) / plot.Scale().worldPerPixelY);
    marker(start);
    const QPoint centre = plot.WorldToPixel(m_ptCentre);
    const double startRad = double(m_fStartAngle) / kDegreesPerRadian;
    // The straight piece from the start point to the arc's beginning (empty
    // or a pixel long for a consistent arc), then the arc.
    const QPointF arcStart(centre.x() + radius * std::cos(startRad), centre.y() - radius * std::sin(startRad));
    if (std::isfinite(arcStart.x()) && std::isfinite(arcStart.y())) painter->drawLine(QPointF(start), arcStart);
    painter->setBrush(Qt::NoBrush);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius);
    // Qt counts arc angles in sixteenths of a degree, so 90 becomes 1440. The clamp keeps the cast
    // to int defined.
    const auto sixteenths = [](float degrees) {
      const double value = double(degrees) * 16.0;
      return std::isfinite(value) ? int(std::clamp(value, -1e9, 1e9)) : 0;
    };
    // A positive sweep runs counter-clockwise in Qt, so the sign of m_fSweep alone carries the
    // direction.
    if (radius > 0) painter->drawArc(box, sixteenths(m_fStartAngle), sixteenths(m_fSweep));
  }
  painter->setBrush(Qt::NoBrush);
  return true;
}

}  // namespace motiondesigner
