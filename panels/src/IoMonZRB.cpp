#include "panels/IoMonitors.h"

#include "DevicePanelSupport.h"
#include "PanelControls.h"
#include "shell/ShellIds.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace panels {

using namespace controls;

namespace {

constexpr int kFirstOutputLamp = 2170, kFirstInputLamp = 2186, kFirstLimitLamp = 2218;
constexpr int kFirstOutputRadio = 1177, kFirstInputRadio = 1181;
constexpr int kFirstAxisLabel = 1191, kFirstPlusLabel = 1199, kFirstMinusLabel = 1207;
constexpr int kVersion = 1215, kAxesField = 1216;

bool zrbFamily() { return support::ControllerType() == shell::CONTROLLER_ZRB_YKD; }

}  // namespace

CIoMonZRB::CIoMonZRB(JobPoster& poster)
    : m_link(poster, LinkErrorPolicy::CloseFrame, [this] { support::CloseFrameLater(this); }),
      m_timers([this](int id) { if (id == ID_TIMER_IO_MON_ZRB) m_poll.Tick(); }, this),
      m_poll(m_timers, ID_TIMER_IO_MON_ZRB, {PollIntervalMs, [] { return !TransferBusy(); }, [this] { postPoll(); }}) {
  setObjectName(QStringLiteral("158"));
  m_link.OnGaveWayToStop(ResumePolling(m_poll, QStringLiteral("TIMER"), this, QStringLiteral("READ_PARAMETER"),
                                        [this] { OnInitialUpdate(); }));
  m_poll.SetEnabled(false);
  buildControls();
  m_link.OnClosing([this] {
    m_poll.Stop();
    m_timers.KillAll();
  });
}

CIoMonZRB::~CIoMonZRB() = default;

void CIoMonZRB::buildControls() {
  auto* grid = new QGridLayout(this);
  auto text = [](unsigned id) { return platform::LoadResString(id); };

  // A bank of lamps in rows of eight, each with its number above it.
  auto bank = [&](int groupId, unsigned titleId, int firstLamp, int count, LampColour colour, QLabel** numbers) {
    auto* group = named(new QGroupBox(text(titleId), this), groupId);
    auto* layout = new QGridLayout(group);
    for (int k = 0; k < count; ++k) {
      numbers[k] = new QLabel(group);
      numbers[k]->setAlignment(Qt::AlignCenter);
      layout->addWidget(numbers[k], 2 * (k / 8), k % 8);
      layout->addWidget(new CLamp(colour, firstLamp + k, group), 2 * (k / 8) + 1, k % 8, Qt::AlignCenter);
    }
    return group;
  };
  grid->addWidget(bank(1217, 10524, kFirstOutputLamp, 16, LampColour::Yellow, m_outputNumbers.data()), 0, 0);
  grid->addWidget(bank(1218, 10525, kFirstInputLamp, 32, LampColour::Green, m_inputNumbers.data()), 1, 0);
  for (int k = 0; k < 16; ++k) {
    connect(control<CLamp>(this, kFirstOutputLamp + k), &CLamp::clicked, this, [this, k] { ClickOutput(k); });
  }

  auto radios = [&](int groupId, unsigned titleId, int firstRadio, unsigned firstText, auto choose) {
    auto* group = named(new QGroupBox(text(titleId), this), groupId);
    auto* layout = new QVBoxLayout(group);
    for (int i = 0; i < 4; ++i) {
      auto* radio = named(new QRadioButton(text(firstText + unsigned(i)), group), firstRadio + i);
      radio->setEnabled(i == 0);
      radio->setChecked(i == 0);
      connect(radio, &QRadioButton::toggled, this, [choose, i](bool on) {
        if (on) choose(i);
      });
      layout->addWidget(radio);
    }
    return group;
  };
  grid->addWidget(radios(1219, 10526, kFirstOutputRadio, 10531, [this](int i) { chooseOutputBank(i); }), 0, 1);
  grid->addWidget(radios(1220, 10527, kFirstInputRadio, 10535, [this](int i) { chooseInputBank(i); }), 1, 1);

  auto* limits = named(new QGroupBox(text(10528), this), 1221);
  auto* limitsLayout = new QGridLayout(limits);
  for (int a = 0; a < kZrbMaxGroups; ++a) {
    const std::array<QWidget*, 5> row = {
        label(limits, kFirstAxisLabel + a, text(10449 + unsigned(a)) + QStringLiteral(":")),
        label(limits, kFirstPlusLabel + a, QStringLiteral("+")),
        new CLamp(LampColour::Red, kFirstLimitLamp + 2 * a, limits),
        label(limits, kFirstMinusLabel + a, QStringLiteral("-")),
        new CLamp(LampColour::Red, kFirstLimitLamp + 2 * a + 1, limits)};
    for (int c = 0; c < int(row.size()); ++c) {
      row[std::size_t(c)]->setVisible(false);
      limitsLayout->addWidget(row[std::size_t(c)], a, c);
    }
  }
  grid->addWidget(limits, 0, 2, 2, 1);

  auto* info = new QGridLayout;
  info->addWidget(label(this, 1222, text(10529)), 0, 0);
  info->addWidget(edit(this, kVersion, text(10529), true), 0, 1);
  info->addWidget(label(this, 1223, text(10530)), 1, 0);
  info->addWidget(edit(this, kAxesField, text(10530), true), 1, 1);
  for (int id : {kVersion, kAxesField}) support::WhiteField(control<QWidget>(this, id));
  grid->addLayout(info, 2, 0, 1, 3);
  showNumbers();
}

