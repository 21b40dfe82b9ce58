/*
 * Lets the user draw, edit, import and turn into a program a path of lines and arcs, shown in a
 * plot above a strip of controls. The elements live in the document; the plot only points to that
 * list. Painting and most mouse handling wait until an axis configuration has been applied, and a
 * new configuration is requested when the controller family changes. Commands choose the tool, and
 * press, move and release then act on it. Clearing and importing finish in OnJobReply, once the
 * axes' position is known or the link has failed.
 */
#include "motiondesigner/VuvuruZoredad.h"

#include "link/ComThread.h"
#include "motiondesigner/MotionDoc.h"
#include "motiondesigner/MotionParameter.h"
#include "motiondesigner/PathImport.h"
#include "motiondesigner/MotionIds.h"
#include "motiondesigner/MotionProgram.h"
#include "platform/FileDialogs.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/WindowTimers.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace motiondesigner {

namespace {

namespace settings = platform::settings;

// The bottom strip: each control's left edge and the distance from the
// view's bottom edge to its top edge, at display scale 1.
struct ControlPlace {
  int id;
  int left;
  int fromBottom;
  int width;
  int height;
};

// Each id also serves as the control's object name, by which layoutControls finds it. At a view
// height of 480 the entry with 120 puts its top edge at 360.
constexpr ControlPlace kPlaces[] = {
    {IDC_GENERATE, 5, 120, 90, 44},     {IDC_CLEAR, 100, 120, 80, 44},
    {IDC_DIV_LABEL, 5, 68, 60, 24},     {IDC_SET, 160, 68, 60, 24},
    {IDC_CLOSE, 290, 120, 80, 44},      {IDC_CENTER, 195, 120, 90, 44},
    {IDC_DIVIDER, 70, 68, 85, 24},      {IDC_AXIS_X, 290, 68, 80, 24},
    {IDC_AXIS_Y, 290, 40, 80, 24},      {IDC_AXIS_X_LABEL, 230, 68, 58, 24},
    {IDC_AXIS_Y_LABEL, 230, 40, 58, 24}, {IDC_COUNT, 385, 120, 420, 19},
    {IDC_CURSOR, 385, 100, 420, 19},    {IDC_INFO_START, 385, 80, 420, 19},
    {IDC_INFO_END, 385, 60, 420, 19},   {IDC_INFO_CENTRE, 385, 40, 420, 19},
};

// The bottom strip's height; the plot takes the rest.
constexpr int kStripHeight = 126;
// Within this many pixels of a plot edge a held left button scrolls the view, one grid cell per
// interval.
constexpr int kEdgeZone = 10;
constexpr int kScrollIntervalMs = 250;
constexpr unsigned char kLinkError = comlink::JOB_STATUS_LINK_ERROR;
// Names the request and is also expected as the first item of its reply, which is how OnJobReply
// tells it from other jobs.
const char* const kPositionJob = "MC_GET_POSITION";

// Text colours of the info fields: black, black, green, red, blue.
const QColor kInfoColours[] = {Qt::black, Qt::black, QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 0, 255)};

CTavriloCommApp* application() { return CTavriloCommApp::instance(); }

// Null without an application or without a link thread; both requests below then go on with a
// substitute result instead of waiting.
comlink::CComThread* worker() {
  CTavriloCommApp* app = application();
  return app ? app->m_pComThread : nullptr;
}

int family() {
  CTavriloCommApp* app = application();
  return app ? app->m_nControllerType.load() : comlink::CONTROLLER_WXP;
}

double displayScaleX() {
  CTavriloCommApp* app = application();
  return app ? app->m_dScaleX : 1.0;
}

double displayScaleY() {
  CTavriloCommApp* app = application();
  return app ? app->m_dScaleY : 1.0;
}

// Infinity and NaN become 0 here, unlike in SaturatePixel, where infinity ends at the limit. The
// bound of 1e9 fits an int with room for small additions.
int saturatedInt(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::trunc(value), -1e9, 1e9));
}

}  // namespace

CVuvuruZoredad::CVuvuruZoredad() {
  // Without tracking, Qt reports moves only while a button is held, and the pointer field and the
  // hand cursor would stand still in between.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  m_timers = std::make_unique<platform::WindowTimers>([this](int id) { OnScrollTimer(id); }, this);
  // The plot asks for the tool at each move, so a tool change needs no message to it.
  m_plot.m_ownerTool = [this] { return m_nTool; };
  m_plot.m_bCurveMode = false;
  buildControls();
  registerCommands();
  resize(sizeHint());
}

CVuvuruZoredad::~CVuvuruZoredad() {
  // Once this designer's frame is gone the bar follows the window that is
  // active then.
  CTavriloCommApp* app = application();
  QPointer<CMainFrame> frame = app ? qobject_cast<CMainFrame*>(app->GetMainWnd()) : nullptr;
  if (frame) {
    // Queued, the call runs from the event loop after this destructor has returned. The frame is
    // the call's context and is held by a guarded pointer, so a frame destroyed by then is not
    // touched.
    QMetaObject::invokeMethod(frame, [frame] {
      if (frame) ShowMotionBarForActiveWindow(*frame);
    }, Qt::QueuedConnection);
  }
}

// Null when the view has no document of this type, so callers test the result before using the
// elements.
CMotionDoc* CVuvuruZoredad::GetDocument() const {
  return qobject_cast<CMotionDoc*>(platform::View::GetDocument());
}

// Creates the controls as children of the view, which then deletes them. The object names have to
// be set before setCaptions and layoutControls run at the end, as both look controls up by name.
void CVuvuruZoredad::buildControls() {
  auto button = [this](int id) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::number(id));
    return b;
  };
  m_btnGenerate = button(IDC_GENERATE);
  m_btnClear = button(IDC_CLEAR);
  m_btnSet = button(IDC_SET);
  m_btnClose = button(IDC_CLOSE);
  m_btnCenter = button(IDC_CENTER);
  m_lblDivider = new QLabel(this);
  m_lblDivider->setObjectName(QString::number(IDC_DIV_LABEL));
  m_editDivider = new QLineEdit(this);
  m_editDivider->setObjectName(QString::number(IDC_DIVIDER));
  m_editDivider->setAccessibleName(QStringLiteral("Divider X"));
  m_wndAxisX = new QComboBox(this);
  m_wndAxisX->setObjectName(QString::number(IDC_AXIS_X));
  m_wndAxisX->setAccessibleName(QStringLiteral("X axis"));
  m_wndAxisY = new QComboBox(this);
  m_wndAxisY->setObjectName(QString::number(IDC_AXIS_Y));
  m_wndAxisY->setAccessibleName(QStringLiteral("Y axis"));
  auto* labelX = new QLabel(this);
  labelX->setObjectName(QString::number(IDC_AXIS_X_LABEL));
  labelX->setBuddy(m_wndAxisX);
  auto* labelY = new QLabel(this);
  labelY->setObjectName(QString::number(IDC_AXIS_Y_LABEL));
  labelY->setBuddy(m_wndAxisY);
  QFont infoFont(QStringLiteral("Courier New"));
  infoFont.setStyleHint(QFont::Monospace);
  infoFont.setPointSize(8);
  for (int i = 0; i < 5; ++i) {
    auto* field = new QLineEdit(this);
    // Relies on five consecutive ids from IDC_COUNT, in the order count, pointer, start, end,
    // centre. The colours and the uses of m_info follow the same order.
    field->setObjectName(QString::number(IDC_COUNT + i));
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFont(infoFont);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, kInfoColours[i]);
    field->setPalette(palette);
    m_info[static_cast<std::size_t>(i)] = field;
  }
  m_info[0]->setAccessibleName(QStringLiteral("Element count"));
  m_info[1]->setAccessibleName(QStringLiteral("Pointer position"));
  m_info[2]->setAccessibleName(QStringLiteral("Start"));
  m_info[3]->setAccessibleName(QStringLiteral("End"));
  m_info[4]->setAccessibleName(QStringLiteral("Centre"));

  connect(m_btnGenerate, &QPushButton::clicked, this, [this] { OnGenerate(); });
  connect(m_btnClear, &QPushButton::clicked, this, [this] { OnClearDrawing(); });
  connect(m_btnSet, &QPushButton::clicked, this, [this] { OnScaleSet(); });
  connect(m_btnClose, &QPushButton::clicked, this, [this] { closeFrame(); });
  connect(m_btnCenter, &QPushButton::clicked, this, [this] { OnCenterView(); });
  setCaptions();
  layoutControls();
}

