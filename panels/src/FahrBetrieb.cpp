/*
 * Drives a controller's axes from one panel, with jog buttons, target moves, reference runs and
 * speed sliders for two axis slots. INIT-AX1 and, with more than one axis, INIT-AX2 bring the axis
 * count, counters and speeds, then start the counter poll. Target moves and reference runs lock
 * the motion controls and start a run check that lasts until no axis moves. Answers return through
 * OnJobReply, or resumeAfterStop if a stop overtook them; both let the polls and the jog machine
 * go on. m_strAxis1 and m_strAxis2 name the axis in each slot, and m_motion tracks the axes that
 * may be moving.
 */
#include "panels/FahrBetrieb.h"

#include "PanelControls.h"
#include "panels/AnswerDecoders.h"
#include "panels/PanelTexts.h"
#include "panels/PanelTextsStatus.h"
#include "panels/SpeedSlider.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <span>

namespace panels {

using namespace controls;

namespace {

// The ids 1036 to 1047 are also walked as one range, without a null check, so each number in it
// needs a widget.
constexpr int kJog1Plus = 1036, kJog1Minus = 1037, kJog2Plus = 1045, kJog2Minus = 1046;
constexpr int kStart1 = 1038, kStart2 = 1047;
constexpr int kM0P1Minus = 1039, kM0P1Plus = 1040, kM0P2Minus = 1043, kM0P2Plus = 1044;
constexpr int kSlider1 = 1041, kSlider2 = 1042;
constexpr int kRelative = 1055, kAbsolute = 1056;
constexpr int kTarget1 = 1057, kTarget2 = 1058;
constexpr int kCounter1 = 1059, kCounter2 = 1060;
constexpr int kStop = 1061;
// Boxes and lamps are numbered from these bases by axis: axis 3 has box 1302 and lamp 2141.
constexpr int kFirstBox = 1300;
constexpr int kFirstGroupLamp = 2139;

}  // namespace

CFahrBetrieb::CFahrBetrieb(JobPoster& poster)
    : m_link(poster, LinkErrorPolicy::CloseFrame, [this] { closeFrame(); }),
      m_timers([this](int id) { onTick(id); }, this),
      m_counters(m_timers, ID_TIMER_OP_COUNTERS,
                 {PollIntervalMs, [] { return !TransferBusy(); },
                  [this] {
                    CTavriloCommApp* app = CTavriloCommApp::instance();
                    // An initialisation still owed, or a changed address, takes the place of this
                    // poll. Its final reply sets the counter timer going again.
                    if (m_bInitPending || (app && app->m_bAddressChanged)) {
                      initAxes();
                      return;
                    }
                    QStringList commands{m_strAxis1 + QStringLiteral("P20R")};
                    // With axes 1 and 2 chosen this asks 1P20R and 2P20R, and the COUNT reply
                    // carries them as answers 1 and 2.
                    if (m_nAxes > 1) commands << m_strAxis2 + QStringLiteral("P20R");
                    post(QStringLiteral("COUNT"), commands);
                  }}),
      m_runCheck(m_timers, ID_TIMER_OP_RUN_CHECK,
                 {[] { return kOperationRunCheckMs; }, [] { return !TransferBusy(); }, [this] { postRunCheck(); }}),
      m_jog(*this, JogMachine::Options{JogLineStyle::Joined, true, true}),
      m_motion([this](bool moving) { TellMotion(this, moving); }) {
  setObjectName(QStringLiteral("147"));
  buildControls();
  m_link.OnClosing([this] {
    // The jog is let go before KillAll, so a timer it still had armed goes too. After that no tick
    // can post to the closing link.
    m_jog.Release();
    m_counters.Stop();
    m_runCheck.Stop();
    m_timers.KillAll();
    // Nothing watches the axes any more: the lock on sends goes with the
    // watch (the user has been told why the panel closes, and which axes
    // may still be moving when the link was lost).
    m_motion.EndWatch();
  });
  m_link.NameMovingAxes([this] { return m_motion.Axes(); });
  m_link.OnGaveWayToStop([this](const comlink::JobReply& reply) { resumeAfterStop(reply); });
}

CFahrBetrieb::~CFahrBetrieb() = default;

void CFahrBetrieb::buildControls() {
  auto* grid = new QGridLayout(this);
  auto* operation = named(new QGroupBox(this), 1108);
  auto* op = new QGridLayout(operation);
  for (int id : {kJog1Plus, kJog1Minus, kJog2Plus, kJog2Minus}) {
    QPushButton* b = button(operation, id, QString());
    // Jogging needs the press and the release separately, which clicked does not give, so these
    // buttons are watched through the event filter.
    b->installEventFilter(this);
  }
  op->addWidget(control<QWidget>(this, kJog1Minus), 1, 0);
  op->addWidget(control<QWidget>(this, kJog1Plus), 1, 2);
  op->addWidget(control<QWidget>(this, kJog2Plus), 0, 1);
  op->addWidget(control<QWidget>(this, kJog2Minus), 2, 1);
  grid->addWidget(operation, 0, 0);

  auto* go = named(new QGroupBox(this), 1110);
  auto* goLayout = new QGridLayout(go);
  goLayout->addWidget(label(go, 1113, QString()), 0, 0);
  goLayout->addWidget(edit(go, kTarget1, QStringLiteral("Target 1")), 0, 1);
  goLayout->addWidget(button(go, kStart1, QString()), 0, 2);
  goLayout->addWidget(label(go, 1114, QString()), 1, 0);
  goLayout->addWidget(edit(go, kTarget2, QStringLiteral("Target 2")), 1, 1);
  goLayout->addWidget(button(go, kStart2, QString()), 1, 2);
  auto* relative = named(new QRadioButton(go), kRelative);
  relative->setChecked(true);
  goLayout->addWidget(relative, 2, 0);
  goLayout->addWidget(named(new QRadioButton(go), kAbsolute), 2, 1);
  grid->addWidget(go, 0, 1);

  auto* m0p = named(new QGroupBox(this), 1109);
  auto* m0pLayout = new QGridLayout(m0p);
  int index = 0;
  for (int id : {kM0P1Minus, kM0P1Plus, kM0P2Minus, kM0P2Plus}) {
    QPushButton* b = button(m0p, id, QString());
    connect(b, &QPushButton::clicked, this, [this, id] { referenceRun(id); });
    // Two buttons to a row: index 0 and 1 give row 0, 2 and 3 give row 1, so each slot has its
    // minus and plus side by side.
    m0pLayout->addWidget(b, index / 2, index % 2);
    ++index;
  }
  grid->addWidget(m0p, 1, 0);

  auto* frequency = named(new QGroupBox(this), 1112);
  auto* frequencyLayout = new QGridLayout(frequency);
  QList<QSlider*> speeds;
  for (int slot = 0; slot < 2; ++slot) {
    frequencyLayout->addWidget(label(frequency, 1115 + slot, QString()), slot, 0);
    auto& speed = m_speeds[std::size_t(slot)];
    // The callback's result tells the slider whether its speed was posted. The slot is captured by
    // value, since the loop variable is gone by the time the user moves the slider.
    speed = std::make_unique<SpeedSlider>(frequency, slot == 0 ? kSlider1 : kSlider2, OperationFrequency,
                                          [this, slot](int hertz) { return sendFrequency(slot, hertz); });
    frequencyLayout->addWidget(speed->Slider(), slot, 1);
    speeds << speed->Slider();
  }
  AttachFrequencyScales(frequency, frequencyLayout, speeds);
  grid->addWidget(frequency, 1, 1);

  auto* counters = named(new QGroupBox(this), 1111);
  auto* countersLayout = new QGridLayout(counters);
  QFont counterFont(QStringLiteral("Courier New"));
  counterFont.setBold(true);
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  // A scale of 1.5 gives int(37.5) = 37 pixels; the lower bound keeps a tiny scale from giving 0,
  // which Qt rejects.
  counterFont.setPixelSize(std::max(1, int(25 * (app ? app->m_dScaleX : 1.0))));
  for (int slot = 0; slot < 2; ++slot) {
    countersLayout->addWidget(label(counters, 1117 + slot, QString()), slot, 0);
    QLineEdit* field = edit(counters, slot == 0 ? kCounter1 : kCounter2, QStringLiteral("Counter"), true);
    field->setFont(counterFont);
    countersLayout->addWidget(field, slot, 1);
  }
  grid->addWidget(counters, 2, 0, 1, 2);

  auto* axes = named(new QGroupBox(this), 1320);
  auto* axesLayout = new QGridLayout(axes);
  for (int axis = 1; axis <= kOperationAxes; ++axis) {
    auto* box = named(new QCheckBox(axes), kFirstBox + axis - 1);
    // Boxes start disabled and lamps hidden; onInitAx1 releases those of the axes the controller
    // reports.
    box->setEnabled(false);
    // Uses clicked, not toggled: chooseAxis sets the boxes itself, and setChecked does not emit
    // clicked, so it is not called again from within.
    connect(box, &QCheckBox::clicked, this, [this, axis] { chooseAxis(axis); });
    auto* lamp = new CLamp(LampColour::Green, kFirstGroupLamp + axis - 1, axes);
    lamp->SetIcon(IDI_LED_GREY);
    lamp->setVisible(false);
    connect(lamp, &CLamp::clicked, this, [this, axis] { cycleGroup(axis); });
    axesLayout->addWidget(box, axis - 1, 0);
    axesLayout->addWidget(lamp, axis - 1, 1);
  }
  grid->addWidget(axes, 0, 2, 3, 1);

  QPushButton* stop = stopButton(this, kStop, QString());
  connect(stop, &QPushButton::clicked, this, &CFahrBetrieb::stopAll);
  grid->addWidget(stop, 3, 0, 1, 3);

  connect(control<QPushButton>(this, kStart1), &QPushButton::clicked, this, [this] { start(0); });
  connect(control<QPushButton>(this, kStart2), &QPushButton::clicked, this, [this] { start(1); });
  // Comes last because it finds the controls by id and uses the axis boxes without a null check.
  setTexts();
}

void CFahrBetrieb::setTexts() {
  static const std::pair<int, unsigned> kTexts[] = {
      {1108, 10300}, {1109, 10301}, {1110, 10302}, {1111, 10303}, {1112, 10304}, {1036, 10305},
      {1037, 10306}, {1045, 10307}, {1046, 10308}, {1039, 10309}, {1040, 10310}, {1043, 10311},
      {1044, 10312}, {1055, 10313}, {1056, 10314}, {1113, 10315}, {1115, 10315}, {1117, 10315},
      {1114, 10316}, {1116, 10316}, {1118, 10316}, {1038, 10317}, {1047, 10317}, {1320, 10321},
      {1061, 10318}};
  for (const auto& [id, stringId] : kTexts) {
    const QString text = platform::LoadResString(stringId);
    QWidget* widget = control<QWidget>(this, id);
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(widget)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(widget)) g->setTitle(text);
    if (widget) widget->setAccessibleName(text);
  }
  for (int axis = 1; axis <= kOperationAxes; ++axis) {
    control<QCheckBox>(this, kFirstBox + axis - 1)->setText(platform::LoadResString(10320) + QString::number(axis));
  }
}

