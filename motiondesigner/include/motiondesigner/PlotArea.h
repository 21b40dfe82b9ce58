#pragma once
// CPlotArea: the plot surface the motion designer and the position plot
// embed. It owns no window: it is the plot rectangle in its owner's pixels
// plus the state that maps world units onto a grid of 50 x 25 pixel cells,
// paints grid, axes, labels and content, and follows the mouse events the
// owner passes on. The arithmetic lives in PlotMath.h.
//
// Two modes: curve mode (m_bCurveMode) draws up to ten curves of points;
// drawing-object mode draws the motion path (m_pObjects), its start and end
// crosses, the selection overlay and the rubber band. The owner's kind is a
// setting given to Create; the motion designer also tells its current tool
// through m_ownerTool.
//
// Painting: the owner calls Draw(false) after a change (it recomputes the
// scale and asks the owner to repaint the plot rectangle); the owner's
// paint event calls Paint, which draws the whole plot in one pass (the
// widget's backing store keeps it flicker-free).

#include "motiondesigner/DoublePoint.h"
#include "motiondesigner/DrawObj.h"
#include "motiondesigner/PlotMath.h"
#include "platform/Colors.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <Qt>

#include <array>
#include <functional>

class QPainter;
class QWidget;

namespace motiondesigner {

enum class PlotOwnerKind { None, MotionDesigner, PositionPlot };

// Mouse flags as the owners pass them on.
inline constexpr unsigned MK_LBUTTON = 0x0001;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// The motion designer's tools that the plot area tells apart.
inline constexpr int TOOL_SELECT = 0;
inline constexpr int TOOL_ZOOM = 1;
inline constexpr int TOOL_MOVE = 2;

// Marks of the selected element, written by the motion designer.
struct SelectionOverlay {
  QRect rcStart;
  QRect rcEnd;
  QRect rcCentre;
  bool bArc = false;
  float fStartAngle = 0.0f;
  float fSweep = 0.0f;
  CDoublePoint ptCentre;
  double dRadius = 0.0;
};

inline constexpr int kCurveCount = 10;

class CPlotArea {
 public:
  CPlotArea();

  // The plot rectangle (left, top, width, height) in owner pixels; runs
  // Draw(false). Always true.
  bool Create(int left, int top, int width, int height, QWidget* owner, PlotOwnerKind kind);
  // A new rectangle; false before Create. Does not draw.
  bool SetArea(int left, int top, int right, int bottom);
  // Recomputes the scale; unless scaleOnly, computes the origin pixel and
  // asks the owner to repaint the plot rectangle.
  void Draw(bool scaleOnly);
  // Paints the whole plot.
  void Paint(QPainter& painter);

  CDoublePoint PixelToWorld(double px, double py) const;
  CDoublePoint PixelToWorld(int px, int py) const;
  QPoint WorldToPixel(double x, double y) const;
  QPoint WorldToPixel(CDoublePoint world) const { return WorldToPixel(world.x, world.y); }
  QPoint WorldToPixel(int x, int y) const { return WorldToPixel(double(x), double(y)); }

  // New steps, with the world point under the pointer kept under it (the
  // wheel zoom of both owners). Does not repaint.
  void ZoomKeeping(QPoint pointer, double stepX, double stepY);

  // Mouse events from the owner.
  void SetDragOrigin(unsigned flags, int x, int y);
  void OnLButtonUp(unsigned flags, int x, int y);
  bool OnMouseMove(unsigned flags, int x, int y);
  // Sets the plot's cursor on the owner and returns false, or returns true
  // when the owner is to set its own.
  bool OnSetCursor();

  bool IsCreated() const { return m_bCreated; }
  // Inside the plot rectangle.
  bool Contains(QPoint point) const { return m_bCreated && m_rcPlot.contains(point); }
  PlotFrame Frame() const;
  PlotScale Scale() const;
  // The pixel of the last element's end point, of the origin when the path
  // is empty.
  QPoint PathEndPixel() const;

  QPoint m_ptDragOrigin;
  QPointer<QWidget> m_pOwner;
  PlotOwnerKind m_ownerKind = PlotOwnerKind::None;
  std::function<int()> m_ownerTool;             // the designer's current tool
  const DrawObjList* m_pObjects = nullptr;      // the designer's document, null: none
  bool m_bHoverCross = false;
  std::array<QVector<CDoublePoint>, kCurveCount> m_aCurve;
  std::array<platform::COLORREF, kCurveCount> m_crCurve;
  int m_nCols = 1;
  int m_nRows = 1;
  double m_dStepX = 2000.0;
  double m_dStepY = 1000.0;
  int m_nAxisRow = 1;
  int m_nAxisCol = 1;
  double m_dUnitX = 1.0;
  double m_dUnitY = 1.0;
  double m_dWorldPerPixelX = 0.0;
  double m_dWorldPerPixelY = 0.0;
  QRect m_rcPlot;
  QRect m_rcMark;
  int m_nOffsetY = 0;
  int m_nOffsetX = 33;
  bool m_bCurveMode = true;
  QPoint m_ptRubberStart;
  QPoint m_ptRubberEnd;
  QPoint m_ptOrigin;    // world units: the drawing's start point
  QPoint m_ptOriginPx;  // its pixel, computed by Draw in drawing-object mode
  bool m_bRubberBand = false;
  bool m_bShowSelection = false;
  int m_nCursor = 0;  // 0 none, 1 open hand, 2 closed hand
  SelectionOverlay m_sel;
  // The application's horizontal display scale (label font size).
  double m_dFontScale = 1.0;

  // The point marker of an element drawn with pen 0..2: a small circle in
  // that pen's colour filled with colour 0, as an image to stamp at
  // (px - 2, py - 2). Drawn once per paint and colour set, not per point.
  const QImage& MarkerStamp(int pen) const;

 private:
  void updateScale();
  void paintGrid(QPainter& painter);
  void paintCurves(QPainter& painter);
  void paintObjects(QPainter& painter);
  void paintSelection(QPainter& painter);
  void repaintOwner();
  bool m_bCreated = false;
  mutable std::array<QImage, 3> m_markerStamps;
  mutable std::array<platform::COLORREF, 4> m_stampColours{};
};

}  // namespace motiondesigner
