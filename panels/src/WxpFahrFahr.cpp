/*
 * Moves the axes of one module by hand: jogging while a button is held, running to a typed target,
 * reference runs, speeds and counter zeroing. Two slots hold the axes in use, slot 0 axis 1 or 3
 * and slot 1 axis 2 or 4, and a command takes its address from its slot. Commands leave as named
 * jobs, and OnJobReply picks what to do with a reply by that name. Timer ticks enter through
 * onTick and drive the position poll, the jog and the run check. StartRunCheck sets m_bRunning,
 * which keeps the move controls disabled until a run check finds no axis moving.
 */
#include "panels/MoveCommands.h"
#include "panels/PanelTexts.h"
#include "panels/WxpFahr.h"
#include "PanelControls.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>

namespace panels {

using namespace controls;

namespace {

// Control ids of the jog page.
constexpr int kJog1Plus = 1447, kJog1Minus = 1448, kJog2Plus = 1456, kJog2Minus = 1457;
// The id values matter: enableMoveControls, relabel and the constructor walk plain number ranges,
// so a renumbered control could drop out of a range or fall into the wrong one.
constexpr int kTarget1 = 1449, kTarget2 = 1458;
constexpr int kStart1 = 1450, kStart2 = 1459, kStartBoth = 1460;
constexpr int kRelative = 1464, kAbsolute = 1465;
// First of four ids in a row, 1452 to 1455, in the order 1+, 1-, 2+, 2-.
constexpr int kM0P1Plus = 1452;
constexpr int kSlider1 = 1451, kSlider2 = 1461;
constexpr int kCounter1 = 1462, kCounter2 = 1463, kEncoder1 = 1469, kEncoder2 = 1471;
constexpr int kZeroCnt1 = 1466, kZeroCnt2 = 1467, kZeroEnc1 = 1470, kZeroEnc2 = 1472;
constexpr int kStop = 1468;
// The box of axis n has the id kBox1 - 1 + n, so axis 3 is 1479.
constexpr int kBox1 = 1477;

}  // namespace

// The poll callbacks read the addresses and the axis count when they run, so a change of axis
// takes effect from the next poll without restarting the timer.
CWxpFahrFahr::CWxpFahrFahr(PanelLink& link, CWxpFahrMain& host)
    : CPanelPage(link, &host),
      m_host(host),
      m_timers([this](int id) { onTick(id); }, this),
      m_positions(m_timers, ID_TIMER_JOG_POSITIONS,
                  {PollIntervalMs, [this] { return !TransferBusy() && m_bEnabled; },
                   [this] {
                     post(QStringLiteral("WXP_FAHR_TIMER_POS"), JogPagePositions(m_strAxis1, m_strAxis2, m_nAxes > 1));
                   }}),
      m_runCheck(m_timers, ID_TIMER_JOG_RUN_CHECK,
                 {[] { return kJogRunCheckMs; }, [] { return !TransferBusy(); }, [this] { postRunCheck(); }}),
      m_jog(*this, JogMachine::Options{JogLineStyle::Single, false, false}),
      m_motion([this](bool moving) { TellMotion(this, moving); }) {
  setObjectName(QStringLiteral("161"));
  // Module, axis count and both addresses must be set before the first post and before the
  // position poll starts, since the commands are built from them.
  m_nModule = host.m_nModule;
  m_nAxes = host.m_nAxes;
  m_strAxis1 = AxisAddress(m_nModule, 1);
  m_strAxis2 = AxisAddress(m_nModule, 2);
  buildControls();
  // On closing, the jog is released first, then both polls are stopped and the remaining timers
  // killed, so no tick posts anything more for this page.
  m_link.OnClosing([this] {
    m_jog.Release();
    m_positions.Stop();
    m_runCheck.Stop();
    m_timers.KillAll();
    // Nothing watches the axes any more: the lock on sends goes with the
    // watch (the user has been told why the panel closes, and which axes
    // may still be moving when the link was lost).
    m_motion.EndWatch();
  });
  m_link.NameMovingAxes([this] { return m_motion.Axes(); });
  // A job whose answer gave way to a stop comes back here and not through OnJobReply; without this
  // a poll would go on waiting for its answer.
  m_link.OnGaveWayToStop([this](const comlink::JobReply& reply) { resumeAfterStop(reply); });

  // First read: every axis's jog step and speed; the existing axes' boxes.
  post(QStringLiteral("WXP_FAHR_PAR_FIRST"), JogPageFirstRead(m_nModule, m_nAxes));
  for (int axis = 1; axis <= m_nAxes; ++axis) control<QCheckBox>(this, kBox1 - 1 + axis)->setEnabled(true);
  control<QCheckBox>(this, kBox1)->setChecked(true);
  // Box 2 is checked even on a module with one axis, because jogStep and chooseAxis take an
  // unchecked box 2 to mean axis 4.
  control<QCheckBox>(this, kBox1 + 1)->setChecked(true);
  if (m_nAxes < 2) {
    // These ids are the second slot's controls together with the common start: reference runs 1454
    // and 1455, jog 1456 and 1457, target, start, start both, and slider 1461.
    for (int id = 1454; id <= 1461; ++id) control<QWidget>(this, id)->setEnabled(false);
    control<QWidget>(this, kZeroCnt2)->setEnabled(false);
    control<QWidget>(this, kZeroEnc2)->setEnabled(false);
  }
  relabel(u'1', u'2');
  m_positions.Start();
}

void CWxpFahrFahr::buildControls() {
  auto* grid = new QGridLayout(this);
  auto text = [](unsigned id) { return platform::LoadResString(id); };
  auto* go = named(new QGroupBox(text(IDS_JOG_GROUP_FIRST + 0), this), 1481);
  auto* goLayout = new QGridLayout(go);
  // The jog buttons form a cross: slot 1 runs up and down the middle column, slot 0 left and right
  // in the middle row.
  goLayout->addWidget(button(go, kJog2Plus, QStringLiteral("2 +")), 0, 1);
  goLayout->addWidget(button(go, kJog1Minus, QStringLiteral("1 -")), 1, 0);
  goLayout->addWidget(button(go, kJog1Plus, QStringLiteral("1 +")), 1, 2);
  goLayout->addWidget(button(go, kJog2Minus, QStringLiteral("2 -")), 2, 1);
  goLayout->addWidget(label(go, 1473, QStringLiteral("1:")), 3, 0);
  goLayout->addWidget(edit(go, kTarget1, QStringLiteral("Target 1")), 3, 1);
  goLayout->addWidget(button(go, kStart1, QStringLiteral("Start 1")), 3, 2);
  goLayout->addWidget(label(go, 1474, QStringLiteral("2:")), 4, 0);
  goLayout->addWidget(edit(go, kTarget2, QStringLiteral("Target 2")), 4, 1);
  goLayout->addWidget(button(go, kStart2, QStringLiteral("Start 2")), 4, 2);
  goLayout->addWidget(button(go, kStartBoth, QStringLiteral("Start\r\n1 && 2")), 5, 2);
  auto* relative = named(new QRadioButton(QStringLiteral("Relativ"), go), kRelative);
  relative->setChecked(true);
  goLayout->addWidget(relative, 5, 0);
  goLayout->addWidget(named(new QRadioButton(QStringLiteral("Absolut"), go), kAbsolute), 5, 1);
  grid->addWidget(go, 0, 0, 2, 1);

  auto* frequency = named(new QGroupBox(text(IDS_JOG_GROUP_FIRST + 1), this), 1482);
  auto* frequencyLayout = new QGridLayout(frequency);
  QList<QSlider*> speeds;
  for (int slot = 0; slot < 2; ++slot) {
    frequencyLayout->addWidget(label(frequency, 1475 + slot, QStringLiteral("%1:").arg(slot + 1)), slot, 0);
    auto& speed = m_speeds[std::size_t(slot)];
    // A slider position stands for 100 Hz, so position 25 is sent as 2500. The second callback
    // reports whether the write was accepted for sending.
    speed = std::make_unique<SpeedSlider>(
        frequency, slot == 0 ? kSlider1 : kSlider2, [](int position) { return position * 100; },
        [this, slot](int hertz) { return sendFrequency(slot, hertz); });
    frequencyLayout->addWidget(speed->Slider(), slot, 1);
    speeds << speed->Slider();
  }
  AttachFrequencyScales(frequency, frequencyLayout, speeds);
  grid->addWidget(frequency, 0, 1);

  auto* axes = named(new QGroupBox(text(IDS_JOG_GROUP_FIRST + 2), this), 1483);
  auto* axesLayout = new QHBoxLayout(axes);
  for (int axis = 1; axis <= kModuleAxesShown; ++axis) {
    auto* box = named(new QCheckBox(QString::number(axis), axes), kBox1 - 1 + axis);
    box->setEnabled(false);
    // The clicked signal comes only from the user; the setChecked calls inside chooseAxis do not
    // raise it, so the choice does not call itself again.
    connect(box, &QCheckBox::clicked, this, [this, axis] { chooseAxis(axis); });
    axesLayout->addWidget(box);
  }
  grid->addWidget(axes, 1, 1);

  auto* m0p = named(new QGroupBox(text(IDS_JOG_GROUP_FIRST + 3), this), 1484);
  auto* m0pLayout = new QGridLayout(m0p);
  const char* m0pTexts[] = {"M0P 1+", "M0P 1-", "M0P 2+", "M0P 2-"};
  // The index carries both slot and direction: i / 2 is the row and slot, i % 2 the column, with 0
  // for plus. referenceRun splits it the same way.
  for (int i = 0; i < 4; ++i) {
    QPushButton* b = button(m0p, kM0P1Plus + i, QString::fromLatin1(m0pTexts[i]));
    connect(b, &QPushButton::clicked, this, [this, i] { referenceRun(i); });
    m0pLayout->addWidget(b, i / 2, i % 2);
  }
  grid->addWidget(m0p, 2, 0);

  auto* counters = named(new QGroupBox(text(IDS_JOG_GROUP_FIRST + 4), this), 1485);
  auto* countersLayout = new QGridLayout(counters);
  const struct {
    int zero, field;
    const char* text;
    int slot;
    bool encoder;
  } kCounterRows[] = {{kZeroCnt1, kCounter1, "1 Cnt:", 0, false}, {kZeroEnc1, kEncoder1, "1 Enc:", 0, true},
                      {kZeroCnt2, kCounter2, "2 Cnt:", 1, false}, {kZeroEnc2, kEncoder2, "2 Enc:", 1, true}};
  int row = 0;
  for (const auto& c : kCounterRows) {
    QPushButton* b = button(counters, c.zero, QString::fromLatin1(c.text));
    // The row is captured by value, since the table is local and gone by the time the button is
    // clicked.
    connect(b, &QPushButton::clicked, this, [this, c] { zero(c.slot, c.encoder); });
    QLineEdit* field = edit(counters, c.field, QString::fromLatin1(c.text), true);
    field->setAlignment(Qt::AlignRight);
    countersLayout->addWidget(b, row, 0);
    countersLayout->addWidget(field, row++, 1);
  }
  grid->addWidget(counters, 2, 1);

  QPushButton* stop = stopButton(this, kStop, QStringLiteral("! STOP !"));
  connect(stop, &QPushButton::clicked, this, &CWxpFahrFahr::stopAll);
  grid->addWidget(stop, 3, 0, 1, 2);

  connect(control<QPushButton>(this, kStart1), &QPushButton::clicked, this, [this] { start(0); });
  connect(control<QPushButton>(this, kStart2), &QPushButton::clicked, this, [this] { start(1); });
  connect(control<QPushButton>(this, kStartBoth), &QPushButton::clicked, this, [this] {
    // Each call checks its own target field, so with one field empty only the other axis starts.
    // The lock set by the first start does not hold back the second, because start does not look
    // at m_bRunning.
    start(0);
    start(1);
  });
  connect(control<QLineEdit>(this, kTarget1), &QLineEdit::returnPressed, this, [this] { start(0); });
  connect(control<QLineEdit>(this, kTarget2), &QLineEdit::returnPressed, this, [this] { start(1); });
  // Jogging needs both the press and its end, so these four buttons are watched through
  // eventFilter and have no clicked handler.
  for (int id : {kJog1Plus, kJog1Minus, kJog2Plus, kJog2Minus}) control<QWidget>(this, id)->installEventFilter(this);
}

bool CWxpFahrFahr::post(const QString& job, const QStringList& commands) { return m_link.Post(this, job, commands); }

// ---------------------------------------------------------------------------
// Timers

void CWxpFahrFahr::onTick(int timerId) {
  // Done on every tick, before the transfer check, so the controls also follow a program that
  // starts or ends while the line is busy.
  enableMoveControls();
  if (TransferBusy()) return;
  // A move the page started is watched to its end whatever page the panel
  // shows, minimised or covered: the worker refuses program sends until the
  // check has seen every axis stand.
  if (timerId == ID_TIMER_JOG_RUN_CHECK) {
    m_runCheck.Tick();
    return;
  }
  // Past this point the ticks serve only a page that is enabled; the run check above does not
  // depend on it.
  if (!m_bEnabled) return;
  switch (timerId) {
    case ID_TIMER_JOG_FREE_RUN: m_jog.FreeRunDue(); break;
    case ID_TIMER_JOG_POSITIONS: m_positions.Tick(); break;
    default: break;
  }
}

// A check the line refused (a transfer took it between the tick's look and
// the post) is asked again at the next tick, so the watch never ends before
// the axes stand.
void CWxpFahrFahr::postRunCheck() {
  if (!post(QStringLiteral("WXP_FAHR_TIMER_RUN"), RunCheckCommands(m_nAxes, QString::number(m_nModule) + u'.')))
    m_runCheck.OnReply();
}

// Covers the ids from the jog buttons to the second slider. STOP, the zero buttons and the
// relative/absolute choice lie above 1461 and stay usable during a move.
void CWxpFahrFahr::enableMoveControls() {
  const bool enable = !ProgramRunning() && !m_bRunning;
  // With fewer than two axes the range ends at 1453, so the second slot's controls, disabled in
  // the constructor, are not enabled again here.
  const int last = m_nAxes >= 2 ? 1461 : 1453;
  for (int id = 1447; id <= last; ++id) {
    QWidget* widget = control<QWidget>(this, id);
    // Disabling the held button ends the jog (eventFilter).
    if (widget) widget->setEnabled(enable);
  }
}

void CWxpFahrFahr::OnEnable(bool enabled) {
  // The jog ends before the position poll is switched off. The run check is left alone, so a
  // started move is still watched.
  if (!enabled) EndJog();
  m_positions.SetEnabled(enabled);
}

// ---------------------------------------------------------------------------
// Moves

void CWxpFahrFahr::start(int slot) {
  QLineEdit* field = control<QLineEdit>(this, slot == 0 ? kTarget1 : kTarget2);
  // An empty field is not an error: nothing is sent and no message appears. Text that is not a
  // valid target gets the warning below.
  if (field->text().trimmed().isEmpty()) return;
  settleSpeeds();
  const std::optional<QString> target = CheckedTarget(field->text());
  if (!target) {
    platform::AfxMessageBox(IDS_TARGET_NOT_NUMBER, platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  const bool relative = control<QRadioButton>(this, kRelative)->isChecked();
  const QString& axis = slot == 0 ? m_strAxis1 : m_strAxis2;
  // The axis counts as moving only if the job was accepted. The run check starts in either case,
  // and its first reply that finds nothing moving lifts the lock again.
  if (post(QStringLiteral("WXP_FAHR_BTN_START"), {axis + TargetPart(*target, relative)})) m_motion.Started({axis});
  StartRunCheck();
}

// Index 0 to 3 means 1+, 1-, 2+, 2-. Index 3, for example, picks the second slot's axis and sends
// R-.
void CWxpFahrFahr::referenceRun(int index) {
  const QString& axis = index < 2 ? m_strAxis1 : m_strAxis2;
  settleSpeeds();
  if (post(QStringLiteral("WXP_FAHR_MOP"), {axis + (index % 2 == 0 ? QStringLiteral("R+") : QStringLiteral("R-"))}))
    m_motion.Started({axis});
  StartRunCheck();
}

void CWxpFahrFahr::StartRunCheck() {
  // The flag takes effect at the next tick, when enableMoveControls reads it, and is cleared by
  // the run check's reply in OnJobReply.
  m_bRunning = true;
  // With the focus on STOP, the space bar stops the axes, and the focus does not sit on a control
  // about to be disabled.
  control<QWidget>(this, kStop)->setFocus();
  m_runCheck.Start();
}

// A STOP always stops something: a module whose axes are not known stops
// every axis the page can show.
void CWxpFahrFahr::stopAll() {
  // The prefix is the module number and a dot, so module 2 gives "2.". m_bRunning stays set here:
  // the controls come back only once a run check has seen the axes stand.
  m_link.PostStop(this, QStringLiteral("WXP_FAHR_BTN_STOP"),
                  StopAllCommands(m_nAxes > 0 ? m_nAxes : kModuleAxesShown, QString::number(m_nModule) + u'.'));
  m_motion.AllStopped();
}

// The counter field is not written here; it shows the new value when the next position reply
// arrives.
void CWxpFahrFahr::zero(int slot, bool encoder) {
  const QString& axis = slot == 0 ? m_strAxis1 : m_strAxis2;
  post(QStringLiteral("WXP_FAHR_BTNZEROX"), {axis + (encoder ? QStringLiteral("P21S0") : QStringLiteral("P20S0"))});
}

// A speed the user set on the slot's slider.
bool CWxpFahrFahr::sendFrequency(int slot, int hertz) {
  if (m_link.IsClosing()) return false;
  const QString& axis = slot == 0 ? m_strAxis1 : m_strAxis2;
  if (!post(QStringLiteral("WXP_FAHR_SLD"), {axis + QStringLiteral("P14S%1").arg(hertz)})) return false;
  // Queued only after the post was accepted, so the queue holds one slot for each write still to
  // be answered. speedAnswered and resumeAfterStop take from its front.
  m_speedWrites.push_back(slot);
  return true;
}

void CWxpFahrFahr::showSpeed(int slot, const comlink::JobReply& reply, qsizetype answer) {
  m_speeds[std::size_t(slot)]->ShowRead(ReadNumberAt(reply, reply.m_answerStatus, answer));
}

// A move goes out after the speed the user has just set.
void CWxpFahrFahr::settleSpeeds() {
  for (const auto& speed : m_speeds) speed->SettleNow();
}

// ---------------------------------------------------------------------------
// Axis choice

void CWxpFahrFahr::chooseAxis(int box) {
  auto checked = [this](int axis) { return control<QCheckBox>(this, kBox1 - 1 + axis)->isChecked(); };
  auto setChecked = [this](int axis, bool on) { control<QCheckBox>(this, kBox1 - 1 + axis)->setChecked(on); };
  // The boxes work as two pairs, 1 with 3 and 2 with 4. Clicking 3 while 2 is checked clears box 1
  // and calls relabel with 3 and 2.
  if (box == 1 || box == 3) {
    m_strAxis1 = AxisAddress(m_nModule, box);
    setChecked(box == 1 ? 3 : 1, false);
    // A click on a box already checked would clear it; setting it again keeps one axis chosen in
    // the pair.
    setChecked(box, true);
    relabel(box == 1 ? u'1' : u'3', checked(2) ? u'2' : u'4');
  } else {
    m_strAxis2 = AxisAddress(m_nModule, box);
    setChecked(box == 2 ? 4 : 2, false);
    setChecked(box, true);
    relabel(checked(1) ? u'1' : u'3', box == 2 ? u'2' : u'4');
  }
  // A speed the user set for the axes shown so far goes to them; until the
  // new axes' speeds are in, only a speed the user sets goes out.
  settleSpeeds();
  for (const auto& speed : m_speeds) speed->Forget();
  // Both speeds are read again even though one slot changed, since both sliders have just been
  // told to forget theirs. OnJobReply expects slot 0 in answer 1 and slot 1 in answer 2.
  QStringList commands{m_strAxis1 + QStringLiteral("P14R")};
  if (m_nAxes > 1) commands << m_strAxis2 + QStringLiteral("P14R");
  post(QStringLiteral("WXP_FAHR_PAR"), commands);
}

void CWxpFahrFahr::relabel(QChar slot1Digit, QChar slot2Digit) {
  // The labels carry the digits of the axes shown; the old digits are the
  // other choice of each slot.
  static const QList<int> kFixed = {1449, 1451, 1458, 1461, 1462, 1463, 1464, 1465, 1468, 1469, 1471};
  // The slots swap digits from separate pairs, 1 with 3 and 2 with 4, so the second replacement
  // cannot undo the first. Changing slot 0 from 1 to 3 turns "1 && 2" into "3 && 2".
  const QChar old1 = slot1Digit == u'1' ? u'3' : u'1';
  const QChar old2 = slot2Digit == u'2' ? u'4' : u'2';
  // The axis boxes start at 1477, just past this range, and so keep their own digits.
  for (int id = 1447; id <= 1476; ++id) {
    if (kFixed.contains(id)) continue;
    if (auto* b = control<QAbstractButton>(this, id)) {
      b->setText(b->text().replace(old1, slot1Digit).replace(old2, slot2Digit));
    } else if (auto* l = control<QLabel>(this, id)) {
      l->setText(l->text().replace(old1, slot1Digit).replace(old2, slot2Digit));
    }
  }
}

// ---------------------------------------------------------------------------
// Jog

QString CWxpFahrFahr::jogStep(int slot) const {
  // The step comes from the values stored by the first read, which covers every axis, so choosing
  // another axis needs no new read of the step.
  const int axis = slot == 0 ? (control<QCheckBox>(this, kBox1)->isChecked() ? 1 : 3)
                             : (control<QCheckBox>(this, kBox1 + 1)->isChecked() ? 2 : 4);
  return m_astrStep[std::size_t(axis - 1)];
}

void CWxpFahrFahr::pressJog(QAbstractButton* button) {
  // The object name is the control id in digits: "1456" gives slot 1 and the plus direction.
  const int id = button->objectName().toInt();
  const int slot = id == kJog1Plus || id == kJog1Minus ? 0 : 1;
  if (slot == 1 && m_nAxes < 2) return;
  const JogSign sign = id == kJog1Plus || id == kJog2Plus ? JogSign::Plus : JogSign::Minus;
  settleSpeeds();
  // eventFilter compares later events with this pointer to tell the end of this jog from events of
  // the other buttons.
  m_heldButton = button;
  m_jog.Press(sign, {JogAxis{slot == 0 ? m_strAxis1 : m_strAxis2, jogStep(slot)}});
}

// Also called when the page is hidden or disabled, so it can run with no button held.
void CWxpFahrFahr::EndJog() {
  m_heldButton = nullptr;
  m_jog.Release();
}

bool CWxpFahrFahr::eventFilter(QObject* watched, QEvent* event) {
  if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
    switch (ClassifyJogButtonEvent(*button, *event, button == m_heldButton)) {
      case JogButtonEvent::Press: pressJog(button); break;
      case JogButtonEvent::End: EndJog(); break;
      case JogButtonEvent::None: break;
    }
  }
  return CPanelPage::eventFilter(watched, event);
}

void CWxpFahrFahr::hideEvent(QHideEvent* event) {
  // A hidden button may not receive its release, so the jog is ended here.
  EndJog();
  CPanelPage::hideEvent(event);
}

// Called back by m_jog. A stop goes through PostStop and marks its axes stopped at once; any other
// line is an ordinary job, and its axes count as moving only if it was accepted.
void CWxpFahrFahr::PostJogLine(Line kind, const QString& line) {
  const QString job = QStringLiteral("WXP_FAHR_BTN_FREE");
  QStringList axes;
  for (const JogAxis& axis : m_jog.Axes()) axes << axis.address;
  if (kind == Line::Stop) {
    m_link.PostStop(this, job, {line});
    m_motion.Stopped(axes);
  } else if (post(job, {line})) {
    m_motion.Started(axes);
  }
}

// The tick returns through onTick, which passes it to m_jog only while no transfer is busy and the
// page is enabled.
void CWxpFahrFahr::ArmFreeRunTimer() { m_timers.SetTimer(ID_TIMER_JOG_FREE_RUN, kFreeRunDelayMs); }

void CWxpFahrFahr::KillFreeRunTimer() { m_timers.KillTimer(ID_TIMER_JOG_FREE_RUN); }

// ---------------------------------------------------------------------------
// Replies

void CWxpFahrFahr::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("WXP_FAHR_PAR_FIRST")) {
    // Answers are counted from 1 and come as step and speed for each axis: axis 1 has 1 and 2,
    // axis 2 has 3 and 4. So i = 2 reads the step of axis 3 from answer 5.
    for (int i = 0; i < m_nAxes; ++i) m_astrStep[std::size_t(i)] = AnswerAt(reply, 2 * i + 1);
    showSpeed(0, reply, 2);
    if (m_nAxes >= 2) showSpeed(1, reply, 4);
  } else if (job == QStringLiteral("WXP_FAHR_PAR")) {
    showSpeed(0, reply, 1);
    if (m_nAxes >= 2) showSpeed(1, reply, 2);
  } else if (job == QStringLiteral("WXP_FAHR_TIMER_POS")) {
    // This order must match the order of the commands from JogPagePositions: counter, then
    // encoder, axis by axis.
    const int fields[] = {kCounter1, kEncoder1, kCounter2, kEncoder2};
    const int shown = m_nAxes >= 2 ? 4 : 2;
    for (int i = 0; i < shown; ++i) control<QLineEdit>(this, fields[i])->setText(FormatCounter(AnswerAt(reply, i + 1)));
    m_positions.OnReply();
  } else if (job == QStringLiteral("WXP_FAHR_TIMER_RUN")) {
    m_motion.Checked(AxesSeenMoving(reply, QString::number(m_nModule) + u'.'));
    const bool moving = m_motion.Any();
    // The lock is lifted only here, and the controls follow at the next tick.
    if (!moving) m_bRunning = false;
    m_runCheck.OnReply(moving);
  } else if (job.startsWith(QStringLiteral("WXP_FAHR_SLD"))) {
    speedAnswered(job, status, reply);
  }
}