void CFahrBetrieb::OnInitialUpdate() { initAxes(); }

bool CFahrBetrieb::post(const QString& job, const QStringList& commands) { return m_link.Post(this, job, commands); }

void CFahrBetrieb::closeFrame() {
  if (platform::MdiChildFrame* frame = GetParentFrame()) {
    // The close is queued, so the frame goes only after the link handler that asked for it has
    // returned.
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
  }
}

// ---------------------------------------------------------------------------
// Axes

void CFahrBetrieb::initAxes() {
  // The order of the queries fixes the positions onInitAx1 reads: answer 1 is the axis count, 2
  // the counter, 3 the speed.
  const bool posted = post(QStringLiteral("INIT-AX1"), {QStringLiteral("IAR"), m_strAxis1 + QStringLiteral("P20R"),
                                                        m_strAxis1 + QStringLiteral("P14R")});
  // Cleared even if the post was refused, because m_bInitPending then carries the request to the
  // next counter tick.
  if (CTavriloCommApp* app = CTavriloCommApp::instance()) app->m_bAddressChanged = false;
  if (!posted) initCutShort();
}

// A transfer took the line in the middle of the axis initialisation (the
// line refused its query): the counter timer asks again once the transfer
// is over, instead of the panel staying without axes and counters.
void CFahrBetrieb::initCutShort() {
  m_bInitPending = true;
  // No reply will come for the refused query, so the poll is released by hand before the timer is
  // started.
  m_counters.OnReply();
  m_counters.Start();
}

