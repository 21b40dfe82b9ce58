#include "platform/docview/MdiFrame.h"

#include "platform/StringTable.h"
#include "platform/docview/Application.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/View.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace platform {
namespace {

// Qt's MDI area asks for its largest child's minimum size as its own, so a
// large panel would grow the main window past the screen. The area keeps a
// small minimum; a child that does not fit is moved, never the main window.
class MdiClientArea : public QMdiArea {
 public:
  using QMdiArea::QMdiArea;
  QSize minimumSizeHint() const override {
    const QSize titleBar(style()->pixelMetric(QStyle::PM_MdiSubWindowMinimizedWidth, nullptr, this),
                         style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    return titleBar.expandedTo(QAbstractScrollArea::minimumSizeHint());
  }
};

constexpr unsigned kNextWindowText = 61720;
const QKeySequence kCloseWindowKey(Qt::CTRL | Qt::Key_F4);
const QKeySequence kNextWindowKey(Qt::CTRL | Qt::Key_F6);

// The Windows menu is the popup that holds the arranging commands.
QMenu* findWindowMenu(const QMenuBar* bar) {
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    for (const QAction* action : menu->actions()) {
      const int id = actionCommandId(action);
      if (id == cmd::WindowCascade || id == cmd::WindowTileHorz || id == cmd::WindowArrange) return menu;
    }
  }
  return nullptr;
}

// A menu text with the key shown beside it, in the interface language.
QString withKey(const QString& text, const QKeySequence& key) {
  return text.section(QLatin1Char('\t'), 0, 0) + QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
}

}  // namespace

MdiFrame::MdiFrame(Application& app, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_mdiArea(new MdiClientArea(this)) {
  setCentralWidget(m_mdiArea);
  setAcceptDrops(true);
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MdiFrame::onChildActivated);
  connect(&m_app, &Application::recentFilesChanged, this, &MdiFrame::RebuildMenuBar);
  Commands().on(cmd::WindowCascade, [this] { CascadeChildren(); });
  Commands().on(cmd::WindowTileHorz, [this] { TileChildren(); });
  Commands().onRange(cmd::WindowFirstChild, cmd::WindowLastChild, [this](int id) {
    const QList<MdiChildFrame*> children = childrenInOpeningOrder();
    const qsizetype index = id - cmd::WindowFirstChild;
    if (index < children.size()) ActivateChild(children[index]);
  });
  Commands().onUpdateRange(cmd::WindowFirstChild, cmd::WindowLastChild, [this](CmdUI& ui) {
    const QList<MdiChildFrame*> children = childrenInOpeningOrder();
    const qsizetype index = ui.id() - cmd::WindowFirstChild;
    ui.Enable(index < children.size());
    // Only the active window carries a mark (the list is made afresh at
    // every activation).
    if (index < children.size() && children[index] == MDIGetActive()) ui.SetCheck(true);
  });
  addWindowKeys();
}

void MdiFrame::useWindowKeysIn(QMenu* systemMenu) {
  if (!systemMenu) return;
  // Qt gives every child's Close item the close key of its own: with two
  // children the key would be ambiguous and close nothing. The main
  // window's key closes the active child; the items only show the keys.
  for (QAction* action : systemMenu->actions()) {
    if (!action->shortcuts().contains(kCloseWindowKey)) continue;
    action->setShortcuts({});
    action->setText(withKey(action->text(), kCloseWindowKey));
  }
  QAction* next = systemMenu->addAction(QString());
  connect(next, &QAction::triggered, m_mdiArea, &QMdiArea::activateNextSubWindow);
  connect(systemMenu, &QMenu::aboutToShow, next,
          [next] { next->setText(withKey(LoadResString(kNextWindowText), kNextWindowKey)); });
}

void MdiFrame::addWindowKeys() {
  // Keys of every document window, wherever the focus is in the main window.
  auto* close = new QAction(this);
  close->setShortcut(kCloseWindowKey);
  connect(close, &QAction::triggered, this, [this] {
    if (MdiChildFrame* child = MDIGetActive()) child->close();
  });
  auto* next = new QAction(this);
  next->setShortcut(kNextWindowKey);
  connect(next, &QAction::triggered, m_mdiArea, &QMdiArea::activateNextSubWindow);
  addActions({close, next});
}

MdiFrame::~MdiFrame() { DestroyChildren(); }

void MdiFrame::DestroyChildren() {
  // What has the keyboard in a child lets go first, as when the window is
  // hidden: a button held down is released (a held jog stops) while every
  // window is still whole.
  if (QWidget* focus = QApplication::focusWidget(); focus && m_mdiArea->isAncestorOf(focus)) focus->clearFocus();
  // Each child that goes activates the next one: nobody hears of it any
  // more, views of children about to go included.
  disconnect(m_mdiArea, &QMdiArea::subWindowActivated, nullptr, nullptr);
  // A view that goes may take another window with it.
  QList<QPointer<QMdiSubWindow>> children;
  for (QMdiSubWindow* child : m_mdiArea->subWindowList()) children << child;
  for (const QPointer<QMdiSubWindow>& child : children) {
    if (child.isNull()) continue;
    disconnect(child, nullptr, this, nullptr);
    if (auto* frame = qobject_cast<MdiChildFrame*>(child)) frame->DestroyView();
    delete child.data();
  }
  // Children opened from now on (none while the window goes) are heard of.
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MdiFrame::onChildActivated, Qt::UniqueConnection);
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
  // The caption shows the active document's title, also after Save As; the
  // window list follows every title.
  connect(frame, &QWidget::windowTitleChanged, this, [this, frame] {
    if (frame == MDIGetActive()) OnUpdateFrameTitle();
    updateWindowList();
  });
  // Maximising or restoring a child changes the caption's form; queued, so
  // that it comes after the child's own caption change.
  connect(
      frame, &QMdiSubWindow::windowStateChanged, this,
      [this, frame] {
        if (frame == MDIGetActive()) OnUpdateFrameTitle();
      },
      Qt::QueuedConnection);
  // A closed child leaves the window list at once (its frame goes later).
  if (View* view = frame->GetActiveView()) {
    connect(view, &QObject::destroyed, this, &MdiFrame::updateWindowList, Qt::QueuedConnection);
  }
  useWindowKeysIn(frame->systemMenu());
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

