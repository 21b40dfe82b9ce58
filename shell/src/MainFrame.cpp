#include "shell/MainFrame.h"

#include "ToolBars.h"
#include "link/ComThread.h"
#include "link/ControllerSocket.h"
#include "link/LinkTexts.h"
#include "link/SerialMode.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/WindowMessage.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/View.h"
#include "shell/DisplayScale.h"
#include "shell/MenuBitmaps.h"
#include "shell/ShellIds.h"
#include "shell/ShellMenus.h"
#include "shell/SizingControlBar.h"
#include "shell/TavriloCommApp.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

namespace {

using namespace shell;

constexpr unsigned char kLinkError = comlink::JOB_STATUS_LINK_ERROR;
constexpr int kToolBarUpdateMs = 250;
constexpr int kControllerTcpPollMs = 50;
constexpr std::chrono::milliseconds kWorkerStopWait{10000};

// Texts of the main frame (resources/strings/mainframe.tsv).
constexpr unsigned IDS_MODULE_BAR = 19030;
constexpr unsigned IDS_HMI_BAR = 19031;
constexpr unsigned IDS_PORT_NOT_OPENED = 19032;
constexpr unsigned IDS_CONNECTION_FAILED = 19033;
constexpr unsigned IDS_PORT_OPEN = 19034;
constexpr unsigned IDS_PORT_CLOSED = 19035;
constexpr unsigned IDS_WITH_CHECKSUM = 19036;
constexpr unsigned IDS_PORT_NOT_OPENED_HINT = 19081;

// The class of the WXP code editor's view, which stops its run when its
// frame's program is closed.
constexpr const char* kWxpEditorViewClass = "CWXPEditorView";

// The frame's accelerators.
struct Accelerator {
  QKeyCombination keys;
  int commandId;
};

const std::vector<Accelerator>& accelerators() {
  static const std::vector<Accelerator> keys = {
      {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},          {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
      {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},           {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
      {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},         {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
      {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},          {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
      {Qt::CTRL | Qt::Key_N, platform::cmd::FileNew}, {Qt::CTRL | Qt::Key_O, platform::cmd::FileOpen},
      {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},         {Qt::CTRL | Qt::Key_S, platform::cmd::FileSave},
      {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},   {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
      {QKeyCombination(Qt::Key_F1), ID_HELP},
  };
  return keys;
}

}  // namespace

CMainFrame::CMainFrame(CTavriloCommApp& app, comlink::CComThread* comThread)
    : platform::MdiFrame(app), m_theApp(app), m_pComThread(comThread) {
  SetBaseTitle(platform::LoadResString(IDS_MAINFRAME_TITLE));
  SetDefaultMenu(MainMenu());
  registerCommands();
}

CMainFrame::~CMainFrame() {
  // The document and panel windows go while this frame is whole (their
  // views use its bars); what they post as they close still reaches the
  // controller.
  DestroyChildren();
  // Replies are dropped from now on and the transaction on the wire gives
  // up; the worker sends the stops of held jogs that are still waiting (the
  // panels posted them when the window closed), then closes the socket and
  // the port as it ends.
  // What the worker's end may not get to tell: the stops it is to send
  // or name as it begins.
  const QStringList owed = m_pComThread ? m_pComThread->StopsOwedAtQuit() : QStringList();
  if (m_pComThread) m_pComThread->Shutdown(kWorkerStopWait);
  DestroyProgressBar();
  TellStopsLeftAtQuit(owed);
}

// The quit sent the stops that had not gone out, and those the controller
// had not confirmed; what did not reach its controller the user must know.
// A worker still on the line past its wait has not said what reached its
// controller: the stops it was to send as the quit began are named then,
// as stops the quit's time ran out for, never nothing.
void CMainFrame::TellStopsLeftAtQuit(const QStringList& owedAtStart) {
  if (!m_pComThread) return;
  const bool ended = !m_pComThread->isRunning();
  const QStringList left = ended ? m_pComThread->StopsLeftAtQuit() : owedAtStart;
  const bool outOfTime = !ended || m_pComThread->QuitRanOutOfTime();
  if (!left.isEmpty())
    platform::AfxMessageBox(comlink::text::StopsLeftAtQuitText(left, outOfTime),
                            platform::MB_OK | platform::MB_ICONWARNING);
}

// ---------------------------------------------------------------------------
// Creation

bool CMainFrame::OnCreate() {
  if (!createToolBars()) return false;
  createStatusBar();
  const QSizeF scale = MeasureDisplayScale();
  m_theApp.m_dScaleX = scale.width();
  m_theApp.m_dScaleY = scale.height();
  createDockingBars();
  createModuleTree();
  if (m_theApp.m_nControllerType != CONTROLLER_WXP) m_wndModuleBar->hide();
  ApplyStatusPaneWidths();
  dockToolBars();
  addAccelerators();

  auto* idleUpdate = new QTimer(this);
  connect(idleUpdate, &QTimer::timeout, this, &CMainFrame::updateToolBarStates);
  connect(idleUpdate, &QTimer::timeout, this, &CMainFrame::showTextAnswerWait);
  idleUpdate->start(kToolBarUpdateMs);
  // The start applies the stored language to bars just made in it.
  m_nToolBarLanguage = platform::StringTable::instance().language();
  connect(&platform::StringTable::instance(), &platform::StringTable::languageChanged, this, [this](int language) {
    if (language != m_nToolBarLanguage) {
      for (QToolBar* bar : findChildren<QToolBar*>()) SetToolBarTexts(bar);
      m_nToolBarLanguage = language;
    }
    showIdleMessage();
  });

  openLink();
  return true;
}

bool CMainFrame::createToolBars() {
  const QString pictures = MenuBitmapFolder();
  const std::map<unsigned, QToolBar**> bars = {
      {IDR_MAIN_TOOLBAR, &m_wndToolBar},
      {IDR_ADDRESS_BAR, &m_wndAddressBar},
      {IDR_COMMUNICATION_BAR, &m_wndCommunicationBar},
      {IDR_MOTION_BAR, &m_wndMotionBar},
      {IDR_WXP_EDITOR_BAR, &m_wndWxpEditorBar},
  };
  for (const unsigned id : {IDR_MAIN_TOOLBAR, IDR_ADDRESS_BAR, IDR_COMMUNICATION_BAR,
                            IDR_MOTION_BAR, IDR_WXP_EDITOR_BAR}) {
    QToolBar* bar = MakeToolBar(this, id, pictures);
    if (!bar) return false;
    *bars.at(id) = bar;
    for (QAction* action : bar->actions()) {
      const int command = action->data().toInt();
      if (command != 0) {
        connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
      }
    }
  }
  return true;
}

void CMainFrame::createStatusBar() {
  m_wndStatusBar = new CStatusBar(this);
  setStatusBar(m_wndStatusBar);
  m_wndStatusBar->SetIndicators({kMainIndicators.begin(), kMainIndicators.end()});
  // The progress pane's indicator text only sizes the pane for the progress
  // bar; while no transfer runs the pane is blank.
  m_wndStatusBar->SetPaneText(STATUS_PANE_PROGRESS, QString());
}

void CMainFrame::ApplyStatusPaneWidths() {
  const std::array<int, 7> widths = MainPaneWidths(m_theApp.m_dScaleX);
  m_wndStatusBar->SetPaneInfo(0, 0, SBPS_NOBORDERS, widths[0]);
  m_wndStatusBar->SetPaneInfo(1, kMainIndicators[1], SBPS_NOBORDERS, widths[1]);
  m_wndStatusBar->SetPaneInfo(2, kMainIndicators[2], SBPS_NOBORDERS, widths[2]);
  m_wndStatusBar->SetPaneInfo(3, kMainIndicators[3], SBPS_NOBORDERS | SBPS_STRETCH, 0);
  for (int pane = STATUS_PANE_HMI_RECT; pane <= STATUS_PANE_CONNECTION; ++pane) {
    m_wndStatusBar->SetPaneInfo(pane, kMainIndicators[static_cast<std::size_t>(pane)], SBPS_NORMAL,
                                widths[static_cast<std::size_t>(pane)]);
  }
  // The lock-key panes keep the width of their texts.
  for (int pane = 7; pane < m_wndStatusBar->GetCount(); ++pane) {
    QLabel* label = m_wndStatusBar->Pane(pane);
    const int width = label->fontMetrics().horizontalAdvance(
                          platform::LoadResString(kMainIndicators[static_cast<std::size_t>(pane)])) +
                      8;
    m_wndStatusBar->SetPaneInfo(pane, kMainIndicators[static_cast<std::size_t>(pane)], SBPS_NORMAL,
                                width);
    // The platform tells no lock-key states: the panes stay blank.
    label->clear();
  }
}

void CMainFrame::createDockingBars() {
  const double sx = m_theApp.m_dScaleX;
  const double sy = m_theApp.m_dScaleY;
  m_wndModuleBar = new CSizingControlBarG(this);
  m_wndModuleBar->Create(platform::LoadResString(IDS_MODULE_BAR), this,
                         QSize(static_cast<int>(170 * sx), static_cast<int>(250 * sy)), true,
                         ID_MODULE_BAR);
  DockControlBar(*this, m_wndModuleBar, AFX_IDW_DOCKBAR_LEFT);

  m_wndHmiBar = new CSizingControlBarG(this);
  m_wndHmiBar->Create(platform::LoadResString(IDS_HMI_BAR), this,
                      QSize(static_cast<int>(200 * sx), static_cast<int>(250 * sy)), true, ID_HMI_BAR);
  DockControlBar(*this, m_wndHmiBar, AFX_IDW_DOCKBAR_RIGHT);
  m_wndHmiBar->hide();
}

void CMainFrame::dockToolBars() {
  const bool wxp = m_theApp.m_nControllerType == CONTROLLER_WXP;
  if (!wxp) m_wndWxpEditorBar->hide();
  m_wndMotionBar->hide();
  std::vector<QToolBar*> first = {m_wndToolBar};
  if (wxp) first.push_back(m_wndWxpEditorBar);
  first.push_back(m_wndAddressBar);
  std::vector<QToolBar*> second = {m_wndCommunicationBar, m_wndMotionBar};
  if (!wxp) second.push_back(m_wndWxpEditorBar);
  applyTopRows({first, second});
}

void CMainFrame::addAccelerators() {
  for (const Accelerator& accelerator : accelerators()) {
    auto* shortcut = new QShortcut(QKeySequence(accelerator.keys), this);
    shortcut->setContext(Qt::WindowShortcut);
    const int command = accelerator.commandId;
    connect(shortcut, &QShortcut::activated, this, [this, command] { ExecuteCommand(command); });
  }
}

void CMainFrame::registerCommands() {
  registerControllerCommands();
  Commands().on(shell::ID_INTERFACE_SETTINGS, [this] { OnInterfaceSettings(); });
  Commands().on(shell::ID_RELAY_SERVER, [this] { OnRelayServer(); });
  Commands().on(ID_VIEW_ADDRESSBAR, [this] { toggleBar(m_wndAddressBar); });
  Commands().on(ID_VIEW_COMMUNICATIONBAR, [this] { toggleBar(m_wndCommunicationBar); });
  Commands().on(ID_VIEW_TOOLBAR, [this] { toggleBar(m_wndToolBar); });
  Commands().on(ID_VIEW_STATUS_BAR, [this] { toggleBar(m_wndStatusBar); });
  // The items show a check mark while their bar's window is visible.
  const std::pair<int, std::function<QWidget*()>> bars[] = {
      {ID_VIEW_ADDRESSBAR, [this] { return m_wndAddressBar; }},
      {ID_VIEW_COMMUNICATIONBAR, [this] { return m_wndCommunicationBar; }},
      {ID_VIEW_TOOLBAR, [this] { return m_wndToolBar; }},
      {ID_VIEW_STATUS_BAR, [this] { return m_wndStatusBar; }},
  };
  for (const auto& [id, barOf] : bars) {
    Commands().onUpdate(id, [barOf = barOf](platform::CmdUI& ui) {
      QWidget* bar = barOf();
      ui.Enable(bar != nullptr);
      ui.SetCheck(bar && !bar->isHidden());
    });
  }
}

void CMainFrame::toggleBar(QWidget* bar) {
  if (bar) bar->setVisible(bar->isHidden());
}

// ---------------------------------------------------------------------------
// The link

void CMainFrame::openLink() {
  if (!m_pComThread) return;
  connect(m_pComThread, &comlink::CComThread::progressStep, this, [this] {
    if (m_wndProgress) m_wndProgress->StepIt();
  });
  connect(m_pComThread, &comlink::CComThread::progressPosition, this, [this](int position) {
    if (m_wndProgress) m_wndProgress->SetPos(position);
  });
  connect(m_pComThread, &comlink::CComThread::progressRemove, this, &CMainFrame::DestroyProgressBar);
  connect(m_pComThread, &comlink::CComThread::controllerConnectionChanged, this,
          [this] { showControllerConnection(); });
  connect(m_pComThread, &comlink::CComThread::controllerConnected, this,
          &CMainFrame::onControllerConnected);
  // The worker has closed a serial port whose device went away and told the
  // user; the pane shows the port closed.
  connect(m_pComThread, &comlink::CComThread::serialPortLost, this, [this] {
    const comlink::LinkState link = m_pComThread->State();
    SetPaneText(STATUS_PANE_CONNECTION,
                link.m_strPortName + platform::LoadResString(IDS_PORT_CLOSED) + link.m_strSettings);
  });
  connectControllerSignals();

  using namespace platform;
  switch (readInt(settings::IsEthernet)) {
    case 0:
      m_pComThread->PostOpenPort(comlink::ReplyTarget(this),
                                 comlink::StartupPortName(m_theApp.hooks().SystemSerialPorts()),
                                 readString(settings::ComParameter));
      break;
    case 2: openControllerTcp(); break;
    default: break;  // no link
  }
}

void CMainFrame::openControllerTcp() {
  using namespace platform;
  if (m_theApp.m_nControllerType == CONTROLLER_WXP) m_pComThread->SetChecksum(true);
  m_pComThread->SetLinkKind(comlink::LINK_CONTROLLER_TCP);
  m_bStartupConnect = true;
  // The worker closes an open serial port first; the outcome comes back as
  // controllerConnected.
  m_pComThread->ConnectController(readString(settings::IpAddressStrg),
                                  readString(settings::PortStrg));
  m_pComThread->SetPollInterval(kControllerTcpPollMs);
  SetPaneText(STATUS_PANE_CONNECTION, comlink::ControllerConnectionText(false, {}, {}));
}

void CMainFrame::showControllerConnection() {
  const comlink::LinkState link = m_pComThread->State();
  SetPaneText(STATUS_PANE_CONNECTION,
              comlink::ControllerConnectionText(link.m_bConnected, link.m_strControllerAddress,
                                                link.m_strControllerPort));
}

void CMainFrame::onControllerConnected(const comlink::ConnectResult& result) {
  const bool startupConnect = std::exchange(m_bStartupConnect, false);
  if (result.connected) return;
  if (result.startFailed) {
    if (startupConnect) platform::AfxMessageBox(IDS_CONNECTION_FAILED, platform::MB_OK | platform::MB_REPORT);
    return;
  }
  platform::AfxMessageBox(comlink::ConnectErrorText(result.errorCode), platform::MB_OK | platform::MB_REPORT);
}

void CMainFrame::OnPortOpened(bool success) {
  using namespace platform;
  const bool checksum =
      m_theApp.m_nControllerType == CONTROLLER_WXP || readInt(settings::WithChkSum) != 0;
  if (m_pComThread) {
    m_pComThread->SetPollInterval(readInt(settings::Interval));
    m_pComThread->SetChecksum(checksum);
  }
  const comlink::LinkState link = m_pComThread ? m_pComThread->State() : comlink::LinkState{};
  QString pane = link.m_strPortName + LoadResString(success ? IDS_PORT_OPEN : IDS_PORT_CLOSED) +
                 link.m_strSettings;
  if (checksum) pane += LoadResString(IDS_WITH_CHECKSUM);
  SetPaneText(STATUS_PANE_CONNECTION, pane);
  // The port is named, why it did not open where that is known, and where
  // to choose another.
  if (!success) {
    const QString port = comlink::PortNameForUser(link.m_strPortName);
    const QString reason = link.m_strOpenError.isEmpty() ? QString() : "\n\n" + link.m_strOpenError;
    AfxMessageBox(LoadResString(IDS_PORT_NOT_OPENED) + reason + LoadResString(IDS_PORT_NOT_OPENED_HINT).arg(port),
                  MB_OK | platform::MB_REPORT);
  }
}

// ---------------------------------------------------------------------------
// Replies

void CMainFrame::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  OnComReply(status, reply);
}

void CMainFrame::OnLongJobReply(unsigned char status, const comlink::JobReply& reply) {
  OnRawJobReply(status, reply);
}

void CMainFrame::OnComReply(unsigned char status, const comlink::JobReply& reply) {
  // A reply without a job name carries nothing to route.
  if (reply.isEmpty()) return;
  m_pCurrentReply = &reply;
  const QString& job = reply.front();
  // A job the user ended (quitting during its transfer) did not fail.
  if (const unsigned message =
          reply.m_bCancelled ? 0 : LinkFailureMessage(job, status, reply.m_linkLoss, reply.m_answerCut))
    platform::AfxMessageBox(LinkFailureText(message, reply), platform::MB_OK | platform::MB_REPORT);
  // Held back for a stop not confirmed: the link's box told the hold once;
  // what was not done is said beside it, every time.
  if (status == kLinkError && reply.m_answerCut == comlink::AnswerCut::HeldForStop) {
    m_strHeldMessage = platform::LoadResString(HeldForStopMessage(job));
    SetPaneText(STATUS_PANE_MESSAGE, m_strHeldMessage);
  }
  if (!handleOwnJob(OwnJobOf(job), status)) {
    for (const Engine engine : EnginesFor(job)) m_theApp.hooks().PassJobResult(engine, reply, status);
  }
  m_pCurrentReply = nullptr;
}

void CMainFrame::OnRawJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (reply.isEmpty()) return;
  m_pCurrentReply = &reply;
  // No exception for the firmware reset here.
  if (status == kLinkError && reply.m_linkLoss != comlink::LinkLoss::Earlier && !reply.m_bCancelled) {
    const unsigned message = reply.m_linkLoss != comlink::LinkLoss::None          ? comlink::text::kSerialPortLost
                             : reply.m_answerCut == comlink::AnswerCut::EndedForStop ? comlink::text::kJobEndedForStop
                                                                                     : IDS_INTERFACE_TIMEOUT;
    platform::AfxMessageBox(message, platform::MB_OK | platform::MB_REPORT);
  }
  if (reply.front().contains(QLatin1String("ZRB_"))) {
    m_theApp.hooks().PassJobResult(Engine::Zrb, reply, status);
  }
  m_pCurrentReply = nullptr;
}

bool CMainFrame::handleOwnJob(OwnJob job, unsigned char status) {
  // A failed query ends the reply's handling with the timeout message.
  if (job == OwnJob::None) return false;
  // The module listing learns of a failure too, so that the next one
  // starts clean.
  if (job == OwnJob::SetTree)
    onModuleTreeReply(status, *m_pCurrentReply);
  else if (status != kLinkError)
    handleControllerReply(job, *m_pCurrentReply);
  return true;
}

// ---------------------------------------------------------------------------
// Status bar

void CMainFrame::SetPaneText(int pane, const QString& text) {
  if (m_wndStatusBar) m_wndStatusBar->SetPaneText(pane, text);
}

CProgressCtrl* CMainFrame::CreateProgressBar() {
  QLabel* pane = m_wndStatusBar ? m_wndStatusBar->Pane(STATUS_PANE_PROGRESS) : nullptr;
  if (!m_wndProgress && pane) {
    // Laid into the pane, so it covers the pane wherever the bar puts it.
    if (!pane->layout()) {
      auto* layout = new QHBoxLayout(pane);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    m_wndProgress = new CProgressCtrl(pane);
    m_wndProgress->setObjectName(QStringLiteral("1"));
    pane->layout()->addWidget(m_wndProgress);
    m_wndProgress->show();
  }
  return m_wndProgress;
}

void CMainFrame::DestroyProgressBar() { delete m_wndProgress.data(); }

bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip && m_wndStatusBar) {
    // The prompt of the item under the mouse, or the idle message.
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (tip.isEmpty()) showIdleMessage();
    else SetPaneText(STATUS_PANE_MESSAGE, tip);
    return true;
  }
  return platform::MdiFrame::event(event);
}

// ---------------------------------------------------------------------------
// Bars

QToolBar* CMainFrame::ToolBar(unsigned resourceId) const {
  return findChild<QToolBar*>(QString::number(resourceId), Qt::FindDirectChildrenOnly);
}

void CMainFrame::ShowFamilyBars(int controllerType) {
  const bool wxp = controllerType == CONTROLLER_WXP;
  if (m_wndModuleBar) m_wndModuleBar->setVisible(wxp);
  if (!m_wndWxpEditorBar) return;
  m_wndWxpEditorBar->setVisible(wxp);
  // Both moves on the rows as read once: the bars' places on the screen
  // follow only when the frame is laid out again.
  std::vector<std::vector<QToolBar*>> rows = topRows();
  if (wxp) {
    placeLeftOf(rows, m_wndWxpEditorBar, m_wndToolBar);
    placeLeftOf(rows, m_wndAddressBar, m_wndWxpEditorBar);
  } else {
    placeLeftOf(rows, m_wndAddressBar, m_wndToolBar);
  }
  applyTopRows(rows);
}

std::vector<std::vector<QToolBar*>> CMainFrame::topRows() const {
  if (!isVisible()) return m_topRows;
  // Read the rows as the user left them: bars at the top, grouped by their
  // vertical place, left to right.
  std::map<int, std::vector<QToolBar*>> byTop;
  for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (toolBarArea(bar) != Qt::TopToolBarArea || bar->isFloating()) continue;
    const int y = bar->isHidden() ? -1 : bar->geometry().top();
    byTop[y].push_back(bar);
  }
  std::vector<std::vector<QToolBar*>> rows;
  std::vector<QToolBar*> hidden;
  for (auto& [y, bars] : byTop) {
    if (y < 0) {
      hidden = bars;
      continue;
    }
    std::sort(bars.begin(), bars.end(),
              [](QToolBar* a, QToolBar* b) { return a->geometry().left() < b->geometry().left(); });
    rows.push_back(bars);
  }
  // Hidden bars keep their row from the last arrangement.
  for (QToolBar* bar : hidden) {
    bool placed = false;
    for (std::size_t r = 0; r < m_topRows.size() && !placed; ++r) {
      if (std::find(m_topRows[r].begin(), m_topRows[r].end(), bar) == m_topRows[r].end()) continue;
      if (r >= rows.size()) rows.resize(r + 1);
      rows[r].push_back(bar);
      placed = true;
    }
    if (!placed) rows.push_back({bar});
  }
  return rows;
}

void CMainFrame::applyTopRows(const std::vector<std::vector<QToolBar*>>& rows) {
  m_topRows.clear();
  for (const auto& row : rows) {
    if (row.empty()) continue;
    m_topRows.push_back(row);
  }
  for (const auto& row : m_topRows) {
    for (QToolBar* bar : row) {
      const bool hidden = bar->isHidden();
      removeToolBar(bar);
      bar->setHidden(hidden);
    }
  }
  bool firstRow = true;
  for (const auto& row : m_topRows) {
    if (!firstRow) addToolBarBreak(Qt::TopToolBarArea);
    firstRow = false;
    for (QToolBar* bar : row) {
      const bool hidden = bar->isHidden();
      addToolBar(Qt::TopToolBarArea, bar);
      bar->setHidden(hidden);
    }
  }
}

void CMainFrame::DockControlBarLeftOf(QToolBar* bar, QToolBar* leftOf) {
  if (!bar || !leftOf || bar == leftOf) return;
  std::vector<std::vector<QToolBar*>> rows = topRows();
  placeLeftOf(rows, bar, leftOf);
  applyTopRows(rows);
}

void CMainFrame::placeLeftOf(std::vector<std::vector<QToolBar*>>& rows, QToolBar* bar, QToolBar* leftOf) {
  if (!bar || !leftOf || bar == leftOf) return;
  for (auto& row : rows) std::erase(row, bar);
  for (auto& row : rows) {
    const auto at = std::find(row.begin(), row.end(), leftOf);
    if (at == row.end()) continue;
    row.insert(at + 1, bar);
    return;
  }
  // The bar it is to follow is not docked at the top: it starts a row.
  rows.push_back({leftOf, bar});
}

void CMainFrame::DockControlBarLeftOf(QDockWidget* bar, QDockWidget* leftOf) {
  ::DockControlBarLeftOf(*this, bar, leftOf);
}

void CMainFrame::updateToolBarStates() {
  for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (bar->isHidden()) continue;
    for (QAction* action : bar->actions()) {
      const int id = action->data().toInt();
      if (id == 0) continue;
      platform::CmdUI ui(id);
      UpdateCmdUI(ui);
      action->setEnabled(ui.enabled());
      if (ui.checked()) action->setChecked(*ui.checked());
    }
  }
}

