/*
 * Builds the PWM panel: a tab with a monitor page and, for PID modules, a settings page. For a PID
 * module the host first asks for type, units and scales and builds the pages from the reply; for
 * another module it builds the monitor at once. The monitor polls and shows analog values, status
 * and digital lamps, while the settings page asks for the controller values when it is built and
 * sends them back as one command. Both pages post through the host's link and read the host's
 * fields in their constructors, so those fields must be filled before buildPages runs.
 */
#include "panels/WxpPwm.h"
#include "PanelControls.h"

#include "platform/Colors.h"
#include "platform/InputFields.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/BusyProgressCtrl.h"
#include "shell/ModuleTree.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace panels {

using namespace controls;

namespace {

// The three runs of lamp ids adjoin: 2506 to 2511 for the status, 2512 to 2515 for the inputs,
// 2516 to 2519 for the outputs. Lamp() finds the array index by subtracting the first id, so a gap
// or shift in one run would pick the wrong lamps.
constexpr int kFirstLamp = 2506, kFirstInputLamp = 2512, kFirstOutputLamp = 2516;
constexpr int kStatusReset = 2505;
constexpr int kFirstBox = 2575, kApply = 2596, kFirstArrow = 2597, kFirstHeader = 2592;

// Bar colours as COLORREF (0x00BBGGRR): red above zero, blue otherwise.
constexpr platform::COLORREF kWarm = 0x0000FF;
constexpr platform::COLORREF kCold = 0xFF0000;

}  // namespace

// ---------------------------------------------------------------------------
// Host view

