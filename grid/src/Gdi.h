#pragma once
// Pixel-exact drawing and text helpers for the grid's cells: fills and lines
// over the pixels a rectangle covers, and text laid out by the cells' format
// flags.

#include "grid/GridTypes.h"

#include <QFontMetrics>

class QPainter;

namespace grid::gdi {

void FillSolidRect(QPainter& dc, const CRect& rect, COLORREF colour);
// A one-pixel frame just inside the rectangle.
void FrameRect(QPainter& dc, const CRect& rect, COLORREF colour);
// Horizontal line at y over [x1, x2), vertical line at x over [y1, y2).
void HLine(QPainter& dc, int x1, int x2, int y, COLORREF colour);
void VLine(QPainter& dc, int x, int y1, int y2, COLORREF colour);
// Raised frame of a fixed cell, drawn on its inclusive bounds.
void DrawRaisedFrame(QPainter& dc, const CRect& rect);
// Sunken inner edge over the pixels the rectangle covers.
void DrawSunkenInnerEdge(QPainter& dc, const CRect& rect);

// Text as the cell formats want it: alignment, single line or word wrap, an
// ellipsis where single-line text is cut, clipped to the rectangle, whole
// lines only for multi-line text. A vertical font writes bottom to top.
void DrawText(QPainter& dc, const QString& text, const CRect& rect, unsigned format,
              bool verticalFont = false);
// Size of text laid out within the given width by the format flags.
QSize CalcTextRect(const QFontMetrics& metrics, const QString& text, int width, unsigned format);
// Width and height of text written on one line.
QSize TextExtent(const QFontMetrics& metrics, const QString& text);

// Scroll-bar thickness of the application's style.
int SystemScrollBarExtent();

}  // namespace grid::gdi