void CFahrBetrieb::onInitAx1(const comlink::JobReply& reply) {
  m_bInitPending = false;
  m_bInitHeld = false;
  const int reported = quint8(DecimalInt(AnswerAt(reply, 1)));
  const AxisCount count = ClampAxes(reported, kOperationAxes);
  m_nAxes = count.shown;
  // The initialisation runs again at each axis choice, so the warning is limited to once per
  // panel.
  if (count.clamped && !m_bClampWarned) {
    m_bClampWarned = true;
    platform::AfxMessageBox(platform::LoadResString(IDS_AXES_CLAMPED).arg(reported).arg(count.shown),
                            platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
  }
  for (int axis = 1; axis <= m_nAxes; ++axis) {
    auto* box = control<QCheckBox>(this, kFirstBox + axis - 1);
    box->setEnabled(true);
    // Axes 1 and 2 are preset until a pass has reached axis 3. Without the flag, choosing axis 3
    // and initialising again would tick box 1 beside it. With one or two axes the flag stays
    // false, which does no harm because each slot then has a single candidate.
    if (axis <= 2 && !m_bDefaultAxesSet) box->setChecked(true);
    control<QWidget>(this, kFirstGroupLamp + axis - 1)->setVisible(true);
    if (axis == 3) m_bDefaultAxesSet = true;
  }
  control<QLineEdit>(this, kCounter1)->setText(AnswerAt(reply, 2));
  showSpeed(0, reply, 3);
  // With a second axis the initialisation ends only at the INIT-AX2 reply, which starts the
  // counters, so the steps below are for a single axis.
  if (m_nAxes > 1) {
    if (!post(QStringLiteral("INIT-AX2"), {m_strAxis2 + QStringLiteral("P20R"), m_strAxis2 + QStringLiteral("P14R")}))
      initCutShort();
    return;
  }
  enableAxisControls();
  if (CTavriloCommApp* app = CTavriloCommApp::instance()) app->m_bAddressChanged = false;
  m_counters.OnReply();
  m_counters.Start();
}

// Odd axes belong to slot 0 and even ones to slot 1, so axis 5 replaces the axis in slot 0 and
// leaves slot 1 alone.
void CFahrBetrieb::chooseAxis(int axis) {
  const int slot = axis % 2 == 1 ? 0 : 1;
  // A speed the user set for the axes shown so far goes to them first.
  settleSpeeds();
  // Clears every box of the same parity, including the clicked one, which is then ticked again.
  // Clicking the axis already chosen therefore cannot leave the slot without one.
  for (int other = slot == 0 ? 1 : 2; other <= kOperationAxes; other += 2) {
    control<QCheckBox>(this, kFirstBox + other - 1)->setChecked(false);
  }
  control<QCheckBox>(this, kFirstBox + axis - 1)->setChecked(true);
  (slot == 0 ? m_strAxis1 : m_strAxis2) = QString::number(axis);
  // The speed read was the last axis's: the new one gets only a speed the
  // user sets.
  m_speeds[std::size_t(slot)]->Forget();
  const QString name = platform::LoadResString(10320) + QString::number(axis);
  const std::pair<int, const char*> slot1[] = {{1036, "+"}, {1037, "-"}, {1039, " M0P-"}, {1040, " M0P+"},
                                               {1113, ":"}, {1115, ":"}, {1117, ":"}};
  const std::pair<int, const char*> slot2[] = {{1045, "+"}, {1046, "-"}, {1043, " M0P-"}, {1044, " M0P+"},
                                               {1114, ":"}, {1116, ":"}, {1118, ":"}};
  // Both tables must have the same length: std::span takes it into its type, and the two branches
  // of the conditional need a common type.
  for (const auto& [id, suffix] : slot == 0 ? std::span(slot1) : std::span(slot2)) {
    QWidget* widget = control<QWidget>(this, id);
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) b->setText(name + QLatin1String(suffix));
    else if (auto* l = qobject_cast<QLabel*>(widget)) l->setText(name + QLatin1String(suffix));
  }
  initAxes();
}

