#include "platform/docview/MdiChildFrame.h"

#include "platform/docview/Document.h"
#include "platform/docview/View.h"

#include <QCloseEvent>

#include <utility>

namespace platform {

MdiChildFrame::MdiChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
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
    // No sizing border: the frame keeps the size its view asks for.
    adjustSize();
    setFixedSize(size());
  } else {
    // The view's own size to start with; the view may set its width when it
    // is filled, and the main frame fits the frame into its area.
    resize(sizeHint());
  }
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
  if (View* view = std::exchange(m_view, nullptr)) delete view;
}

}  // namespace platform
