#include "platform/docview/MdiChildFrame.h"

#include "platform/docview/Document.h"
#include "platform/docview/View.h"

#include <QCloseEvent>
#include <QMdiArea>

#include <algorithm>

#include <utility>

namespace platform {

MdiChildFrame::MdiChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
}

MdiChildFrame::~MdiChildFrame() { DestroyView(); }

void MdiChildFrame::DestroyView() {
  if (View* view = std::exchange(m_view, nullptr)) delete view;
}

Document* MdiChildFrame::GetActiveDocument() const {
  return m_view ? m_view->GetDocument() : nullptr;
}

void MdiChildFrame::SetView(View* view) {
  m_view = view;
  setWidget(view);
  PreCreateWindow(m_style);
  applyStyle();
  if (Document* document = view->GetDocument()) {
    connect(document, &Document::titleChanged, this, [this] { OnUpdateFrameTitle(); });
  }
  OnUpdateFrameTitle();
}

void MdiChildFrame::PreCreateWindow(FrameStyle& style) { (void)style; }

void MdiChildFrame::applyStyle() {
  Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint;
  if (m_style.maximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  if (!m_style.sizingBorder) {
    // No sizing border: the frame has the size its view asks for, now and
    // whenever the view's content changes (see eventFilter()).
    m_view->installEventFilter(this);
    fitView();
  } else {
    // The view's own size to start with; the view may set its width when it
    // is filled, and the main frame fits the frame into its area.
    resize(sizeHint());
  }
}

QSize MdiChildFrame::SmallestSize() const {
  if (!m_view) return minimumSizeHint();
  const QSize viewSize = m_style.sizingBorder ? m_view->minimumSizeHint()
                                              : m_view->sizeHint().expandedTo(m_view->minimumSizeHint());
  return around(viewSize).expandedTo(minimumSizeHint());
}

QSize MdiChildFrame::around(const QSize& viewSize) const {
  // Title bar and borders lie in the frame's contents margins.
  const QMargins margins = contentsMargins();
  return viewSize.expandedTo(QSize(0, 0)) +
         QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void MdiChildFrame::KeepInside(const QSize& area) {
  const QPoint inside(std::max(0, std::min(x(), area.width() - width())),
                      std::max(0, std::min(y(), area.height() - height())));
  if (inside != pos()) move(inside);
}

void MdiChildFrame::fitView() {
  if (m_style.sizingBorder || !m_view || isMaximized() || isMinimized()) return;
  const QSize wanted = SmallestSize();
  if (wanted != size() || minimumSize() != maximumSize()) setFixedSize(wanted);
  if (QMdiArea* area = mdiArea()) KeepInside(area->viewport()->size());
}

bool MdiChildFrame::event(QEvent* event) {
  // A deferred delete takes the frame with it: nothing of it is read after.
  if (event->type() == QEvent::DeferredDelete) return QMdiSubWindow::event(event);
  const bool handled = QMdiSubWindow::event(event);
  if (m_style.sizingBorder) {
    // Title bar and borders come when the frame enters the MDI area: a frame
    // not shown yet still gives its view the view's own size.
    if (event->type() == QEvent::ContentsRectChange && m_view && !isVisible()) {
      resize(around(m_view->sizeHint()));
    }
    return handled;
  }
  switch (event->type()) {
    case QEvent::ContentsRectChange:  // title bar and borders came or changed
    case QEvent::Show:
      fitView();
      break;
    default:
      break;
  }
  return handled;
}

bool MdiChildFrame::eventFilter(QObject* watched, QEvent* event) {
  // The view's layout has just been redone (a page added, a text grown):
  // its size hint may be another now.
  // (QMdiSubWindow watches its view too: a frame with sizing border is left
  // alone.)
  if (watched == m_view && event->type() == QEvent::LayoutRequest) fitView();
  return QMdiSubWindow::eventFilter(watched, event);
}

void MdiChildFrame::OnUpdateFrameTitle() {
  if (const Document* document = GetActiveDocument()) setWindowTitle(document->GetTitle());
}

bool MdiChildFrame::OnClose() {
  Document* document = GetActiveDocument();
  return !document || document->CanCloseFrame(this);
}

void MdiChildFrame::closeEvent(QCloseEvent* event) {
  if (!OnClose()) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  // The frame itself goes later (it is in its own event handler), but its
  // view and with it the document close now.
  DestroyView();
}

}  // namespace platform
