/*
 * Edits three slider values, a step resolution and a delay for each axis in a tabbed dialog. A
 * page reads its values whenever its tab is activated; OK or Apply waits for pending reads, then
 * the pages with something to write post their commands and the sheet counts the answers. Only
 * when all of these succeeded does OK post a save job, whose acknowledgement closes the sheet.
 * StageSheetFlow keeps the page states, the pending confirm and the write count, while the pages
 * and the sheet share one PanelLink.
 */
#include "panels/EndstufenSettings.h"

#include "DevicePanelSupport.h"
#include "PanelControls.h"
#include "panels/PanelTextsStatus.h"
#include "platform/UserDialogs.h"
#include "shell/ShellIds.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace panels {

using namespace controls;

// ---------------------------------------------------------------------------
// Flow

bool StageSheetFlow::ReadsPending() const {
  return std::find(m_pages.begin(), m_pages.end(), Page::Reading) != m_pages.end();
}

// The confirm is recorded even when the result is false; PageReadDone then picks it up after the
// last read. True tells the caller to start the writes now.
bool StageSheetFlow::RequestConfirm(Confirm confirm) {
  m_confirm = confirm;
  return !ReadsPending() && !WritesRunning();
}

// Picks the pages in state Applied that have something to write; without a callback every applied
// page counts. With pages 0 and 2 applied and page 1 not, it returns {0, 2} and sets both counters
// to 2. m_written therefore counts the writes handed out, not those acknowledged.
std::vector<int> StageSheetFlow::StartWrites(const std::function<bool(int)>& hasWrites) {
  std::vector<int> pages;
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i] == Page::Applied && (!hasWrites || hasWrites(int(i)))) pages.push_back(int(i));
  }
  m_writesLeft = int(pages.size());
  m_written = m_writesLeft;
  m_allWritten = true;
  return pages;
}

// Returns true once per batch, at its last answer: with two writes the first call leaves 1 and
// returns false, the second returns true. One failure marks the whole batch, and an answer with no
// write left changes nothing.
bool StageSheetFlow::WriteDone(int page, bool ok) {
  (void)page;
  if (m_writesLeft <= 0) return false;
  if (!ok) m_allWritten = false;
  return --m_writesLeft == 0;
}

// ---------------------------------------------------------------------------
// Page

namespace {
constexpr std::array<int, 3> kSliders = {1138, 1139, 1140};
constexpr int kSpinStep = 1145, kEditStep = 1146, kSpinDelay = 1148, kEditDelay = 1149;
}  // namespace

CEndstufenSettings::CEndstufenSettings(CEndstufenSheet& sheet, int index, PanelLink& link)
    : m_sheet(sheet), m_index(index), m_link(link) {
  setObjectName(QStringLiteral("114"));
  m_strAxis = QString::number(index + 1);
  // The controls come first, because the ranges and texts are applied to widgets and values that
  // buildControls creates.
  buildControls();
  setRanges();
  setTexts();
}

