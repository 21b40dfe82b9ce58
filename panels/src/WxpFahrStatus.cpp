/*
 * Shows the status lamps and temperatures of a module's axes and keeps them fresh by polling. The
 * constructor derives one plan from the axis count and type strings; the same plan makes the
 * commands and decodes the reply, so both must keep using it unchanged. A poll is posted only
 * while the page is enabled and no transfer is busy, and OnJobReply tells the poll when an answer
 * has been shown.
 */
#include "panels/WxpFahr.h"
#include "PanelControls.h"

#include "platform/Colors.h"
#include "platform/StringTable.h"
#include "shell/BusyProgressCtrl.h"

#include <QGridLayout>

namespace panels {

using namespace controls;

namespace {

constexpr int kFirstLamp = 1600;
constexpr int kFirstRowLabel = 1672;
constexpr int kFirstHeading = 1668;
constexpr int kFirstMotorBar = 1691, kFirstMotorText = 1695;
constexpr int kFirstStageBar = 1703, kFirstStageText = 1707;
constexpr int kReset = 1722;

}  // namespace

CWxpFahrStatus::CWxpFahrStatus(PanelLink& link, CWxpFahrMain& host)
    : CPanelPage(link, &host),
      m_host(host),
      m_timers([this](int id) { onTick(id); }, this),
      m_poll(m_timers, ID_TIMER_AXIS_STATUS,
             {PollIntervalMs, [this] { return !TransferBusy() && m_bEnabled; },
              [this] { m_link.Post(this, QStringLiteral("WXP_STATUS_DATA"), StatusDataCommands(m_nModule, m_plan)); }}) {
  setObjectName(QStringLiteral("180"));
  m_link.OnGaveWayToStop(ResumePolling(m_poll, QStringLiteral("WXP_STATUS_DATA")));
  m_nModule = host.m_nModule;
  m_nAxes = host.m_nAxes;
  // The plan has to exist before buildControls, which looks up an entry in it for each shown axis.
  m_plan = StatusPlan(m_nAxes, host.m_strStageTypes, host.m_strMotorTempTypes);
  buildControls();
  m_poll.SetEnabled(false);  // polls once the page is shown
  // Once the link closes, no timer may fire and post another question on it.
  m_link.OnClosing([this] {
    m_poll.Stop();
    m_timers.KillAll();
  });
}

void CWxpFahrStatus::buildControls() {
  auto* grid = new QGridLayout(this);
  // Headings and lamps are made for every column the panel can show and hidden above m_nAxes, so
  // m_lamps has no empty entry.
  for (int axis = 1; axis <= kModuleAxesShown; ++axis) {
    QLabel* heading = label(this, kFirstHeading + axis - 1, QString::number(axis));
    heading->setVisible(axis <= m_nAxes);
    grid->addWidget(heading, 0, axis - 1);
  }
  for (int row = 0; row < kStatusRows; ++row) {
    for (int axis = 1; axis <= kModuleAxesShown; ++axis) {
      // Ids advance by 17 per axis and by 1 per row: axis 2, row 3 gives 1600 + 17 + 3 = 1620.
      // More than 17 rows would make the ids of neighbouring axes collide.
      auto* lamp = new CLamp(kAxisStatusRows[std::size_t(row)].colour, kFirstLamp + 17 * (axis - 1) + row, this);
      lamp->setVisible(axis <= m_nAxes);
      m_lamps[std::size_t(axis - 1)][std::size_t(row)] = lamp;
      grid->addWidget(lamp, row + 1, axis - 1);
    }
    // The row labels stand right of the last shown column.
    grid->addWidget(label(this, kFirstRowLabel + row, platform::LoadResString(kAxisStatusRows[std::size_t(row)].labelId)),
                    row + 1, std::max(m_nAxes, 1));
  }
  // The room to spare goes to the row labels, so each stays by its lamps.
  grid->setColumnStretch(std::max(m_nAxes, 1), 1);
  // Builds one temperature group, for either the motors or the stages. Unlike the lamps, bars and
  // texts are made only for axes up to m_nAxes; the array entries beyond that are not filled here.
  auto addTemperatures = [&](int groupId, unsigned titleId, int firstBar, int firstText, int firstLabel,
                             bool motor, int column) {
    auto* group = named(new QGroupBox(platform::LoadResString(titleId), this), groupId);
    auto* layout = new QGridLayout(group);
    for (int axis = 1; axis <= m_nAxes; ++axis) {
      const std::size_t a = std::size_t(axis - 1);
      auto* bar = new CKCBusyProgressCtrl(10, 0, group);
      bar->setObjectName(QString::number(firstBar + axis - 1));
      bar->End(BPC_MODE_PROGRESS);
      bar->SetGap(0);
      // Each block stands for an equal share of the range set below: 600 / 6 = 100 for a motor,
      // 100 / 5 = 20 for a stage.
      bar->SetBlocks(motor ? 6 : 5);
      bar->SetRange(0, motor ? 600 : 100);
      bar->setMinimumSize(60, 14);
      QLineEdit* text = edit(group, firstText + axis - 1, platform::LoadResString(titleId), true);
      const bool reports = motor ? m_plan[qsizetype(a)].motorTemperature : m_plan[qsizetype(a)].stageTemperature;
      (void)reports;
      // This text stays until a reply brings a temperature for the axis.
      text->setText(QStringLiteral("N/A"));
      layout->addWidget(label(group, firstLabel + axis - 1, QStringLiteral("%1:").arg(axis)), axis - 1, 0);
      layout->addWidget(bar, axis - 1, 1);
      layout->addWidget(text, axis - 1, 2);
      (motor ? m_motorBars : m_stageBars)[a] = bar;
      (motor ? m_motorTexts : m_stageTexts)[a] = text;
    }
    grid->addWidget(group, kStatusRows + 1, column, 1, 3);
  };
  addTemperatures(1689, 10837, kFirstStageBar, kFirstStageText, 1711, false, 0);
  addTemperatures(1690, 10838, kFirstMotorBar, kFirstMotorText, 1699, true, 3);
  QPushButton* reset = button(this, kReset, QStringLiteral("Status Reset"));
  connect(reset, &QPushButton::clicked, this, [this] {
    QString line;
    // All axes go out as one command line: module 1 with two axes gives "SEC1.1 SEC1.2" after the
    // trailing blank is trimmed. OnJobReply does nothing with the answer to this job, so the lamps
    // change with the next poll.
    for (int axis = 1; axis <= m_nAxes; ++axis) line += QStringLiteral("SEC%1.%2 ").arg(m_nModule).arg(axis);
    m_link.Post(this, QStringLiteral("WXP_STATUS_RESET"), {line.trimmed()});
  });
  grid->addWidget(reset, kStatusRows + 2, 0, 1, 2);
}

CLamp* CWxpFahrStatus::Lamp(int axis, int row) const {
  // Axes count from 1 and rows from 0; anything outside gives null. An axis above m_nAxes but
  // within the columns still gives its hidden lamp.
  if (axis < 1 || axis > kModuleAxesShown || row < 0 || row >= kStatusRows) return nullptr;
  return m_lamps[std::size_t(axis - 1)][std::size_t(row)];
}

void CWxpFahrStatus::OnEnable(bool enabled) { m_poll.SetEnabled(enabled); }

void CWxpFahrStatus::onTick(int timerId) {
  if (timerId == ID_TIMER_AXIS_STATUS) m_poll.Tick();
}

void CWxpFahrStatus::ShowStatusData(const QStringList& reply) {
  const QList<StatusAxisData> data = DecodeStatusData(m_plan, reply);
  for (qsizetype i = 0; i < data.size(); ++i) {
    // Entry i of the decoded data belongs to entry i of the plan, which names the axis; the
    // control arrays count from 0.
    const std::size_t a = std::size_t(m_plan[i].axis - 1);
    for (int row = 0; row < kStatusRows; ++row) m_lamps[a][std::size_t(row)]->Show(data[i].lamps[std::size_t(row)]);
    auto show = [](CKCBusyProgressCtrl* bar, QLineEdit* text, const Temperature& t) {
      bar->SetActiveColor(BarColour(t.colour));
      bar->SetPos(t.barPosition);
      bar->update();
      text->setText(t.text);
    };
    // A temperature missing from the reply leaves the bar and text as they were.
    if (data[i].stage) show(m_stageBars[a], m_stageTexts[a], *data[i].stage);
    if (data[i].motor) show(m_motorBars[a], m_motorTexts[a], *data[i].motor);
  }
}

void CWxpFahrStatus::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  if (reply.value(0) != QStringLiteral("WXP_STATUS_DATA")) return;
  ShowStatusData(reply);
  // Reported after the display is updated, and only for the poll's own job; a reset reply has
  // already returned above.
  m_poll.OnReply();
}

}  // namespace panels
