/*
 * Shows the extended status of a controller: lamps for the axes and the general state, an editable
 * autorun program name and, where the controller has them, axis temperatures. Everything travels
 * as named jobs: the INIT reply fixes the number of axes and whether temperatures are asked, and
 * only then is the poll enabled. Each DATA reply repaints the lamps and hands the turn back to the
 * poll. OnJobReply branches on the job name, and the handlers read answers by position, so names
 * and command order must agree between a post and its handler.
 */
#include "panels/StatusErweitert.h"

#include "DevicePanelSupport.h"
#include "PanelControls.h"
#include "panels/MoveCommands.h"
#include "panels/PanelTexts.h"
#include "panels/PanelTextsStatus.h"
#include "platform/Colors.h"
#include "platform/ReadValue.h"
#include "platform/UserDialogs.h"
#include "shell/BusyProgressCtrl.h"
#include "shell/ShellIds.h"

#include <QGridLayout>
#include <QLineEdit>

namespace panels {

using namespace controls;

namespace {

constexpr int kFirstAxisLamp = 2050;
constexpr int kFirstGeneralLamp = 2130;
// The label ids lie end to end: eight column headers (1225 to 1232) fit before the row labels, ten
// row labels (1233 to 1242) before kAxisHeader. A ninth header would take the id of the first row
// label.
constexpr int kFirstColumnHeader = 1225;
constexpr int kFirstRowLabel = 1233;
constexpr int kAxisHeader = 1243;
constexpr int kFirstGeneralLabel = 1244;
constexpr int kReset = 1252, kSet = 1253, kAutorunName = 1224;
constexpr int kTemperatureGroup = 1330;
constexpr std::array<int, 2> kBarIds = {1326, 1327};
constexpr std::array<int, 2> kTemperatureTexts = {1328, 1329};

// Ten ids per axis: axis 2, bit 3 is 2050 + 20 + 3 = 2073. Eight axes end at 2129, right below the
// general lamps at 2130.
int axisLamp(int axis, int bit) { return kFirstAxisLamp + 10 * axis + bit; }

}  // namespace

CStatusErweitert::CStatusErweitert(JobPoster& poster)
    : m_link(poster, LinkErrorPolicy::CloseFrame, [this] { support::CloseFrameLater(this); }),
      m_timers([this](int id) { if (id == ID_TIMER_EXT_STATUS_POLL) m_poll.Tick(); }, this),
      m_poll(m_timers, ID_TIMER_EXT_STATUS_POLL,
             {PollIntervalMs, [] { return !TransferBusy(); },
              [this] {
                // The order fixes the answer positions in onData: SE is answer 1, ST answer 2, the
                // temperatures of X and Y answers 3 and 4. Y is asked only with more than one
                // axis.
                QStringList commands{QStringLiteral("SE"), QStringLiteral("ST")};
                if (m_bTemperature) {
                  commands << QStringLiteral("XP49R");
                  if (m_nAxes > 1) commands << QStringLiteral("YP49R");
                }
                m_link.Post(this, QStringLiteral("DATA"), commands);
              }}) {
  setObjectName(QStringLiteral("156"));
  // Names the two jobs the view depends on. INIT comes with its own way to be asked again, because
  // without its reply the poll would stay disabled.
  m_link.OnGaveWayToStop(ResumePolling(m_poll, QStringLiteral("DATA"), this, QStringLiteral("INIT"), [this] { OnInitialUpdate(); }));
  // Off until onInit has set m_nAxes and m_bTemperature, from which the poll builds its commands.
  m_poll.SetEnabled(false);
  buildControls();
  setTexts();
  m_link.OnClosing([this] {
    m_poll.Stop();
    m_timers.KillAll();
  });
}

CStatusErweitert::~CStatusErweitert() = default;

void CStatusErweitert::buildControls() {
  auto* grid = new QGridLayout(this);
  auto* axes = named(new QGroupBox(this), 1254);
  auto* axesLayout = new QGridLayout(axes);
  // The number of axes is not known yet, so columns for all of them are built hidden. onInit shows
  // the lamps, onData the headers.
  for (int a = 0; a < kExtStatusAxes; ++a) {
    // One character per axis, so axis 4 is headed "5". The index must stay inside the text, which
    // limits kExtStatusAxes to eight.
    QLabel* header = label(axes, kFirstColumnHeader + a, QString(QLatin1String("XYZW5678").at(a)));
    header->setVisible(false);
    axesLayout->addWidget(header, 0, a);
    for (int j = 0; j < kExtAxisBits; ++j) {
      auto* lamp = new CLamp(ExtendedAxisBitColour(j), axisLamp(a, j), axes);
      lamp->setVisible(false);
      axesLayout->addWidget(lamp, j + 1, a);
    }
  }
  axesLayout->addWidget(label(axes, kAxisHeader, QString()), 0, kExtStatusAxes);
  for (int j = 0; j < kExtAxisBits; ++j) axesLayout->addWidget(label(axes, kFirstRowLabel + j, QString()), j + 1, kExtStatusAxes);
  grid->addWidget(axes, 0, 0, 2, 1);

  auto* general = named(new QGroupBox(this), 1255);
  auto* generalLayout = new QGridLayout(general);
  for (int b = 0; b < 8; ++b) {
    generalLayout->addWidget(new CLamp(GeneralStatusColour(b), kFirstGeneralLamp + b, general), b, 0);
    generalLayout->addWidget(label(general, kFirstGeneralLabel + b, QString()), b, 1);
  }
  QPushButton* reset = button(general, kReset, QStringLiteral("Reset"));
  connect(reset, &QPushButton::clicked, this, &CStatusErweitert::onReset);
  generalLayout->addWidget(reset, 4, 2);
  grid->addWidget(general, 0, 1);

  auto* autorun = named(new QGroupBox(this), 1256);
  auto* autorunLayout = new QGridLayout(autorun);
  // Editable: the name typed here is what "Set!" makes the autorun program.
  m_autorun = edit(autorun, kAutorunName, QStringLiteral("Autorun program name"));
  m_autorun->setMaxLength(64);
  autorunLayout->addWidget(m_autorun, 0, 0);
  QPushButton* set = button(autorun, kSet, QString());
  connect(set, &QPushButton::clicked, this, &CStatusErweitert::onSetAutorun);
  autorunLayout->addWidget(set, 0, 1);
  grid->addWidget(autorun, 1, 1);

  auto* temperature = named(new QGroupBox(this), kTemperatureGroup);
  auto* temperatureLayout = new QGridLayout(temperature);
  for (int slot = 0; slot < 2; ++slot) {
    temperatureLayout->addWidget(label(temperature, 1331 + slot, slot == 0 ? QStringLiteral("Achse X:")
                                                                          : QStringLiteral("Achse Y:")),
                                 slot, 0);
    auto* bar = new CKCBusyProgressCtrl(10, 0, temperature);
    bar->setObjectName(QString::number(kBarIds[std::size_t(slot)]));
    bar->setMinimumSize(80, 14);
    m_bars[std::size_t(slot)] = bar;
    temperatureLayout->addWidget(bar, slot, 1);
    temperatureLayout->addWidget(label(temperature, kTemperatureTexts[std::size_t(slot)], QStringLiteral("0 °C")),
                                 slot, 2);
  }
  grid->addWidget(temperature, 2, 0, 1, 2);
}

// Needs the controls built first, since it finds them by id. Texts follow each other in the string
// table: row label 3 takes 10557, general label 2 takes 10566 on a ZRB_YKD controller and 10211 on
// others.
void CStatusErweitert::setTexts() {
  const bool zrb = support::ControllerType() == shell::CONTROLLER_ZRB_YKD;
  for (int j = 0; j < kExtAxisBits; ++j) {
    support::SetControlText(control<QWidget>(this, kFirstRowLabel + j), platform::LoadResString(10554 + unsigned(j)));
  }
  for (int b = 0; b < 8; ++b) {
    support::SetControlText(control<QWidget>(this, kFirstGeneralLabel + b),
                            platform::LoadResString((zrb ? 10564U : 10209U) + unsigned(b)));
  }
  static const std::pair<int, unsigned> kTexts[] = {{1254, 10572}, {1255, 10573}, {1256, 10574},
                                                    {kSet, 10575},  {kAxisHeader, 10576}};
  support::ApplyTexts(this, kTexts);
}

// XP48R goes last and only to a QTV controller, so the first two answers keep their places for
// both kinds.
void CStatusErweitert::OnInitialUpdate() {
  m_link.Post(this, QStringLiteral("INIT"),
              support::ControllerType() == shell::CONTROLLER_QTV
                  ? QStringList{QStringLiteral("IAR"), QStringLiteral("IBR"), QStringLiteral("XP48R")}
                  : QStringList{QStringLiteral("IAR"), QStringLiteral("IBR")});
}

void CStatusErweitert::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("INIT")) {
    onInit(reply);
  } else if (job == QStringLiteral("DATA")) {
    onData(reply);
  } else if (job == QStringLiteral("AUTO-SET")) {
    // The message quotes the field as it stands when the refusal arrives.
    if (status == comlink::JOB_STATUS_NAK) {
      platform::AfxMessageBox(platform::LoadResString(10552) + m_autorun->text() + platform::LoadResString(10553),
                              platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
    }
    // Asked after success and refusal alike, so the field ends up with the name the controller
    // holds.
    m_link.Post(this, QStringLiteral("AUTO-READ"), {QStringLiteral("IBR")});
  } else if (job == QStringLiteral("AUTO-READ")) {
    platform::ShowReadText(m_autorun, AnswerAt(reply, 1).trimmed());
  }
}

