/*
 * Builds the tab pages of an analog module, chosen by its title: inputs, outputs, channel settings
 * and a sampling memory. The pages share the host's link, and each picks its replies by job name.
 * Showing a page starts a reading; on the polling pages its reply brings the channel types, with
 * which later values are scaled, and then starts the poll, whose replies end in OnReply. The
 * settings page stops after its reading. The sampling memory adds a chain of jobs of its own, in
 * which each reply posts the next block until the last one is plotted.
 */
#include "panels/WxpAio.h"
#include "PanelControls.h"

#include "platform/AtomicFile.h"
#include "platform/Colors.h"
#include "platform/FileDialogs.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/BusyProgressCtrl.h"
#include "shell/DisplayView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace panels {

using namespace controls;

namespace {

constexpr int kReadStatus = 1970;             // the sampling memory's note under the fill level
constexpr unsigned kReadEndedByStop = 19511;  // "The memory read was ended by a stop ..."

// Windows line breaks become single newlines, as Qt's widgets expect them in a caption.
QString text(unsigned id) { return platform::LoadResString(id).replace(QLatin1String("\r\n"), QLatin1String("\n")); }

QString kanal(int c) { return QStringLiteral("Kanal %1").arg(c); }

// The range and the colours are left to the caller, because they depend on the channel type or the
// page.
CKCBusyProgressCtrl* progressBar(QWidget* parent, int id, int blocks) {
  auto* bar = new CKCBusyProgressCtrl(blocks, 0, parent);
  bar->setObjectName(QString::number(id));
  bar->End(BPC_MODE_PROGRESS);
  bar->SetGap(0);
  bar->SetBlocks(blocks);
  bar->setMinimumSize(120, 16);
  return bar;
}

QRadioButton* radio(QWidget* parent, int id, const QString& caption) {
  auto* r = named(new QRadioButton(caption, parent), id);
  // Stays with the button when its visible caption is cleared later, as the settings page does for
  // channels 1 to 3.
  r->setAccessibleName(caption);
  return r;
}

// The two converter fault lamps of the A/D and D/A pages.
void addFaultLamps(QWidget* page, QGridLayout* grid, int row, int firstLamp, CLamp*& dacFail, CLamp*& isoFail,
                   int resetId, std::function<void()> reset) {
  // The lamps take firstLamp and the id after it, and the caller gets both pointers back for
  // showFaults. On the A/D page these are 1941 and 1942, with 1943 for the reset button.
  dacFail = new CLamp(LampColour::Red, firstLamp, page);
  isoFail = new CLamp(LampColour::Red, firstLamp + 1, page);
  dacFail->setAccessibleName(QStringLiteral("DAC Fail"));
  isoFail->setAccessibleName(QStringLiteral("ISO Power Fail"));
  grid->addWidget(dacFail, row, 0);
  grid->addWidget(new QLabel(QStringLiteral("DAC Fail"), page), row, 1);
  grid->addWidget(isoFail, row, 2);
  grid->addWidget(new QLabel(QStringLiteral("ISO Power Fail"), page), row, 3);
  QPushButton* b = button(page, resetId, text(19505));
  // The group box is the context of the connection, so the callback, which uses the page, is gone
  // once the box is destroyed.
  QObject::connect(b, &QPushButton::clicked, page, std::move(reset));
  grid->addWidget(b, row, 4);
}

void showFaults(CLamp* dacFail, CLamp* isoFail, const QString& answer) {
  const FaultLamps faults = FaultLampsOf(DecimalValue(answer));
  dacFail->Show(faults.first);
  isoFail->Show(faults.second);
}

// -1 stands for a type that is not known. It is passed on to the range and text functions, so they
// have to take it.
int typeOrUnknown(const QString& answer) { return ChannelTypeOf(answer).value_or(-1); }

}  // namespace

// ---------------------------------------------------------------------------
// Host view

