// The main frame's controller commands: bus address, search, version and
// firmware information, current settings, resets, window positions and the
// comment option, with the replies of their jobs.

#include "shell/ControllerCommands.h"
#include "shell/PanelClasses.h"

#include "link/ComThread.h"
#include "link/LinkTexts.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/View.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>
#include <array>

namespace shell {
namespace {

constexpr unsigned IDS_PORT_OPEN = 19034;
constexpr unsigned IDS_PORT_CLOSED = 19035;
constexpr unsigned IDS_WITH_CHECKSUM = 19036;

constexpr int kSearchSteps = 145;
constexpr int kCancelFontPoints = 8;

// What a search that found nothing says: why it ended early (a stop that
// waited to go out, the user's cancel; the port is as it was), or that it
// tried every address in vain.
QString SearchEndText(const comlink::LinkState& link) {
  using platform::LoadResString;
  if (link.m_bSearchEndedForStop) return LoadResString(comlink::text::kSearchStopped);
  if (link.m_bSearchCancelled) return LoadResString(comlink::text::kSearchCancelled).arg(link.m_strPortName);
  return SearchNotFoundText(link.m_strPortName);
}

// The panels whose positions are kept, by slot 1..6.
constexpr std::array<const char*, 6> kPositionClasses = {
    "CDirektBetrieb", "CFahrBetrieb", "CStatusErweitert", "CShowPosition", "CIoMonitor", "CIoMonZRB"};

}  // namespace

bool ControllerCommandEnabled(int commandId, int controllerType) {
  switch (commandId) {
    case ID_PASSWORD: return controllerType != CONTROLLER_ZRB_YKD;
    case ID_RESET_STATUS: return controllerType == CONTROLLER_WXP;
    case ID_CURRENT_SETTINGS:
    case ID_FIRMWARE_INFO: return controllerType != CONTROLLER_WXP;
    default: return true;
  }
}

bool AddressButtonChecked(const QString& address, int commandId) {
  if (address.size() != 1) return false;
  bool ok = false;
  const int digit = address.toInt(&ok, 16);
  return ok && digit + ID_ADDRESS_FIRST == commandId;
}

QStringList VersionJob(int controllerType) {
  return {QStringLiteral("MAIN_GETVER"),
          controllerType == CONTROLLER_WXP ? QStringLiteral("IV0") : QStringLiteral("IVR")};
}

QStringList FirmwareInfoJob(int controllerType) {
  switch (controllerType) {
    case CONTROLLER_ZRB_YKD: return {QStringLiteral("FW_INFO"), QStringLiteral("IVR"), QStringLiteral("IVIR")};
    case CONTROLLER_QTV:
      return {QStringLiteral("FW_INFO"), QStringLiteral("IVR"), QStringLiteral("XVI"),
              QStringLiteral("YVI"),     QStringLiteral("XVL"), QStringLiteral("YVL")};
    default: return {};
  }
}

QString FirmwareInfoText(int controllerType, const QStringList& answers) {
  const auto a = [&answers](qsizetype n) { return answers.value(n - 1); };
  switch (controllerType) {
    case CONTROLLER_ZRB_YKD: {
      QString text = QStringLiteral("Controllertype: ZRB/YKD\r\n\nSystem:\t\t") + a(1) + QStringLiteral("\r\n");
      text += a(2).isEmpty() ? QStringLiteral("Indexer Type:\tN/A") : QStringLiteral("Indexer Type:\t") + a(2);
      return text;
    }
    case CONTROLLER_QTV:
      return QStringLiteral("Controllertype: QTV\r\n\nSystem:\t\t") + a(1) +
             QStringLiteral("\r\n\nIndexer X-Axis:\t") + a(2) + QStringLiteral("\r\nIndexer Y-Axis:\t") + a(3) +
             QStringLiteral("\r\n\nLoader X-Axis:\t") + a(4) + QStringLiteral("\r\nLoader Y-Axis:\t") + a(5);
    default: return {};
  }
}

int PowerStageAxes(const QString& answer) {
  qsizetype i = 0;
  while (i < answer.size() && (answer[i] == QLatin1Char(' ') || answer[i] == QLatin1Char('\t'))) ++i;
  bool negative = false;
  if (i < answer.size() && (answer[i] == QLatin1Char('-') || answer[i] == QLatin1Char('+'))) {
    negative = answer[i] == QLatin1Char('-');
    ++i;
  }
  unsigned value = 0;
  for (; i < answer.size() && answer[i].isDigit() && answer[i].unicode() < 0x80; ++i) {
    // Only the low eight bits count; wrapping keeps them right.
    value = value * 10U + static_cast<unsigned>(answer[i].unicode() - '0');
  }
  if (negative) value = 0U - value;
  return static_cast<int>(value & 0xFFU);
}

QString SearchFoundText(const QString& port, const QString& rate, const QString& version) {
  using platform::LoadResString;
  return LoadResString(IDS_FOUND_ON) + port + LoadResString(IDS_FOUND_WITH) + rate +
         LoadResString(IDS_FOUND_BAUD) + version;
}

QString SearchNotFoundText(const QString& port) {
  return platform::LoadResString(IDS_NOT_FOUND_ON) + port + platform::LoadResString(IDS_NOT_FOUND_END);
}

QString VersionFoundText(const QString& address, const QString& version) {
  // The baud text's first five characters name the rate; an Ethernet
  // controller has none.
  return platform::LoadResString(IDS_FOUND_ON) + address + platform::LoadResString(IDS_FOUND_BAUD).mid(5) +
         version;
}

std::optional<int> WindowPositionSlot(const QString& viewClass) {
  for (std::size_t i = 0; i < kPositionClasses.size(); ++i) {
    if (viewClass == QLatin1String(kPositionClasses[i])) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

QString WindowPositionFallbackClass(const QString& viewClass, int controllerType) {
  const QString qtvMonitor = QStringLiteral("CIoMonitor");
  const QString otherMonitor = QStringLiteral("CIoMonZRB");
  if (controllerType == CONTROLLER_QTV && viewClass == otherMonitor) return qtvMonitor;
  if (controllerType != CONTROLLER_QTV && viewClass == qtvMonitor) return otherMonitor;
  return viewClass;
}

}  // namespace shell

using namespace shell;

namespace {

QString activeViewClass(platform::MdiChildFrame* child) {
  platform::View* view = child ? child->GetActiveView() : nullptr;
  return view ? QString::fromLatin1(view->metaObject()->className()) : QString();
}

void notAvailable() {
  platform::AfxMessageBox(IDS_FUNCTION_NOT_AVAILABLE, platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace

void CMainFrame::registerControllerCommands() {
  Commands().onRange(ID_ADDRESS_FIRST, ID_ADDRESS_LAST, [this](int id) {
    // The next command of a transfer would go to another controller.
    if (m_theApp.hooks().RefuseWhileTransferRuns()) {
      showAddressButtons();
      return;
    }
    OnControllerAddress(id);
  });
  Commands().onUpdateRange(ID_ADDRESS_FIRST, ID_ADDRESS_LAST, [this](platform::CmdUI& ui) {
    ui.SetCheck(AddressButtonChecked(m_strBusAddress, ui.id()));
  });
  Commands().on(ID_SEARCH_CONTROLLER, [this] { OnSearchController(); });
  Commands().on(ID_FIRMWARE_INFO, [this] { OnFirmwareInfo(); });
  Commands().on(ID_CURRENT_SETTINGS, [this] { OnCurrentSettings(); });
  Commands().on(ID_CONTROLLER_RESET, [this] { OnControllerReset(); });
  Commands().on(ID_RESET_STATUS, [this] { OnResetStatus(); });
  // The autorun program's dialog comes with the transfer engines; the
  // password and the firmware update with the subsystems that build them.
  Commands().on(ID_AUTORUN, [this] {
    if (!m_theApp.hooks().RunAutorunDialog()) notAvailable();
  });
  Commands().on(ID_PASSWORD, [this] {
    // The dialog reads the password state as it opens.
    if (m_theApp.hooks().RefuseWhileTransferRuns()) return;
    if (!RunPanelDialog(ID_PASSWORD, this, 0)) notAvailable();
  });
  Commands().on(ID_FIRMWARE_UPDATE, [this] {
    if (!m_theApp.hooks().RunFirmwareDialog()) notAvailable();
  });
  Commands().on(ID_SAVE_WINDOW_POSITIONS, [this] { OnSaveWindowPositions(); });
  Commands().on(ID_LOAD_WINDOW_POSITIONS, [this] { OnLoadWindowPositions(); });
  Commands().on(ID_GET_COMMENT, [this] { OnToggleGetComment(); });
  Commands().onUpdate(ID_GET_COMMENT, [this](platform::CmdUI& ui) { ui.SetCheck(m_theApp.m_bGetComment); });
  for (const int id : {ID_PASSWORD, ID_RESET_STATUS, ID_CURRENT_SETTINGS, ID_FIRMWARE_INFO}) {
    Commands().onUpdate(id, [this](platform::CmdUI& ui) {
      ui.Enable(ControllerCommandEnabled(ui.id(), m_theApp.m_nControllerType));
    });
  }
}

void CMainFrame::connectControllerSignals() {
  // The bus search sets the link's address itself and stores what it found;
  // the bar only follows.
  connect(m_pComThread, &comlink::CComThread::busAddressSelected, this, [this](int commandId) {
    m_strBusAddress = AddressTextOf(commandId);
    showAddressButtons();
    m_theApp.m_bAddressChanged = true;
  });
}

void CMainFrame::postFrameJob(const QStringList& job) {
  if (m_pComThread) m_pComThread->PostJob(comlink::ReplyTarget(this), std::make_unique<comlink::JobRequest>(job));
}

// ---------------------------------------------------------------------------
// Bus address

void CMainFrame::OnControllerAddress(int commandId) {
  const bool button = commandId >= ID_ADDRESS_FIRST && commandId <= ID_ADDRESS_LAST;
  // The pressed button released again means no address at all.
  m_strBusAddress = button && !AddressButtonChecked(m_strBusAddress, commandId) ? AddressTextOf(commandId)
                                                                                : QString();
  showAddressButtons();
  if (m_pComThread) m_pComThread->SetAddress(m_strBusAddress.toLatin1());
  m_theApp.m_bAddressChanged = true;
  if (button) platform::writeString(platform::settings::StrgAddr, m_strBusAddress);
}

void CMainFrame::showAddressButtons() {
  if (!m_wndAddressBar) return;
  for (QAction* action : m_wndAddressBar->actions()) {
    const int id = action->data().toInt();
    if (id >= ID_ADDRESS_FIRST && id <= ID_ADDRESS_LAST) {
      action->setChecked(AddressButtonChecked(m_strBusAddress, id));
    }
  }
}

// ---------------------------------------------------------------------------
// Search

void CMainFrame::OnSearchController() {
  if (!m_pComThread) return;
  // The search reopens the port at every rate: never under a transfer.
  if (m_theApp.hooks().RefuseWhileTransferRuns()) return;
  // A search under way shows its progress: a second one is not started.
  if (m_wndProgress) return;
  const comlink::LinkState link = m_pComThread->State();
  const int type = m_theApp.m_nControllerType;
  if (link.m_nLinkKind != comlink::LINK_SERIAL) {
    // Over TCP a connected QTV or WXP controller tells its version; the bus
    // search itself needs a serial link, and the user is told so.
    if (link.m_bConnected && (type == CONTROLLER_QTV || type == CONTROLLER_WXP)) postFrameJob(VersionJob(type));
    else platform::AfxMessageBox(IDS_SEARCH_NEEDS_SERIAL, platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  // The worker searches only on an open port; without one no answer would
  // ever take the progress bar away.
  if (!link.m_bOpen) {
    platform::AfxMessageBox(IDS_INTERFACE_NOT_OPEN, platform::MB_OK | platform::MB_ICONERROR);
    return;
  }

  SetPaneText(STATUS_PANE_MESSAGE, platform::LoadResString(IDS_SEARCHING));
  if (CProgressCtrl* progress = CreateProgressBar()) {
    progress->SetRange32(1, kSearchSteps);
    progress->SetStep(1);
  }
  if (QLabel* pane = m_wndStatusBar->Pane(STATUS_PANE_CANCEL); pane && !m_wndCancel) {
    if (!pane->layout()) {
      auto* layout = new QHBoxLayout(pane);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    m_wndCancel = new QPushButton(platform::LoadResString(IDS_SEARCH_CANCEL), pane);
    m_wndCancel->setObjectName(QString::number(ID_SEARCH_CANCEL));
    QFont font = m_wndCancel->font();
    font.setPointSize(kCancelFontPoints);
    m_wndCancel->setFont(font);
    // The button's own size (its text in its font, and the style's margins
    // around it) is the least it and its pane take: a narrow window cuts
    // other panes' blank room, never the button's word.
    const int whole = m_wndCancel->sizeHint().width();
    m_wndCancel->setMinimumWidth(whole);
    pane->setMinimumWidth(whole);
    pane->setMaximumWidth(std::max(pane->maximumWidth(), whole));
    connect(m_wndCancel, &QPushButton::clicked, this, &CMainFrame::OnSearchCancel);
    pane->layout()->addWidget(m_wndCancel);
    m_wndCancel->show();
  }
  m_pComThread->PostSearch(comlink::ReplyTarget(this));
}

// While a search runs its text stands where the idle message would.
void CMainFrame::showIdleMessage() {
  if (!m_strHeldMessage.isEmpty() && !(m_pComThread && m_pComThread->HasUnconfirmedStops())) m_strHeldMessage.clear();
  if (m_wndCancel) SetPaneText(STATUS_PANE_MESSAGE, platform::LoadResString(IDS_SEARCHING));
  else if (!m_strHeldMessage.isEmpty()) SetPaneText(STATUS_PANE_MESSAGE, m_strHeldMessage);
  else m_wndStatusBar->ShowIdleMessage();
}

void CMainFrame::showTextAnswerWait() {
  if (!m_wndStatusBar) return;
  const qint64 leftMs = m_pComThread ? m_pComThread->State().m_textAnswerListenUntil.remainingTime() : 0;
  const QString shown = m_wndStatusBar->GetPaneText(STATUS_PANE_MESSAGE);
  const bool ours = !m_strTextAnswerWait.isEmpty() && shown == m_strTextAnswerWait;
  if (leftMs <= 0) {
    if (ours) showIdleMessage();
    m_strTextAnswerWait.clear();
    return;
  }
  if (!ours && shown != platform::LoadResString(IDS_READY)) return;
  m_strTextAnswerWait =
      platform::LoadResString(comlink::text::kTextAnswerWait).arg((leftMs + 999) / 1000);
  if (shown != m_strTextAnswerWait) SetPaneText(STATUS_PANE_MESSAGE, m_strTextAnswerWait);
}

void CMainFrame::OnSearchCancel() {
  if (m_pComThread) m_pComThread->AbortSearch();
}

void CMainFrame::OnSearchReply(bool found, const QStringList& result) { OnSearchResult(found, result); }

void CMainFrame::OnSearchResult(bool found, const QStringList& result) {
  using platform::LoadResString;
  const comlink::LinkState link = m_pComThread ? m_pComThread->State() : comlink::LinkState{};
  DestroyProgressBar();
  delete m_wndCancel.data();
  // The pane goes back to its own width.
  SetPaneText(STATUS_PANE_CANCEL, QString());
  SetPaneText(STATUS_PANE_MESSAGE, LoadResString(IDS_READY));
  // The pane names the port's settings as the search left them (the found
  // rate, or the settings the port went back to).
  QString pane = link.m_strPortName + LoadResString(link.m_bOpen ? IDS_PORT_OPEN : IDS_PORT_CLOSED) +
                 link.m_strSettings;
  if (link.m_bChecksum) pane += LoadResString(IDS_WITH_CHECKSUM);
  SetPaneText(STATUS_PANE_CONNECTION, pane);
  if (!found) {
    platform::AfxMessageBox(SearchEndText(link), platform::MB_OK | platform::MB_REPORT);
    return;
  }
  platform::AfxMessageBox(SearchFoundText(link.m_strPortName, result.value(0), result.value(1)),
                          platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
  if (m_theApp.m_nControllerType == CONTROLLER_WXP) RefreshModuleTree();
}

// ---------------------------------------------------------------------------
// Queries and resets

void CMainFrame::OnFirmwareInfo() {
  const QStringList job = FirmwareInfoJob(m_theApp.m_nControllerType);
  if (!job.isEmpty()) postFrameJob(job);
}

void CMainFrame::OnCurrentSettings() { postFrameJob({QStringLiteral("CUR_SETTINGS"), QStringLiteral("S")}); }

void CMainFrame::OnPowerStageSheet(int axes) {
  // The sheet comes with the device panels; it stores the values itself
  // ("CUR_SAVE") once every page has been written.
  if (!RunPanelDialog(ID_CURRENT_SETTINGS, this, axes)) notAvailable();
}

void CMainFrame::OnControllerReset() { postFrameJob({QStringLiteral("CTRL_RESET"), QStringLiteral("CR")}); }

void CMainFrame::OnResetStatus() { postFrameJob({QStringLiteral("CTRL_RESET_STAT"), QStringLiteral("SEC")}); }

void CMainFrame::handleControllerReply(OwnJob job, const QStringList& reply) {
  using namespace platform;
  const int type = m_theApp.m_nControllerType;
  switch (job) {
    case OwnJob::GetVersion:
      AfxMessageBox(VersionFoundText(readString(settings::IpAddressStrg, QStringLiteral("0.0.0.0")),
                                     reply.value(1)),
                    MB_OK | MB_ICONINFORMATION | platform::MB_REPORT);
      RefreshModuleTree();
      break;
    case OwnJob::FirmwareInfo:
      AfxMessageBox(FirmwareInfoText(type, reply.mid(1)), MB_OK | MB_ICONINFORMATION | platform::MB_REPORT);
      break;
    case OwnJob::CurrentSettings: {
      const int axes = PowerStageAxes(reply.value(1));
      QMetaObject::invokeMethod(this, [this, axes] { OnPowerStageSheet(axes); }, Qt::QueuedConnection);
      break;
    }
    case OwnJob::DeleteRegisters:
      AfxMessageBox(IDS_REGISTERS_DELETED, MB_OK | MB_ICONINFORMATION | platform::MB_REPORT);
      break;
    case OwnJob::SetTree:  // handled before, whatever the status
    case OwnJob::None: break;
  }
}

// ---------------------------------------------------------------------------
// Window positions

void CMainFrame::OnSaveWindowPositions() {
  using namespace platform;
  for (int n = 1; n <= static_cast<int>(kPositionClasses.size()); ++n) writeString(winPosKey(n), QString());
  // From the active child down: of two panels of one class the later wins.
  for (MdiChildFrame* child : MdiChildren()) {
    const QString viewClass = activeViewClass(child);
    const std::optional<int> slot = WindowPositionSlot(viewClass);
    if (!slot) continue;
    writeString(winPosKey(*slot), viewClass);
    writeInt(winPosXKey(*slot), child->pos().x());
    writeInt(winPosYKey(*slot), child->pos().y());
  }
}

void CMainFrame::OnLoadWindowPositions() {
  using namespace platform;
  for (int n = 1; n <= static_cast<int>(kPositionClasses.size()); ++n) {
    const QString viewClass = readString(winPosKey(n));
    if (viewClass.isEmpty()) continue;
    bool matched = false;
    for (MdiChildFrame* child : MdiChildren()) {
      if (activeViewClass(child) != viewClass) continue;
      moveChildTo(child, n);
      matched = true;
    }
    if (matched) continue;
    const QString openClass = WindowPositionFallbackClass(viewClass, m_theApp.m_nControllerType);
    for (const auto& docTemplate : m_theApp.DocTemplates()) {
      if (docTemplate->GetDocString(DocTemplate::docName) != openClass.mid(1)) continue;
      const QList<MdiChildFrame*> before = MdiChildren();
      docTemplate->OpenDocumentFile(QString());
      // Only a panel that really opened is moved, never another window.
      MdiChildFrame* opened = MDIGetActive();
      if (opened && !before.contains(opened)) moveChildTo(opened, n);
      break;
    }
  }
}

void CMainFrame::moveChildTo(platform::MdiChildFrame* child, int slot) {
  using namespace platform;
  child->move(readInt(winPosXKey(slot)), readInt(winPosYKey(slot)));
  child->raise();
  ActivateChild(child);
}

// ---------------------------------------------------------------------------
// Options

void CMainFrame::OnToggleGetComment() {
  m_theApp.m_bGetComment = !m_theApp.m_bGetComment;
  platform::writeInt(platform::settings::GetComment, m_theApp.m_bGetComment ? 1 : 0);
}
