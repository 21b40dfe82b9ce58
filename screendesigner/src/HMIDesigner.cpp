#include "screendesigner/HMIDesigner.h"

#include "link/ComThread.h"
#include "link/JobProtocol.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/WindowMessage.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/MdiChildFrame.h"
#include "screendesigner/DesignerIds.h"
#include "screendesigner/HMIBar.h"
#include "screendesigner/ScreenSurface.h"
#include "screendesigner/ScreenText.h"
#include "screendesigner/SnapRules.h"
#include "screendesigner/UserSizeDlg.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/SizingControlBar.h"
#include "shell/TavriloCommApp.h"
#include "transfer/TransferTexts.h"
#include "transfer/Wxp.h"
#include "transfer/WxpTables.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace screendesigner {
namespace {

// The surface is this much larger than the screen.
constexpr int kSurfaceMargin = 4;
constexpr int kTrackerHandleSize = 8;
// Half the border of the classic view window: a click at x places the
// widget at the next grid line beyond x - 2.
constexpr int kClickHalfBorder = 2;
// How long the end of the program waits for the preview to stop.
constexpr int kQuitWaitMs = 3000;

const QString kJobPreviewStart = QStringLiteral("HMI_PRV_START");
const QString kJobPreviewEnd = QStringLiteral("HMI_PRV_END");
// The WXP engine's notices at the end of the preview's program send.
const QString kJobProgramOnController = QStringLiteral("WXP_HMI_START_PROG_SEND");
const QString kJobProgramSendFailed = QStringLiteral("WXP_HMI_PROG_SEND_FAILED");

CTavriloCommApp* app() { return CTavriloCommApp::instance(); }

QString previewStartCommand() { return QStringLiteral("QP%1 A").arg(transfer::kPreviewProgramName); }
QString previewEndCommand() { return QStringLiteral("QPE QDP%1").arg(transfer::kPreviewProgramName); }

// Posts one of the preview's own jobs to the application's worker; the
// reply comes to target.
void postPreviewJob(comlink::ReplyTarget target, const QString& jobName, const QString& command) {
  CTavriloCommApp* application = app();
  if (!application || !application->m_pComThread) return;
  application->m_pComThread->PostJob(std::move(target), comlink::MakeJobRequest(jobName, {command}));
}

bool isWxp() { return app() && app()->m_nControllerType == comlink::CONTROLLER_WXP; }

}  // namespace

QString ProgramNameOfTitle(const QString& title) {
  static const QString extension = QStringLiteral(".vnHmi");
  return title.endsWith(extension) ? title.left(title.size() - extension.size()) : title;
}

CHMIDesigner::CHMIDesigner(QWidget* parent) : platform::View(parent) {
  setObjectName(QString::number(IDD_HMI_DESIGNER));
  setAccessibleName(QStringLiteral("HMI Designer"));
  m_scroll = new QScrollArea(this);
  m_scroll->setAccessibleName(QStringLiteral("Screen area"));
  m_scroll->setBackgroundRole(QPalette::Window);
  m_wndScreen = new CScreenSurface;
  // Clicks give the surface the keyboard (Delete).
  m_wndScreen->setFocusPolicy(Qt::ClickFocus);
  m_wndScreen->installEventFilter(this);
  m_scroll->setWidget(m_wndScreen);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_scroll);
  registerCommands();
  connect(qApp, &QCoreApplication::aboutToQuit, this, &CHMIDesigner::OnApplicationQuit);
}

CHMIDesigner::~CHMIDesigner() {
  // A view that goes without its frame's closing notice (the program ends)
  // still stops its preview on the controller.
  if (m_bPreviewWanted) endPreview(true);
  m_bSendRunning = false;
  releaseExecFrame();
  m_wndScreen->removeEventFilter(this);
  CMainFrame* const frame = mainFrame();
  if (!frame || !frame->m_wndHmiBar) return;
  bool otherDesigner = false;
  for (platform::MdiChildFrame* child : frame->MdiChildren()) {
    if (child != ownFrame() && qobject_cast<CHMIDesigner*>(child->GetActiveView()) != nullptr) otherDesigner = true;
  }
  if (!otherDesigner) frame->m_wndHmiBar->hide();
  if (CHMIBar* bar = Bar(); bar && bar->m_wndPropGrid->m_pScreenDoc == m_pScreenDoc) {
    bar->m_wndPropGrid->RemoveAll();
    bar->m_wndPropGrid->m_pScreenDoc = nullptr;
  }
}