CWxpPwmMain::CWxpPwmMain(JobPoster& poster) : CModuleView(poster) {
  setObjectName(QStringLiteral("101"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A stop of another panel may end, cut or hold the question the pages
  // are built from: it is asked again at the poll's pace (a stop not yet
  // confirmed holds each try), or the panel would stay empty.
  m_link.OnGaveWayToStop([this](const comlink::JobReply& reply) {
    // The pages post through the same link, and their jobs are none of the host's concern.
    if (reply.value(0) != QStringLiteral("WXP_PWM_MAIN")) return;
    AskAgainAfterPollInterval(this, [this] {
      // The pages may have been built during the wait, and then the question is no longer needed.
      if (!m_tab) askPid();
    });
  });
}

// Left to Qt, the child widgets would be deleted in the QWidget destructor, which runs after the
// members of CModuleView, the link among them, are gone. If the pages were not built, the pointer
// is null and the delete does nothing.
CWxpPwmMain::~CWxpPwmMain() {
  // The pages go while the link they share is still whole.
  delete m_tab;
}

void CWxpPwmMain::OnInitialUpdate() {
  // Number and title are stored before the two ways part, because the pages copy them from the
  // host on either way.
  m_nModule = ModuleNumber();
  m_strModuleTitle = ModuleTitle();
  if (shell::IsPidModule(m_strModuleTitle)) {
    askPid();
    return;
  }
  buildPages();
}

// The order of the commands fixes the positions of the answers: type at 1, units at 2, scales at
// 3. For module 2 the commands are IPIDT2, IPIDE2 and IPIDS2.
void CWxpPwmMain::askPid() {
  const QString n = QString::number(m_nModule);
  m_link.Post(this, QStringLiteral("WXP_PWM_MAIN"),
              {QStringLiteral("IPIDT") + n, QStringLiteral("IPIDE") + n, QStringLiteral("IPIDS") + n});
}

void CWxpPwmMain::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  // Once the tab exists a further answer, for example to a repeated question, is ignored; it would
  // otherwise build a second set of pages.
  if (reply.value(0) != QStringLiteral("WXP_PWM_MAIN") || m_tab) return;
  m_strPidType = AnswerAt(reply, 1);
  m_strPidUnits = AnswerAt(reply, 2);
  m_strPidScales = AnswerAt(reply, 3);
  buildPages();
}

void CWxpPwmMain::buildPages() {
  m_tab = new CPanelTab(this);
  m_tab->setObjectName(QStringLiteral("2496"));
  // Set before the first page is added, so that a page change reported during the adding is
  // recorded too.
  m_tab->m_onPageChanged = [this](int index) { m_nCurPage = index; };
  m_monitor = new CWxpPwmMonitor(m_link, *this);
  m_tab->AddPage(m_monitor, platform::LoadResString(12200));
  if (shell::IsPidModule(m_strModuleTitle)) {
    m_settings = new CWxpPwmSettings(m_link, *this);
    m_tab->AddPage(m_settings, platform::LoadResString(12201));
  }
  layout()->addWidget(m_tab);
  // Comes last because the tab is both the receiver of the refresh and the context of the
  // connection.
  refreshOnActivation(m_tab);
}

// ---------------------------------------------------------------------------
// Monitor

CWxpPwmMonitor::CWxpPwmMonitor(PanelLink& link, CWxpPwmMain& host)
    : CPanelPage(link, &host),
      m_timers([this](int id) { if (id == ID_TIMER_PWM_POLL) m_poll.Tick(); }, this),
      m_poll(m_timers, ID_TIMER_PWM_POLL,
             {PollIntervalMs, [this] { return !TransferBusy() && m_bEnabled; },
              [this] {
                // The two kinds of module answer in different forms, and the job name tells
                // OnJobReply which form it has to decode.
                if (m_bPid) m_link.Post(this, QStringLiteral("PWM_IO_DATA"), PidMonitorCommands(m_nModule));
                else m_link.Post(this, QStringLiteral("PWM_IO_DATA_L9XM"), {PidAnalogCommand(m_nModule, "TK")});
              }}) {
  setObjectName(QStringLiteral("257"));
  m_nModule = host.m_nModule;
  m_bPid = shell::IsPidModule(host.m_strModuleTitle);
  if (m_bPid) {
    m_adScale = PidDivisors(host.m_strPidScales);
  } else {
    // A module without a PID was not asked for its units, so its four channels all get the letter
    // D.
    host.m_strPidUnits = QStringLiteral("DDDD");
  }
  // Upper case is made before the letters are looked up below, so "dddd" and "DDDD" lead to the
  // same scales.
  host.m_strPidUnits = host.m_strPidUnits.toUpper();
  auto* grid = new QGridLayout(this);
  auto* analog = new QGroupBox(QStringLiteral("Analog Inputs"), this);
  auto* analogGrid = new QGridLayout(analog);
  for (int c = 1; c <= 4; ++c) {
    const std::size_t i = std::size_t(c - 1);
    // A units answer shorter than four letters leaves the last channels
    // without a unit.
    const ChannelScale scale = ChannelScaleOf(c <= host.m_strPidUnits.size() ? host.m_strPidUnits.at(c - 1) : QChar());
    m_astrUnit[i] = scale.unit;
    analogGrid->addWidget(new QLabel(QStringLiteral("Kanal %1").arg(c), analog), c, 0);
    auto* bar = new CKCBusyProgressCtrl(10, 0, analog);
    bar->setObjectName(QString::number(2500 + c));
    bar->End(BPC_MODE_PROGRESS);
    bar->SetGap(0);
    bar->SetBlocks(scale.blocks);
    // The range is fixed here from the unit letter, while the positions come later from
    // PidReading, which is given the unit text stored above. Both must stem from the same scale,
    // or the bar would not match the number beside it.
    bar->SetRange(scale.range.low, scale.range.high);
    bar->setMinimumSize(140, 16);
    m_bars[i] = bar;
    analogGrid->addWidget(bar, c, 1);
    m_values[i] = edit(analog, 2496 + c, QStringLiteral("Kanal %1").arg(c), true);
    analogGrid->addWidget(m_values[i], c, 2);
  }
  grid->addWidget(analog, 0, 0, 1, 2);
  auto* status = named(new QGroupBox(QStringLiteral("Status"), this), 1445);
  auto* statusGrid = new QGridLayout(status);
  static constexpr std::array<const char*, 6> kStatusNames = {"SCO", "ISO ", "PWM1", "PWM2", "PWM3", "PWM4"};
  for (int b = 0; b < 6; ++b) {
    auto* lamp = new CLamp(LampColour::Red, kFirstLamp + b, status);
    lamp->setAccessibleName(QLatin1String(kStatusNames[std::size_t(b)]));
    m_lamps[std::size_t(b)] = lamp;
    statusGrid->addWidget(lamp, b, 0);
    // The first two labels carry no id. The PWM labels count from 2520, so PWM1 (b = 2) has 2520
    // and PWM4 (b = 5) has 2523.
    QLabel* text = b < 2 ? new QLabel(QLatin1String(kStatusNames[std::size_t(b)]), status)
                         : label(status, 2520 + b - 2, QLatin1String(kStatusNames[std::size_t(b)]));
    statusGrid->addWidget(text, b, 1);
    // The PWM lamps are created and then hidden for a module without a PID, not left out, so the
    // lamp array has no empty places for either kind of module.
    if (b >= 2 && !m_bPid) {
      lamp->hide();
      text->hide();
    }
  }
  QPushButton* reset = button(status, kStatusReset, QStringLiteral("Status\nReset"));
  connect(reset, &QPushButton::clicked, this, [this] {
    // The kind of module selects the command: module 3 gets SPIDC3 with a PID and SL9XC3 without
    // one.
    m_link.Post(this, QStringLiteral("WXP_PWM_STATUS_RESET"),
                {(m_bPid ? QStringLiteral("SPIDC%1") : QStringLiteral("SL9XC%1")).arg(m_nModule)});
  });
  statusGrid->addWidget(reset, 6, 0, 1, 2);
  grid->addWidget(status, 1, 0);
  auto* io = named(new QGroupBox(QStringLiteral("Digital I/O"), this), 2524);
  auto* ioGrid = new QGridLayout(io);
  for (int k = 0; k < 4; ++k) {
    auto* input = new CLamp(LampColour::Green, kFirstInputLamp + k, io);
    auto* output = new CLamp(LampColour::Yellow, kFirstOutputLamp + k, io);
    input->setAccessibleName(QStringLiteral("I%1").arg(k + 1));
    output->setAccessibleName(QStringLiteral("O%1").arg(k + 1));
    // Inputs take the places 6 to 9 and outputs 10 to 13, in the order of their ids. The third
    // input has k = 2, id 2514 and place 8, which is 2514 - 2506.
    m_lamps[std::size_t(6 + k)] = input;
    m_lamps[std::size_t(10 + k)] = output;
    connect(output, &CLamp::clicked, this, [this, k] { ClickOutput(k + 1); });
    ioGrid->addWidget(input, 0, k, Qt::AlignCenter);
    ioGrid->addWidget(label(io, 2525 + k, QStringLiteral("I%1").arg(k + 1)), 1, k, Qt::AlignCenter);
    ioGrid->addWidget(output, 2, k, Qt::AlignCenter);
    ioGrid->addWidget(label(io, 2529 + k, QStringLiteral("O%1").arg(k + 1)), 3, k, Qt::AlignCenter);
  }
  // Hidden as a whole without a PID: the answer of such a module is decoded for analog values
  // alone.
  io->setVisible(m_bPid);
  grid->addWidget(io, 1, 1);
  m_link.OnClosing([this] {
    m_poll.Stop();
    m_timers.KillAll();
  });
  // A stop of any panel on the line may end or cut the poll: it polls on.
  m_link.OnGaveWayToStop([this](const comlink::JobReply& reply) {
    // Both poll jobs are checked, as either may be in use; jobs from clicks or from other pages do
    // not concern the poll.
    const QString job = reply.value(0);
    if (job == QStringLiteral("PWM_IO_DATA") || job == QStringLiteral("PWM_IO_DATA_L9XM")) m_poll.OnReply();
  });
  // Comes last in the constructor, so the lamps, bars and fields that a reply writes to exist
  // before the first question goes out.
  m_poll.Start();
}

// Turns a lamp id into its place in the array and gives null for an id outside the three runs. The
// callers here use the result without a test, so the ids they compute must stay within the runs.
CLamp* CWxpPwmMonitor::Lamp(int id) const {
  const int index = id - kFirstLamp;
  return index >= 0 && index < int(m_lamps.size()) ? m_lamps[std::size_t(index)] : nullptr;
}

void CWxpPwmMonitor::OnEnable(bool enabled) { m_poll.SetEnabled(enabled); }

void CWxpPwmMonitor::ClickOutput(int k) {
  // The shown state selects the letter: output 3 of module 2 gives AM2.3R when its lamp is on and
  // AM2.3S when it is off.
  const bool on = Lamp(kFirstOutputLamp + k - 1)->IsOn();
  m_link.Post(this, QStringLiteral("WXP_PWM_IO_SET"),
              {QStringLiteral("AM%1.%2%3").arg(m_nModule).arg(k).arg(QChar(on ? u'R' : u'S'))});
}

void CWxpPwmMonitor::showAnalog(const QStringList& fields) {
  // Stops at the shorter of the answer and the four channels. With two fields, channels 3 and 4
  // keep what they showed before.
  for (int c = 1; c <= int(fields.size()) && c <= 4; ++c) {
    const std::size_t i = std::size_t(c - 1);
    // Divisor and unit belong to the channel, so each field is read with those stored under the
    // same index.
    const AnalogReading reading = PidReading(fields[c - 1], m_adScale[i], m_astrUnit[i]);
    m_values[i]->setText(reading.text);
    m_bars[i]->SetActiveColor(reading.warm ? kWarm : kCold);
    m_bars[i]->SetPos(reading.barPosition);
  }
}

void CWxpPwmMonitor::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("PWM_IO_DATA")) {
    const PidMonitorData data = DecodePidMonitor(reply);
    // Bits 0 to 3 stand for channels 1 to 4 in both values: outputs of 6 (binary 110) light O2 and
    // O3.
    for (int b = 0; b < 4; ++b) {
      Lamp(kFirstInputLamp + b)->Show((data.inputs >> b) & 1);
      Lamp(kFirstOutputLamp + b)->Show((data.outputs >> b) & 1);
    }
    showAnalog(data.analog);
    // Status bits 16 to 21 go to the six status lamps in order: bit 18 sets lamp 2508, the one
    // named PWM1.
    for (int b = 16; b <= 21; ++b) Lamp(kFirstLamp + b - 16)->Show((data.status >> b) & 1);
    m_poll.OnReply();
  } else if (job == QStringLiteral("PWM_IO_DATA_L9XM")) {
    showAnalog(AnalogFieldsOf(AnswerAt(reply, 1)));
    m_poll.OnReply();
  }
}

