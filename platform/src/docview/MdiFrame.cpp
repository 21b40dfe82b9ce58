#include "platform/docview/MdiFrame.h"

#include "platform/docview/Application.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/View.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

#include <algorithm>

namespace platform {

MdiFrame::MdiFrame(Application& app, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_mdiArea(new QMdiArea(this)) {
  setCentralWidget(m_mdiArea);
  setAcceptDrops(true);
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MdiFrame::onChildActivated);
  connect(&m_app, &Application::recentFilesChanged, this, &MdiFrame::RebuildMenuBar);
  Commands().on(cmd::WindowCascade, [this] { m_mdiArea->cascadeSubWindows(); });
  Commands().on(cmd::WindowTileHorz, [this] { m_mdiArea->tileSubWindows(); });
}

MdiFrame::~MdiFrame() {
  // The children go while this frame is still whole: their documents may
  // look back at the main window while they close.
  disconnect(m_mdiArea, nullptr, this, nullptr);
  for (QMdiSubWindow* child : m_mdiArea->subWindowList()) {
    disconnect(child, nullptr, this, nullptr);
    delete child;
  }
}

MdiChildFrame* MdiFrame::MDIGetActive() const {
  return qobject_cast<MdiChildFrame*>(m_mdiArea->currentSubWindow());
}

QList<MdiChildFrame*> MdiFrame::MdiChildren() const {
  QList<MdiChildFrame*> children;
  const QList<QMdiSubWindow*> history = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    if (auto* frame = qobject_cast<MdiChildFrame*>(*it)) children << frame;
  }
  if (MdiChildFrame* active = MDIGetActive(); active && children.removeOne(active)) {
    children.prepend(active);
  }
  return children;
}

void MdiFrame::AddChild(MdiChildFrame* frame) {
  m_mdiArea->addSubWindow(frame);
  // The caption shows the active document's title, also after Save As.
  connect(frame, &QWidget::windowTitleChanged, this, [this, frame] {
    if (frame == MDIGetActive()) OnUpdateFrameTitle();
  });
  // Maximising or restoring a child changes the caption's form; queued, so
  // that it comes after the child's own caption change.
  connect(
      frame, &QMdiSubWindow::windowStateChanged, this,
      [this, frame] {
        if (frame == MDIGetActive()) OnUpdateFrameTitle();
      },
      Qt::QueuedConnection);
  // A closing child changes the menu and caption once it is gone.
  connect(
      frame, &QObject::destroyed, this,
      [this] {
        RebuildMenuBar();
        OnUpdateFrameTitle();
      },
      Qt::QueuedConnection);
}

void MdiFrame::PlaceNewChild(MdiChildFrame* frame) {
  if (!frame) return;
  if (!m_mdiArea->isVisible()) {
    // Before the main window shows, the area has no size yet: placed once
    // control is back in the event loop, when the start has shown it (a
    // main window that stays hidden leaves the frame where it is).
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<MdiChildFrame>(frame)] {
          if (guard && m_mdiArea->isVisible()) PlaceNewChild(guard);
        },
        Qt::QueuedConnection);
    return;
  }
  const QSize area = m_mdiArea->viewport()->size();
  if (area.isEmpty() || frame->isMaximized()) return;
  QSize size = frame->size();
  if (frame->isResizable()) {
    size.setHeight(std::max(size.height(), area.height() * 3 / 4));
    size = size.boundedTo(area);
    frame->resize(size);
  }
  const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
  QPoint position(0, 0);
  if (m_lastPlaced && m_lastPlaced != frame && m_lastPlaced->isVisible()) {
    position = m_lastPlaced->pos() + QPoint(step, step);
  }
  if (position.x() + size.width() > area.width() || position.y() + size.height() > area.height()) {
    position = QPoint(0, 0);
  }
  frame->move(position);
  m_lastPlaced = frame;
}

void MdiFrame::ActivateChild(MdiChildFrame* frame) {
  if (!frame) return;
  if (frame->isHidden()) frame->show();
  m_mdiArea->setActiveSubWindow(frame);
  onChildActivated(frame);
}

void MdiFrame::onChildActivated(QMdiSubWindow* window) {
  (void)window;
  RebuildMenuBar();
  OnUpdateFrameTitle();
}