void CHMIDesigner::registerCommands() {
  platform::CommandMap& map = Commands();
  map.on(ID_HMI_COPY, [this] { OnEditCopy(); });
  map.on(ID_HMI_DELETE, [this] { OnEditDelete(); });
  map.on(ID_HMI_PASTE, [this] { OnEditPaste(); });
  map.onUpdate(ID_HMI_PASTE, [this](platform::CmdUI& ui) {
    const CHMIBar* bar = Bar();
    ui.Enable(bar && bar->m_widgetClipboard.CanPaste());
  });
  map.onRange(ID_HMI_SIZE_800, ID_HMI_SIZE_USER, [this](int id) { OnScreenSize(id); });
  map.onUpdateRange(ID_HMI_SIZE_800, ID_HMI_SIZE_USER,
                    [this](platform::CmdUI& ui) { ui.SetCheck(m_nScreenSize == ui.id() - ID_HMI_SIZE_800); });
  map.onRange(ID_HMI_ZOOM_FIRST, ID_HMI_ZOOM_LAST, [this](int id) { OnZoom(id); });
  map.onUpdateRange(ID_HMI_ZOOM_FIRST, ID_HMI_ZOOM_LAST, [this](platform::CmdUI& ui) {
    ui.SetCheck(kZoomFactors[static_cast<std::size_t>(ui.id() - ID_HMI_ZOOM_FIRST)] == zoom());
  });
  // The main window's Ctrl+C and Ctrl+V reach the designer as the shared
  // copy and paste commands; Delete is the designer's own key.
  map.on(shell::ID_EDIT_COPY, [this] { OnEditCopy(); });
  map.on(shell::ID_EDIT_PASTE, [this] { OnEditPaste(); });
  map.onUpdate(shell::ID_EDIT_PASTE, [this](platform::CmdUI& ui) {
    const CHMIBar* bar = Bar();
    ui.Enable(bar && bar->m_widgetClipboard.CanPaste());
  });
  auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
  deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(deleteKey, &QShortcut::activated, this, [this] { OnEditDelete(); });
  // The design bar, once closed, comes back through the View menu.
  map.on(ID_HMI_DESIGN_BAR, [this] {
    if (QDockWidget* dock = designBar()) dock->setVisible(!dock->isVisible());
  });
  map.onUpdate(ID_HMI_DESIGN_BAR, [this](platform::CmdUI& ui) {
    const QDockWidget* dock = designBar();
    ui.SetCheck(dock && dock->isVisible());
  });
  map.on(IDC_HMI_GENERATE, [this] { OnGenerate(); });
  map.on(IDC_HMI_PREVIEW, [this] { OnPreview(); });
}

CHMIBar* CHMIDesigner::Bar() const { return CHMIBar::Of(mainFrame()); }

CMainFrame* CHMIDesigner::mainFrame() const {
  // Checked, not cast: while the main window is taken down it is no main
  // frame any more, and views and signals may still reach here.
  return qobject_cast<CMainFrame*>(m_pMainFrame.data());
}

QDockWidget* CHMIDesigner::designBar() const {
  CMainFrame* const frame = mainFrame();
  return frame ? frame->m_wndHmiBar : nullptr;
}

float CHMIDesigner::zoom() const { return m_pScreenDoc ? m_pScreenDoc->m_fZoomX : 1.0f; }

platform::MdiChildFrame* CHMIDesigner::ownFrame() const { return GetParentFrame(); }

QSize CHMIDesigner::sizeHint() const {
  const int frame = 2 * m_scroll->frameWidth();
  return {m_nScreenWidth + kSurfaceMargin + frame, m_nScreenHeight + kSurfaceMargin + frame};
}