void CFahrBetrieb::cycleGroup(int axis) {
  // The groups are indexed by the axis number itself, while the lamp ids count from axis - 1.
  int& group = m_anGroup[std::size_t(axis)];
  group = NextGroup(group);
  control<CLamp>(this, kFirstGroupLamp + axis - 1)
      ->SetIcon(group == 1 ? IDI_LED_GREEN_ON : group == 2 ? IDI_LED_YELLOW_ON : IDI_LED_GREY);
  // The lamp redraws itself, but the brackets between group members are painted by the panel and
  // need this repaint.
  update();
}

// ---------------------------------------------------------------------------
// Timers

void CFahrBetrieb::onTick(int timerId) {
  // Runs before the transfer check, so the controls follow the running state on each tick, even
  // when the tick's own work is skipped.
  enableAxisControls();
  if (TransferBusy()) return;
  switch (timerId) {
    case ID_TIMER_OP_FREE_RUN: m_jog.FreeRunDue(); break;
    case ID_TIMER_OP_COUNTERS: m_counters.Tick(); break;
    case ID_TIMER_OP_RUN_CHECK: m_runCheck.Tick(); break;
    default: break;
  }
}

// The controls of slot 1 are 1036 to 1041, those of slot 2 1042 to 1047.
void CFahrBetrieb::enableAxisControls() {
  const bool idle = !ProgramRunning() && !m_bRunning;
  const int movable = OperationMovableSlots(m_nAxes);
  for (int id = 1036; id <= 1047; ++id) {
    const int slot = id <= 1041 ? 0 : 1;
    // Slot 0 also stays enabled while the initialisation is held for a stop, although no axis is
    // known. A press then reaches mayMove, which tells the user why nothing moves.
    control<QWidget>(this, id)->setEnabled(idle && (slot < movable || (slot == 0 && m_bInitHeld)));
  }
}