CWxpAioMain::CWxpAioMain(JobPoster& poster) : CModuleView(poster) {
  setObjectName(QStringLiteral("124"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

CWxpAioMain::~CWxpAioMain() {
  // The pages go while the link they share is still whole.
  delete m_tab;
}

// The number and the title must be set before the pages are built: each page copies the number in
// its constructor, and the title decides which pages there are.
void CWxpAioMain::OnInitialUpdate() {
  m_nModule = ModuleNumber();
  m_strModuleTitle = ModuleTitle();
  buildPages();
}

void CWxpAioMain::buildPages() {
  m_tab = new CPanelTab(this);
  m_tab->setObjectName(QStringLiteral("1820"));
  m_tab->m_onPageChanged = [this](int index) { m_nCurPage = index; };
  // A title naming two module types builds the first one only.
  const shell::AnalogModuleType type = shell::AnalogModuleTypeOf(m_strModuleTitle);
  // Nuvm gets four pages (A/D, D/A, Settings, Speicher), Joz three without D/A, Qeh only D/A and
  // Settings. A title of no known type leaves the tab empty.
  const bool inputs = type == shell::AnalogModuleType::Nuvm || type == shell::AnalogModuleType::Joz;
  const bool outputs = type == shell::AnalogModuleType::Nuvm || type == shell::AnalogModuleType::Qeh;
  if (inputs) m_tab->AddPage(m_ad = new CWxpAioAD(m_link, *this), QStringLiteral("A/D"));
  if (outputs) m_tab->AddPage(m_da = new CWxpAioDA(m_link, *this), QStringLiteral("D/A"));
  if (type != shell::AnalogModuleType::None) {
    m_tab->AddPage(m_settings = new CWxpAioSettings(m_link, *this, type), QStringLiteral("Settings"));
  }
  if (inputs) {
    m_fifo = new CWxpAioFiFo(m_link, *this);
    m_tab->AddPage(m_fifo, type == shell::AnalogModuleType::Nuvm ? QStringLiteral("Speicher") : QStringLiteral("FIFO"));
  }
  layout()->addWidget(m_tab);
  refreshOnActivation(m_tab);
  // Begun only here, when all pages exist and the tab sits in the layout.
  if (auto* first = qobject_cast<CAioPage*>(m_tab->Page(0))) first->Begin();
}

// ---------------------------------------------------------------------------
// Page base

CAioPage::CAioPage(PanelLink& link, CWxpAioMain& host, int pollMs)
    : CPanelPage(link, &host),
      m_timers([this](int id) { if (id == ID_TIMER_AIO_POLL) m_poll.Tick(); }, this),
      m_poll(m_timers, ID_TIMER_AIO_POLL,
             {pollMs > 0 ? std::function<int()>([pollMs] { return pollMs; }) : std::function<int()>(PollIntervalMs),
              [this] { return !TransferBusy() && MayPoll(); }, [this] { PostPoll(); }}) {
  // Copied once; a later change of the host's number would not reach the page.
  m_nModule = host.m_nModule;
  m_poll.SetEnabled(false);  // polls after the first reading's reply
  // After closing starts no timer may tick any more, since a tick would post to the link.
  m_link.OnClosing([this] {
    m_poll.Stop();
    m_timers.KillAll();
  });
  m_link.OnGaveWayToStop([this](const comlink::JobReply& reply) { ResumeAfterStop(reply); });
}

// A stop of any panel on the line may end, cut or hold this page's job: its
// poll polls on at its pace and a first reading is asked again after a
// poll's interval while the page shows (a stop not yet confirmed holds each
// try; a page shown later asks anyway); otherwise the page would never
// poll again.
void CAioPage::ResumeAfterStop(const comlink::JobReply& reply) {
  const QString job = reply.value(0);
  if (job == PollJob()) {
    m_poll.OnReply();
  } else if (job == ReadingJob()) {
    AskAgainAfterPollInterval(this, [this] {
      // Looked at when the interval has passed, not when the stop came, as the page may have been
      // hidden in between.
      if (m_bEnabled) StartReading();
    });
  }
}

// Showing a page does not switch the poll on directly. It asks for the reading again, so types and
// ranges are fresh before the first poll.
void CAioPage::OnEnable(bool enabled) {
  if (!enabled) {
    m_poll.SetEnabled(false);
    return;
  }
  StartReading();
}

void CAioPage::StartPolling() {
  // A reading's reply can arrive after the page was hidden; the poll then stays off until the page
  // is shown and read again.
  if (m_bEnabled) m_poll.SetEnabled(true);
}

// ---------------------------------------------------------------------------
// A/D page

CWxpAioAD::CWxpAioAD(PanelLink& link, CWxpAioMain& host) : CAioPage(link, host, 0) {
  // The interval of 0 given to the base selects the common PollIntervalMs. The D/A page gives a
  // fixed one instead.
  setObjectName(QStringLiteral("206"));
  auto* grid = new QGridLayout(this);
  auto* data = new QGroupBox(QStringLiteral("A/D Wandler Eingangdaten"), this);
  auto* dataGrid = new QGridLayout(data);
  for (int c = 1; c <= 4; ++c) {
    const std::size_t i = std::size_t(c - 1);
    dataGrid->addWidget(new QLabel(kanal(c), data), c, 0);
    // Ids by channel: the bars take 1930 to 1933, the value fields 1934 to 1937.
    m_bars[i] = progressBar(data, 1929 + c, 10);
    m_bars[i]->SetActiveColor(0x5345F0);
    dataGrid->addWidget(m_bars[i], c, 1);
    m_values[i] = edit(data, 1933 + c, kanal(c), true);
    dataGrid->addWidget(m_values[i], c, 2);
  }
  dataGrid->addWidget(label(data, 1938, QStringLiteral("Anzeige Einstellung:")), 5, 0);
  // Needs no member: both radio buttons have the same parent, so Qt unchecks one with the other
  // and m_volts alone tells the mode. Neither is connected to anything, so a change shows with the
  // next data reply.
  QRadioButton* increments = radio(data, 1939, QStringLiteral("Inkremente"));
  m_volts = radio(data, 1940, QStringLiteral("Volt / mA"));
  m_volts->setChecked(true);
  dataGrid->addWidget(increments, 5, 1);
  dataGrid->addWidget(m_volts, 5, 2);
  grid->addWidget(data, 0, 0);
  auto* status = new QGroupBox(QStringLiteral("A/D Wandler Status"), this);
  auto* statusGrid = new QGridLayout(status);
  addFaultLamps(status, statusGrid, 0, 1941, m_dacFail, m_isoFail, 1943, [this] {
    // The reply to this job has no branch in OnJobReply; the lamps change with the next data
    // reply.
    m_link.Post(this, QStringLiteral("NUVM_AD_STATUS_RESET"), {QStringLiteral("SAIOC%1").arg(m_nModule)});
  });
  grid->addWidget(status, 1, 0);
  // A taller neighbouring page leaves room below the groups, not inside them.
  grid->setRowStretch(2, 1);
}

void CWxpAioAD::StartReading() {
  m_link.Post(this, ReadingJob(), AnalogInputTypeCommands(m_nModule));
}

void CWxpAioAD::PostPoll() {
  m_link.Post(this, PollJob(), AnalogInputDataCommands(m_nModule));
}

void CWxpAioAD::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("NUVM_AD_TYP")) {
    // c is both the channel and the place of its answer, since value 0 of a reply is the job name.
    // The arrays start at 0, hence i.
    for (int c = 1; c <= 4; ++c) {
      const std::size_t i = std::size_t(c - 1);
      m_anChannelType[i] = typeOrUnknown(AnswerAt(reply, c));
      const BarRange range = AnalogInputRange(m_anChannelType[i]);
      m_bars[i]->SetRange(range.low, range.high);
    }
    StartPolling();
  } else if (job == QStringLiteral("NUVM_AD_DATA")) {
    for (int c = 1; c <= 4; ++c) {
      const std::size_t i = std::size_t(c - 1);
      const QString answer = AnswerAt(reply, c);
      const int value = DecimalInt(answer);
      m_bars[i]->SetPos(value);
      // In increments the answer's own text is shown. Volts or mA need the channel type, which is
      // why the types are read before the first poll.
      m_values[i]->setText(m_volts->isChecked() ? AnalogInputText(value, m_anChannelType[i]) : answer);
    }
    // The four channel values come first, the fault state is the fifth answer.
    showFaults(m_dacFail, m_isoFail, AnswerAt(reply, 5));
    // Without this call the poll would wait on for its answer.
    m_poll.OnReply();
  }
}

// ---------------------------------------------------------------------------
// D/A page

CWxpAioDA::CWxpAioDA(PanelLink& link, CWxpAioMain& host) : CAioPage(link, host, kDaStatusPollMs) {
  setObjectName(QStringLiteral("208"));
  auto* grid = new QGridLayout(this);
  auto* data = named(new QGroupBox(QStringLiteral("D/A Wandler Wertvorgabe"), this), 1904);
  auto* dataGrid = new QGridLayout(data);
  for (int c = 1; c <= 4; ++c) {
    const std::size_t i = std::size_t(c - 1);
    dataGrid->addWidget(label(data, 1904 + c, kanal(c)), 2 * c, 0);
    m_sliders[i] = slider(data, 1870 + c, Qt::Horizontal, kanal(c));
    // The full 16 bit range stands only until the first reading sets the range of the channel's
    // type.
    m_sliders[i]->setRange(0, 65535);
    m_sliders[i]->setTickInterval(8192);
    m_sliders[i]->setTickPosition(QSlider::TicksBelow);
    m_sliders[i]->setToolTip(QStringLiteral("0"));
    // Movement only rewrites the text and the tip. Sending is left to the SettledSlider below, so
    // a drag gives one command at its end instead of one for each step.
    connect(m_sliders[i], &QSlider::valueChanged, this, [this, c] { writeValue(c); });
    m_outputs[i] = platform::ReadValue(m_sliders[i]);
    m_settles[i] = std::make_unique<SettledSlider>(m_sliders[i], [this, c] { SendOutput(c); });
    dataGrid->addWidget(m_sliders[i], 2 * c, 1, 1, 5);
    m_values[i] = edit(data, 1874 + c, kanal(c), true);
    dataGrid->addWidget(m_values[i], 2 * c, 6);
    // Placeholders until writeScales knows the channel types. Each channel has five labels:
    // channel 2, label 3 has the id 1881 + 5 + 3 = 1889, and the last one, 1900, ends right below
    // the lamps.
    static constexpr std::array<const char*, 5> kTemplate = {"0", "16384", "32768", "49152", "65535"};
    for (int k = 0; k < 5; ++k) {
      m_scales[i][std::size_t(k)] = label(data, 1881 + 5 * (c - 1) + k, QLatin1String(kTemplate[std::size_t(k)]));
      dataGrid->addWidget(m_scales[i][std::size_t(k)], 2 * c + 1, 1 + k);
    }
  }
  dataGrid->addWidget(label(data, 1909, QStringLiteral("Anzeige Einstellung:")), 10, 0);
  m_increments = radio(data, 1879, QStringLiteral("Inkremente"));
  m_volts = radio(data, 1880, QStringLiteral("Volt / mA"));
  m_volts->setChecked(true);
  // Connected to clicked, not toggled: SetVoltsMode calls setChecked itself, which emits toggled
  // but not clicked, so it cannot call itself again.
  connect(m_increments, &QRadioButton::clicked, this, [this] { SetVoltsMode(false); });
  connect(m_volts, &QRadioButton::clicked, this, [this] { SetVoltsMode(true); });
  dataGrid->addWidget(m_increments, 10, 1, 1, 2);
  dataGrid->addWidget(m_volts, 10, 3, 1, 2);
  grid->addWidget(data, 0, 0);
  auto* status = named(new QGroupBox(QStringLiteral("D/A Wandler Status"), this), 1910);
  auto* statusGrid = new QGridLayout(status);
  addFaultLamps(status, statusGrid, 0, 1901, m_dacFail, m_isoFail, 1903, [this] {
    m_link.Post(this, QStringLiteral("NUVM_DA_STATUS_RESET"), {QStringLiteral("SAIOC%1").arg(m_nModule)});
  });
  grid->addWidget(status, 1, 0);
  grid->setRowStretch(2, 1);  // room to spare below the groups
}

void CWxpAioDA::StartReading() {
  m_link.Post(this, ReadingJob(), AnalogOutputDataCommands(m_nModule));
}

// Asks for the fault state only. The outputs are read when the page is shown, so a poll cannot
// move a slider under the user's hand.
void CWxpAioDA::PostPoll() {
  m_link.Post(this, PollJob(), {QStringLiteral("SAIO%1").arg(m_nModule)});
}

void CWxpAioDA::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("NUVM_DA_DATA")) {
    for (int c = 1; c <= 4; ++c) {
      const std::size_t i = std::size_t(c - 1);
      // The four values come before the four types: channel 2 has its value in answer 2 and its
      // type in answer 6.
      m_anChannelType[i] = typeOrUnknown(AnswerAt(reply, c + 4));
      const BarRange range = AnalogOutputRange(m_anChannelType[i]);
      // A new range can make QSlider move its value and emit valueChanged. Blocked, this does not
      // run writeValue while range and value do not match yet.
      const QSignalBlocker quiet(m_sliders[i]);
      // A value outside the channel's range is shown as read, never moved
      // into it and sent back so.
      m_outputs[i].SetRange(range.low, range.high);
      // An answer that is no number leaves the slider where it is, but marked as unread.
      if (const std::optional<int> value = ReadNumberAt(reply, reply.m_answerStatus, c)) m_outputs[i].ShowRead(*value);
      else m_outputs[i].ShowUnread(m_outputs[i].Position());
      m_values[i]->setText(AnswerAt(reply, c));
    }
    // Waits for the whole loop, because it draws the scales of all four channels from their types.
    writeScales();
    StartPolling();
  } else if (job == QStringLiteral("NUVM_DA_STATUS")) {
    showFaults(m_dacFail, m_isoFail, AnswerAt(reply, 1));
    m_poll.OnReply();
  }
}