void CHMIDesigner::OnInitialUpdate() {
  platform::View::OnInitialUpdate();
  if (auto* frame = qobject_cast<CChildFrame*>(ownFrame())) frame->m_hNotifyWnd = this;
  if (app()) m_pMainFrame = qobject_cast<CMainFrame*>(app()->GetMainWnd());
  CMainFrame* const frame = mainFrame();
  m_pScreenDoc = qobject_cast<CHMIDesignerDoc*>(GetDocument());
  if (m_pScreenDoc) {
    m_pScreenDoc->m_snap.m_nHandleSize = kTrackerHandleSize;
    m_pScreenDoc->m_snap.m_nStyle |= platform::RectTracker::resizeInside | platform::RectTracker::dottedLine;
    m_pScreenDoc->m_bSelected = false;
  }
  m_wndScreen->Attach(m_pScreenDoc);
  m_nScreenSize = 0;
  SetScreenSize(true);
  if (frame) {
    if (CHMIBar* bar = Bar()) {
      connect(bar->m_wndPropGrid, &CMyPropGrid::widgetWritten, this, [this](WidgetRef widget) {
        if (!m_bActive || !m_pScreenDoc) return;
        m_nSelKind = widget.kind;
        m_nSelIndex = widget.slot;
        WithRecord(*m_pScreenDoc, widget.kind, widget.slot,
                   [&](const auto& record) { m_pScreenDoc->m_snap.SetRect(DesignToSurface(record.m_rect, zoom())); });
        repaintScreen();
      });
    }
    if (frame->m_wndHmiBar) frame->m_wndHmiBar->show();
    QMdiArea* area = frame->MdiArea();
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
      // While the main window is taken down its MDI area still reports.
      if (!mainFrame()) return;
      OnActivateView(window != nullptr && window == ownFrame());
    });
    OnActivateView(frame->MDIGetActive() == ownFrame());
  }
}

void CHMIDesigner::OnActivateView(bool activate) {
  if (activate == m_bActive) return;
  m_bActive = activate;
  CHMIBar* bar = Bar();
  if (activate) {
    if (bar) {
      bar->m_wndPropGrid->m_pScreenDoc = m_pScreenDoc;
      bar->m_wndPropGrid->RemoveAll();
    }
    // A designer never becomes active without its bar.
    if (QDockWidget* dock = designBar()) dock->show();
  } else if (m_pScreenDoc) {
    m_pScreenDoc->m_bSelected = false;
    repaintScreen();
  }
  // A designer that loses the activation to another designer leaves the
  // buttons to that one, whichever hears of the switch first.
  if (bar && (activate || bar->m_wndPropGrid->m_pScreenDoc == m_pScreenDoc)) {
    bar->m_btnGenerate->setEnabled(activate);
    // The preview runs on a WXP controller only.
    bar->m_btnPreview->setEnabled(activate && isWxp());
    const QSignalBlocker block(bar->m_btnPreview);
    if (activate) bar->m_btnPreview->setChecked(m_bPreviewWanted);
  }
}

void CHMIDesigner::OnUpdate(platform::View* sender, int hint) {
  platform::View::OnUpdate(sender, hint);
  repaintScreen();
}

void CHMIDesigner::repaintScreen() { m_wndScreen->update(); }

void CHMIDesigner::setHmiRectText(const QString& text) {
  if (CMainFrame* frame = mainFrame()) frame->SetPaneText(shell::STATUS_PANE_HMI_RECT, text);
}

// ---------------------------------------------------------------------------
// Mouse

bool CHMIDesigner::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_wndScreen) return platform::View::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) OnLButtonDown(mouse->position().toPoint());
      return true;
    }
    case QEvent::MouseMove:
      OnMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
      return true;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) OnLButtonUp(mouse->position().toPoint());
      return true;
    }
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_tracking != Tracking::None) {
        OnCancelTracking();
        return true;
      }
      break;
    default: break;
  }
  return platform::View::eventFilter(watched, event);
}