void CIoMonZRB::showNumbers() {
  const QString o = platform::LoadResString(10500);
  const QString i = platform::LoadResString(10501);
  for (int k = 0; k < 16; ++k) {
    m_outputNumbers[std::size_t(k)]->setText(o + QStringLiteral("%1").arg(m_nFirstOutput + k, 2, 10, QLatin1Char('0')));
  }
  for (int k = 0; k < 32; ++k) {
    m_inputNumbers[std::size_t(k)]->setText(i + QStringLiteral("%1").arg(m_nFirstInput + k, 2, 10, QLatin1Char('0')));
  }
}

void CIoMonZRB::OnInitialUpdate() {
  m_link.Post(this, QStringLiteral("READ_PARAMETER"), {QStringLiteral("IAR"), QStringLiteral("IVR")});
}

void CIoMonZRB::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("READ_PARAMETER")) onReadParameter(reply);
  else if (job == QStringLiteral("TIMER")) onTimer(reply);
}

void CIoMonZRB::onReadParameter(const comlink::JobReply& reply) {
  m_nAxes = quint8(DecimalInt(AnswerAt(reply, 1)));
  control<QLineEdit>(this, kAxesField)->setText(AnswerAt(reply, 1));
  control<QLineEdit>(this, kVersion)->setText(AnswerAt(reply, 2));
  if (zrbFamily()) {
    for (int i = 1; i < 4; ++i) {
      const bool present = m_nAxes > 2 * i;
      control<QWidget>(this, kFirstOutputRadio + i)->setEnabled(present);
      control<QWidget>(this, kFirstInputRadio + i)->setEnabled(present);
    }
  }
  // Limit lamps exist for eight axes.
  for (int a = 0; a < std::min(m_nAxes, kZrbMaxGroups); ++a) {
    for (int id : {kFirstAxisLabel + a, kFirstPlusLabel + a, kFirstMinusLabel + a, kFirstLimitLamp + 2 * a,
                   kFirstLimitLamp + 2 * a + 1}) {
      control<QWidget>(this, id)->setVisible(true);
    }
  }
  m_poll.SetEnabled(true);
}

void CIoMonZRB::postPoll() {
  const QStringList commands = ZrbIoPollCommands(m_nAxes, m_nOutputBank, m_nInputBank, zrbFamily());
  // A second group that is not there stays dark.
  if (commands[1].isEmpty()) {
    for (int k = 8; k < 16; ++k) control<CLamp>(this, kFirstOutputLamp + k)->Show(false);
  }
  if (commands[3].isEmpty()) {
    for (int k = 16; k < 32; ++k) control<CLamp>(this, kFirstInputLamp + k)->Show(false);
  }
  m_link.Post(this, QStringLiteral("TIMER"), commands);
}

void CIoMonZRB::onTimer(const comlink::JobReply& reply) {
  for (int group = 0; group < 2; ++group) {
    const QString answer = AnswerAt(reply, 1 + group);
    if (answer.isEmpty()) break;
    const QList<bool> bits = IoBits(answer, 8);
    for (int k = 0; k < 8; ++k) control<CLamp>(this, kFirstOutputLamp + 8 * group + k)->Show(bits[k]);
  }
  for (int group = 0; group < 2; ++group) {
    const QString answer = AnswerAt(reply, 3 + group);
    if (answer.isEmpty()) break;
    const QList<bool> bits = IoBits(answer, 16);
    for (int k = 0; k < 16; ++k) control<CLamp>(this, kFirstInputLamp + 16 * group + k)->Show(bits[k]);
  }
  const QList<std::optional<LimitPair>> limits = DecodeLimits(AnswerAt(reply, 5), std::min(m_nAxes, kZrbMaxGroups));
  for (int a = 0; a < limits.size(); ++a) {
    if (!limits[a]) continue;
    control<CLamp>(this, kFirstLimitLamp + 2 * a)->Show(limits[a]->plus);
    control<CLamp>(this, kFirstLimitLamp + 2 * a + 1)->Show(limits[a]->minus);
  }
  m_poll.OnReply();
}

void CIoMonZRB::chooseOutputBank(int bank) {
  m_nOutputBank = bank;
  m_nFirstOutput = 16 * bank + 1;
  showNumbers();
}

void CIoMonZRB::chooseInputBank(int bank) {
  m_nInputBank = bank;
  m_nFirstInput = 32 * bank + 1;
  showNumbers();
}

void CIoMonZRB::ClickOutput(int lamp) {
  if (lamp < 0 || lamp > 15) return;
  const bool lit = control<CLamp>(this, kFirstOutputLamp + lamp)->IsOn();
  m_link.Post(this, QStringLiteral("SET_OUTPUT"), {OutputSwitchCommand(ZrbOutputNumber(m_nOutputBank, lamp), !lit)});
}

}  // namespace panels