// The output the user set goes out; one read is on the module already.
void CWxpAioDA::SendOutput(int c) {
  platform::ReadValue& output = m_outputs[std::size_t(c - 1)];
  // SettledSlider also reports a handle let go without a move, so an unchanged output has to be
  // sorted out here.
  if (!output.UserChanged() || m_link.IsClosing()) return;
  const int value = output.Position();
  // An output the line refused (a transfer runs) goes back to what the
  // module holds.
  if (m_link.Post(this, QStringLiteral("NUVM_DA_SET"), {AnalogOutputSetCommand(m_nModule, c, value)}))
    output.Wrote(value);
  else
    output.Restore();
}

// The button is checked first because writeScales and writeValue take the mode from m_volts. For a
// click that changes nothing; it matters when the program calls this.
void CWxpAioDA::SetVoltsMode(bool volts) {
  (volts ? m_volts : m_increments)->setChecked(true);
  writeScales();
  for (int c = 1; c <= 4; ++c) writeValue(c);
}

void CWxpAioDA::writeScales() {
  for (std::size_t i = 0; i < 4; ++i) {
    const auto labels = AnalogOutputScaleLabels(m_anChannelType[i], m_volts->isChecked());
    for (std::size_t k = 0; k < 5; ++k) m_scales[i][k]->setText(labels[k]);
  }
}