// ---------------------------------------------------------------------------
// Menu

void CMainFrame::ReloadMainMenu() {
  // The start applies the stored language to a menu bar just made in it.
  const bool current =
      m_nMainMenuBitmaps < 0 && m_nMenuLanguage == platform::StringTable::instance().language();
  m_nMainMenuBitmaps = -1;
  if (current) UpdateMenuStates();
  else RebuildMenuBar();
}

void CMainFrame::SetMainMenuBitmaps(int layout) {
  // The main menu showing without pictures takes them as it is.
  const bool bare = m_bMainMenuShown && m_nMainMenuBitmaps < 0;
  m_nMainMenuBitmaps = layout;
  if (!bare) {
    RebuildMenuBar();
    return;
  }
  ApplyMenuBitmaps(menuBar(), layout, MenuBitmapFolder());
  UpdateMenuStates();
}

void CMainFrame::OnMenuBarRebuilt(platform::Document* menuOwner) {
  m_nMenuLanguage = platform::StringTable::instance().language();
  m_bMainMenuShown = menuOwner == nullptr;
  setStatusTips();
  const int layout = menuOwner ? menuOwner->GetMenuBitmapLayout() : m_nMainMenuBitmaps;
  if (layout >= 0) ApplyMenuBitmaps(menuBar(), layout, MenuBitmapFolder());
}

