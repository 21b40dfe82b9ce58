#include "panels/IoMonitors.h"

#include "DevicePanelSupport.h"
#include "PanelControls.h"
#include "platform/Colors.h"
#include "shell/BusyProgressCtrl.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace panels {

using namespace controls;

namespace {

constexpr int kFirstInput = 2000, kFirstOutput = 2008, kFirstStatus = 2016, kFirstLimit = 2024;
constexpr std::array<int, 2> kBars = {1062, 1063};
constexpr std::array<int, 2> kValues = {1064, 1065};
constexpr std::array<int, 2> kCounters = {1069, 1070};
constexpr int kIncrements = 1066, kVolt = 1067, kReset = 1073;
constexpr int kLimitAxesShown = 2;

void setUpBar(CKCBusyProgressCtrl* bar) {
  bar->SetActiveColor(platform::toColorRef(QColor(240, 69, 83)));
  bar->End(BPC_MODE_PROGRESS);
  bar->SetRange(0, 1023);
  bar->SetGap(0);
  bar->RecalcLayout();
}

}  // namespace

CIoMonitor::CIoMonitor(JobPoster& poster)
    : m_link(poster, LinkErrorPolicy::CloseFrame, [this] { support::CloseFrameLater(this); }),
      m_timers([this](int id) { if (id == ID_TIMER_IO_MONITOR) m_poll.Tick(); }, this),
      m_poll(m_timers, ID_TIMER_IO_MONITOR,
             {PollIntervalMs, [] { return !TransferBusy(); },
              [this] { m_link.Post(this, QStringLiteral("DATA"), QtvIoDataCommands(m_nAxes)); }}) {
  setObjectName(QStringLiteral("111"));
  m_link.OnGaveWayToStop(ResumePolling(m_poll, QStringLiteral("DATA"), this, QStringLiteral("INIT"), [this] { OnInitialUpdate(); }));
  m_poll.SetEnabled(false);
  buildControls();
  m_link.OnClosing([this] {
    m_poll.Stop();
    m_timers.KillAll();
  });
}

CIoMonitor::~CIoMonitor() = default;

void CIoMonitor::buildControls() {
  auto* grid = new QGridLayout(this);
  auto text = [](unsigned id) { return platform::LoadResString(id); };
  auto lampColumn = [&](int groupId, unsigned titleId, int firstLamp, int firstLabel, int count,
                        auto colourOf, auto labelOf) {
    auto* group = named(new QGroupBox(text(titleId), this), groupId);
    auto* layout = new QGridLayout(group);
    for (int k = 0; k < count; ++k) {
      auto* lamp = new CLamp(colourOf(k), firstLamp + k, group);
      layout->addWidget(lamp, k, 0);
      layout->addWidget(label(group, firstLabel + k, labelOf(k)), k, 1);
    }
    return group;
  };
  grid->addWidget(lampColumn(1105, 10200, kFirstInput, 1079, 8, [](int) { return LampColour::Green; },
                             [&](int k) { return text(10207) + QString::number(k + 1); }),
                  0, 0, 2, 1);
  grid->addWidget(lampColumn(1075, 10201, kFirstOutput, 1087, 8, [](int) { return LampColour::Yellow; },
                             [&](int k) { return text(10208) + QString::number(k + 1); }),
                  0, 1, 2, 1);
  grid->addWidget(lampColumn(1076, 10203, kFirstStatus, 1095, 8, GeneralStatusColour,
                             [&](int k) { return text(10209 + unsigned(k)); }),
                  0, 2, 2, 1);
  for (int k = 0; k < 8; ++k) {
    auto* lamp = control<CLamp>(this, kFirstOutput + k);
    connect(lamp, &CLamp::clicked, this, [this, k] { ClickOutput(k + 1); });
  }
  QPushButton* reset = button(control<QWidget>(this, 1076), kReset, QStringLiteral("Reset"));
  // Under both columns, so the lamps' column stays as narrow as a lamp.
  static_cast<QGridLayout*>(control<QWidget>(this, 1076)->layout())->addWidget(reset, 8, 0, 1, 2, Qt::AlignLeft);
  connect(reset, &QPushButton::clicked, this, [this] { m_status.Reset(); });

  auto* limits = named(new QGroupBox(text(10204), this), 1077);
  auto* limitsLayout = new QGridLayout(limits);
  for (int a = 0; a < kLimitAxesShown; ++a) {
    limitsLayout->addWidget(label(limits, 1103 + a, text(10217 + unsigned(a))), 0, 2 * a, 1, 2);
    limitsLayout->addWidget(label(limits, 1321 + 2 * a, QStringLiteral("+")), 1, 2 * a);
    limitsLayout->addWidget(label(limits, 1322 + 2 * a, QStringLiteral("-")), 1, 2 * a + 1);
    limitsLayout->addWidget(new CLamp(LampColour::Red, kFirstLimit + 2 * a, limits), 2, 2 * a);
    limitsLayout->addWidget(new CLamp(LampColour::Red, kFirstLimit + 2 * a + 1, limits), 2, 2 * a + 1);
  }
  grid->addWidget(limits, 0, 3);

  QFont counterFont(QStringLiteral("Courier New"));
  counterFont.setBold(true);
  counterFont.setPixelSize(std::max(1, int(25 * support::ScaleX())));
  auto* counters = named(new QGroupBox(text(10205), this), 1068);
  auto* countersLayout = new QGridLayout(counters);
  for (int a = 0; a < 2; ++a) {
    countersLayout->addWidget(label(counters, 1071 + a, text(10219 + unsigned(a))), a, 0);
    QLineEdit* field = edit(counters, kCounters[std::size_t(a)], text(10219 + unsigned(a)), true);
    field->setFont(counterFont);
    countersLayout->addWidget(field, a, 1);
  }
  grid->addWidget(counters, 1, 3);

  auto* analog = named(new QGroupBox(text(10206), this), 1078);
  auto* analogLayout = new QGridLayout(analog);
  for (int c = 0; c < 2; ++c) {
    const std::size_t s = std::size_t(c);
    analogLayout->addWidget(label(analog, 1106 + c, text(10221 + unsigned(c))), c, 0);
    auto* bar = new CKCBusyProgressCtrl(10, 0, analog);
    bar->setObjectName(QString::number(kBars[s]));
    bar->setMinimumSize(120, 14);
    m_bars[s] = bar;
    analogLayout->addWidget(bar, c, 1);
    QLineEdit* value = edit(analog, kValues[s], text(10221 + unsigned(c)), true);
    support::WhiteField(value);
    analogLayout->addWidget(value, c, 2);
  }
  auto* increments = named(new QRadioButton(text(10223), analog), kIncrements);
  increments->setChecked(true);
  m_volt = named(new QRadioButton(text(10224), analog), kVolt);
  analogLayout->addWidget(increments, 2, 1);
  analogLayout->addWidget(m_volt, 2, 2);
  grid->addWidget(analog, 2, 0, 1, 4);
  setUpBar(m_bars[0]);
}