// ---------------------------------------------------------------------------
// Arrow

std::optional<ArrowShape> ArrowShapeOf(int direction, int w, int h) {
  // Integer division comes before the conversion to double, so the line lies on whole coordinates:
  // a widget 40 wide and 12 high gives x = 19 and y = 5.
  const double y = h / 2 - 1;
  const double x = w / 2 - 1;
  ArrowShape shape;
  switch (direction) {
    case 0: shape.line = QLineF(0, y, w, y); break;
    case 1: shape.line = QLineF(x, 0, x, h); break;
    case 2: shape = {QLineF(0, y, w, y), true, false, false}; break;
    case 3: shape = {QLineF(0, y, w, y), false, true, false}; break;
    case 4: shape = {QLineF(x, 0, x, h), false, true, false}; break;
    case 5: shape = {QLineF(x, 0, x, h), true, false, false}; break;
    // Starts at 5 and not at 0: a circle of radius 4 around the start of the line then reaches
    // from 1 to 9 and is not cut off at the left edge.
    case 6: shape = {QLineF(5, y, w, y), true, false, true}; break;
    // An unknown direction has no shape, and paintEvent then draws nothing.
    default: return std::nullopt;
  }
  return shape;
}

CDrawArrow::CDrawArrow(QWidget* parent) : QWidget(parent) { setMinimumSize(40, 12); }

