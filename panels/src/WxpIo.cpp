/*
 * Shows the inputs, outputs and two fault states of one module as lamps, and lets the user switch
 * an output by clicking its lamp. OnInitialUpdate fixes the module number and starts the poll;
 * each tick posts WXP_IO_READ, and OnJobReply decodes the answer, sets the lamps and tells the
 * poll that its reply has come. Clicks and the reset button post jobs whose replies touch no lamp,
 * so their effect shows with a later read. The module number, the title, the queued closing of the
 * frame and the refresh on activation are shared with the other module views.
 */
#include "panels/ModulePanels.h"
#include "PanelControls.h"

#include "platform/StringTable.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/WindowMessage.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace panels {

using namespace controls;

namespace {

constexpr int kFirstInput = 1427, kFirstOutput = 1435, kShortcut = 1443, kIsoFail = 1444;
constexpr int kStatusReset = 1801;
constexpr int kInputsGroup = 1425, kOutputsGroup = 1426, kStatusGroup = 1445;

// A label breaks its lines at \n alone, so the \r of a stored line end is taken out here.
QString text(unsigned id) { return platform::LoadResString(id).replace(QLatin1String("\r\n"), QLatin1String("\n")); }

}  // namespace

CModuleView::CModuleView(JobPoster& poster)
    : m_link(poster, LinkErrorPolicy::CloseFrame, [this] { closeFrame(); }) {}

// The stored index is raised by one: index 2 gives module 3. With no application object the result
// is 1.
int CModuleView::ModuleNumber() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return (app ? app->m_nModuleIndex : 0) + 1;
}

QString CModuleView::ModuleTitle() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app ? app->m_strModulePanelTitle : QString();
}

void CModuleView::closeFrame() {
  // Closed from the event loop, after the reply handler has returned.
  if (platform::MdiChildFrame* frame = GetParentFrame()) {
    // The frame is the context of the queued call: if it is destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
  }
}

// Posts a refresh to the tab when the frame goes from inactive to active; other state changes,
// such as maximising an active frame, are passed over. The tab is the context of the connection,
// which therefore ends with it. The view must already sit in its frame, or nothing is connected.
void CModuleView::refreshOnActivation(CPanelTab* tab) {
  platform::MdiChildFrame* frame = GetParentFrame();
  if (!frame || !tab) return;
  connect(frame, &QMdiSubWindow::windowStateChanged, tab, [tab](Qt::WindowStates before, Qt::WindowStates now) {
    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive)) {
      platform::postWindowMessage(tab, shell::UM_PANEL_REFRESH, 1, 0);
    }
  });
}

CWxpIo::CWxpIo(JobPoster& poster)
    : CModuleView(poster),
      m_timers([this](int id) { if (id == ID_TIMER_IO_POLL) m_poll.Tick(); }, this),
      m_poll(m_timers, ID_TIMER_IO_POLL,
             {PollIntervalMs, [] { return !TransferBusy(); },
              [this] { m_link.Post(this, QStringLiteral("WXP_IO_READ"), IoReadCommands(m_nModule)); }}) {
  setObjectName(QStringLiteral("176"));
  // Tied to the job name of the read, since that is the one job whose reply the poll waits for.
  m_link.OnGaveWayToStop(ResumePolling(m_poll, QStringLiteral("WXP_IO_READ")));
  auto* layout = new QHBoxLayout(this);
  // Index i of the array is the bit tested in OnJobReply, and it also gives the id and the
  // caption: index 3 of the inputs is lamp 1430 with the caption I4.
  auto lampRow = [&](int groupId, unsigned title, LampColour colour, int firstId, const char* prefix,
                     std::array<CLamp*, 8>& lamps) {
    auto* group = named(new QGroupBox(text(title), this), groupId);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 8; ++i) {
      auto* lamp = new CLamp(colour, firstId + i, group);
      lamp->setAccessibleName(QLatin1String(prefix) + QString::number(i + 1));
      lamps[std::size_t(i)] = lamp;
      grid->addWidget(lamp, 0, i, Qt::AlignCenter);
      grid->addWidget(new QLabel(QLatin1String(prefix) + QString::number(i + 1), group), 1, i, Qt::AlignCenter);
    }
    layout->addWidget(group);
  };
  lampRow(kInputsGroup, 19500, LampColour::Green, kFirstInput, "I", m_inputs);
  lampRow(kOutputsGroup, 19501, LampColour::Yellow, kFirstOutput, "O", m_outputs);
  // Outputs are counted from one here, as in their captions. The number is captured by value
  // because the loop variable is gone when a click arrives.
  for (int o = 1; o <= 8; ++o) connect(Output(o), &CLamp::clicked, this, [this, o] { ClickOutput(o); });
  auto* status = named(new QGroupBox(text(19502), this), kStatusGroup);
  auto* grid = new QGridLayout(status);
  m_shortcut = new CLamp(LampColour::Red, kShortcut, status);
  m_isoFail = new CLamp(LampColour::Red, kIsoFail, status);
  m_shortcut->setAccessibleName(text(19503));
  m_isoFail->setAccessibleName(text(19504));
  grid->addWidget(m_shortcut, 0, 0);
  grid->addWidget(new QLabel(text(19503), status), 0, 1);
  grid->addWidget(m_isoFail, 1, 0);
  grid->addWidget(new QLabel(text(19504), status), 1, 1);
  QPushButton* reset = button(status, kStatusReset, text(19505));
  connect(reset, &QPushButton::clicked, this, [this] { resetStatus(); });
  grid->addWidget(reset, 2, 0, 1, 2);
  layout->addWidget(status);
  // Ticks end before the link does, as a tick would post through it.
  m_link.OnClosing([this] {
    m_poll.Stop();
    m_timers.KillAll();
  });
}

void CWxpIo::OnInitialUpdate() {
  // Must come before the start of the poll: the read commands are built from this number at each
  // tick.
  m_nModule = ModuleNumber();
  // The poll starts whether or not the link is up yet: a TCP link that
  // connects after the panel opened is polled like any other.
  m_poll.Start();
}

void CWxpIo::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  if (reply.value(0) != QStringLiteral("WXP_IO_READ")) return;  // set and reset re-arm nothing
  const IoState state = DecodeIoRead(reply);
  // Bit i belongs to lamp i: an input value of 5 (binary 101) lights I1 and I3 and darkens the
  // other six.
  for (int i = 0; i < 8; ++i) {
    m_inputs[std::size_t(i)]->Show((state.inputs >> i) & 1);
    m_outputs[std::size_t(i)]->Show((state.outputs >> i) & 1);
  }
  m_shortcut->Show(state.faults.first);
  m_isoFail->Show(state.faults.second);
  m_poll.OnReply();
}

// Asks for the opposite of what the lamp shows at the moment of the click. The lamp is not changed
// here; it follows the state that the next read reports.
void CWxpIo::ClickOutput(int o) {
  m_link.Post(this, QStringLiteral("WXP_IO_SET"), {IoSetCommand(m_nModule, o, !Output(o)->IsOn())});
}

void CWxpIo::resetStatus() {
  m_link.Post(this, QStringLiteral("WXP_IO_STATUS_RESET"), {IoStatusResetCommand(m_nModule)});
}

}  // namespace panels
