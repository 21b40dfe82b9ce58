/*
 * Lines and fills here are filled rectangles, so a pen's width plays no part and a colour covers
 * exactly the pixels asked for. The frame functions are built from HLine and VLine, whose far ends
 * are exclusive. Text passes through normaliseBreaks for its line ends and qtFlags for its DT_
 * bits both in DrawText and in CalcTextRect, so what is measured is laid out like what is drawn.
 */
#include "Gdi.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace grid::gdi {

namespace {

// Line breaks as the text engine wants them: CR LF and lone CR become LF.
QString normaliseBreaks(const QString& text) {
  if (!text.contains(QLatin1Char('\r'))) return text;
  QString result = text;
  // CR LF has to go first. With lone CR replaced first, "a\r\nb" would come out with two breaks
  // and gain an empty line.
  result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

bool isSingleLine(unsigned format) { return format & DT_SINGLELINE; }

int qtFlags(unsigned format) {
  int flags = 0;
  // DT_RIGHT wins where both DT_RIGHT and DT_CENTER are set; with neither, the text is
  // left-aligned.
  if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else
    flags |= Qt::AlignLeft;
  // Vertical placement applies to single lines only; more lines start at the top.
  if (isSingleLine(format)) {
    flags |= Qt::TextSingleLine;
    if (format & DT_BOTTOM)
      flags |= Qt::AlignBottom;
    else if (format & DT_VCENTER)
      flags |= Qt::AlignVCenter;
    else
      flags |= Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  }
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  return flags;
}

}  // namespace

void FillSolidRect(QPainter& dc, const CRect& rect, COLORREF colour) {
  if (rect.IsRectEmpty()) return;
  dc.fillRect(rect.toQRect(), toQColor(colour));
}

void FrameRect(QPainter& dc, const CRect& rect, COLORREF colour) {
  if (rect.IsRectEmpty()) return;
  HLine(dc, rect.left, rect.right, rect.top, colour);
  HLine(dc, rect.left, rect.right, rect.bottom - 1, colour);
  VLine(dc, rect.left, rect.top, rect.bottom, colour);
  VLine(dc, rect.right - 1, rect.top, rect.bottom, colour);
}

void HLine(QPainter& dc, int x1, int x2, int y, COLORREF colour) {
  // The ends may come in either order. From 5 to 9 the pixels 5 to 8 are filled; equal ends draw
  // nothing.
  if (x2 < x1) std::swap(x1, x2);
  if (x2 > x1) dc.fillRect(QRect(x1, y, x2 - x1, 1), toQColor(colour));
}

void VLine(QPainter& dc, int x, int y1, int y2, COLORREF colour) {
  if (y2 < y1) std::swap(y1, y2);
  if (y2 > y1) dc.fillRect(QRect(x, y1, 1, y2 - y1), toQColor(colour));
}

void DrawRaisedFrame(QPainter& dc, const CRect& rect) {
  const COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT);
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  // Light along the top (right to left) and down the left side; dark down the
  // right side and back along the bottom.
  HLine(dc, rect.left, rect.right + 1, rect.top, light);
  VLine(dc, rect.left, rect.top, rect.bottom, light);
  // Drawn after the light top line, whose last pixel lies in this column, so the top right corner
  // ends up dark.
  VLine(dc, rect.right, rect.top, rect.bottom, dark);
  HLine(dc, rect.left + 1, rect.right + 1, rect.bottom, dark);
}

void DrawSunkenInnerEdge(QPainter& dc, const CRect& rect) {
  if (rect.IsRectEmpty()) return;
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  const COLORREF light = GetSysColor(COLOR_3DLIGHT);
  // Both dark lines stop one pixel short, which leaves the top right and bottom left corners to
  // the light lines.
  HLine(dc, rect.left, rect.right - 1, rect.top, dark);
  VLine(dc, rect.left, rect.top, rect.bottom - 1, dark);
  HLine(dc, rect.left, rect.right, rect.bottom - 1, light);
  VLine(dc, rect.right - 1, rect.top, rect.bottom, light);
}

void DrawText(QPainter& dc, const QString& text, const CRect& rect, unsigned format,
              bool verticalFont) {
  if (rect.IsRectEmpty() || text.isEmpty()) return;
  QRect box = rect.toQRect();
  QString shown = normaliseBreaks(text);
  const QFontMetrics metrics = dc.fontMetrics();
  dc.save();
  if (verticalFont) {
    // Written upwards: lay the text out in a box turned by a quarter.
    dc.translate(box.left(), box.bottom() + 1);
    // After the turn x runs upwards from the bottom edge. The height of the rectangle becomes the
    // length of a line, and the ellipsis below is measured against that length.
    dc.rotate(-90);
    box = QRect(0, 0, box.height(), box.width());
  }
  if (isSingleLine(format)) {
    if (format & DT_END_ELLIPSIS) {
      shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
      shown = metrics.elidedText(shown, Qt::ElideRight, box.width());
    }
  } else {
    // A partly visible last line is left out.
    const int lines = std::max(1, box.height() / std::max(1, metrics.lineSpacing()));
    // A box 50 high with lines of 15 keeps 3 lines, 45 pixels. A box lower than one line still
    // shows one, cut at the box's own height.
    box.setHeight(std::min(box.height(), lines * metrics.lineSpacing()));
  }
  dc.setClipRect(box, Qt::IntersectClip);
  dc.drawText(box, qtFlags(format), shown);
  dc.restore();
}

QSize CalcTextRect(const QFontMetrics& metrics, const QString& text, int width, unsigned format) {
  const QString shown = normaliseBreaks(text);
  if (isSingleLine(format)) return TextExtent(metrics, shown);
  // The box has no height to align in, so the vertical alignment bits are masked out. A width
  // below 1 is raised to 1.
  const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(width, 1), 0),
                                            qtFlags(format) & ~Qt::AlignVertical_Mask, shown);
  return bounds.size();
}

QSize TextExtent(const QFontMetrics& metrics, const QString& text) {
  return {metrics.horizontalAdvance(text), metrics.height()};
}

int SystemScrollBarExtent() {
  // Widget styles need a QApplication; under a plain core or GUI application the fixed value below
  // is used.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()); app != nullptr) {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  }
  return 16;
}

}  // namespace grid::gdi