void CHMIDesigner::OnLButtonDown(QPoint point) {
  if (!m_pScreenDoc || m_tracking != Tracking::None) return;
  // Only on the screen (surface pixels: the same whatever the scrolling).
  if (point.x() > m_nScreenWidth || point.y() > m_nScreenHeight) return;
  CHMIBar* bar = Bar();
  const int mark = bar ? bar->SelectionMark() : -1;
  if (mark != 0) {
    if (bar) bar->m_wndPropGrid->RemoveAll();
    m_nSelIndex = -1;
    m_pScreenDoc->m_bSelected = false;
  }
  if (mark == 0) {
    SelectAt(point);
  } else if (mark >= kFirstKind && mark <= kLastKind) {
    const int slot = FirstFreeSlot(*m_pScreenDoc, mark);
    if (slot < 0) {
      platform::AfxMessageBox(FullMessageOf(mark), platform::MB_OK | platform::MB_ICONWARNING);
    } else {
      // A click places the widget on the grid lines beyond the point less
      // half a border, whatever the scroll bars; a drag starts at the point
      // snapped as a move would, then the bottom-right corner follows the
      // mouse.
      m_placing = {mark, slot};
      m_placeStart = {point.x() - kClickHalfBorder, point.y() - kClickHalfBorder, point.x(), point.y()};
      CRTSnap& snap = m_pScreenDoc->m_snap;
      snap.SetRect(SnapRect(kHandleInside, {point.x(), point.y(), point.x(), point.y()}, snap.m_nGridStep));
      snap.BeginTrack(point, platform::RectTracker::hitBottomRight);
      m_tracking = Tracking::Place;
    }
  }
  if (m_tracking == Tracking::None) setHmiRectText(QString());
  repaintScreen();
}

void CHMIDesigner::OnMouseMove(QPoint point) {
  if (!m_pScreenDoc) return;
  CRTSnap& snap = m_pScreenDoc->m_snap;
  if (m_tracking != Tracking::None) {
    // Only where the frame was and is now (handles and outline included).
    const int margin = snap.GetHandleSize() + 2;
    const QRect before = snap.m_rect.ToQRect().adjusted(-margin, -margin, margin, margin);
    snap.TrackTo(point);
    m_wndScreen->update(before.united(snap.m_rect.ToQRect().adjusted(-margin, -margin, margin, margin)));
    return;
  }
  // The tracker's cursor over the selection's handles and inside it.
  const int hit = m_pScreenDoc->m_bSelected ? snap.HitTest(point) : platform::RectTracker::hitNothing;
  m_wndScreen->setCursor(platform::RectTracker::CursorFor(hit));
}

void CHMIDesigner::OnLButtonUp(QPoint point) {
  if (!m_pScreenDoc || m_tracking == Tracking::None) return;
  CRTSnap& snap = m_pScreenDoc->m_snap;
  const bool moved = snap.EndTrack(point);
  const Tracking tracking = m_tracking;
  m_tracking = Tracking::None;
  if (tracking == Tracking::Place) {
    PlaceWidget(m_placing.kind, m_placing.slot, moved);
  } else if (moved) {
    const CRect rect = SurfaceToDesign(CRect{std::min(snap.m_rect.left, snap.m_rect.right),
                                             std::min(snap.m_rect.top, snap.m_rect.bottom),
                                             std::max(snap.m_rect.left, snap.m_rect.right),
                                             std::max(snap.m_rect.top, snap.m_rect.bottom)},
                                       zoom());
    WithRecord(*m_pScreenDoc, m_nSelKind, m_nSelIndex, [&](auto& record) { record.m_rect = rect; });
    snap.SetRect(DesignToSurface(rect, zoom()));
    m_pScreenDoc->SetModifiedFlag(true);
    FillPropertyGrid();
  } else if (m_nSelKind == kKindTgButton && m_nSelIndex >= 0) {
    if (m_bSkipToggleFlip) {
      m_bSkipToggleFlip = false;
    } else {
      CWdgTgButton& toggle = m_pScreenDoc->m_aTgButtons[static_cast<std::size_t>(m_nSelIndex)];
      toggle.m_bOn = toggle.m_bOn ? 0 : 1;
    }
  }
  setHmiRectText(QString());
  repaintScreen();
}

void CHMIDesigner::OnCancelTracking() {
  if (!m_pScreenDoc || m_tracking == Tracking::None) return;
  m_pScreenDoc->m_snap.CancelTrack();
  // A cancelled placement places as a click does; a cancelled move leaves
  // the widget where it was.
  if (m_tracking == Tracking::Place) PlaceWidget(m_placing.kind, m_placing.slot, false);
  m_tracking = Tracking::None;
  setHmiRectText(QString());
  repaintScreen();
}