// Works from the slider's position and sends nothing, so it serves a move and a change of the
// display mode alike.
void CWxpAioDA::writeValue(int c) {
  const std::size_t i = std::size_t(c - 1);
  const QString value = AnalogOutputText(m_sliders[i]->value(), m_anChannelType[i], m_volts->isChecked());
  m_values[i]->setText(value);
  m_sliders[i]->setToolTip(value);
}

// ---------------------------------------------------------------------------
// Settings page

CWxpAioSettings::CWxpAioSettings(PanelLink& link, CWxpAioMain& host, shell::AnalogModuleType type)
    : CAioPage(link, host, 0) {
  setObjectName(QStringLiteral("209"));
  auto* layout = new QVBoxLayout(this);
  static constexpr std::array<const char*, 3> kTypes = {"Unipolar Spannung", "Bipolar Spannung",
                                                        "Unipolar Strom 0..20mA"};
  for (const bool inputs : {true, false}) {
    // Both groups number alike from their first id. For A/D the radio buttons take 1830 to 1841
    // (channel 3, type 1 is 1830 + 6 + 1 = 1837), Apply 1842, the box 1843 and the channel labels
    // 1844 to 1847; D/A starts at 1848.
    const int first = inputs ? 1830 : 1848;
    auto* group = named(new QGroupBox(inputs ? QStringLiteral("A/D Settings") : QStringLiteral("D/A Settings"), this),
                        inputs ? 1843 : 1861);
    auto* grid = new QGridLayout(group);
    for (int c = 1; c <= 4; ++c) {
      // All twelve radio buttons of a box share one parent, and by themselves only one of them
      // could be checked. A button group for each channel gives every channel its own choice.
      auto* buttons = new QButtonGroup(group);
      // Places 0 to 3 are the inputs, 4 to 7 the outputs. OnJobReply and Apply count on this
      // order.
      m_groups[std::size_t((inputs ? 0 : 4) + c - 1)] = buttons;
      grid->addWidget(label(group, first + 14 + c - 1, QStringLiteral("Kanal %1:").arg(c)), 0, c);
      for (int t = 0; t < 3; ++t) {
        QRadioButton* r = radio(group, first + 3 * (c - 1) + t, QLatin1String(kTypes[std::size_t(t)]));
        // Only the rightmost column keeps its captions, which then serve for the whole row.
        if (c < 4) r->setText(QString());
        // The id in the group is the type's number itself; reading and applying use it without a
        // table.
        buttons->addButton(r, t);
        grid->addWidget(r, t + 1, c);
      }
    }
    QPushButton* apply = button(group, inputs ? 1842 : 1860,
                                inputs ? QStringLiteral("Übernehmen A/D Einstellungen")
                                       : QStringLiteral("Übernehmen D/A Einstellungen"));
    connect(apply, &QPushButton::clicked, this, [this, inputs] { Apply(inputs); });
    grid->addWidget(apply, 4, 0, 1, 5);
    // The box that does not fit the module is hidden, not left out, so all eight groups exist when
    // a reply is spread over them.
    group->setVisible(inputs ? type != shell::AnalogModuleType::Qeh : type != shell::AnalogModuleType::Joz);
    layout->addWidget(group);
  }
  // A taller neighbouring page leaves room below the groups, not inside them.
  layout->addStretch(1);
}

