/*
 * Shows the full text of a clipped title in a frameless window laid over it, and takes that window
 * away as soon as the user does anything else. Show measures the text, stores what the painting
 * and the hover test need, and grabs the mouse. From then on mouse and key events arrive here:
 * leaving the hover area, a press or a key hides the tip, and a copy of the event is posted to the
 * widget underneath or to the parent, so the tip does not swallow input.
 */
#include "grid/TitleTip.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

namespace grid {

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

CTitleTip::CTitleTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint),
      m_dblClickMs(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  // Losing the application's focus hides the tip.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == nullptr) Hide();
  });
}

CTitleTip::~CTitleTip() = default;

// The first non-null parent is kept: once created, later calls return true and ignore their
// argument. A null parent leaves the tip uncreated, and Show then does nothing.
bool CTitleTip::Create(QWidget* parentWnd) {
  if (m_bCreated) return true;
  m_pParentWnd = parentWnd;
  m_bCreated = parentWnd != nullptr;
  return m_bCreated;
}

void CTitleTip::Show(CRect rectTitle, const QString& text, int xoffset, const CRect* hoverRect, const LOGFONT* font,
                     COLORREF textClr, COLORREF backClr) {
  if (!m_bCreated && !Create(m_pParentWnd)) return;
  // A tip already on screen keeps its text and place; a new one needs Hide first.
  if (m_pParentWnd == nullptr || rectTitle.IsRectEmpty() || isVisible()) return;

  CRect hover = hoverRect != nullptr ? *hoverRect : rectTitle;
  hover.right++;
  hover.bottom++;
  if (QApplication::focusWidget() == nullptr) return;

  const QString shown = QLatin1Char(' ') + text + QLatin1Char(' ');
  const QFont shownFont = font != nullptr ? font->font : m_pParentWnd->font();
  const int width = QFontMetrics(shownFont).horizontalAdvance(shown);

  const QPoint origin = m_pParentWnd->mapToGlobal(QPoint(0, 0));
  QRect title = rectTitle.toQRect().translated(origin);
  QRect display = title;
  display.setLeft(title.left() + xoffset);
  // With title edges 100 and 199, xoffset 4 and a text width of 90, display runs from 104 to 198;
  // the limit is 199 - 4 = 195, so the tip shows. At width 87 it ends at 195 and no tip appears.
  display.setRight(display.left() + width + xoffset);
  // Only text that does not fit gets a tip.
  if (display.right() <= title.right() - xoffset) return;

  // Kept in screen coordinates because mouseMoveEvent compares it with the global position.
  m_rectHover = hover.toQRect().translated(origin);
  m_text = shown;
  m_font = shownFont;
  m_crText = textClr;
  m_crBack = backClr;
  setGeometry(display);
  show();
  raise();
  // Without the grab, moves outside the tip would not arrive here and leaving the hover area would
  // go unnoticed.
  grabMouse();
}

void CTitleTip::Hide() {
  if (!m_bCreated) return;
  if (QWidget::mouseGrabber() == this) releaseMouse();
  hide();
}

void CTitleTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor back =
      m_crBack != CLR_DEFAULT ? toQColor(m_crBack) : palette().color(QPalette::ToolTipBase);
  const QColor text =
      m_crText != CLR_DEFAULT ? toQColor(m_crText) : palette().color(QPalette::ToolTipText);
  painter.fillRect(rect(), back);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setFont(m_font);
  painter.setPen(text);
  painter.drawText(QPoint(1, 1 + QFontMetrics(m_font).ascent()), m_text);
}

QWidget* CTitleTip::WindowBelow(QPoint globalPos) const {
  QWidget* below = QApplication::widgetAt(globalPos);
  // The tip itself can still be what is found at the point; the parent stands in, so that an event
  // is not posted back to the tip.
  if (below == this) below = m_pParentWnd;
  return below;
}

void CTitleTip::mouseMoveEvent(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  if (m_rectHover.contains(global)) return;
  Hide();
  if (QWidget* below = WindowBelow(global)) {
    QCoreApplication::postEvent(below, new QMouseEvent(QEvent::MouseMove, below->mapFromGlobal(global), global,
                                                       Qt::NoButton, event->buttons(), event->modifiers()));
  }
}

void CTitleTip::ForwardPress(QMouseEvent* event) {
  bool doubleClick = false;
  if (event->button() == Qt::LeftButton) {
    const qint64 now = nowMs();
    // Double clicks are timed here, whichever event type arrived: with an interval of 400 ms, left
    // presses at 1000 and 1300 are 300 apart, so the second is forwarded as a double click. Other
    // buttons leave the stored time alone.
    doubleClick = m_lastLeftPress.has_value() && now - *m_lastLeftPress <= m_dblClickMs;
    m_lastLeftPress = now;
  }
  const QPoint global = event->globalPosition().toPoint();
  // Hiding comes before the lookup, so that widgetAt can find what the tip covered.
  Hide();
  QWidget* below = WindowBelow(global);
  if (below == nullptr) return;
  m_releaseTarget = below;
  const QEvent::Type type = doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
  QCoreApplication::postEvent(below, new QMouseEvent(type, below->mapFromGlobal(global), global, event->button(),
                                                     event->buttons(), event->modifiers()));
}

void CTitleTip::mousePressEvent(QMouseEvent* event) { ForwardPress(event); }

void CTitleTip::mouseDoubleClickEvent(QMouseEvent* event) { ForwardPress(event); }

void CTitleTip::mouseReleaseEvent(QMouseEvent* event) {
  // The release that belongs to a forwarded press goes where the press went.
  if (m_releaseTarget == nullptr) return;
  const QPoint global = event->globalPosition().toPoint();
  QCoreApplication::postEvent(m_releaseTarget,
                              new QMouseEvent(QEvent::MouseButtonRelease, m_releaseTarget->mapFromGlobal(global),
                                              global, event->button(), event->buttons(), event->modifiers()));
  // Cleared so that one forwarded press passes on one release.
  m_releaseTarget = nullptr;
}

void CTitleTip::keyPressEvent(QKeyEvent* event) {
  Hide();
  if (m_pParentWnd != nullptr) {
    QCoreApplication::postEvent(m_pParentWnd, new QKeyEvent(event->type(), event->key(), event->modifiers(),
                                                            event->text(), event->isAutoRepeat(),
                                                            static_cast<ushort>(event->count())));
  }
}

}  // namespace grid