void CHMIDesigner::PlaceWidget(int kind, int slot, bool moved) {
  CRTSnap& snap = m_pScreenDoc->m_snap;
  // A click, however wide the start rectangle, gives the default size.
  const CRect rect = moved ? PlacedRect(snap.Rect(), true, zoom(), snap.m_nGridStep)
                           : PlacedRect(m_placeStart, false, zoom(), snap.m_nGridStep);
  WithRecord(*m_pScreenDoc, kind, slot, [&](auto& record) {
    record.m_pDoc = m_pScreenDoc;
    record.m_nId = slot;
    record.m_rect = rect;
  });
  snap.SetEmpty();
  m_pScreenDoc->SetModifiedFlag(true);
  repaintScreen();
}

void CHMIDesigner::SelectAt(QPoint point) {
  CRTSnap& snap = m_pScreenDoc->m_snap;
  const WidgetRef hit = HitWidget(*m_pScreenDoc, point, zoom());
  if (hit.IsValid()) {
    WithRecord(*m_pScreenDoc, hit.kind, hit.slot,
               [&](const auto& record) { snap.SetRect(DesignToSurface(record.m_rect, zoom())); });
    m_nSelIndex = hit.slot;
    m_nSelKind = hit.kind;
    m_pScreenDoc->m_bSelected = true;
    FillPropertyGrid();
  }
  const int handle = m_pScreenDoc->m_bSelected ? snap.HitTest(point) : platform::RectTracker::hitNothing;
  if (handle == platform::RectTracker::hitNothing) {
    deselect();
    m_bSkipToggleFlip = true;
    return;
  }
  if (m_nSelIndex >= 0) {
    snap.BeginTrack(point, handle);
    m_tracking = Tracking::Select;
  }
}

void CHMIDesigner::deselect() {
  m_nSelIndex = -1;
  m_nSelKind = -1;
  if (CHMIBar* bar = Bar()) bar->m_wndPropGrid->RemoveAll();
  if (m_pScreenDoc) {
    m_pScreenDoc->m_snap.SetEmpty();
    m_pScreenDoc->m_bSelected = false;
  }
}

void CHMIDesigner::FillPropertyGrid() {
  CHMIBar* bar = Bar();
  if (!bar) return;
  bar->m_wndPropGrid->m_pScreenDoc = m_pScreenDoc;
  bar->m_wndPropGrid->Fill(Selection());
}

CHMIDesigner* CHMIDesigner::GetActiveDesignerView() {
  if (!app()) return nullptr;
  auto* frame = qobject_cast<platform::MdiFrame*>(app()->GetMainWnd());
  platform::MdiChildFrame* child = frame ? frame->MDIGetActive() : nullptr;
  return child ? qobject_cast<CHMIDesigner*>(child->GetActiveView()) : nullptr;
}

// ---------------------------------------------------------------------------
// Copy, delete, paste

void CHMIDesigner::OnEditCopy() {
  CHMIBar* bar = Bar();
  if (!bar || !m_pScreenDoc || m_nSelIndex == -1 || m_nSelKind == -1) return;
  bar->m_widgetClipboard.Copy(*m_pScreenDoc, Selection());
}

void CHMIDesigner::OnEditDelete() {
  if (!m_pScreenDoc || m_nSelIndex == -1) return;
  WithRecord(*m_pScreenDoc, m_nSelKind, m_nSelIndex, [](auto& record) { record.m_nId = -1; });
  m_pScreenDoc->m_bSelected = false;
  m_nSelIndex = -1;
  m_pScreenDoc->m_snap.SetEmpty();
  if (CHMIBar* bar = Bar()) bar->m_wndPropGrid->RemoveAll();
  m_pScreenDoc->SetModifiedFlag(true);
  repaintScreen();
}