QRadioButton* CWxpAioSettings::TypeButton(bool analogInputs, int c, int t) const {
  // Repeats the id arithmetic of the constructor; the two have to change together.
  return control<QRadioButton>(this, (analogInputs ? 1830 : 1848) + 3 * (c - 1) + t);
}

void CWxpAioSettings::StartReading() {
  m_link.Post(this, ReadingJob(), ChannelTypeQueries(m_nModule));
}

void CWxpAioSettings::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  // Replies to AD_SET and DA_SET end here as well: the selection already shows what was sent.
  if (reply.value(0) != QStringLiteral("NUVM_SETTINGS")) return;
  for (int g = 0; g < 8; ++g) {
    QButtonGroup* group = m_groups[std::size_t(g)];
    const std::optional<int> type = ChannelTypeOf(AnswerAt(reply, g + 1));
    // A type the page does not know leaves the group without a selection.
    group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off
    // during this loop. Otherwise an old selection would survive an unknown type.
    for (QAbstractButton* b : group->buttons()) b->setChecked(type && group->id(b) == *type);
    group->setExclusive(true);
  }
}

void CWxpAioSettings::Apply(bool analogInputs) {
  std::array<int, 4> types{};
  for (int c = 0; c < 4; ++c) {
    // checkedId gives -1 for a channel without a selection, which happens after an unknown type
    // was read. One such channel stops the whole command, so four types go out or none.
    const int id = m_groups[std::size_t((analogInputs ? 0 : 4) + c)]->checkedId();
    if (id < 0) {
      platform::AfxMessageBox(19509, platform::MB_OK | platform::MB_ICONWARNING);
      return;
    }
    types[std::size_t(c)] = id;
  }
  m_link.Post(this, analogInputs ? QStringLiteral("AD_SET") : QStringLiteral("DA_SET"),
              ChannelTypeSetCommands(analogInputs, m_nModule, types));
}

