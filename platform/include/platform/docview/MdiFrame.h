#pragma once
// The main window of the document/view layer: an MDI area for the child
// frames, a menu bar that shows the active document's menu, command routing
// and update, and opening of dropped files. The Windows menu (the popup that
// holds Cascade or Tile) lists the open windows; Ctrl+F4 closes the active
// window and Ctrl+F6 activates the next one.

#include "platform/docview/Commands.h"
#include "platform/docview/Menus.h"

#include <QMainWindow>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QUrl;

namespace platform {

class Application;
class Document;
class MdiChildFrame;

class MdiFrame : public QMainWindow, public CommandTarget {
  Q_OBJECT
 public:
  explicit MdiFrame(Application& app, QWidget* parent = nullptr);
  ~MdiFrame() override;

  Application& app() const { return m_app; }
  QMdiArea* MdiArea() const { return m_mdiArea; }
  // The active child frame (also while the main window is not active).
  MdiChildFrame* MDIGetActive() const;
  // The child frames, the active one first, then down the activation order.
  QList<MdiChildFrame*> MdiChildren() const;
  void AddChild(MdiChildFrame* frame);
  // Gives a new child its place: wholly inside the MDI area (a sizable frame
  // is cut to the area and gets at least three quarters of its height),
  // cascaded from the child placed before it.
  void PlaceNewChild(MdiChildFrame* frame);
  void ActivateChild(MdiChildFrame* frame);
  // Windows > Cascade and Tile. Neither makes a window smaller than its
  // view's minimum (a panel keeps its size), and neither grows the main
  // window: a window larger than its place is moved to lie inside the area.
  void CascadeChildren();
  void TileChildren();

  // The menu shown while no child is active, or while the active child's
  // document and template have none.
  void SetDefaultMenu(MenuDefinition menu);
  // Builds the menu bar afresh in the current language for the active child.
  void RebuildMenuBar();
  // Sets enabled and checked of every menu action from the update handlers.
  void UpdateMenuStates();

  // Runs the first handler along the route; false when none handles id.
  bool OnCmdMsg(int id);
  // As OnCmdMsg, but only while the command is enabled (menu and keys).
  bool ExecuteCommand(int id);
  // The command's state: the first update handler along the route decides;
  // without one, a command is enabled when some target handles it.
  void UpdateCmdUI(CmdUI& ui);

  // Opens dropped files as documents of the type their extensions name.
  void OnDropFiles(const QList<QUrl>& urls);

  // The caption: the base title, and the active document's title after it.
  void SetBaseTitle(const QString& title);
  void OnUpdateFrameTitle();

 protected:
  // The menu bar has been built afresh; menuOwner is the document whose
  // menu it shows, nullptr for the default menu.
  virtual void OnMenuBarRebuilt(Document* menuOwner) { (void)menuOwner; }
  // The close request; the base asks every document to save. False keeps
  // the window open.
  virtual bool OnClose();
  // Closes every child frame with its view while every frame class is still
  // whole: views look back at their frame and at the main window while they
  // go. The most derived main window calls it first thing in its destructor;
  // the base calls it again (then there is nothing left) and after an
  // accepted close request.
  void DestroyChildren();
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::vector<CommandTarget*> commandRoute() const;
  void onChildActivated(QMdiSubWindow* window);
  void connectMenu(QMenu* menu);
  // The children in the order they were opened, without the minimised ones.
  QList<MdiChildFrame*> arrangeableChildren() const;
  void addWindowKeys();
  // A child's system menu shows the keys and offers the next window.
  void useWindowKeysIn(QMenu* systemMenu);
  // The list of open windows at the end of the Windows menu.
  void updateWindowList();
  QList<MdiChildFrame*> childrenInOpeningOrder() const;

  Application& m_app;
  QMdiArea* m_mdiArea;
  QPointer<MdiChildFrame> m_lastPlaced;
  QPointer<QMenu> m_windowMenu;
  QList<QAction*> m_windowListActions;
  MenuDefinition m_defaultMenu;
  QString m_baseTitle;
};

}  // namespace platform