// A job whose answer a stop went before: the polls go on at their pace,
// the run check keeps watching, and a speed write whose answer was not
// waited for is done with (the writes are answered in order) and its
// axis's speed read back, since the controller may or may not have taken
// it.
void CWxpFahrFahr::resumeAfterStop(const comlink::JobReply& reply) {
  const QString job = reply.value(0);
  if (job == QStringLiteral("WXP_FAHR_TIMER_POS")) {
    m_positions.OnReply();
  } else if (job == QStringLiteral("WXP_FAHR_TIMER_RUN")) {
    // Passing true keeps the check running, since without an answer nobody knows whether the axes
    // stand.
    m_runCheck.OnReply(true);
  } else if (job.startsWith(QStringLiteral("WXP_FAHR_SLD")) && !job.startsWith(QStringLiteral("WXP_FAHR_SLD_READ")) &&
             !m_speedWrites.empty()) {
    const int slot = m_speedWrites.front();
    m_speedWrites.pop_front();
    // During a transfer the speed is not read back, but the queue entry is removed all the same so
    // that later replies still match their slots.
    if (!TransferBusy())
      post(QStringLiteral("WXP_FAHR_SLD_READ%1").arg(slot + 1),
           {(slot == 0 ? m_strAxis1 : m_strAxis2) + QStringLiteral("P14R")});
  }
}

// A speed write's reply, in the order the writes went out (both slots post
// "WXP_FAHR_SLD"); a refused one has the controller's own speed of that
// axis read again ("WXP_FAHR_SLD_READ1" / "2" by slot).
void CWxpFahrFahr::speedAnswered(const QString& job, unsigned char status, const comlink::JobReply& reply) {
  const QString read = QStringLiteral("WXP_FAHR_SLD_READ");
  // Read-backs share the prefix of the writes, so they must be sorted out first; otherwise one
  // would take a queue entry belonging to a write.
  if (job.startsWith(read)) {
    showSpeed(job.endsWith(u'1') ? 0 : 1, reply, 1);
    return;
  }
  if (m_speedWrites.empty()) return;
  const int slot = m_speedWrites.front();
  m_speedWrites.pop_front();
  if (m_speeds[std::size_t(slot)]->WriteAnswered(status) && !TransferBusy())
    post(read + QString::number(slot + 1), {(slot == 0 ? m_strAxis1 : m_strAxis2) + QStringLiteral("P14R")});
}

}  // namespace panels