// ---------------------------------------------------------------------------
// Sampling memory

CWxpAioFiFo::CWxpAioFiFo(PanelLink& link, CWxpAioMain& host) : CAioPage(link, host, 0) {
  setObjectName(QStringLiteral("210"));
  auto* grid = new QGridLayout(this);
  m_display = new CDisplayView(this);
  m_display->setObjectName(QStringLiteral("1956"));
  m_display->setMinimumSize(400, 200);
  m_display->m_engine.Attach(m_display, nullptr);
  m_display->m_engine.m_nMode = 0;
  grid->addWidget(m_display, 0, 0, 1, 6);
  for (int c = 1; c <= 4; ++c) {
    // The radio buttons take 1959 to 1962; 1958 itself belongs to the fill level field.
    m_channels[std::size_t(c - 1)] = radio(this, 1958 + c, QStringLiteral("Channel %1").arg(c));
    grid->addWidget(m_channels[std::size_t(c - 1)], 1, c - 1);
  }
  m_channels[0]->setChecked(true);
  m_comboInterval = named(new QComboBox(this), 1963);
  m_comboInterval->setAccessibleName(QStringLiteral("Interval"));
  for (int i = 0; i < kIntervalEntries; ++i) m_comboInterval->addItem(IntervalText(i));
  // No interval is selected until the first reading names one, and Start refuses to run without
  // it.
  m_comboInterval->setCurrentIndex(-1);
  grid->addWidget(m_comboInterval, 2, 0, 1, 2);
  m_btnRead = button(this, 1964, QStringLiteral("Read"));
  m_btnStop = button(this, 1965, QStringLiteral("Stop"));
  m_btnStart = button(this, 1966, QStringLiteral("Start"));
  m_btnSave = button(this, 1969, QStringLiteral("Save"));
  m_btnSave->setEnabled(false);
  connect(m_btnStart, &QPushButton::clicked, this, &CWxpAioFiFo::Start);
  connect(m_btnStop, &QPushButton::clicked, this, &CWxpAioFiFo::Stop);
  connect(m_btnRead, &QPushButton::clicked, this, &CWxpAioFiFo::Read);
  connect(m_btnSave, &QPushButton::clicked, this, &CWxpAioFiFo::Save);
  grid->addWidget(m_btnStart, 2, 2);
  grid->addWidget(m_btnStop, 2, 3);
  grid->addWidget(m_btnRead, 2, 4);
  grid->addWidget(m_btnSave, 2, 5);
  grid->addWidget(label(this, 1967, QStringLiteral("Memory:")), 3, 0);
  m_barFill = progressBar(this, 1968, 10);
  m_barFill->SetActiveColor(0xFFAA00);
  m_barFill->SetBlockColor(0x640000);
  m_barFill->SetRange(0, 100);
  grid->addWidget(m_barFill, 3, 1, 1, 3);
  m_fill = edit(this, 1958, QStringLiteral("Memory"), true);
  grid->addWidget(m_fill, 3, 4);
  m_status = label(this, kReadStatus, QString());
  m_status->setWordWrap(true);
  grid->addWidget(m_status, 4, 0, 1, 6);
}