void CEndstufenSettings::buildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* currents = named(new QGroupBox(this), 1137);
  auto* grid = new QGridLayout(currents);
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(label(currents, 1141 + i, QString()), i, 0);
    QSlider* s = slider(currents, kSliders[std::size_t(i)], Qt::Horizontal, QString());
    s->setTickPosition(QSlider::TicksBelow);
    s->setToolTip(QStringLiteral("0"));
    // The tip is worked out at each move from the current m_bSmallStage, so it follows the stage
    // type once the controller has reported it.
    connect(s, &QSlider::valueChanged, this, [this, s](int position) {
      s->setToolTip(StageTipText(support::ControllerType(), m_bSmallStage, position));
      changed();
    });
    m_sliders[std::size_t(i)] = s;
    auto* cell = new QWidget(currents);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(s);
    // The row stays empty here; setRanges fills it, since the labels depend on the controller
    // family and the stage type.
    auto* scale = new QHBoxLayout;
    m_scales[std::size_t(i)] = scale;
    column->addLayout(scale);
    grid->addWidget(cell, i, 1);
  }
  layout->addWidget(currents);
  auto* steps = named(new QGroupBox(this), 1144);
  auto* stepsGrid = new QGridLayout(steps);
  stepsGrid->addWidget(label(steps, 1147, QString()), 0, 0);
  m_spinStep = named(new QSpinBox(steps), kSpinStep);
  m_editStep = edit(steps, kEditStep, QStringLiteral("Step resolution"), true);
  stepsGrid->addWidget(m_spinStep, 0, 1);
  stepsGrid->addWidget(m_editStep, 0, 2);
  stepsGrid->addWidget(label(steps, 1150, QString()), 1, 0);
  m_spinDelay = named(new QSpinBox(steps), kSpinDelay);
  m_spinDelay->setRange(0, 2000);
  m_editDelay = edit(steps, kEditDelay, QStringLiteral("Delay time"), true);
  stepsGrid->addWidget(m_spinDelay, 1, 1);
  stepsGrid->addWidget(m_editDelay, 1, 2);
  layout->addWidget(steps);
  for (QSpinBox* spin : {m_spinStep, m_spinDelay}) {
    connect(spin, &QSpinBox::valueChanged, this, [this] {
      updateTexts();
      changed();
    });
  }
  // The order of m_values is fixed: 0 to 2 are the sliders, 3 the step resolution, 4 the delay.
  // showValues and Values go by index, so it has to match the order in StageValues.
  for (std::size_t i = 0; i < m_sliders.size(); ++i) m_values[i] = platform::ReadValue(m_sliders[i]);
  m_values[3] = platform::ReadValue(m_spinStep);
  m_values[4] = platform::ReadValue(m_spinDelay);
  updateTexts();
}

// The ranges never move a value shown: one read outside them stays as read.
void CEndstufenSettings::setRanges() {
  const std::optional<StageScale> scale = StageScaleOf(support::ControllerType(), m_bSmallStage);
  // Without a known scale the present ranges and labels stay as they are.
  if (!scale) return;
  for (std::size_t i = 0; i < m_sliders.size(); ++i) {
    m_values[i].SetRange(0, scale->sliderMax);
    m_sliders[i]->setTickInterval(scale->tick);
  }
  m_values[3].SetRange(0, scale->stepResolutionMax);
  m_values[4].SetRange(0, scale->delayMax);
  const QStringList labels = StageScaleLabels(support::ControllerType(), m_bSmallStage);
  for (QHBoxLayout* row : m_scales) {
    // setRanges runs again when the stage type arrives, so the old labels have to go first. takeAt
    // hands over the item but does not delete its widget; for a stretch that widget is null, and
    // deleting null does nothing.
    while (QLayoutItem* item = row->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    for (qsizetype k = 0; k < labels.size(); ++k) {
      // Stretches go only between labels, so the first sits at the left end of the slider and the
      // last at the right.
      if (k > 0) row->addStretch();
      row->addWidget(new QLabel(labels[k]));
    }
  }
}

void CEndstufenSettings::setTexts() {
  static const std::pair<int, unsigned> kTexts[] = {{1137, IDS_CURRENT_SETTING}, {1141, 10430}, {1142, 10431},
                                                    {1143, 10432}, {1144, 10433}, {1147, 10434}, {1150, 10435}};
  support::ApplyTexts(this, kTexts);
  // The table covers only the captions, so the sliders take their accessible names here from the
  // same strings: slider 1139 gets 10431, the text of label 1142.
  for (std::size_t i = 0; i < m_sliders.size(); ++i) m_sliders[i]->setAccessibleName(platform::LoadResString(10430 + unsigned(i)));
  m_spinStep->setAccessibleName(platform::LoadResString(10434));
  m_spinDelay->setAccessibleName(platform::LoadResString(10435));
}

void CEndstufenSettings::updateTexts() {
  m_editStep->setText(StageStepResolutionText(support::ControllerType(), m_spinStep->value(), m_editStep->text(),
                                              platform::LoadResString(10457)));
  m_editDelay->setText(StageDelayText(m_spinDelay->value()));
}

// Reports only changes made by the user: nothing before the first read has been shown, and nothing
// while a read is being put into the controls.
void CEndstufenSettings::changed() {
  if (m_bValuesShown && !m_bApplyingRead) Q_EMIT modified();
}

// The stage type is asked once, on the first activation, and ahead of the data; page index 0 sends
// 1P48R. The values are read again at each activation.
void CEndstufenSettings::OnSetActive() {
  if (!m_bInitialised) {
    m_bInitialised = true;
    m_link.Post(this, QStringLiteral("GET_STRG_TYPE"), {m_strAxis + QStringLiteral("P48R")});
  }
  m_link.Post(this, QStringLiteral("CUR_READ_DATA"), StageReadCommands(m_strAxis));
}

StageValues CEndstufenSettings::Values() const {
  StageValues values;
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = m_values[i].ToWrite();
  return values;
}

void CEndstufenSettings::OnApply() {
  m_link.Post(this, QStringLiteral("CUR_SET_DATA"), StageWriteCommands(m_strAxis, Values()));
}

// A value that was not read shows position 0 and goes back only once the
// user sets it.
void CEndstufenSettings::showValues(const StageValues& values) {
  m_bApplyingRead = true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i]) m_values[i].ShowRead(*values[i]);
    else m_values[i].ShowUnread(0);
  }
  // Called directly, because a spin box emits no valueChanged when the value read equals the one
  // it already shows.
  updateTexts();
  m_bApplyingRead = false;
  m_bValuesShown = true;
}