void CVuvuruZoredad::setCaptions() {
  // The order is that of the strings from IDS_GENERATE onwards. The empty slot is the third
  // string, which belongs to the divider label.
  QPushButton* buttons[] = {m_btnGenerate, m_btnClear, nullptr, m_btnSet, m_btnClose, m_btnCenter};
  for (unsigned i = 0; i < 6; ++i) {
    const QString text = platform::LoadResString(IDS_GENERATE + i).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (buttons[i]) {
      buttons[i]->setText(text);
      // A caption may span two lines; its accessible name is the same text on one line.
      buttons[i]->setAccessibleName(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    } else {
      m_lblDivider->setText(text);
    }
  }
  const std::pair<int, unsigned> axisLabels[] = {{IDC_AXIS_X_LABEL, IDS_AXIS_X_LABEL},
                                                 {IDC_AXIS_Y_LABEL, IDS_AXIS_Y_LABEL}};
  for (const auto& [control, text] : axisLabels) {
    if (auto* label = findChild<QLabel*>(QString::number(control), Qt::FindDirectChildrenOnly)) {
      label->setText(platform::LoadResString(text));
    }
  }
}

// Left edges are fixed and only the top edges depend on the height, so the strip keeps its
// distance to the bottom edge as the view is resized.
void CVuvuruZoredad::layoutControls() {
  const int h = height();
  for (const ControlPlace& place : kPlaces) {
    if (auto* control = findChild<QWidget*>(QString::number(place.id), Qt::FindDirectChildrenOnly)) {
      control->setGeometry(place.left, h - place.fromBottom, place.width, place.height);
    }
  }
}

void CVuvuruZoredad::registerCommands() {
  platform::CommandMap& commands = Commands();
  // Select leaves a shown selection in place, whereas Zoom and Move hide it through setTool.
  commands.on(ID_DRAW_SELECT, [this] {
    m_nTool = TOOL_SELECT;
    m_bLineArmed = false;
  });
  commands.on(ID_DRAW_ZOOM, [this] { setTool(TOOL_ZOOM, true); });
  commands.on(ID_DRAW_MOVE, [this] { setTool(TOOL_MOVE, true); });
  // Choosing the tool does not start a line; a press in the plot without Shift arms it, and the
  // release adds it.
  commands.on(ID_DRAW_LINE, [this] {
    m_nTool = TOOL_LINE;
    hideSelection();
    ClearInfo();
    m_plot.Draw(false);
  });
  commands.on(ID_DRAW_ARC_CW, [this] { OnQuickArc(KIND_ARC_CW); });
  commands.on(ID_DRAW_ARC_CCW, [this] { OnQuickArc(KIND_ARC_CCW); });
  commands.on(ID_DRAW_DELETE, [this] { OnDeleteElement(); });
  commands.on(ID_IMPORT_HPGL, [this] { OnImportHpgl(); });
  commands.on(ID_IMPORT_DXF, [this] { OnImportDxf(); });
  // The insert tools keep the selection, because insertAt works on the selected element.
  commands.on(ID_DRAW_INSERT_LINE, [this] { m_nTool = TOOL_INSERT_LINE; });
  commands.on(ID_DRAW_INSERT_ARC_CW, [this] { m_nTool = TOOL_INSERT_ARC_CW; });
  commands.on(ID_DRAW_INSERT_ARC_CCW, [this] { m_nTool = TOOL_INSERT_ARC_CCW; });
  commands.on(ID_VIEW_MOTION_TOOLBAR, [this] {
    if (QToolBar* bar = motionBar()) bar->setVisible(!bar->isVisible());
  });
  const std::pair<int, int> checked[] = {{ID_DRAW_SELECT, TOOL_SELECT},
                                         {ID_DRAW_ZOOM, TOOL_ZOOM},
                                         {ID_DRAW_MOVE, TOOL_MOVE},
                                         {ID_DRAW_LINE, TOOL_LINE},
                                         {ID_DRAW_INSERT_LINE, TOOL_INSERT_LINE}};
  for (const auto& [id, tool] : checked) {
    // Copying the loop's tool into the lambda gives each handler its own value after the loop has
    // ended.
    commands.onUpdate(id, [this, tool = tool](platform::CmdUI& ui) { ui.SetCheck(m_nTool == tool); });
  }
  // The arc tools need interpolation (WXP) and are not offered for QTV.
  const auto arcsAvailable = [this] { return family() != comlink::CONTROLLER_QTV && m_bInterpolation; };
  for (const auto& [id, tool] : {std::pair{ID_DRAW_INSERT_ARC_CW, TOOL_INSERT_ARC_CW},
                                 std::pair{ID_DRAW_INSERT_ARC_CCW, TOOL_INSERT_ARC_CCW}}) {
    commands.onUpdate(id, [this, tool = tool, arcsAvailable](platform::CmdUI& ui) {
      ui.Enable(arcsAvailable());
      if (arcsAvailable()) ui.SetCheck(m_nTool == tool);
    });
  }
  // These two are enabled or greyed but get no check mark, as OnQuickArc goes back to Select
  // before it returns.
  for (const int id : {ID_DRAW_ARC_CW, ID_DRAW_ARC_CCW}) {
    commands.onUpdate(id, [arcsAvailable](platform::CmdUI& ui) { ui.Enable(arcsAvailable()); });
  }
  commands.onUpdate(ID_VIEW_MOTION_TOOLBAR, [this](platform::CmdUI& ui) {
    QToolBar* bar = motionBar();
    ui.SetCheck(bar && bar->isVisible());
  });
}

// A line armed by an earlier press is dropped, so the release that follows cannot add it under the
// new tool.
void CVuvuruZoredad::setTool(int tool, bool clearSelection) {
  if (clearSelection) {
    hideSelection();
    ClearInfo();
  }
  m_bLineArmed = false;
  m_nTool = tool;
  m_plot.Draw(false);
}

QToolBar* CVuvuruZoredad::motionBar() const {
  CTavriloCommApp* app = application();
  auto* frame = app ? qobject_cast<CMainFrame*>(app->GetMainWnd()) : nullptr;
  return frame ? frame->ToolBar(shell::IDR_MOTION_BAR) : nullptr;
}

void CVuvuruZoredad::onSubWindowActivated() {
  if (CTavriloCommApp* app = application()) {
    if (auto* frame = qobject_cast<CMainFrame*>(app->GetMainWnd())) ShowMotionBarForActiveWindow(*frame);
  }
}

// Not a member, because the destructor queues it to run when the view no longer exists. With no
// active window the bar is hidden; without a bar or window area nothing happens.
void ShowMotionBarForActiveWindow(CMainFrame& frame) {
  QToolBar* bar = frame.ToolBar(shell::IDR_MOTION_BAR);
  QMdiArea* area = frame.findChild<QMdiArea*>();
  if (!bar || !area) return;
  // Every designer answers alike, so the order of the answers does not
  // matter: the bar shows while a designer is the active window.
  QMdiSubWindow* active = area->activeSubWindow();
  bar->setVisible(active && active->findChild<CVuvuruZoredad*>() != nullptr);
}

void CVuvuruZoredad::OnInitialUpdate() {
  platform::View::OnInitialUpdate();
  setCaptions();
  // The plot keeps the address of the document's list, so edits show at the next paint without
  // being copied.
  if (CMotionDoc* doc = GetDocument()) m_plot.m_pObjects = &doc->m_objects;
  if (CTavriloCommApp* app = application()) {
    auto* frame = qobject_cast<CMainFrame*>(app->GetMainWnd());
    if (frame) {
      if (QToolBar* bar = motionBar()) {
        bar->show();
        frame->DockControlBarLeftOf(bar, frame->ToolBar(shell::IDR_COMMUNICATION_BAR));
      }
      if (QMdiArea* area = frame->findChild<QMdiArea*>()) {
        // Naming this view as the receiver ends the connection when the view is destroyed.
        connect(area, &QMdiArea::subWindowActivated, this, [this] { onSubWindowActivated(); });
      }
    }
    connect(app, &CTavriloCommApp::controllerTypeChanged, this, [this](int type) {
      // RequestAxisConfiguration records the family it asks for, so a repeated signal for the same
      // family sends no second query.
      if (type != m_nFamily) RequestAxisConfiguration();
    });
  }
  RequestAxisConfiguration();
}

// ---- Controller exchanges ----

void CVuvuruZoredad::RequestAxisConfiguration() {
  // Painting and mouse work stop here and resume only when applyConfiguration succeeds, so nothing
  // is drawn with the previous family's axes.
  m_bConfigured = false;
  m_nFamily = family();
  comlink::CComThread* thread = worker();
  // Without a link thread the built-in list is applied at once, before this call returns;
  // otherwise OnAxisInfoReply goes on from here.
  if (!thread) {
    applyConfiguration(ParseAxisConfig(BuiltInAxisList(m_nFamily), m_nFamily));
    return;
  }
  // The short time-out covers this query only: the restore is queued right
  // behind it, so no other job runs with it.
  thread->SetTimeoutMs(500);
  thread->PostAxisInfo(comlink::ReplyTarget(this));
  thread->SetTimeoutMs(5000);
}

void CVuvuruZoredad::OnAxisInfoReply(unsigned char status, const QStringList* items) {
  // The family noted at the request is used, not the current one, because the reply belongs to the
  // family that was asked.
  const int replyFamily = m_nFamily;
  if (status == kLinkError) {
    platform::AfxMessageBox(IDS_INTERFACE_TIMEOUT, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    applyConfiguration(ParseAxisConfig(BuiltInAxisList(replyFamily), replyFamily));
    return;
  }
  // No list, or an empty one, gives the built-in configuration.
  applyConfiguration(ParseAxisConfig(items ? *items : QStringList(), replyFamily));
}

void CVuvuruZoredad::applyConfiguration(const AxisConfig& config) {
  m_nAxisCount = config.axisCount;
  // Two axes are the minimum. The frame's closing is only queued, and m_bConfigured stays false
  // until then, so the view remains inactive.
  if (config.axisCount < 2) {
    platform::AfxMessageBox(IDS_NEEDS_TWO_AXES, platform::MB_OK | platform::MB_ICONWARNING);
    closeFrame();
    return;
  }
  m_wndAxisX->clear();
  m_wndAxisY->clear();
  m_wndAxisX->addItems(config.axisNames);
  m_wndAxisY->addItems(config.axisNames);
  m_dFactorX = config.factorX;
  m_dFactorY = config.factorY;
  m_nDecimals = config.decimals;
  m_bInterpolation = config.interpolation;
  m_plot.m_ptOrigin = config.origin;
  m_wndAxisX->setCurrentIndex(0);
  // Y starts on the second axis and X on the first, so the two differ whenever two names are
  // present.
  m_wndAxisY->setCurrentIndex(config.axisNames.size() > 1 ? 1 : 0);

  m_plot.m_nAxisRow = 5;
  m_plot.m_nAxisCol = 5;
  // The stored X step seeds the field. A text without a positive number, such as 0, falls back to
  // 2000.
  const double stored = LeadingNumber(platform::readString(settings::MCScaleX, QStringLiteral("2000")));
  m_editDivider->setText(QString::asprintf("%0.2f", stored > 0 ? stored : 2000.0));
  m_plot.m_crCurve[0] = 0xFFC600;
  m_plot.m_crCurve[1] = 0x33BA36;
  m_plot.m_crCurve[2] = 0x3C3C3C;
  m_plot.m_bCurveMode = false;
  m_plot.m_dFontScale = displayScaleX();
  m_plot.Create(0, 0, width() - saturatedInt(5 * displayScaleX()),
                height() - saturatedInt(128 * displayScaleY()), this, PlotOwnerKind::MotionDesigner);
  // Takes the step from the field filled above, so the field has to be set first.
  OnScaleSet();
  m_plot.Draw(false);
  // Needs the origin pixel that the Draw before it has computed.
  resetRubberToOrigin();
  m_bConfigured = true;
  m_nTool = TOOL_SELECT;
  ShowObjectCount();
  update();
}

void CVuvuruZoredad::OnClearDrawing() {
  // Unsaved work is offered for saving first; Cancel keeps it.
  CMotionDoc* doc = GetDocument();
  if (doc && !doc->m_objects.empty() && !doc->SaveModified()) return;
  clearAndReadPosition();
}

// Empties the drawing first and then asks for the axes' position. The answer comes through
// OnJobReply: inside this call when there is no link thread, otherwise later. Callers have to cope
// with both.
void CVuvuruZoredad::clearAndReadPosition() {
  hideSelection();
  ClearAll();
  comlink::CComThread* thread = worker();
  if (!thread) {
    OnJobReply(kLinkError, {QString::fromLatin1(kPositionJob)});
    return;
  }
  // The short time-out is meant for the position job alone, and the longer one is put back right
  // after posting, as in RequestAxisConfiguration.
  thread->SetTimeoutMs(200);
  thread->PostJob(comlink::ReplyTarget(this),
                  comlink::MakeJobRequest(QString::fromLatin1(kPositionJob),
                                          {m_wndAxisX->currentText() + QStringLiteral("P20R"),
                                           m_wndAxisY->currentText() + QStringLiteral("P20R")}));
  thread->SetTimeoutMs(5000);
}

void CVuvuruZoredad::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  // Empty replies and replies to other jobs are ignored.
  if (reply.isEmpty() || reply[0] != QLatin1String(kPositionJob)) return;
  // Without a link the path starts at 0, 0. A value missing from an otherwise good reply counts as
  // 0 too.
  if (status == kLinkError) {
    m_plot.m_ptOrigin = QPoint(0, 0);
  } else {
    m_plot.m_ptOrigin = QPoint(reply.size() > 1 ? LeadingInteger(reply[1]) : 0,
                               reply.size() > 2 ? LeadingInteger(reply[2]) : 0);
  }
  m_plot.Draw(false);
  resetRubberToOrigin();
  if (CMotionDoc* doc = GetDocument()) {
    if (m_bImportPending) {
      // The imported drawing starts at the axes' position and is unsaved.
      ReanchorImport(doc->m_objects, CDoublePoint(m_plot.m_ptOrigin.x(), m_plot.m_ptOrigin.y()));
      m_bImportPending = false;
      fitViewToPath();
    } else {
      // ClearAll marked the document as changed; an empty drawing without an import has nothing to
      // save, so the mark is taken back.
      doc->SetModifiedFlag(false);
    }
  }
  ClearInfo();
  ShowObjectCount();
}

// Builds the program from the elements and passes it to the application through its transfer
// fields. These are filled just before OnFileNewProgram and emptied right after, so the callee has
// to take what it needs during the call.
void CVuvuruZoredad::OnGenerate() {
  CMotionDoc* doc = GetDocument();
  CTavriloCommApp* app = application();
  if (!doc || !app) return;
  // The axis names belong to the family they were read for; after a switch
  // the designer reads them afresh before it generates.
  if (m_nFamily != family()) {
    // This click only renews the configuration. The user has to generate again once the new axis
    // names are in the lists.
    RequestAxisConfiguration();
    return;
  }
  GenerateInput input;
  input.context.family = m_nFamily;
  input.context.axisX = m_wndAxisX->currentText();
  input.context.axisY = m_wndAxisY->currentText();
  input.context.decimals = m_nDecimals;
  input.interpolation = m_bInterpolation;
  // The generator gets the address of the document's own list, which must not change until
  // GenerateProgram returns.
  input.elements = &doc->m_objects;
  input.title = doc->GetTitle();
  const GeneratedProgram program = GenerateProgram(input);
  if (!program.ok) {
    platform::AfxMessageBox(platform::LoadResString(IDS_AXIS_WITHOUT_MODULE).arg(program.badAxis),
                            platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  app->m_astrTransfer = program.lines;
  app->m_bProgramReceived = true;
  app->m_strProgramName = program.name;
  app->OnFileNewProgram();
  app->m_astrTransfer.clear();
  app->m_bProgramReceived = false;
}

// ---- Info fields and selection ----

QString CVuvuruZoredad::formatNumber(double value) const {
  // The star takes the number of decimals from m_nDecimals: with 3, the value 1.5 becomes 1.500.
  return QString::asprintf("%0.*f", m_nDecimals, value);
}

// Clears start, end and centre; the element count and the pointer position stay.
void CVuvuruZoredad::ClearInfo() {
  for (int i = 2; i < 5; ++i) m_info[static_cast<std::size_t>(i)]->clear();
}

void CVuvuruZoredad::ShowObjectCount() {
  const CMotionDoc* doc = GetDocument();
  const int count = doc ? static_cast<int>(doc->m_objects.size()) : 0;
  m_info[0]->setText(platform::LoadResString(IDS_OBJECT_COUNT).arg(count));
}

// Selection, hits and drag state go together with the elements, as their indices and regions would
// otherwise refer to elements that no longer exist.
void CVuvuruZoredad::ClearAll() {
  CMotionDoc* doc = GetDocument();
  if (!doc) return;
  doc->m_objects.clear();
  m_nSelected = -1;
  m_aHits = {};
  m_nHitCursor = 0;
  m_bDragging = false;
  doc->SetModifiedFlag(true);
}

// Changes only the state. The selection vanishes from the screen at the next repaint, which the
// caller requests.
void CVuvuruZoredad::hideSelection() {
  m_plot.m_bShowSelection = false;
  m_nSelected = -1;
}

// Stores the grips as pixel squares and fills the info fields, so it has to run again whenever the
// element, the steps or the offsets change. An index outside the list leaves the shown selection
// as it was.
void CVuvuruZoredad::ShowSelection(int index) {
  const CMotionDoc* doc = GetDocument();
  if (!doc || index < 0 || index >= static_cast<int>(doc->m_objects.size())) return;
  const CDrawObj& object = *doc->m_objects[static_cast<std::size_t>(index)];
  m_nSelected = index;
  // Seven pixels each way with the point in the middle: 100 gives 97 to 103.
  auto square = [](QPoint p) { return QRect(p.x() - 3, p.y() - 3, 7, 7); };
  SelectionOverlay& sel = m_plot.m_sel;
  sel.rcStart = square(m_plot.WorldToPixel(object.m_ptStart));
  sel.rcEnd = square(m_plot.WorldToPixel(object.m_ptEnd));
  m_plot.m_bShowSelection = true;
  const auto point = [this](unsigned label, CDoublePoint p) {
    return platform::LoadResString(label) + QStringLiteral("X=") + formatNumber(p.x) + QStringLiteral(", Y=") +
           formatNumber(p.y);
  };
  if (!object.IsArc()) {
    // The overlay is reused from one selection to the next, so a line has to switch off the arc
    // parts of an earlier one.
    sel.bArc = false;
    m_info[2]->setText(point(IDS_INFO_START, object.m_ptStart));
    m_info[3]->setText(point(IDS_INFO_END, object.m_ptEnd));
    return;
  }
  sel.bArc = true;
  sel.fStartAngle = object.m_fStartAngle;
  sel.fSweep = object.m_fSweep;
  sel.ptCentre = object.m_ptCentre;
  sel.dRadius = object.m_dRadius;
  sel.rcCentre = square(m_plot.WorldToPixel(object.m_ptCentre));
  double startAngle = object.m_fStartAngle;
  // One turn is added to a negative angle: a start of -90 with a sweep of 45 is shown as 270 and
  // 315.
  if (startAngle < 0) startAngle += 360.0;
  double endAngle = double(object.m_fStartAngle) + double(object.m_fSweep);
  if (endAngle < 0) endAngle += 360.0;
  m_info[2]->setText(point(IDS_INFO_START, object.m_ptStart) + QStringLiteral(", W=") + formatNumber(startAngle));
  m_info[3]->setText(point(IDS_INFO_END, object.m_ptEnd) + QStringLiteral(", W=") + formatNumber(endAngle));
  m_info[4]->setText(point(IDS_INFO_CENTRE, object.m_ptCentre) + QStringLiteral(", W=") +
                     formatNumber(object.m_fSweep) + QStringLiteral(", R=") + formatNumber(object.m_dRadius));
}

// ---- Navigation ----

bool CVuvuruZoredad::OnScaleSet() {
  // A step from the divider field takes effect here. ApplyZoomBand and fitViewToPath therefore
  // write the field first and then call this, and they set the axis cell afterwards.
  hideSelection();
  ClearInfo();
  bool ok = false;
  const double value = m_editDivider->text().trimmed().toDouble(&ok);
  // The negated comparison also turns NaN away. The field goes back to the step in force, so it
  // does not keep a value that was refused.
  if (!ok || !(value > 0) || !std::isfinite(value)) {
    platform::AfxMessageBox(IDS_DIVIDER_INVALID, platform::MB_OK | platform::MB_ICONWARNING);
    m_editDivider->setText(QString::asprintf("%0.2f", m_plot.m_dStepX));
    return false;
  }
  m_plot.m_dStepX = ClampStep(value);
  m_plot.m_dStepY = m_plot.m_dStepX * 0.5;
  // Saved with one decimal and read back by applyConfiguration the next time a configuration is
  // applied.
  platform::writeString(settings::MCScaleX, QString::asprintf("%0.1f", m_plot.m_dStepX));
  platform::writeString(settings::MCScaleY, QString::asprintf("%0.1f", m_plot.m_dStepY));
  m_plot.Draw(false);
  return true;
}

// Matters only for an empty path, as the rubber line otherwise starts at the last element's end.
// It copies the cached origin pixel, so Draw has to come first.
void CVuvuruZoredad::resetRubberToOrigin() {
  const CMotionDoc* doc = GetDocument();
  if (doc && !doc->m_objects.empty()) return;
  m_plot.m_ptRubberStart = m_plot.m_ptOriginPx;
  m_plot.m_ptRubberEnd = m_plot.m_ptOriginPx;
}

void CVuvuruZoredad::OnCenterView() {
  hideSelection();
  ClearInfo();
  m_plot.m_nOffsetY = 0;
  m_plot.m_nOffsetX = 33;
  // The axis lies one cell further than its column number, hence the -1: 16 columns give 7 and put
  // the axis 8 cells after the offset.
  m_plot.m_nAxisCol = m_plot.m_nCols / 2 - 1;
  m_plot.m_nAxisRow = m_plot.m_nRows / 2 - 1;
  // The axes' origin, wherever the drawing lies: the one command that brings
  // the origin back into sight after moving, zooming or an import. Draw
  // computes the new origin pixel at once.
  m_plot.Draw(false);
  resetRubberToOrigin();
}

void CVuvuruZoredad::ApplyZoomBand(const platform::TrackRect& band) {
  // The band may have been dragged up or to the left; normalising makes n.left and n.top its upper
  // left corner.
  const platform::TrackRect n = band.Normalized();
  // Both corners are converted before OnScaleSet changes the step, since the band was drawn at the
  // old scale.
  const CDoublePoint p1 = m_plot.PixelToWorld(n.left, n.top);
  const CDoublePoint p2 = m_plot.PixelToWorld(n.right, n.bottom);
  const ZoomBand zoom = ZoomBandDivider(p1, p2, m_plot.m_nRows);
  m_editDivider->setText(zoom.dividerText);
  OnScaleSet();
  m_plot.m_nOffsetY = 0;
  m_plot.m_nOffsetX = 33;
  // Moves the band's upper left corner to about the plot's corner, in whole cells. With u = 100 a
  // corner at X -300, Y 200 gives column 3 and row 4; Y is doubled because a row spans half the X
  // step.
  m_plot.m_nAxisCol = saturatedInt(-p1.x / zoom.u);
  m_plot.m_nAxisRow = saturatedInt(2.0 * p1.y / zoom.u);
  m_plot.Draw(false);
  resetRubberToOrigin();
}

// Zooms around the pointer, and only over the configured plot. Unlike OnScaleSet it neither saves
// the step nor hides the selection.
void CVuvuruZoredad::WheelZoom(QPoint pointer, bool zoomOut) {
  if (!m_bConfigured || !m_plot.Contains(pointer)) return;
  const double stepX = WheelZoomStep(m_plot.m_dStepX, m_dFactorX, zoomOut);
  m_plot.ZoomKeeping(pointer, stepX, stepX * 0.5);
  // The divider field holds the X step, as Set takes it.
  m_editDivider->setText(QString::asprintf("%0.2f", m_plot.m_dStepX));
  // The grip squares are pixels of the old scale and have to be placed anew. The Draw that follows
  // also refreshes the origin pixel after ZoomKeeping has moved the offsets.
  if (m_plot.m_bShowSelection && m_nSelected >= 0) ShowSelection(m_nSelected);
  m_plot.Draw(false);
}

void CVuvuruZoredad::OnScrollTimer(int timerId) {
  switch (timerId) {
    // Scrolling up moves the axis one row down the screen, which brings what lies above into view;
    // the other directions work alike. An id outside the four is ignored.
    case ID_TIMER_SCROLL_UP: ++m_plot.m_nAxisRow; break;
    case ID_TIMER_SCROLL_DOWN: --m_plot.m_nAxisRow; break;
    case ID_TIMER_SCROLL_LEFT: ++m_plot.m_nAxisCol; break;
    case ID_TIMER_SCROLL_RIGHT: --m_plot.m_nAxisCol; break;
    default: return;
  }
  m_plot.Draw(false);
  resetRubberToOrigin();
}

void CVuvuruZoredad::updateEdgeTimers(QPoint point, unsigned flags) {
  // The Move tool pans by itself, so edge scrolling is left to the other tools.
  const bool scrolling = (flags & MK_LBUTTON) && m_nTool != TOOL_MOVE;
  const QRect& plot = m_plot.m_rcPlot;
  const int right = plot.left() + plot.width();
  const int bottom = plot.top() + plot.height();
  // Each test looks at one edge only, so a pointer dragged beyond the plot still scrolls, and in a
  // corner two timers run together.
  const std::pair<int, bool> zones[] = {
      {ID_TIMER_SCROLL_UP, point.y() < plot.top() + kEdgeZone},
      {ID_TIMER_SCROLL_DOWN, point.y() > bottom - kEdgeZone},
      {ID_TIMER_SCROLL_LEFT, point.x() < plot.left() + kEdgeZone},
      {ID_TIMER_SCROLL_RIGHT, point.x() > right - kEdgeZone},
  };
  for (const auto& [id, near] : zones) {
    if (scrolling && near) {
      // A running timer is left alone, so further moves inside the zone do not start its interval
      // over.
      if (!m_timers->IsSet(id)) m_timers->SetTimer(id, kScrollIntervalMs);
    } else {
      m_timers->KillTimer(id);
    }
  }
}

bool CVuvuruZoredad::IsEdgeScrolling() const {
  // Relies on the four timer ids being consecutive, from up to right.
  for (int id = ID_TIMER_SCROLL_UP; id <= ID_TIMER_SCROLL_RIGHT; ++id) {
    if (m_timers->IsSet(id)) return true;
  }
  return false;
}

void CVuvuruZoredad::closeFrame() {
  QWidget* frame = GetParentFrame();
  // Queued, so the handler that asked for it returns before the close is carried out. Without a
  // parent frame the view itself is closed.
  QMetaObject::invokeMethod(frame ? frame : static_cast<QWidget*>(this), "close", Qt::QueuedConnection);
}

// ---- Events ----

void CVuvuruZoredad::paintEvent(QPaintEvent* /*event*/) {
  if (!m_bConfigured) return;
  QPainter painter(this);
  m_plot.Paint(painter);
  if (m_tracker.IsTracking()) m_tracker.Draw(painter);
}

void CVuvuruZoredad::resizeEvent(QResizeEvent* event) {
  platform::View::resizeEvent(event);
  // Below 126 pixels the strip does not fit, and both strip and plot keep their last places.
  if (height() <= 125) return;
  // The strip follows the bottom edge from the start (there is no dialog
  // template placing it); the plot once it exists.
  layoutControls();
  if (!m_bConfigured) return;
  // SetArea takes edges, so the plot reaches from the top down to the strip. It only stores the
  // rectangle, hence the Draw after it.
  m_plot.SetArea(0, 0, width(), height() - kStripHeight);
  m_plot.Draw(false);
}

QSize CVuvuruZoredad::sizeHint() const { return QSize(820, 480); }

void CVuvuruZoredad::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Until a configuration is applied, and for buttons other than the left, the base class handles
  // the press.
  if (!m_bConfigured || event->button() != Qt::LeftButton) return platform::View::mousePressEvent(event);
  const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
  m_plot.SetDragOrigin(flags, point.x(), point.y());
  if (!m_plot.Contains(point)) return;
  // pressGrip has to stand first: it records the grip under the pointer even when an insert tool
  // is active, and insertAt reads that record. Only the other tools begin a drag.
  if (pressGrip(point, flags) && (m_nTool < TOOL_INSERT_LINE || m_nTool > TOOL_INSERT_ARC_CCW)) {
    m_bDragging = true;
    return;
  }
  ClearInfo();
  if (m_nTool == TOOL_LINE && !(flags & MK_SHIFT)) {
    // The new line starts where the last one ended, which chains lines from press to press. It is
    // added to the path on release.
    m_plot.m_ptRubberStart = m_plot.m_ptRubberEnd;
    hideSelection();
    m_bLineArmed = true;
    setModified();
    ShowObjectCount();
    return;
  }
  if (m_nTool == TOOL_SELECT) {
    selectAt(point);
  } else if (m_nTool >= TOOL_INSERT_LINE && m_nTool <= TOOL_INSERT_ARC_CCW) {
    insertAt(point);
  } else if (m_nTool == TOOL_ZOOM) {
    m_tracker.m_nStyle = platform::RectTracker::dottedLine;
    m_tracker.m_nHandleSize = 1;
    // The band starts as a tiny rectangle ending at the pointer and is pulled by its lower right
    // corner.
    m_tracker.m_rect = {point.x() - 2, point.y() - 2, point.x(), point.y()};
    m_tracker.BeginTrack(point, platform::RectTracker::hitBottomRight);
  } else if (m_nTool == TOOL_MOVE) {
    m_ptMoveStart = point;
  }
}

void CVuvuruZoredad::mouseMoveEvent(QMouseEvent* event) {
  if (!m_bConfigured) return;
  const QPoint point = event->position().toPoint();
  const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
  // The integer arguments choose the overload that subtracts in 64-bit integers before it scales.
  const CDoublePoint world = m_plot.PixelToWorld(point.x(), point.y());
  m_info[1]->setText(QStringLiteral("Cur: X=") + formatNumber(world.x) + QStringLiteral(", Y=") +
                     formatNumber(world.y));
  updateEdgeTimers(point, flags);
  // While a line is armed its free end follows the pointer. With the tool chosen but not armed,
  // the rubber line is switched off.
  if (m_bLineArmed) {
    m_plot.m_ptRubberEnd = point;
    m_plot.m_bRubberBand = true;
    update(m_plot.m_rcPlot);
  } else if (m_nTool == TOOL_LINE) {
    m_plot.m_bRubberBand = false;
  }
  // At most one of grip drag, zoom band and panning acts on a move, in this order.
  if (m_bDragging && (flags & MK_LBUTTON)) {
    dragGripTo(point, flags);
  } else if (m_tracker.IsTracking()) {
    m_tracker.TrackTo(point);
  } else if (m_nTool == TOOL_MOVE && (flags & MK_LBUTTON) && m_plot.Contains(point)) {
    m_plot.m_nOffsetX += point.x() - m_ptMoveStart.x();
    m_plot.m_nOffsetY += point.y() - m_ptMoveStart.y();
    // The start follows the pointer, so the next move adds only its own distance to the offsets.
    m_ptMoveStart = point;
    m_plot.Draw(false);
  }
  m_plot.OnMouseMove(flags, point.x(), point.y());
  if (m_plot.OnSetCursor()) unsetCursor();
}

void CVuvuruZoredad::mouseReleaseEvent(QMouseEvent* event) {
  // Comes before the configuration check, so letting go of the button stops edge scrolling even
  // while a new configuration is awaited.
  if (event->button() == Qt::LeftButton) m_timers->KillAll();
  if (!m_bConfigured) return;
  const QPoint point = event->position().toPoint();
  const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
  if (m_tracker.IsTracking()) {
    // The tracker takes the final point first; the band is then read from it.
    m_tracker.EndTrack(point);
    ApplyZoomBand(m_tracker.m_rect);
  } else if (m_nTool == TOOL_MOVE) {
    resetRubberToOrigin();
  }
  m_plot.OnLButtonUp(flags, point.x(), point.y());
  if (event->button() == Qt::LeftButton) {
    // Only a release under the Line tool adds the line; the armed state ends with any release of
    // the left button.
    if (m_bLineArmed && m_nTool == TOOL_LINE) appendRubberLine(point);
    m_bLineArmed = false;
    if (m_bDragging) {
      m_bDragging = false;
      ShowSelection(m_nSelected);
    }
  }
  update(m_plot.m_rcPlot);
}

void CVuvuruZoredad::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Opens the dialog only inside the selected element's region and not on its end grips. The
  // region is the one selectAt kept when the element was chosen.
  if (m_bConfigured && event->button() == Qt::LeftButton && SelectedElement() >= 0 &&
      !m_plot.m_sel.rcStart.contains(point) && !m_plot.m_sel.rcEnd.contains(point) && m_rgnSelected.Contains(point)) {
    editSelected(MouseFlags(event->buttons(), event->modifiers()));
  }
  platform::View::mouseDoubleClickEvent(event);
}

// ---- Path editing ----

namespace {

// The designer's plot as the pixel mapping of the path geometry.
class PlotMapper final : public PixelMapper {
 public:
  explicit PlotMapper(const CPlotArea& plot) : m_plot(plot) {}
  QPoint ToPixel(CDoublePoint world) const override { return m_plot.WorldToPixel(world); }
  // Passes doubles on, so fractions of a pixel reach the conversion.
  CDoublePoint ToWorld(double px, double py) const override { return m_plot.PixelToWorld(px, py); }

 private:
  // Refers to the plot without copying it, so a mapper must not outlive the plot; the uses here
  // are temporary or local.
  const CPlotArea& m_plot;
};

}  // namespace

// A result of 0 or more means that the document exists, the selection is shown and the index is in
// range. Editing methods rely on this before they index the list.
int CVuvuruZoredad::SelectedElement() const {
  const CMotionDoc* doc = GetDocument();
  if (!doc || !m_plot.m_bShowSelection) return -1;
  return m_nSelected >= 0 && m_nSelected < int(doc->m_objects.size()) ? m_nSelected : -1;
}

void CVuvuruZoredad::setModified() {
  if (CMotionDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
}

bool CVuvuruZoredad::pressGrip(QPoint point, unsigned flags) {
  m_nGrip = Grip::None;
  const int k = SelectedElement();
  if (k < 0) return false;
  const CDrawObj& object = *GetDocument()->m_objects[std::size_t(k)];
  const SelectionOverlay& sel = m_plot.m_sel;
  // Where the squares of a short element overlap, the start wins over the end and the end over the
  // centre.
  if (sel.rcStart.contains(point)) m_nGrip = Grip::Start;
  else if (sel.rcEnd.contains(point)) m_nGrip = Grip::End;
  else if (object.IsArc() && sel.rcCentre.contains(point)) m_nGrip = Grip::Centre;
  if (m_nGrip == Grip::None) return false;
  // The arc's middle is recorded once at the press, so a whole drag with Shift held uses the same
  // reference point.
  if (m_nGrip == Grip::Centre && (flags & MK_SHIFT)) m_ptArcMid = ArcMidpointTruncated(object);
  setModified();
  return true;
}

void CVuvuruZoredad::selectAt(QPoint point) {
  const CMotionDoc* doc = GetDocument();
  if (!doc) return;
  m_aHits = HitTest(doc->m_objects, PlotMapper(m_plot), point);
  int slot = 0;
  // Slot tells which of the hits was chosen, so that its region can be kept below for double
  // clicks and for splitting the line.
  const int k = SelectFromHits(m_aHits, m_nHitCursor, &slot);
  if (k < 0) {
    hideSelection();
    m_plot.Draw(false);
    return;
  }
  ShowSelection(k);
  m_rgnSelected = m_aHits.regions[std::size_t(slot)];
  update(m_plot.m_rcPlot);
}

// Needs a selected element. The Line tool splits a selected line where it was clicked, or puts a
// line of no length at an arc's grip; the arc tools insert at the start or end grip that pressGrip
// recorded.
void CVuvuruZoredad::insertAt(QPoint point) {
  CMotionDoc* doc = GetDocument();
  const int k = SelectedElement();
  if (!doc || k < 0) return;
  DrawObjList& objects = doc->m_objects;
  const bool line = objects[std::size_t(k)]->m_nType == DRAWOBJ_LINE;
  if (m_nTool == TOOL_INSERT_LINE) {
    if (line) {
      // A click outside the selected line changes nothing and leaves the tool active for another
      // try.
      if (!m_rgnSelected.Contains(point)) return;
      const PlotMapper map(m_plot);
      if (SplitLine(objects, k, QPointF(point), QPointF(map.ToPixel(objects[std::size_t(k)]->m_ptStart)),
                    m_rgnSelected.Bounds(), map)) {
        ShowSelection(k);
        m_nTool = TOOL_SELECT;
      }
      setModified();
    } else {
      const int arc = InsertZeroLineAtGrip(objects, k, m_nGrip);
      // The insertion may move the selected element to another index, so the returned one is
      // shown. A negative result means that nothing was inserted.
      if (arc >= 0) {
        ShowSelection(arc);
        setModified();
      }
      m_nTool = TOOL_SELECT;
    }
  } else if (m_nGrip == Grip::Start || m_nGrip == Grip::End) {
    const int kind = m_nTool == TOOL_INSERT_ARC_CW ? KIND_ARC_CW : KIND_ARC_CCW;
    // The new arc is built with the current Y step as an argument, so the zoom has a say in it.
    // The tool stays active afterwards.
    const int shown = InsertArcAtGrip(objects, kind, k, m_nGrip, m_plot.m_dStepY);
    if (shown >= 0) {
      ShowSelection(shown);
      setModified();
    }
  }
  ShowObjectCount();
  m_plot.Draw(false);
}

void CVuvuruZoredad::appendRubberLine(QPoint point) {
  CMotionDoc* doc = GetDocument();
  if (!doc) return;
  // Further lines start at the exact world end of the last element and not at its pixel, so no gap
  // arises from rounding. Only the first line converts its start from a pixel.
  const CDoublePoint from = doc->m_objects.empty()
                                ? m_plot.PixelToWorld(m_plot.m_ptRubberStart.x(), m_plot.m_ptRubberStart.y())
                                : doc->m_objects.back()->m_ptEnd;
  doc->m_objects.push_back(MakeLine(from, m_plot.PixelToWorld(point.x(), point.y())));
  // Kept as the place where the next press starts its line.
  m_plot.m_ptRubberEnd = point;
  m_plot.m_bRubberBand = false;
  setModified();
  ShowObjectCount();
  m_plot.Draw(false);
}

void CVuvuruZoredad::dragGripTo(QPoint point, unsigned flags) {
  CMotionDoc* doc = GetDocument();
  const int k = SelectedElement();
  if (!doc || k < 0) return;
  const CDoublePoint d = m_plot.PixelToWorld(double(point.x()), double(point.y()));
  // The element and its neighbours are changed in place, and ShowSelection then rebuilds the grips
  // from the new shape. The document was marked as changed when the grip was pressed.
  DragGrip(doc->m_objects, k, m_nGrip, d, flags & MK_SHIFT, m_bMoveGrabbedPoint, m_ptArcMid);
  ShowSelection(k);
  m_plot.Draw(false);
}

void CVuvuruZoredad::editSelected(unsigned /*flags*/) {
  CMotionDoc* doc = GetDocument();
  const int k = SelectedElement();
  if (!doc || k < 0) return;
  CDrawObj& object = *doc->m_objects[std::size_t(k)];
  // The dialog gets the element itself; unless it is accepted, neither the neighbours nor the
  // changed mark are touched.
  CMotionParameter dialog(&object, m_nDecimals, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The neighbours follow the edited values exactly; Shift plays no part.
  if (object.m_nType == DRAWOBJ_LINE) {
    // Drags each end to the place it already has, which carries the edited values over to the
    // adjoining elements.
    DragGrip(doc->m_objects, k, Grip::Start, object.m_ptStart, false, false, m_ptArcMid);
    DragGrip(doc->m_objects, k, Grip::End, object.m_ptEnd, false, false, m_ptArcMid);
  } else {
    ReshapeArc(doc->m_objects, k, false, object.m_ptCentre, m_ptArcMid);
  }
  ShowSelection(k);
  setModified();
  m_plot.Draw(false);
}

// Adds a quarter arc in one go, at the end of the path. The position of the rubber line's start is
// passed along with it, and the tool returns to Select whether or not an arc was added.
void CVuvuruZoredad::OnQuickArc(int kind) {
  CMotionDoc* doc = GetDocument();
  if (!doc) return;
  m_nTool = kind == KIND_ARC_CW ? TOOL_ARC_CW : TOOL_ARC_CCW;
  hideSelection();
  const CDoublePoint start = m_plot.PixelToWorld(m_plot.m_ptRubberStart.x(), m_plot.m_ptRubberStart.y());
  if (AppendQuarterArc(doc->m_objects, kind, int(doc->m_objects.size()), start, m_plot.m_dStepY)) setModified();
  m_bLineArmed = false;
  m_nTool = TOOL_SELECT;
  m_plot.Draw(false);
  ClearInfo();
  ShowObjectCount();
}

void CVuvuruZoredad::OnDeleteElement() {
  CMotionDoc* doc = GetDocument();
  const int k = SelectedElement();
  if (!doc || k < 0) return;
  // With the first element gone the path may be empty, and a new one would then begin at the
  // rubber line, so both its ends return to the origin.
  if (k == 0) {
    m_plot.m_ptRubberStart = m_plot.m_ptOriginPx;
    m_plot.m_ptRubberEnd = m_plot.m_ptOriginPx;
  }
  DeleteElement(doc->m_objects, k);
  hideSelection();
  ClearInfo();
  // Positions in the hit list no longer fit after a deletion, so the next selection starts over.
  m_nHitCursor = 0;
  setModified();
  ShowObjectCount();
  m_plot.Draw(false);
}

bool CVuvuruZoredad::OnImportHpgl() { return importDrawing(false); }
bool CVuvuruZoredad::OnImportDxf() { return importDrawing(true); }

// The drawing is touched last: the offer to save, the file choice, reading and parsing all come
// before clearing, so a cancel or an unusable file leaves the elements as they were.
bool CVuvuruZoredad::importDrawing(bool dxf) {
  CMotionDoc* doc = GetDocument();
  if (!doc || !m_bConfigured) return false;
  if (!doc->m_objects.empty() && !doc->SaveModified()) return false;
  const QString path = platform::ChooseFileToOpen(
      this, platform::LoadResString(dxf ? IDS_IMPORT_DXF_CAPTION : IDS_IMPORT_HPGL_CAPTION),
      dxf ? QStringLiteral(".dxf") : QStringLiteral(".plt"),
      dxf ? QStringLiteral("DXF Files (*.dxf);;All Files (*)") : QStringLiteral("HPGL Files (*.plt);;All Files (*)"));
  if (path.isEmpty()) return false;
  QFile file(path);
  const QString cannotOpen = platform::LoadResString(dxf ? IDS_CANNOT_OPEN_DXF : IDS_CANNOT_OPEN_HPGL);
  // A file over the size limit gets the same message as one that cannot be opened.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxImportFileBytes) {
    platform::AfxMessageBox(cannotOpen, platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  const QByteArray text = file.read(kMaxImportFileBytes);
  // The file is read before anything of the drawing changes.
  const CDoublePoint start(m_plot.m_ptOrigin.x(), m_plot.m_ptOrigin.y());
  ImportedDrawing import = dxf ? ParseDxf(text, start) : ParseHpgl(text);
  // Taken before the elements are moved out of the import further down.
  const QString leftOut = SkippedSummary(import);
  if (import.binary) {
    platform::AfxMessageBox(IDS_IMPORT_BINARY_DXF, platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  if (import.objects.empty()) {
    QString text = platform::LoadResString(IDS_IMPORT_NOTHING);
    if (!leftOut.isEmpty()) text += QStringLiteral("\n\n") + platform::LoadResString(IDS_IMPORT_LEFT_OUT).arg(leftOut);
    platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  // Set before the position is requested, so that OnJobReply knows an import is under way and does
  // not mark the document as unchanged.
  m_bImportPending = true;
  clearAndReadPosition();  // without a link the start position is set at once
  for (auto& object : import.objects) doc->m_objects.push_back(std::move(object));
  // Without a link thread the reply came while the list was still empty and cleared the flag, so
  // the elements are anchored here. Otherwise the flag is still set, and OnJobReply anchors them
  // when the position arrives.
  if (!m_bImportPending) ReanchorImport(doc->m_objects, CDoublePoint(m_plot.m_ptOrigin.x(), m_plot.m_ptOrigin.y()));
  setModified();
  ShowObjectCount();
  fitViewToPath();
  if (!leftOut.isEmpty()) {
    platform::AfxMessageBox(platform::LoadResString(IDS_IMPORT_LEFT_OUT).arg(leftOut),
                            platform::MB_OK | platform::MB_ICONINFORMATION);
  }
  if (import.truncated) platform::AfxMessageBox(IDS_IMPORT_TRUNCATED, platform::MB_OK | platform::MB_ICONWARNING);
  return true;
}

void CVuvuruZoredad::fitViewToPath() {
  const CMotionDoc* doc = GetDocument();
  CDoublePoint low;
  CDoublePoint high;
  // The drawing, not the way to it from the axes' position.
  if (!doc || !DrawingBounds(doc->m_objects, low, high)) return;
  const FittedView view = FitBox(m_plot.Frame(), m_dFactorX, low, high);
  // The step goes through the divider field and thus through OnScaleSet, which also saves it and
  // sets the Y step to half.
  m_editDivider->setText(QString::asprintf("%0.2f", view.stepX));
  OnScaleSet();
  // FitBox worked out the axis cell for exactly these offsets; other values would shift the
  // drawing off the middle.
  m_plot.m_nOffsetX = 33;
  m_plot.m_nOffsetY = 0;
  m_plot.m_nAxisCol = view.axisCol;
  m_plot.m_nAxisRow = view.axisRow;
  m_plot.Draw(false);
}

int CVuvuruZoredad::AcceleratorCommand(const QKeyEvent* event) {
  // The keypad mark is removed so that Delete on the number pad works as well. The remaining
  // modifiers must match exactly, so Ctrl+Shift+A is not Select.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const std::pair<QKeyCombination, int> accelerators[] = {
      {Qt::CTRL | Qt::Key_A, ID_DRAW_SELECT}, {Qt::CTRL | Qt::Key_Z, ID_DRAW_ZOOM},
      {Qt::CTRL | Qt::Key_M, ID_DRAW_MOVE},   {Qt::CTRL | Qt::Key_L, ID_DRAW_LINE},
      {QKeyCombination(Qt::Key_Delete), ID_DRAW_DELETE}};
  for (const auto& [keys, id] : accelerators) {
    if (keys.key() == event->key() && keys.keyboardModifiers() == modifiers) return id;
  }
  return 0;
}

bool CVuvuruZoredad::event(QEvent* event) {
  // Accepting the override makes Qt deliver the key to keyPressEvent here instead of to a shortcut
  // elsewhere in the window.
  if (event->type() == QEvent::ShortcutOverride && AcceleratorCommand(static_cast<QKeyEvent*>(event)) != 0) {
    event->accept();
    return true;
  }
  return platform::View::event(event);
}

void CVuvuruZoredad::keyPressEvent(QKeyEvent* event) {
  const int command = AcceleratorCommand(event);
  if (command == 0) return platform::View::keyPressEvent(event);
  if (Commands().handles(command)) Commands().execute(command);
  // A key from the table is used up even when its command has no handler.
  event->accept();
}

void CVuvuruZoredad::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // Turning the wheel towards the user gives a negative value and zooms out. A purely horizontal
  // turn gives 0 and leaves the scale alone.
  if (delta != 0) WheelZoom(event->position().toPoint(), delta < 0);
  platform::View::wheelEvent(event);
}

}  // namespace motiondesigner