void CIoMonitor::OnInitialUpdate() { m_link.Post(this, QStringLiteral("INIT"), {QStringLiteral("IAR")}); }

void CIoMonitor::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("INIT")) onInit(reply);
  else if (job == QStringLiteral("DATA")) onData(reply);
  // The output's acknowledgement changes nothing: the lamp follows the next
  // poll, and only the poll's own reply arms the timer again.
}

void CIoMonitor::onInit(const comlink::JobReply& reply) {
  m_nAxes = qint8(DecimalInt(AnswerAt(reply, 1)));
  if (m_nAxes < 2) {
    for (int id : {1063, 1065, 1070, 1107, 1072, 1104, 1323, 1324, 2026, 2027}) {
      control<QWidget>(this, id)->setVisible(false);
    }
  } else {
    setUpBar(m_bars[1]);
  }
  m_poll.SetEnabled(true);
}

void CIoMonitor::onData(const comlink::JobReply& reply) {
  const QList<bool> inputs = IoBits(AnswerAt(reply, 1), 8);
  const QList<bool> outputs = IoBits(AnswerAt(reply, 2), 8);
  for (int k = 0; k < 8; ++k) {
    control<CLamp>(this, kFirstInput + k)->Show(inputs[k]);
    control<CLamp>(this, kFirstOutput + k)->Show(outputs[k]);
  }
  // Limit lamps exist for X and Y only.
  const QList<std::optional<LimitPair>> limits =
      DecodeLimits(AnswerAt(reply, 3), std::clamp(m_nAxes, 0, kLimitAxesShown));
  for (int a = 0; a < limits.size(); ++a) {
    if (!limits[a]) continue;
    control<CLamp>(this, kFirstLimit + 2 * a)->Show(limits[a]->plus);
    control<CLamp>(this, kFirstLimit + 2 * a + 1)->Show(limits[a]->minus);
  }
  const std::array<bool, 8> status = m_status.Apply(DecimalInt(AnswerAt(reply, 4)));
  for (int b = 0; b < 8; ++b) control<CLamp>(this, kFirstStatus + b)->Show(status[std::size_t(b)]);
  showAnalog(0, AnswerAt(reply, 5));
  control<QLineEdit>(this, kCounters[0])->setText(AnswerAt(reply, 6));
  if (m_nAxes > 1) {
    showAnalog(1, AnswerAt(reply, 7));
    control<QLineEdit>(this, kCounters[1])->setText(AnswerAt(reply, 8));
  }
  m_poll.OnReply();
}

void CIoMonitor::showAnalog(int channel, const QString& answer) {
  const std::size_t c = std::size_t(channel);
  m_bars[c]->SetPos(DecimalInt(answer));
  m_bars[c]->update();
  control<QLineEdit>(this, kValues[c])->setText(m_volt->isChecked() ? AnalogVoltText(answer) : answer);
}

void CIoMonitor::ClickOutput(int output) {
  if (output < 1 || output > 8) return;
  const bool lit = control<CLamp>(this, kFirstOutput + output - 1)->IsOn();
  m_link.Post(this, QStringLiteral("SET_OUT"), {OutputSwitchCommand(output, !lit)});
}

}  // namespace panels