QList<MdiChildFrame*> MdiFrame::childrenInOpeningOrder() const {
  QList<MdiChildFrame*> children;
  for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
    auto* frame = qobject_cast<MdiChildFrame*>(window);
    // A closed frame waits for the event loop to delete it: it is gone.
    if (frame && frame->GetActiveView()) children << frame;
  }
  return children;
}

QList<MdiChildFrame*> MdiFrame::arrangeableChildren() const {
  QList<MdiChildFrame*> children;
  for (MdiChildFrame* frame : childrenInOpeningOrder()) {
    if (frame->isMinimized() || frame->isHidden()) continue;
    if (frame->isMaximized()) frame->showNormal();
    children << frame;
  }
  // The active window ends up on top, where it was.
  if (MdiChildFrame* active = MDIGetActive(); active && children.removeOne(active)) children << active;
  return children;
}

void MdiFrame::CascadeChildren() {
  const QSize area = m_mdiArea->viewport()->size();
  const QList<MdiChildFrame*> children = arrangeableChildren();
  const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  QPoint position(0, 0);
  for (MdiChildFrame* frame : children) {
    // Each window keeps its size, grown to its minimum and cut to the area
    // where its minimum allows.
    QSize size = frame->size().expandedTo(frame->SmallestSize());
    if (frame->isResizable()) size = size.boundedTo(area).expandedTo(frame->SmallestSize());
    if (position.x() + size.width() > area.width() || position.y() + size.height() > area.height()) {
      position = QPoint(0, 0);
    }
    frame->setGeometry(QRect(position, size));
    frame->KeepInside(area);
    frame->raise();
    position += QPoint(step, step);
  }
}

void MdiFrame::TileChildren() {
  const QSize area = m_mdiArea->viewport()->size();
  const QList<MdiChildFrame*> children = childrenInOpeningOrder();
  const QList<MdiChildFrame*> arranged = arrangeableChildren();
  if (arranged.isEmpty() || area.isEmpty()) return;
  // Up to three windows lie one above the other at full width; more fill
  // a grid, column by column.
  const int count = int(arranged.size());
  const int columns = std::max(1, int(std::sqrt(double(count))));
  const int rows = (count + columns - 1) / columns;
  int index = 0;
  for (MdiChildFrame* frame : children) {
    if (!arranged.contains(frame)) continue;
    const int column = index / rows;
    const int row = index % rows;
    // The last column may hold fewer windows; they share its height.
    const int inColumn = std::min(rows, count - column * rows);
    const QRect cell(area.width() * column / columns, area.height() * row / inColumn,
                     area.width() / columns, area.height() / inColumn);
    const QSize size = frame->isResizable() ? cell.size().expandedTo(frame->SmallestSize())
                                            : frame->size().expandedTo(frame->SmallestSize());
    frame->setGeometry(QRect(cell.topLeft(), size));
    frame->KeepInside(area);
    ++index;
  }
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
  if (QAction* close = findCommandAction(bar, cmd::FileClose)) close->setText(withKey(close->text(), kCloseWindowKey));
  m_windowMenu = findWindowMenu(bar);
  m_windowListActions.clear();
  updateWindowList();
  UpdateMenuStates();
  OnMenuBarRebuilt(menuOwner);
}

void MdiFrame::updateWindowList() {
  if (!m_windowMenu) return;
  for (QAction* action : std::exchange(m_windowListActions, {})) {
    m_windowMenu->removeAction(action);
    action->deleteLater();  // it may be the sender of the command that led here
  }
  const QList<MdiChildFrame*> children = childrenInOpeningOrder();
  if (children.isEmpty()) return;
  m_windowListActions << m_windowMenu->addSeparator();
  for (qsizetype n = 0; n < children.size() && cmd::WindowFirstChild + n <= cmd::WindowLastChild; ++n) {
    const int id = cmd::WindowFirstChild + int(n);
    // The first nine get their number as the access key.
    const QString number = n < 9 ? QStringLiteral("&%1 ").arg(n + 1) : QStringLiteral("%1 ").arg(n + 1);
    QAction* action = m_windowMenu->addAction(number + children[n]->windowTitle());
    action->setObjectName(QString::number(id));
    action->setData(id);
    const bool active = children[n] == MDIGetActive();
    action->setCheckable(active);
    action->setChecked(active);
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    m_windowListActions << action;
  }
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
  if (!OnClose()) {
    event->ignore();
    return;
  }
  // The documents may close: their windows go now, with the whole main
  // window still there (as its destructor would do later), and the main
  // window shows its own menu and title again.
  DestroyChildren();
  onChildActivated(nullptr);
  event->accept();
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