void CEndstufenSettings::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("GET_STRG_TYPE")) {
    // Any answer other than 1 selects the normal stage. The ranges and scale labels depend on this
    // flag, so they are rebuilt right after it.
    m_bSmallStage = AnswerAt(reply, 1) == QStringLiteral("1");
    setRanges();
    setTexts();
    update();
  } else if (job == QStringLiteral("CUR_READ_DATA")) {
    showValues(DecodeStageRead(reply, reply.m_answerStatus));
    // Reported only after the values are shown: this call can start waiting writes at once, and
    // they take what the page then holds.
    m_sheet.PageReadDone(m_index, true);
  } else if (job == QStringLiteral("CUR_SET_DATA")) {
    // A write counts as done only if the job was acknowledged and none of its single commands was
    // refused; a negative index means no refusal.
    m_sheet.PageWriteDone(m_index, status == comlink::JOB_STATUS_ACK && reply.FirstRefusedAnswer() < 0);
  }
}

// ---------------------------------------------------------------------------
// Sheet

CEndstufenSheet::CEndstufenSheet(int reportedAxes, QWidget* parent, JobPoster& poster)
    : QDialog(parent),
      m_link(poster, LinkErrorPolicy::CancelDialog,
             [this] { QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection); }),
      m_flow(StageSheetPages(reportedAxes)) {
  setObjectName(QStringLiteral("CEndstufenSheet"));
  setWindowTitle(platform::LoadResString(10437));
  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget(this);
  const int pages = StageSheetPages(reportedAxes);
  for (int a = 0; a < pages; ++a) {
    // m_buttons is created only after this loop. The lambda can use it because modified is not
    // emitted before a page has shown a read, which needs the event loop.
    auto* page = new CEndstufenSettings(*this, a, m_link);
    connect(page, &CEndstufenSettings::modified, this,
            [this] { m_buttons->button(QDialogButtonBox::Apply)->setEnabled(true); });
    m_tabs->addTab(page, platform::LoadResString(10449 + unsigned(a)));
  }
  layout->addWidget(m_tabs);
  m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  m_buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
  layout->addWidget(m_buttons);
  // OK is wired to the button's click instead of to accept, because the sheet may close only after
  // the writes and the save have been answered.
  connect(m_buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &CEndstufenSheet::OnOk);
  connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &CEndstufenSheet::OnApplyNow);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &CEndstufenSheet::reject);
  // Connected after the tabs are added, since adding the first one already emits currentChanged.
  // The queued call below activates page 0 once the constructor is done.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { SelectPage(index); });
  m_link.OnClosing([this] { m_bCancelled = true; });
  // The first page is active when the sheet opens.
  QMetaObject::invokeMethod(this, [this] { SelectPage(0); }, Qt::QueuedConnection);
}

CEndstufenSheet::~CEndstufenSheet() = default;