void CDrawArrow::paintEvent(QPaintEvent*) {
  const std::optional<ArrowShape> shape = ArrowShapeOf(m_nDirection, width(), height());
  if (!shape) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor blue(0, 0, 255);
  // The flat cap ends the line exactly at its end points; another cap would reach beyond them by
  // half the pen width.
  painter.setPen(QPen(blue, 4.0, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(shape->line);
  painter.setPen(Qt::NoPen);
  painter.setBrush(blue);
  // Draws a filled triangle whose other two corners lie 10 units from the tip, 0.5 radians to
  // either side of the way back along the line. For a line from (0, 5) to (40, 5) the angle is pi,
  // and the corners fall near (31.2, 0.2) and (31.2, 9.8).
  auto head = [&](QPointF tip, QPointF from) {
    const QLineF back(tip, from);
    const double angle = std::atan2(back.dy(), back.dx());
    const double size = 10.0;
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(tip + QPointF(std::cos(angle + 0.5) * size, std::sin(angle + 0.5) * size));
    path.lineTo(tip + QPointF(std::cos(angle - 0.5) * size, std::sin(angle - 0.5) * size));
    path.closeSubpath();
    painter.drawPath(path);
  };
  if (shape->headAtEnd) head(shape->line.p2(), shape->line.p1());
  if (shape->headAtStart) head(shape->line.p1(), shape->line.p2());
  if (shape->roundStart) painter.drawEllipse(shape->line.p1(), 4.0, 4.0);
}

// ---------------------------------------------------------------------------
// Settings

CWxpPwmSettings::CWxpPwmSettings(PanelLink& link, CWxpPwmMain& host) : CPanelPage(link, &host) {
  setObjectName(QStringLiteral("258"));
  m_nModule = host.m_nModule;
  auto* group = new QGroupBox(QStringLiteral("Einstellungen Regler"), this);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(group);
  // A taller neighbouring page leaves room below the group, not between its rows.
  outer->addStretch(1);
  auto* grid = new QGridLayout(group);
  QFont header(QStringLiteral("Consolas"));
  header.setBold(true);
  for (int c = 1; c <= 4; ++c) {
    QLabel* h = label(group, kFirstHeader + c - 1, QString::number(c));
    h->setFont(header);
    grid->addWidget(h, 0, 1 + c);
  }
  QFont editFont(QStringLiteral("Consolas"));
  for (int i = 0; i < kPidFields; ++i) {
    static constexpr std::array<const char*, 4> kRows = {"P", "I", "D", "R"};
    // Fields are ordered by channel, each with P, I, D and R, and the single F follows at index
    // 16. Index 6 gives 6 % 4 = 2 and 6 / 4 + 1 = 2, hence D2.
    const QString name = i < 16 ? QStringLiteral("%1%2").arg(QLatin1String(kRows[std::size_t(i % 4)])).arg(i / 4 + 1)
                                : QStringLiteral("F");
    m_boxes[std::size_t(i)] = edit(group, kFirstBox + i, name);
    m_boxes[std::size_t(i)]->setFont(editFont);
  }
  // Rows top to bottom: P, I, D, F, R; a symbol, an arrow, the boxes.
  static constexpr std::array<int, 5> kRowIndex = {0, 1, 2, -1, 3};
  static constexpr std::array<const char*, 5> kSymbols = {"P", "I", "D", "F", "R"};
  // Listed in the order of the rows on screen, where F stands before R, and not in the order of
  // the fields.
  static constexpr std::array<int, 5> kSymbolIds = {2570, 2571, 2572, 2673, 2674};
  for (int row = 0; row < 5; ++row) {
    grid->addWidget(label(group, kSymbolIds[std::size_t(row)], QLatin1String(kSymbols[std::size_t(row)])), row + 1, 0);
    auto* arrow = named(new CDrawArrow(group), kFirstArrow + row);
    arrow->m_nDirection = 2;
    m_aArrow[std::size_t(row)] = arrow;
    grid->addWidget(arrow, row + 1, 1);
    // The place of the row's letter within a channel's four fields, or -1 for the F row. In the R
    // row j is 3, so the third column (c = 2) takes box 4 * 2 + 3 = 11, which is R3.
    const int j = kRowIndex[std::size_t(row)];
    if (j < 0) {
      // One F box spans the four channel columns. The row ends here, as -1 must not reach the
      // index calculation below.
      grid->addWidget(m_boxes[16], row + 1, 2, 1, 4);
      continue;
    }
    for (int c = 0; c < 4; ++c) grid->addWidget(m_boxes[std::size_t(4 * c + j)], row + 1, 2 + c);
  }
  QPushButton* apply = button(group, kApply, QStringLiteral("Reglereinstellungen übernehmen"));
  connect(apply, &QPushButton::clicked, this, &CWxpPwmSettings::Apply);
  grid->addWidget(apply, 6, 0, 1, 6);
  // Posted once the boxes exist, because the reply writes straight into them.
  m_link.Post(this, QStringLiteral("PWMSET_GETDATA"), {PidGetCommand(m_nModule)});
}

void CWxpPwmSettings::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  if (reply.value(0) != QStringLiteral("PWMSET_GETDATA")) return;
  const QStringList fields = PidFieldsOf(AnswerAt(reply, 1));
  // Runs over the fields received, so a short answer leaves the remaining boxes as they are. There
  // must not be more fields than boxes, since the index is not checked.
  for (int i = 0; i < int(fields.size()); ++i) m_boxes[std::size_t(i)]->setText(fields[i]);
}

// Tests every box before anything is sent. The first text that is no valid value ends the call, so
// the values go out together in one command or not at all.
void CWxpPwmSettings::Apply() {
  QStringList texts;
  for (QLineEdit* box : m_boxes) texts << box->text();
  for (int i = 0; i < kPidFields; ++i) {
    if (IsPidValue(texts[i])) continue;
    // The focus is set before the message opens, so the user can type over the refused value once
    // the message is closed.
    platform::FocusWithTextSelected(m_boxes[std::size_t(i)]);
    platform::AfxMessageBox(platform::LoadResString(19508).arg(m_boxes[std::size_t(i)]->accessibleName()),
                            platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  // The command is optional: if none can be made from the texts, nothing is posted.
  if (const std::optional<QString> command = PidSetCommand(m_nModule, texts)) {
    m_link.Post(this, QStringLiteral("PWMSET_SETDATA"), {*command});
  }
}

}  // namespace panels