void MdiFrame::SetDefaultMenu(MenuDefinition menu) {
  m_defaultMenu = std::move(menu);
  RebuildMenuBar();
}

void MdiFrame::RebuildMenuBar() {
  MenuDefinition definition;
  Document* menuOwner = nullptr;
  if (MdiChildFrame* child = MDIGetActive()) {
    if (Document* document = child->GetActiveDocument()) {
      definition = document->GetDefaultMenu();
      if (definition.empty() && document->GetDocTemplate()) {
        definition = document->GetDocTemplate()->GetMenu();
      }
      if (!definition.empty()) menuOwner = document;
    }
  }
  if (definition.empty()) definition = m_defaultMenu;

  QMenuBar* bar = menuBar();
  // The old menus may be the sender of the command that led here: they go
  // once control is back in the event loop.
  const QList<QMenu*> old = bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
  bar->clear();
  for (QMenu* menu : old) menu->deleteLater();
  for (QMenu* menu : buildMenuBar(bar, definition, m_app.RecentFiles().files())) connectMenu(menu);
  UpdateMenuStates();
  OnMenuBarRebuilt(menuOwner);
}

void MdiFrame::connectMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu()) {
      connectMenu(sub);
    } else if (const int id = actionCommandId(action)) {
      connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    }
  }
  connect(menu, &QMenu::aboutToShow, this, &MdiFrame::UpdateMenuStates);
}

void MdiFrame::UpdateMenuStates() {
  for (QAction* action : commandActions(menuBar())) {
    CmdUI ui(actionCommandId(action));
    UpdateCmdUI(ui);
    action->setEnabled(ui.enabled());
    if (ui.checked()) {
      action->setCheckable(true);
      action->setChecked(*ui.checked());
    }
  }
}

std::vector<CommandTarget*> MdiFrame::commandRoute() const {
  std::vector<CommandTarget*> route;
  if (MdiChildFrame* child = MDIGetActive()) {
    if (View* view = child->GetActiveView()) {
      route.push_back(view);
      if (Document* document = view->GetDocument()) route.push_back(document);
    }
    route.push_back(child);
  }
  route.push_back(const_cast<MdiFrame*>(this));
  route.push_back(&m_app);
  return route;
}

bool MdiFrame::OnCmdMsg(int id) {
  for (CommandTarget* target : commandRoute()) {
    if (target->Commands().execute(id)) return true;
  }
  return false;
}

bool MdiFrame::ExecuteCommand(int id) {
  CmdUI ui(id);
  UpdateCmdUI(ui);
  return ui.enabled() && OnCmdMsg(id);
}

void MdiFrame::UpdateCmdUI(CmdUI& ui) {
  for (CommandTarget* target : commandRoute()) {
    if (target->Commands().update(ui)) return;
    if (target->Commands().handles(ui.id())) {
      ui.Enable(true);
      return;
    }
  }
  ui.Enable(false);  // nobody handles it
}

void MdiFrame::SetBaseTitle(const QString& title) {
  m_baseTitle = title;
  OnUpdateFrameTitle();
}

void MdiFrame::OnUpdateFrameTitle() {
  const MdiChildFrame* child = MDIGetActive();
  const Document* document = child ? child->GetActiveDocument() : nullptr;
  if (!document) {
    setWindowTitle(m_baseTitle);
  } else if (child->isMaximized()) {
    // The bracketed form is the one a maximised QMdiSubWindow looks for in
    // the caption: finding it, the child adds its title no second time.
    setWindowTitle(m_baseTitle + QStringLiteral(" - [") + document->GetTitle() + QStringLiteral("]"));
  } else {
    setWindowTitle(m_baseTitle + QStringLiteral(" - ") + document->GetTitle());
  }
}

bool MdiFrame::OnClose() { return m_app.SaveAllModified(); }

void MdiFrame::closeEvent(QCloseEvent* event) {
  if (OnClose()) event->accept();
  else event->ignore();
}

void MdiFrame::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
    event->acceptProposedAction();
  }
}

void MdiFrame::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  OnDropFiles(event->mimeData()->urls());
  activateWindow();
}

void MdiFrame::OnDropFiles(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) m_app.OpenDocumentFile(url.toLocalFile());
  }
}

}  // namespace platform