int CWxpAioFiFo::selectedChannel() const {
  for (int c = 1; c <= 4; ++c) {
    if (m_channels[std::size_t(c - 1)]->isChecked()) return c;
  }
  // Keeps the result within 1 to 4, as callers use it less one as an index.
  return 1;
}

// Out of range numbers go to the nearest channel: 0 selects channel 1, 9 selects channel 4.
void CWxpAioFiFo::SelectChannel(int c) { m_channels[std::size_t(std::clamp(c, 1, 4) - 1)]->setChecked(true); }

void CWxpAioFiFo::enableButtons(bool start, bool stop, bool read, bool save) {
  m_btnStart->setEnabled(start);
  m_btnStop->setEnabled(stop);
  m_btnRead->setEnabled(read);
  m_btnSave->setEnabled(save);
}

void CWxpAioFiFo::StartReading() {
  m_link.Post(this, ReadingJob(), {SampleTypeCommand(m_nModule)});
}

void CWxpAioFiFo::PostPoll() {
  // Start greys Save, and the next poll brings it back if samples of an earlier read are still
  // held. They are dropped only when a new read begins.
  if (!m_astrSamples.isEmpty() && !m_btnSave->isEnabled()) m_btnSave->setEnabled(true);
  m_link.Post(this, PollJob(), {SampleQueryCommand(m_nModule)});
}