int CEndstufenSheet::PageCount() const { return m_tabs->count(); }

CEndstufenSettings* CEndstufenSheet::Page(int index) const {
  return qobject_cast<CEndstufenSettings*>(m_tabs->widget(index));
}

void CEndstufenSheet::SelectPage(int index) {
  if (index < 0 || index >= PageCount() || m_link.IsClosing()) return;
  if (m_tabs->currentIndex() != index) {
    m_tabs->setCurrentIndex(index);  // comes back through currentChanged
    return;
  }
  // The flow hears of the activation before the read is posted, so its page state is in place when
  // the answer arrives.
  m_flow.Activated(index);
  Page(index)->OnSetActive();
}

void CEndstufenSheet::OnOk() { confirm(StageSheetFlow::Confirm::Ok); }

void CEndstufenSheet::OnApplyNow() { confirm(StageSheetFlow::Confirm::Apply); }

// A second OK or Apply is ignored while one is pending, so two batches of writes cannot overlap.
void CEndstufenSheet::confirm(StageSheetFlow::Confirm kind) {
  if (m_link.IsClosing() || m_flow.Pending() != StageSheetFlow::Confirm::None) return;
  setBusy(true);
  // A page whose read has not come in yet would write what it showed
  // before: the writes wait for every read.
  if (m_flow.RequestConfirm(kind)) startWrites();
}

void CEndstufenSheet::startWrites() {
  // The commands built here only show whether a page has anything to write; OnApply builds those
  // that are sent. The flow has its count before the first post.
  const std::vector<int> pages =
      m_flow.StartWrites([this](int page) { return !StageWriteCommands(QString(), Page(page)->Values()).isEmpty(); });
  if (pages.empty()) {
    finishConfirm();
    return;
  }
  for (int page : pages) Page(page)->OnApply();
}

// Starts a confirm that was waiting for reads, once the last of them is in. The check for running
// writes keeps a late read from starting a second batch.
void CEndstufenSheet::PageReadDone(int index, bool applied) {
  m_flow.ReadDone(index, applied);
  if (m_flow.Pending() != StageSheetFlow::Confirm::None && !m_flow.ReadsPending() && !m_flow.WritesRunning()) {
    startWrites();
  }
}

void CEndstufenSheet::PageWriteDone(int index, bool ok) {
  if (m_flow.WriteDone(index, ok)) finishConfirm();
}

// Ends a batch. After a failed write the sheet stays open with a message; with nothing written, OK
// just closes. A successful Apply ends without a save, while a successful OK goes on to the save
// job. The kind is fetched first because Finish ends the pending confirm.
void CEndstufenSheet::finishConfirm() {
  const bool ok = m_flow.Pending() == StageSheetFlow::Confirm::Ok;
  if (!m_flow.Save()) {
    m_flow.Finish();
    setBusy(false);
    if (m_flow.Written() > 0) {
      platform::AfxMessageBox(IDS_STAGE_WRITE_FAILED, platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
    } else if (ok) {
      accept();  // nothing was read, so nothing is written or stored
    }
    return;
  }
  if (!ok) {
    m_flow.Finish();
    setBusy(false);
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
    return;
  }
  // Stored in flash only when every page was written; the sheet closes on
  // the answer.
  m_link.Post(this, QStringLiteral("CUR_SAVE"), {QStringLiteral("SA")});
}

void CEndstufenSheet::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  if (reply.value(0) != QStringLiteral("CUR_SAVE")) return;
  m_flow.Finish();
  if (status != comlink::JOB_STATUS_ACK) {
    setBusy(false);
    platform::AfxMessageBox(IDS_STAGE_WRITE_FAILED, platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
    return;
  }
  accept();
}

// The link closes before the dialog does, so a tab change or confirm that still comes finds it
// closing and does nothing.
void CEndstufenSheet::reject() {
  m_link.Close();
  QDialog::reject();
}

// Leaving the busy state re-enables OK but not Apply, which comes back only with the next change
// on a page.
void CEndstufenSheet::setBusy(bool busy) {
  m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!busy);
  if (busy) m_buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
}

}  // namespace panels