void CStatusErweitert::onInit(const comlink::JobReply& reply) {
  // Only the low byte counts: a reported 260 becomes 4 before the clamp.
  const int reported = quint8(DecimalInt(AnswerAt(reply, 1)));
  const AxisCount count = ClampAxes(reported, kExtStatusAxes);
  m_nAxes = count.shown;
  // A name longer than the field takes is shown whole: "Set!" then writes
  // it as read, never cut.
  platform::ShowReadText(m_autorun, AnswerAt(reply, 2).trimmed());
  // Other controllers were not sent the third query. On a QTV anything but exactly "1" means no
  // temperatures.
  m_bTemperature = support::ControllerType() == shell::CONTROLLER_QTV && AnswerAt(reply, 3) == QStringLiteral("1");
  if (m_bTemperature) {
    for (CKCBusyProgressCtrl* bar : m_bars) {
      bar->End(BPC_MODE_PROGRESS);
      // One step per degree, the same span to which showTemperature clamps.
      bar->SetRange(0, 100);
      bar->SetGap(0);
      bar->SetBlocks(5);
    }
  } else {
    control<QWidget>(this, kTemperatureGroup)->setVisible(false);
  }
  // With three axes columns 0 to 2 show and the others are hidden, also when a repeated INIT
  // reports fewer axes than before.
  for (int a = 0; a < kExtStatusAxes; ++a) {
    for (int j = 0; j < kExtAxisBits; ++j) control<QWidget>(this, axisLamp(a, j))->setVisible(a < m_nAxes);
  }
  // INIT can run more than once in a view's life; the flag keeps the warning to the first time.
  if (count.clamped && !m_bClampWarned) {
    m_bClampWarned = true;
    platform::AfxMessageBox(platform::LoadResString(IDS_AXES_CLAMPED).arg(reported).arg(count.shown),
                            platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
  }
  m_poll.SetEnabled(true);
}

void CStatusErweitert::onData(const comlink::JobReply& reply) {
  const QString se = AnswerAt(reply, 1);
  for (int a = 0; a < m_nAxes; ++a) {
    control<QWidget>(this, kFirstColumnHeader + a)->setVisible(true);
    const std::optional<std::uint16_t> word = ExtendedAxisWord(se, a);
    // An axis without a readable word keeps its lamps as they were, and the axes after it are
    // still shown.
    if (!word) continue;
    // Bit j drives lamp j: a word of 5 lights lamps 0 and 2 and puts out the rest.
    for (int j = 0; j < kExtAxisBits; ++j) control<CLamp>(this, axisLamp(a, j))->Show((*word >> j) & 1);
  }
  // The lamps show what m_general makes of the value, not the value itself; the Reset button acts
  // on that same object.
  const std::array<bool, 8> general = m_general.Apply(DecimalInt(AnswerAt(reply, 2)));
  for (int b = 0; b < 8; ++b) control<CLamp>(this, kFirstGeneralLamp + b)->Show(general[std::size_t(b)]);
  if (m_bTemperature) {
    showTemperature(0, AnswerAt(reply, 3));
    if (m_nAxes > 1) showTemperature(1, AnswerAt(reply, 4));
  }
  // Tells the poll that its job is answered.
  m_poll.OnReply();
}

// The colour follows the degrees as read and the bar their clamped value, while the label repeats
// the answer's text. An answer of 120 fills the bar at 100 and reads "120 °C".
void CStatusErweitert::showTemperature(int slot, const QString& answer) {
  const std::size_t s = std::size_t(slot);
  const std::int64_t degrees = DecimalValue(answer);
  m_barColours[s] = ExtendedTemperatureColour(degrees);
  m_bars[s]->SetActiveColor(BarColour(m_barColours[s]));
  m_bars[s]->SetPos(int(std::clamp<std::int64_t>(degrees, 0, 100)));
  m_bars[s]->update();
  control<QLabel>(this, kTemperatureTexts[s])->setText(answer + QStringLiteral(" °C"));
}

// Sends nothing and repaints nothing: the lamps follow with the next DATA reply.
void CStatusErweitert::onReset() { m_general.Reset(); }

void CStatusErweitert::onSetAutorun() {
  if (TransferBusy() || m_link.IsClosing()) return;
  const QString name = m_autorun->text().trimmed();
  // The name is joined to IBS to form one command, so it has to pass as a command word before the
  // user is asked.
  if (CheckCommandWord(name) != PasswordCheck::Ok) {
    platform::AfxMessageBox(IDS_PROGRAM_NAME_CHARACTERS, platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  const QString question = platform::LoadResString(10550) + name + platform::LoadResString(10551);
  if (platform::AfxMessageBox(question, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) return;
  // The field is not touched here; the read-back after the reply settles what it shows.
  m_link.Post(this, QStringLiteral("AUTO-SET"), {QStringLiteral("IBS") + name});
}

}  // namespace panels