void CMainFrame::setStatusTips() {
  for (QAction* action : platform::commandActions(menuBar())) {
    action->setStatusTip(CommandPrompt(platform::actionCommandId(action)));
  }
}

// ---------------------------------------------------------------------------
// Closing

bool CMainFrame::OnClose() {
  if (!transferAllowsClosing()) return false;
  if (m_theApp.m_bExecRunning) {
    // A WXP program run is stopped before its window can go.
    for (platform::MdiChildFrame* child : MdiChildren()) {
      platform::View* view = child->GetActiveView();
      if (!view || qstrcmp(view->metaObject()->className(), kWxpEditorViewClass) != 0) continue;
      platform::sendWindowMessage(view, UM_FRAME_CLOSING);
    }
  }
  return platform::MdiFrame::OnClose();
}

// A transfer under way is asked about first, by its name. Going back keeps
// the program and the transfer running. Ending it ends the transfer as its
// family ends a cancelled one; once its last command is through the user
// is told what it left on the controller, and the close comes again (the
// save questions and the run's stop follow then), each after any box the
// transfer's end showed. Until then a second
// close is refused with a word.
bool CMainFrame::transferAllowsClosing() {
  if (!m_pComThread || !m_pComThread->TransferRuns()) return true;
  // Already being ended: the close comes by itself once it has.
  if (m_bEndingTransfer) return !m_pComThread->RefuseWhileTransferRuns();
  using namespace platform;
  const QString question = LoadResString(IDS_QUIT_DURING_TRANSFER).arg(m_theApp.hooks().RunningTransferName());
  if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  // The answer took a while: the transfer may have ended meanwhile.
  if (!m_pComThread->TransferRuns()) return true;
  m_bEndingTransfer = true;
  SetPaneText(STATUS_PANE_MESSAGE, LoadResString(IDS_ENDING_TRANSFER));
  const QString left = m_theApp.hooks().CancelRunningTransfer();
  m_pComThread->RunWhenLineFree([frame = QPointer<CMainFrame>(this), left] {
    // From the event loop: the close must not run inside this close. A
    // warning the transfer's end shows (programs deleted on the controller
    // and not sent back) is read first: the close's save questions would
    // cover it.
    if (!frame) return;
    RunWhenNoBoxOpen(frame, [frame, left] {
      frame->m_bEndingTransfer = false;
      AfxMessageBox(frame->m_theApp.hooks().EndedTransferLeft(left), MB_OK | MB_ICONINFORMATION);
      frame->close();
    });
  });
  return false;
}