void CWxpAioFiFo::Start() {
  const int index = m_comboInterval->currentIndex();
  if (index < 0) {
    platform::AfxMessageBox(19510, platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  // Start stays grey while the memory records; Stop or the end of a read enables it again.
  m_btnStart->setEnabled(false);
  m_btnSave->setEnabled(false);
  // Kept because the user may select another channel while this one records; Stop and Read go by
  // the recorded one.
  m_nRecordChannel = selectedChannel();
  m_link.Post(this, QStringLiteral("NUVM_FIFO_START"), {SampleStartCommand(m_nModule, IntervalCode(index), m_nRecordChannel)});
}

void CWxpAioFiFo::Stop() {
  // The reply to the stop starts a read of its own, so a full memory seen by the poll must not
  // start another.
  m_bAutoRead = false;
  // While a read runs the buttons stay off until endRead enables them.
  if (!m_bReading) enableButtons(true, true, true, true);
  m_link.Post(this, QStringLiteral("NUVM_FIFO_STOP"), {SampleStopCommand(m_nModule, m_nRecordChannel > 0 ? m_nRecordChannel : selectedChannel())});
}

void CWxpAioFiFo::Read() {
  if (m_bReading) return;  // one read at a time
  // The plot scales by the channel the memory recorded, not by the one
  // selected when the read ends.
  m_nPlotChannel = m_nRecordChannel > 0 ? m_nRecordChannel : selectedChannel();
  m_astrSamples.clear();
  m_status->clear();
  enableButtons(false, false, false, false);
  // Set before the first job is posted, as the replies of the read are taken only while it is set.
  m_bReading = true;
  m_nBlock = 1;
  m_link.Post(this, QStringLiteral("NUVM_FIFO_GETCYCLE"), {SampleQueryCommand(m_nModule)});
}

// Asks for the one block m_nBlock names. OnJobReply posts the next when it has arrived, so a read
// never has two blocks under way.
void CWxpAioFiFo::postBlock() {
  m_link.Post(this, QStringLiteral("NUVM_FIFO_GETBLOCK"), {SampleBlockCommand(m_nModule, m_nBlock)});
}

// Also ends a read of an empty memory or one cut short by a stop, so it plots whatever was
// collected, even nothing. m_nPlotChannel is set by Read, which has to come first.
void CWxpAioFiFo::endRead() {
  const SamplePlot plot = SamplePlotFor(m_astrSamples, m_anChannelType[std::size_t(m_nPlotChannel - 1)]);
  m_display->m_engine.m_aSamples = plot.values;
  m_display->m_engine.m_nFullScale = plot.fullScale;
  m_display->update();
  m_bReading = false;
  enableButtons(true, true, true, true);
}

// A stop of any panel on the line ended, cut or held a step of the read:
// the read ends there, with what it has read, and says so; the fill poll
// (held while a read runs) polls on. Read asks the memory from its start
// again.
void CWxpAioFiFo::ResumeAfterStop(const comlink::JobReply& reply) {
  const QString job = reply.value(0);
  // Without a read running, a stop has nothing to end here and the base page decides.
  if (m_bReading && (job == QStringLiteral("NUVM_FIFO_GETCYCLE") || job == QStringLiteral("NUVM_FIFO_GETBLOCK"))) {
    endRead();
    m_status->setText(platform::LoadResString(kReadEndedByStop));
    return;
  }
  CAioPage::ResumeAfterStop(reply);
}

void CWxpAioFiFo::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  const QString answer = AnswerAt(reply, 1);
  if (job == QStringLiteral("NUVM_FIFO_TYP")) {
    // One answer holds five fields: the types of channels 1 to 4, then the interval. A field that
    // is absent comes back from value() as a default one instead of failing.
    const QList<AnswerField> fields = SplitAnswerFields(answer);
    for (int c = 1; c <= 4; ++c) {
      m_anChannelType[std::size_t(c - 1)] = typeOrUnknown(fields.value(c - 1).text);
    }
    // An interval that is not in the list leaves the selection as it was.
    if (const std::optional<int> index = IntervalIndex(DecimalInt(fields.value(4).text))) {
      m_comboInterval->setCurrentIndex(*index);
    }
    StartPolling();
  } else if (job == QStringLiteral("NUVM_FIFO_GETMEM")) {
    if (m_bAutoRead && answer == QStringLiteral("8192")) {
      // Cleared before the read starts: the memory can go on reporting 8192, and each further poll
      // would start a read again.
      m_bAutoRead = false;
      Read();
    }
    const int percent = FillPercent(DecimalInt(answer));
    m_barFill->SetPos(percent);
    m_fill->setText(QStringLiteral("%1%").arg(percent));
    // Called also when Read has just begun, so that the poll counts this job as answered.
    m_poll.OnReply();
  } else if (job == QStringLiteral("NUVM_FIFO_START")) {
    // Armed only by the reply, so a fill level reported before the start was answered cannot set
    // off a read.
    m_bAutoRead = true;
  } else if (job == QStringLiteral("NUVM_FIFO_STOP")) {
    // Does nothing if a read is already running, since Read returns at once then.
    Read();
  } else if (job == QStringLiteral("NUVM_FIFO_GETCYCLE") && m_bReading) {
    // The samples are counted first to know how many blocks to ask for. A reply that comes after
    // the read has ended fails the m_bReading test and is dropped.
    m_nBlocks = BlocksFor(DecimalInt(answer));
    if (m_nBlocks == 0) endRead();  // an empty memory: nothing to ask
    else postBlock();
  } else if (job == QStringLiteral("NUVM_FIFO_GETBLOCK") && m_bReading) {
    for (const QString& sample : SampleBlockFields(answer)) {
      // Fields beyond the memory's size are dropped, so a last block that is longer than needed
      // adds nothing.
      if (m_astrSamples.size() < kSampleMemory) m_astrSamples << sample;
    }
    // Blocks count from 1: with three blocks the replies to 1 and 2 post the next, and the reply
    // to 3 ends the read.
    if (m_nBlock >= m_nBlocks) {
      endRead();
    } else {
      ++m_nBlock;
      postBlock();
    }
  }
}

void CWxpAioFiFo::Save() {
  const QString path = TextFilePath(platform::ChooseFileToSave(
      this, QStringLiteral("Save"), QStringLiteral(".txt"), QStringLiteral("ADSave1.txt"), QStringLiteral("Textfiles (*.txt)")));
  // Without a path nothing is written and no message appears.
  if (path.isEmpty()) return;
  // Writes the samples as they were read, not the values scaled for the plot.
  if (!platform::saveFileAtomically(path, SampleFileBytes(m_astrSamples))) {
    platform::AfxMessageBox(10950, platform::MB_OK | platform::MB_ICONERROR);
  }
}

}  // namespace panels
