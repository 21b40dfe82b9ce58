#pragma once
// CMainFrame: the multiple-document main window. It carries the five tool
// bars, the status bar with the progress bar of a transfer, the module-tree
// bar and the screen designer's bar; it opens the controller link when it is
// made and stops the worker when it goes; and it is the answering window of
// the jobs that the application, the frame itself and the transfer engines
// post: it handles its own replies and passes the engines' replies on by job
// name.

#include "link/JobReplyReceiver.h"
#include "platform/docview/MdiFrame.h"
#include "shell/ReplyRouting.h"
#include "shell/StatusBar.h"

#include <QPointer>
#include <QPushButton>

#include <vector>

class CSizingControlBarG;
class CTavriloCommApp;
class QDockWidget;
class QToolBar;

namespace shell {
class CMyTreeCtrl;
}

namespace comlink {
class CComThread;
class CInterfaceSheet;
struct ConnectResult;
struct LinkState;
}

class CMainFrame : public platform::MdiFrame, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  // comThread may be null: the frame then opens no link.
  CMainFrame(CTavriloCommApp& app, comlink::CComThread* comThread);
  // Stops the worker (waiting at most 10 s) before the bars go.
  ~CMainFrame() override;

  // The creation: bars, status bar, display scale, docking, link. False when
  // a bar cannot be made.
  bool OnCreate();

  // ---- Replies of the worker ----
  // UM_COMTHREAD_JOB: the timeout message, the frame's own jobs, then the
  // engines by the family marker in the job name.
  void OnComReply(unsigned char status, const comlink::JobReply& reply);
  // UM_COMTHREAD_LONG_JOB: the ZRB/YKD firmware blocks.
  void OnRawJobReply(unsigned char status, const comlink::JobReply& reply);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  void OnLongJobReply(unsigned char status, const comlink::JobReply& reply) override;
  // UM_PORT_OPENED.
  void OnPortOpened(bool success) override;
  // A device lost during one of the frame's jobs is told by the frame (or
  // the engine the reply goes to), once.
  bool ReportsLinkLoss() const override { return true; }

  // Options > Interface Parameters: the settings sheet; OK stores the link
  // the user left and reopens it, Cancel puts the link back.
  void OnInterfaceSettings();
  // The relay window, modal; no menu item or key issues it.
  void OnRelayServer();

  // ---- Status bar ----
  void SetPaneText(int pane, const QString& text);
  // The progress bar over pane 1 (made when none exists) and its removal.
  shell::CProgressCtrl* CreateProgressBar();
  void DestroyProgressBar();
  // Pane widths from the application's display scale.
  void ApplyStatusPaneWidths();

  // ---- Bars ----
  // Docks a tool bar right after another one in the same row, or a docking
  // bar after another one on the same side.
  void DockControlBarLeftOf(QToolBar* bar, QToolBar* leftOf);
  void DockControlBarLeftOf(QDockWidget* bar, QDockWidget* leftOf);
  // Module-tree bar and WXP editor bar for WXP only, and the top row of
  // tool bars for the family.
  void ShowFamilyBars(int controllerType);
  QToolBar* ToolBar(unsigned resourceId) const;

  // ---- Menu ----
  // The main menu afresh in the current language; it carries no pictures
  // from now on.
  void ReloadMainMenu();
  // The main menu shows the pictures of this layout, also when it comes
  // back after a document's menu.
  void SetMainMenuBitmaps(int layout);

  // ---- Controller commands (ControllerCommands.cpp) ----
  // Bus address 32800-32815 (pressing the pressed button releases it), or
  // -1: no address.
  void OnControllerAddress(int commandId);
  void OnSearchController();
  void OnSearchCancel();
  // UM_SEARCH_REPLY: result {baud rate, version text}.
  void OnSearchResult(bool found, const QStringList& result);
  void OnSearchReply(bool found, const QStringList& result) override;
  void OnFirmwareInfo();
  void OnCurrentSettings();
  void OnPowerStageSheet(int axes);
  void OnControllerReset();
  void OnResetStatus();
  void OnSaveWindowPositions();
  void OnLoadWindowPositions();
  void OnToggleGetComment();
  // Deletes the module items and lists the modules afresh (Module tree,
  // ModuleTree.cpp).
  void RefreshModuleTree();
  // The search's cancel button while a serial search runs.
  QPushButton* SearchCancelButton() const { return m_wndCancel; }

  shell::CStatusBar* m_wndStatusBar = nullptr;
  QPointer<shell::CProgressCtrl> m_wndProgress;
  CSizingControlBarG* m_wndModuleBar = nullptr;
  CSizingControlBarG* m_wndHmiBar = nullptr;
  shell::CMyTreeCtrl* m_wndModuleTree = nullptr;

 protected:
  bool OnClose() override;
  void OnMenuBarRebuilt(platform::Document* menuOwner) override;
  bool event(QEvent* event) override;

 private:
  // After the worker has ended: the stops that did not reach their
  // controller, in one box.
  void TellStopsLeftAtQuit(const QStringList& owedAtStart);
  bool createToolBars();
  void createStatusBar();
  void createDockingBars();
  void addAccelerators();
  void registerCommands();
  void dockToolBars();
  void openLink();
  void openControllerTcp();
  // Pane 6 for the controller TCP link as the worker has it now.
  void showControllerConnection();
  void onControllerConnected(const comlink::ConnectResult& result);
  void applyInterfaceSheet(comlink::CInterfaceSheet& sheet);
  void cancelInterfaceSheet(const comlink::LinkState& before);
  void reopenSerialPort(const QString& portName, const QString& settingsText, bool store);
  // Closing while a transfer runs: true when no transfer runs (the close
  // goes on); otherwise the user is asked, and the close comes again once
  // the transfer the user ended has ended.
  bool transferAllowsClosing();
  // The frame's own jobs; true when the reply's handling ends here.
  bool handleOwnJob(shell::OwnJob job, unsigned char status);
  // The replies of the controller commands (ControllerCommands.cpp).
  void createModuleTree();
  void onModuleTreeReply(unsigned char status, const QStringList& reply);
  void registerControllerCommands();
  void connectControllerSignals();
  void handleControllerReply(shell::OwnJob job, const QStringList& reply);
  void showAddressButtons();
  // The status text when no item's prompt shows: "Ready", or the search's
  // text while a search runs.
  void showIdleMessage();
  // While the link listens for the late answer of a program text, the
  // message pane says so, with the seconds left at most; it gives the pane
  // back when the wait is over. Only a pane showing the idle text or this
  // one is written: a tip or a transfer's text stays.
  void showTextAnswerWait();
  void postFrameJob(const QStringList& job);
  void moveChildTo(platform::MdiChildFrame* child, int slot);
  void updateToolBarStates();
  void setStatusTips();
  void toggleBar(QWidget* bar);
  // The top rows of tool bars, left to right.
  std::vector<std::vector<QToolBar*>> topRows() const;
  void applyTopRows(const std::vector<std::vector<QToolBar*>>& rows);
  // Moves bar right behind leftOf in the rows (or starts a row with both).
  static void placeLeftOf(std::vector<std::vector<QToolBar*>>& rows, QToolBar* bar, QToolBar* leftOf);

  CTavriloCommApp& m_theApp;
  comlink::CComThread* m_pComThread;
  QToolBar* m_wndToolBar = nullptr;
  QToolBar* m_wndAddressBar = nullptr;
  QToolBar* m_wndCommunicationBar = nullptr;
  QToolBar* m_wndMotionBar = nullptr;
  QToolBar* m_wndWxpEditorBar = nullptr;
  // The top tool-bar rows as last arranged (while the frame is hidden,
  // the bars have no geometry to read them from).
  std::vector<std::vector<QToolBar*>> m_topRows;
  // Valid only while a reply is handled.
  const QStringList* m_pCurrentReply = nullptr;
  int m_nMainMenuBitmaps = -1;
  // The language the menu bar was last made in, and whether it is the main
  // menu (no document's).
  int m_nMenuLanguage = -1;
  int m_nToolBarLanguage = -1;  // the language of the tool bars' texts
  bool m_bMainMenuShown = false;
  bool m_bStartupConnect = false;
  // The user chose to end the transfer under way and quit: the close comes
  // again once it has ended.
  bool m_bEndingTransfer = false;
  // The bus address as the address bar shows it ("" or "0".."F").
  QString m_strBusAddress;
  QPointer<QPushButton> m_wndCancel;
  // The text showTextAnswerWait put in the message pane last (empty: none).
  QString m_strTextAnswerWait;
  // What the last job held back for an unconfirmed stop did not do: the
  // idle message while a stop is unconfirmed, so that moving the mouse
  // does not wipe it.
  QString m_strHeldMessage;
};