void CHMIDesigner::OnEditPaste() {
  CHMIBar* bar = Bar();
  if (!bar || !m_pScreenDoc || !bar->m_widgetClipboard.CanPaste()) return;
  if (bar->m_widgetClipboard.Paste(*m_pScreenDoc) < 0) {
    platform::AfxMessageBox(FullMessageOf(bar->m_widgetClipboard.m_nKind), platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  m_pScreenDoc->SetModifiedFlag(true);
  repaintScreen();
}

// ---------------------------------------------------------------------------
// Size and zoom

void CHMIDesigner::SetScreenSize(bool keepFrame) {
  deselect();
  const int oldWidth = m_nScreenWidth;
  const int oldHeight = m_nScreenHeight;
  m_nScreenWidth = static_cast<int>(m_nBaseWidth * zoom());
  m_nScreenHeight = static_cast<int>(m_nBaseHeight * zoom());
  m_nFrameWidth = m_scroll->width() - m_scroll->viewport()->width();
  m_nFrameHeight = m_scroll->height() - m_scroll->viewport()->height();
  m_wndScreen->setFixedSize(m_nScreenWidth + kSurfaceMargin, m_nScreenHeight + kSurfaceMargin);
  platform::MdiChildFrame* frame = ownFrame();
  if (!keepFrame && frame) {
    frame->resize(frame->width() + m_nScreenWidth - oldWidth, frame->height() + m_nScreenHeight - oldHeight);
  }
  updateGeometry();
  repaintScreen();
}

void CHMIDesigner::OnScreenSize(int commandId) {
  if (!m_pScreenDoc) return;
  int size = commandId - ID_HMI_SIZE_800;
  if (commandId == ID_HMI_SIZE_800) {
    m_nBaseWidth = 800;
    m_nBaseHeight = 480;
  } else if (commandId == ID_HMI_SIZE_1024) {
    m_nBaseWidth = 1024;
    m_nBaseHeight = 600;
  } else {
    CHMIUserSize dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<QSize> user = UserScreenSize(dialog.m_strWidth, dialog.m_strHeight);
    if (!user) return;
    m_nBaseWidth = user->width();
    m_nBaseHeight = user->height();
    size = 2;
  }
  m_pScreenDoc->m_fZoomX = m_pScreenDoc->m_fZoomY = 1.0f;
  SetScreenSize(false);
  m_nScreenSize = size;
}

void CHMIDesigner::OnZoom(int commandId) {
  if (!m_pScreenDoc || commandId < ID_HMI_ZOOM_FIRST || commandId > ID_HMI_ZOOM_LAST) return;
  m_pScreenDoc->m_fZoomX = m_pScreenDoc->m_fZoomY = kZoomFactors[static_cast<std::size_t>(commandId - ID_HMI_ZOOM_FIRST)];
  SetScreenSize(true);
}

// ---------------------------------------------------------------------------
// Generate and preview

void CHMIDesigner::OnGenerate() {
  if (!m_pScreenDoc || !app()) return;
  CTavriloCommApp& theApp = *app();
  theApp.m_astrTransfer = {GenerateScreenText(*m_pScreenDoc, true)};
  theApp.m_bProgramReceived = true;
  theApp.m_strProgramName = ProgramNameOfTitle(m_pScreenDoc->GetTitle());
  // The screen text is a WXP program whatever family is selected.
  for (const auto& docTemplate : theApp.DocTemplates()) {
    if (docTemplate->GetDocString(platform::DocTemplate::filterName).contains(QLatin1String("*.mpr"))) {
      docTemplate->OpenDocumentFile(QString());
      break;
    }
  }
  theApp.m_astrTransfer.clear();
  theApp.m_bProgramReceived = false;
}

void CHMIDesigner::OnPreview() {
  CHMIBar* bar = Bar();
  if (!bar || !m_pScreenDoc || !app()) return;
  const bool pressed = bar->m_btnPreview->isChecked();
  if (!pressed) {
    // The preview belongs to the frame stored when it started.
    auto* owner = app()->m_pExecFrame ? qobject_cast<CHMIDesigner*>(app()->m_pExecFrame->GetActiveView()) : nullptr;
    CHMIDesigner* previewing = owner ? owner : this;
    // Its end would land between the commands of another transfer: the
    // preview stays until that has ended.
    if (!previewing->m_bSendRunning && app()->hooks().RefuseWhileTransferRuns()) {
      const QSignalBlocker block(bar->m_btnPreview);
      bar->m_btnPreview->setChecked(true);
      return;
    }
    previewing->endPreview(true);
    return;
  }
  // The preview's send would take the running program's frame: refused,
  // with a word, while a program runs.
  const bool runUnderWay = isWxp() && !m_bPreviewWanted && app()->m_bExecRunning;
  if (runUnderWay)
    platform::AfxMessageBox(transfer::IDS_PROGRAM_RUN_UNDER_WAY, platform::MB_OK | platform::MB_ICONINFORMATION);
  if (!isWxp() || m_bPreviewWanted || runUnderWay || app()->hooks().RefuseWhileTransferRuns() ||
      !app()->TestLink()) {
    const QSignalBlocker block(bar->m_btnPreview);
    bar->m_btnPreview->setChecked(m_bPreviewWanted);
    return;
  }
  m_bTimeoutShown = false;
  m_bPreviewWanted = true;
  // The WXP engine sends the program of the active view (this one) and
  // reports its end to the view of m_pExecFrame.
  app()->m_pExecFrame = ownFrame();
  m_bSendRunning = app()->m_wxp != nullptr;
  if (m_bSendRunning) app()->m_wxp->SendPrograms(false);
  // A send that did not start (no link, nothing to send) has said why; one
  // that started holds the line.
  if (m_bSendRunning && !(app()->m_pComThread && app()->m_pComThread->TransferRuns())) m_bSendRunning = false;
  if (!m_bSendRunning) previewFailed();
}

QString CHMIDesigner::PreviewScreenText() const {
  return m_pScreenDoc ? GenerateScreenText(*m_pScreenDoc, false) : QString();
}

void CHMIDesigner::endPreview(bool postEnd) {
  // While the preview's own send runs, its end deletes the program (the
  // end posted now would land inside the program's write).
  if (postEnd && m_bPreviewWanted && !m_bSendRunning) postPreviewJob(comlink::ReplyTarget(this), kJobPreviewEnd, previewEndCommand());
  m_bPreviewWanted = false;
  // A send under way still reports to this view, which then deletes the
  // program again.
  if (!m_bSendRunning) releaseExecFrame();
  if (CHMIBar* bar = Bar(); bar && m_bActive) {
    const QSignalBlocker block(bar->m_btnPreview);
    bar->m_btnPreview->setChecked(false);
  }
}

void CHMIDesigner::releaseExecFrame() {
  if (app() && app()->m_pExecFrame == ownFrame()) app()->m_pExecFrame = nullptr;
}

void CHMIDesigner::previewFailed() { endPreview(false); }

void CHMIDesigner::OnStopPreview() {
  // Whether active or not, the closing frame's preview ends; a send still
  // under way can no longer reach this view.
  if (m_bPreviewWanted || (app() && app()->m_pExecFrame == ownFrame())) endPreview(true);
  m_bSendRunning = false;
  releaseExecFrame();
}

void CHMIDesigner::OnApplicationQuit() {
  if (!m_bPreviewWanted) return;
  m_bEndAnswered = false;
  endPreview(true);
  QDeadlineTimer deadline(kQuitWaitMs);
  while (!m_bEndAnswered && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

void CHMIDesigner::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (reply.value(0) == kJobPreviewEnd) m_bEndAnswered = true;
  if (status == comlink::JOB_STATUS_LINK_ERROR) {
    // One message per preview; the link is gone, so nothing more is sent.
    if (!m_bTimeoutShown) {
      m_bTimeoutShown = true;
      // A stop the user gave meanwhile ended the preview's job: not a
      // time-out.
      const bool endedForStop = reply.m_answerCut == comlink::AnswerCut::EndedForStop;
      platform::AfxMessageBox(endedForStop ? comlink::text::kJobEndedForStop : IDS_INTERFACE_TIMEOUT,
                              platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    }
    previewFailed();
    return;
  }
  if (reply.value(0) == kJobProgramSendFailed) {
    // The engine has said why (the time-out, a refusal); nothing runs.
    m_bSendRunning = false;
    previewFailed();
  } else if (reply.value(0) == kJobProgramOnController) {
    m_bSendRunning = false;
    // Released while the program was on its way: it is deleted again.
    postPreviewJob(comlink::ReplyTarget(this), m_bPreviewWanted ? kJobPreviewStart : kJobPreviewEnd,
                   m_bPreviewWanted ? previewStartCommand() : previewEndCommand());
    if (!m_bPreviewWanted) releaseExecFrame();
  }
}

bool CHMIDesigner::event(QEvent* event) {
  if (event->type() == platform::WindowMessage::eventType()) {
    auto* message = static_cast<platform::WindowMessage*>(event);
    if (message->message() == shell::UM_FRAME_CLOSING) {
      OnStopPreview();
      message->setResult(0);
      return true;
    }
  }
  return platform::View::event(event);
}

}  // namespace screendesigner
