/*
 * Base view widget that takes leave of its document on destruction, finds the MDI child frame
 * above it and repaints on an update.
 */
#include "platform/docview/View.h"

#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"

namespace platform {

View::View(QWidget* parent) : QWidget(parent) {}

View::~View() {
  // The last view's departure closes the document.
  if (m_document) m_document->RemoveView(this);
}

MdiChildFrame* View::GetParentFrame() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<MdiChildFrame*>(w)) return frame;
  }
  return nullptr;
}

// The first update runs through OnUpdate, so an override there also handles the start.
void View::OnInitialUpdate() { OnUpdate(nullptr, 0); }

void View::OnUpdate(View* sender, int hint) {
  (void)sender;
  (void)hint;
  update();
}

}  // namespace platform