bool CFahrBetrieb::canMove(int slot) const { return slot < OperationMovableSlots(m_nAxes); }

bool CFahrBetrieb::mayMove(int slot) {
  if (canMove(slot)) return true;
  if (m_bInitHeld) tellHeldForStop();
  return false;
}

void CFahrBetrieb::tellHeldForStop() {
  if (CTavriloCommApp* app = CTavriloCommApp::instance())
    app->hooks().SetStatusPaneText(shell::STATUS_PANE_MESSAGE, platform::LoadResString(IDS_COMMAND_HELD_FOR_STOP));
}

// ---------------------------------------------------------------------------
// Moves

void CFahrBetrieb::start(int slot) {
  if (!mayMove(slot) || RefuseMoveWhileTextAnswerAwaited()) return;
  settleSpeeds();
  QLineEdit* field = control<QLineEdit>(this, slot == 0 ? kTarget1 : kTarget2);
  // An empty target is ignored without a word; only text that fails the check brings up the
  // message.
  if (field->text().trimmed().isEmpty()) return;
  const std::optional<QString> target = CheckedTarget(field->text());
  if (!target) {
    platform::AfxMessageBox(IDS_TARGET_NOT_NUMBER, platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  const bool relative = control<QRadioButton>(this, kRelative)->isChecked();
  const QString& axis = slot == 0 ? m_strAxis1 : m_strAxis2;
  // The command covers the axis's whole group, and AxesOfMove names those axes for the motion
  // record. They are recorded only if the line was accepted.
  if (post(QStringLiteral("BTN_START"), {ExpandForGroup(m_anGroup, axis, TargetPart(*target, relative))}))
    m_motion.Started(AxesOfMove(m_anGroup, axis));
  // Also runs after a refused post. The panel is then locked until a check finds nothing moving,
  // and the next tick frees it.
  StartRunCheck();
}

void CFahrBetrieb::referenceRun(int id) {
  if (!mayMove(id == kM0P1Minus || id == kM0P1Plus ? 0 : 1) || RefuseMoveWhileTextAnswerAwaited()) return;
  const QString& axis = id == kM0P1Minus || id == kM0P1Plus ? m_strAxis1 : m_strAxis2;
  // The id gives both slot and direction: 1040 means the first slot with 0+, 1043 the second with
  // 0-.
  const QString part = id == kM0P1Minus || id == kM0P2Minus ? QStringLiteral("0-") : QStringLiteral("0+");
  settleSpeeds();
  if (post(QStringLiteral("M0P"), {ExpandForGroup(m_anGroup, axis, part)}))
    m_motion.Started(AxesOfMove(m_anGroup, axis));
  StartRunCheck();
}

// A STOP always stops something: before the panel knows its axes (the
// controller has not said, or a transfer cut the initialisation short) it
// stops every axis it can show.
void CFahrBetrieb::stopAll() {
  m_link.PostStop(this, QStringLiteral("STOP"), StopAllCommands(m_nAxes > 0 ? m_nAxes : kOperationAxes));
  // The run check is left alone, so m_bRunning and the lock on the controls last until a CHKRUN
  // reply shows that nothing moves.
  m_motion.AllStopped();
}

// A check the line refused (a transfer took it between the tick's look and
// the post) is asked again at the next tick, so the watch never ends before
// the axes stand.
void CFahrBetrieb::postRunCheck() {
  if (!post(QStringLiteral("CHKRUN"), RunCheckCommands(m_nAxes))) m_runCheck.OnReply();
}

void CFahrBetrieb::StartRunCheck() {
  // The focus moves to STOP before the controls are disabled, because Qt passes it on by itself
  // when the focused widget is disabled. The space bar then triggers STOP.
  control<QWidget>(this, kStop)->setFocus();
  for (int id = 1036; id <= 1047; ++id) control<QWidget>(this, id)->setEnabled(false);
  m_bRunning = true;
  m_runCheck.Start();
}

// A speed the user set on the slot's slider.
bool CFahrBetrieb::sendFrequency(int slot, int hertz) {
  if (!canMove(slot) || m_link.IsClosing()) return false;
  const QString& axis = slot == 0 ? m_strAxis1 : m_strAxis2;
  return post(slot == 0 ? QStringLiteral("VX") : QStringLiteral("VY"), {axis + QStringLiteral("P14S%1").arg(hertz)});
}

// The position depends on the job: the speed is answer 3 of INIT-AX1, 2 of INIT-AX2 and 1 of a
// read on its own.
void CFahrBetrieb::showSpeed(int slot, const comlink::JobReply& reply, qsizetype answer) {
  m_speeds[std::size_t(slot)]->ShowRead(ReadNumberAt(reply, reply.m_answerStatus, answer));
}

// A move goes out after the speed the user has just set.
void CFahrBetrieb::settleSpeeds() {
  for (const auto& speed : m_speeds) speed->SettleNow();
}

// ---------------------------------------------------------------------------
// Jog

void CFahrBetrieb::pressJog(QAbstractButton* button) {
  const int id = button->objectName().toInt();
  // The direction packs slot and sign into one number: half of it is the slot and the remainder
  // the sign. Button 1046 gives 3, so slot 1 and minus.
  m_nJogDirection = id == kJog1Plus ? 0 : id == kJog1Minus ? 1 : id == kJog2Plus ? 2 : 3;
  if (!mayMove(m_nJogDirection / 2) || RefuseMoveWhileTextAnswerAwaited()) return;
  const QString& axis = m_nJogDirection < 2 ? m_strAxis1 : m_strAxis2;
  settleSpeeds();
  // Noted before the jog begins, because the event filter recognises the end of the press by
  // comparing with this button.
  m_heldButton = button;
  m_jog.PressAwaitingSteps(m_nJogDirection % 2 == 0 ? JogSign::Plus : JogSign::Minus);
  // The first step of a jog is this query. Its reply goes to StepsKnown, a step line's reply to
  // StepReplied, and the timer leads to FreeRunDue; the machine sends its lines through
  // PostJogLine.
  if (m_jog.phase() == JogMachine::Phase::AwaitingSteps) post(QStringLiteral("BTN_GO"), JogStepQuery(m_anGroup, axis));
}

// Reached from the button's end event, from hiding and from disabling the panel, so it may run
// with no button held.
void CFahrBetrieb::EndJog() {
  m_heldButton = nullptr;
  m_jog.Release();
}

// A stop goes out through PostStop and is recorded at once, the other lines only if accepted. No
// run check is started here, since StartRunCheck would disable the very button that is being held.
void CFahrBetrieb::PostJogLine(Line kind, const QString& line) {
  const QString job = kind == Line::Step ? QStringLiteral("BTN_GO_FREE")
                      : kind == Line::FreeRun ? QStringLiteral("GO_FREE")
                                              : QStringLiteral("STOP");
  QStringList axes;
  for (const JogAxis& axis : m_jog.Axes()) axes << axis.address;
  if (kind == Line::Stop) {
    m_link.PostStop(this, job, {line});
    m_motion.Stopped(axes);
  } else if (post(job, {line})) {
    m_motion.Started(axes);
  }
}

void CFahrBetrieb::ArmFreeRunTimer() { m_timers.SetTimer(ID_TIMER_OP_FREE_RUN, kFreeRunDelayMs); }

void CFahrBetrieb::KillFreeRunTimer() { m_timers.KillTimer(ID_TIMER_OP_FREE_RUN); }

bool CFahrBetrieb::eventFilter(QObject* watched, QEvent* event) {
  if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
    switch (ClassifyJogButtonEvent(*button, *event, button == m_heldButton)) {
      case JogButtonEvent::Press: pressJog(button); break;
      case JogButtonEvent::End: EndJog(); break;
      case JogButtonEvent::None: break;
    }
  }
  // The event is passed on in each case, so the button still draws and behaves as usual.
  return platform::View::eventFilter(watched, event);
}

void CFahrBetrieb::hideEvent(QHideEvent* event) {
  // A hidden panel may not see the button's release, so the jog ends here.
  EndJog();
  platform::View::hideEvent(event);
}

void CFahrBetrieb::changeEvent(QEvent* event) {
  platform::View::changeEvent(event);
  // EnabledChange arrives for both directions; only losing the enabled state ends the jog, because
  // the release can then no longer be relied on.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) EndJog();
}

// ---------------------------------------------------------------------------
// Drawing: the brackets that join the members of each group beside their
// lamps (group 1 black, group 2 blue).

void CFahrBetrieb::paintEvent(QPaintEvent* event) {
  platform::View::paintEvent(event);
  QPainter painter(this);
  for (int group = 1; group <= 2; ++group) {
    painter.setPen(QPen(group == 1 ? QColor(Qt::black) : QColor(0, 0, 255), 1));
    // Holds the lamp of the last member found, so each member is joined to the one before it: axes
    // 1, 3 and 4 give the brackets 1-3 and 3-4. A group with one member gets none.
    std::optional<QRect> previous;
    for (int axis = 1; axis <= kOperationAxes; ++axis) {
      if (m_anGroup[std::size_t(axis)] != group) continue;
      const QWidget* lamp = control<QWidget>(this, kFirstGroupLamp + axis - 1);
      // The lamps sit inside a group box, so their position is mapped to the panel that paints.
      const QRect r(lamp->mapTo(this, QPoint(0, 0)), lamp->size());
      if (previous) {
        // The groups keep different distances from the lamps, 4 and 10 pixels, so their vertical
        // lines do not fall on each other where they interleave.
        const int x = r.right() + (group == 1 ? 4 : 10);
        const int y0 = previous->center().y();
        const int y1 = r.center().y();
        const QPoint points[] = {{x + 3, y0}, {x, y0}, {x, y1}, {x + 4, y1}};
        painter.drawPolyline(points, 4);
      }
      previous = r;
    }
  }
}

// ---------------------------------------------------------------------------
// Replies

// A job whose answer a stop went before has no answers: the panel goes on
// as it would have after them. The polls poll again at their pace, the
// initialisation is asked again at the next counter tick, and the run check
// keeps watching (the axes' state is not known yet). A jog whose steps were
// not read moves nothing, and one whose step line was cut does not go on to
// the free run: the stop came after it. A speed whose write was cut is read
// back, since the controller may or may not have taken it. A move held
// back for a stop not confirmed at this address did not go: the user is
// told so, as when the axes could not be read for it.
void CFahrBetrieb::resumeAfterStop(const comlink::JobReply& reply) {
  const QString job = reply.value(0);
  const bool held = reply.m_answerCut == comlink::AnswerCut::HeldForStop;
  if (job == QStringLiteral("INIT-AX1") || job == QStringLiteral("INIT-AX2")) {
    // Stored before enableAxisControls, which reads it. A later cut for another reason clears it
    // again.
    m_bInitHeld = held;
    initCutShort();
    enableAxisControls();
  } else if (held && (job == QStringLiteral("M0P") || job == QStringLiteral("BTN_START") ||
                      job == QStringLiteral("BTN_GO"))) {
    tellHeldForStop();
    // An empty list ends the wait for the step sizes with no axis to move.
    if (job == QStringLiteral("BTN_GO")) m_jog.StepsKnown({});
  } else if (job == QStringLiteral("COUNT")) {
    m_counters.OnReply();
  } else if (job == QStringLiteral("CHKRUN")) {
    // Passing true keeps the watch going, as a reply that saw an axis moving would.
    m_runCheck.OnReply(true);
  } else if (job == QStringLiteral("BTN_GO")) {
    m_jog.StepsKnown({});
  } else if ((job == QStringLiteral("VX") || job == QStringLiteral("VY")) && !TransferBusy()) {
    // A cut VX is followed by VX_READ, whose reply puts the controller's speed back on the slider.
    post(job + QStringLiteral("_READ"), {(job == QStringLiteral("VX") ? m_strAxis1 : m_strAxis2) + QStringLiteral("P14R")});
  }
}

void CFahrBetrieb::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  // Past this check, element 0 of the reply is the job name and the answers count from 1, in the
  // order the commands were posted.
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("INIT-AX1")) {
    onInitAx1(reply);
  } else if (job == QStringLiteral("INIT-AX2")) {
    control<QLineEdit>(this, kCounter2)->setText(AnswerAt(reply, 1));
    showSpeed(1, reply, 2);
    if (CTavriloCommApp* app = CTavriloCommApp::instance()) app->m_bAddressChanged = false;
    m_counters.OnReply();
    m_counters.Start();
  } else if (job == QStringLiteral("COUNT")) {
    control<QLineEdit>(this, kCounter1)->setText(AnswerAt(reply, 1));
    // With one axis the poll sent a single command, so there is no second answer to show.
    if (m_nAxes > 1) control<QLineEdit>(this, kCounter2)->setText(AnswerAt(reply, 2));
    m_counters.OnReply();
  } else if (job == QStringLiteral("CHKRUN")) {
    m_motion.Checked(AxesSeenMoving(reply));
    const bool moving = m_motion.Any();
    // This only drops the flag; the controls come back when the next tick calls
    // enableAxisControls.
    if (!moving) m_bRunning = false;
    m_runCheck.OnReply(moving);
  } else if (job == QStringLiteral("BTN_GO")) {
    m_jog.StepsKnown(JogAxesFromAnswers(reply));
  } else if (job == QStringLiteral("BTN_GO_FREE")) {
    m_jog.StepReplied();
  } else if (job == QStringLiteral("VX") || job == QStringLiteral("VY")) {
    // A refused speed: the controller's own is read again.
    const int slot = job == QStringLiteral("VX") ? 0 : 1;
    // WriteAnswered stands first so that the slider hears of each answer, even while a transfer
    // keeps the read from being posted.
    if (m_speeds[std::size_t(slot)]->WriteAnswered(status) && !TransferBusy())
      post(job + QStringLiteral("_READ"), {(slot == 0 ? m_strAxis1 : m_strAxis2) + QStringLiteral("P14R")});
  } else if (job == QStringLiteral("VX_READ") || job == QStringLiteral("VY_READ")) {
    showSpeed(job == QStringLiteral("VX_READ") ? 0 : 1, reply, 1);
  }
}

}  // namespace panels
