/*
 * Shows the main status of a module as a column of lamps, with a status reset, a choice of display
 * and a report saved as a text file. The opening job fetches the language and the display kind,
 * and its reply starts the poll that keeps the lamps current. A report runs beside the poll as a
 * chain of jobs: m_chain takes each reply and names the next job or ends the run, after which the
 * collected bytes are written to the path chosen at the start. OnJobReply sorts replies by job
 * name, so a name changed where a job is posted must be changed there too.
 */
#include "panels/ModulePanels.h"
#include "PanelControls.h"

#include "platform/AtomicFile.h"
#include "platform/FileDialogs.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QVBoxLayout>

namespace panels {

using namespace controls;

namespace {

constexpr int kFirstLamp = 1751, kFirstLabel = 1767;
constexpr int kStatusReset = 1783, kReport = 1784, kStatusGroup = 1785, kMoreGroup = 1786;
constexpr int kLanguage = 1787, kLanguageLabel = 1788, kDisplay = 2495, kDisplayLabel = 2496;
constexpr unsigned kFirstText = 10900, kDisplayText = 10926;
// Colours, ids and texts share one index. Entry 2 is a red lamp with id 1753, its label has id
// 1769 and its text is string 10902, so reordering one of them means reordering all.
constexpr std::array<LampColour, kMainStatusLamps> kColours = {
    LampColour::Green, LampColour::Yellow, LampColour::Red,    LampColour::Red, LampColour::Red,
    LampColour::Yellow, LampColour::Yellow, LampColour::Green, LampColour::Red, LampColour::Red,
    LampColour::Red,   LampColour::Red,    LampColour::Red};

QString text(unsigned id) { return platform::LoadResString(id).replace(QLatin1String("\r\n"), QLatin1String("\n")); }

// The chain names its jobs itself, so their replies are known by the shared prefix and not by one
// fixed name.
bool isReportJob(const QString& job) { return job.startsWith(QLatin1String("WXP_MAIN_STAT_SAVE_")); }

}  // namespace

CWXPMain::CWXPMain(JobPoster& poster)
    : CModuleView(poster),
      m_timers([this](int id) { if (id == ID_TIMER_MAIN_STATUS) m_poll.Tick(); }, this),
      m_poll(m_timers, ID_TIMER_MAIN_STATUS,
             {PollIntervalMs, [] { return !TransferBusy(); },
              [this] { m_link.Post(this, QStringLiteral("WXP_MAIN_STAT_TIMER"), {QStringLiteral("ST")}); }}) {
  setObjectName(QStringLiteral("163"));
  // The opening question is covered along with the poll's own job. Polling begins in the reply to
  // that question, so if it were lost and not asked again, the lamps would stay as they were
  // built.
  m_link.OnGaveWayToStop(ResumePolling(m_poll, QStringLiteral("WXP_MAIN_STAT_TIMER"), this, QStringLiteral("WXP_MAIN_STAT_INIT"),
                                        [this] { OnInitialUpdate(); }));
  auto* layout = new QVBoxLayout(this);
  auto* status = named(new QGroupBox(text(kFirstText + 18), this), kStatusGroup);
  auto* grid = new QGridLayout(status);
  for (int bit = 0; bit < kMainStatusLamps; ++bit) {
    auto* lamp = new CLamp(kColours[std::size_t(bit)], kFirstLamp + bit, status);
    lamp->setAccessibleName(text(kFirstText + unsigned(bit)));
    m_lamps[std::size_t(bit)] = lamp;
    grid->addWidget(lamp, bit, 0);
    grid->addWidget(label(status, kFirstLabel + bit, text(kFirstText + unsigned(bit))), bit, 1);
  }
  layout->addWidget(status);
  auto* more = named(new QGroupBox(text(kFirstText + 19), this), kMoreGroup);
  auto* moreGrid = new QGridLayout(more);
  QPushButton* reset = button(more, kStatusReset, text(kFirstText + 16));
  connect(reset, &QPushButton::clicked, this,
          [this] { m_link.Post(this, QStringLiteral("WXP_MAIN_STAT"), {QStringLiteral("STC")}); });
  m_report = button(more, kReport, text(kFirstText + 17));
  connect(m_report, &QPushButton::clicked, this, &CWXPMain::SaveReport);
  moreGrid->addWidget(reset, 0, 0);
  moreGrid->addWidget(m_report, 0, 1);
  moreGrid->addWidget(label(more, kLanguageLabel, text(kFirstText + 21)), 1, 0);
  m_language = edit(more, kLanguage, text(kFirstText + 21), true);
  // Stays in the field until the opening reply overwrites it, and remains there if that reply is a
  // NAK.
  m_language->setText(text(kFirstText + 20));
  // Base and text colour are set as a pair: a white base alone could leave light text on white
  // under a dark palette.
  QPalette white = m_language->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  m_language->setPalette(white);
  moreGrid->addWidget(m_language, 1, 1);
  m_comboDisplay = named(new QComboBox(more), kDisplay);
  m_comboDisplay->setAccessibleName(QStringLiteral("Display"));
  for (unsigned kind = 0; kind < 4; ++kind) m_comboDisplay->addItem(text(10922 + kind));
  // Adding the first entry to an empty combo box makes it the current one, so the choice is
  // cleared again after the loop.
  m_comboDisplay->setCurrentIndex(-1);
  // The activated signal comes from a choice by the user, not from setCurrentIndex, so the kind
  // shown from a reply is not sent back to the module as a command.
  connect(m_comboDisplay, &QComboBox::activated, this, [this](int index) {
    m_link.Post(this, QStringLiteral("WXP_MAIN_STAT_SETDISP"), {DisplayKindCommand(index)});
  });
  // The list is named beside it: before the first reply it shows no choice.
  QLabel* displayLabel = label(more, kDisplayLabel, text(kDisplayText));
  displayLabel->setBuddy(m_comboDisplay);
  moreGrid->addWidget(displayLabel, 2, 0);
  moreGrid->addWidget(m_comboDisplay, 2, 1);
  layout->addWidget(more);
  m_link.OnClosing([this] {
    m_poll.Stop();
    m_timers.KillAll();
  });
}

// The order of the two commands fixes where OnJobReply finds the answers: IPTR at position 1, TTR
// at position 2, with the job name at 0.
void CWXPMain::OnInitialUpdate() {
  m_link.Post(this, QStringLiteral("WXP_MAIN_STAT_INIT"), {QStringLiteral("IPTR"), QStringLiteral("TTR")});
}

void CWXPMain::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  if (job == QStringLiteral("WXP_MAIN_STAT_INIT")) {
    // A NAK leaves both fields as they are, yet the poll below still starts, since the lamps do
    // not depend on these answers.
    if (status != comlink::JOB_STATUS_NAK) {
      m_language->setText(AnswerAt(reply, 1));
      // An answer that names no known kind gives -1, which shows no choice.
      m_comboDisplay->setCurrentIndex(DisplayKindOf(AnswerAt(reply, 2)).value_or(-1));
    }
    m_poll.Start();
  } else if (job == QStringLiteral("WXP_MAIN_STAT_TIMER")) {
    const auto lamps = MainStatusLamps(DecimalValue(AnswerAt(reply, 1)));
    for (int bit = 0; bit < kMainStatusLamps; ++bit) m_lamps[std::size_t(bit)]->Show(lamps[std::size_t(bit)]);
    m_poll.OnReply();
  } else if (isReportJob(job) && m_chain.Running()) {
    // Reached during a run alone: a report reply that arrives after the end is dropped and cannot
    // end the chain twice.
    onReportReply(status, reply);
  }
}

// Settles the path before any job is posted, then posts the first job of the chain. The replies
// drive the rest through onReportReply.
void CWXPMain::SaveReport() {
  if (m_chain.Running()) return;
  const QString path = TextFilePath(platform::ChooseFileToSave(
      this, m_report->text(), QStringLiteral(".txt"), QStringLiteral("Version.txt"), QStringLiteral("Textfiles (*.txt)")));
  // Nothing has been changed up to here, so a cancelled dialog leaves the button enabled and the
  // chain at rest.
  if (path.isEmpty()) return;
  // Kept in a member because the file is written several replies later, in endReport.
  m_strReportPath = path;
  m_report->setEnabled(false);
  const StatusReportChain::Job job = m_chain.Start();
  m_link.Post(this, job.name, job.commands);
}

void CWXPMain::onReportReply(unsigned char status, const comlink::JobReply& reply) {
  StatusReportChain::Job next;
  // The next job is read for Continue alone; the other two outcomes end the run.
  switch (m_chain.OnReply(status, reply, QDate::currentDate(), next)) {
    case StatusReportChain::Outcome::Continue: m_link.Post(this, next.name, next.commands); return;
    case StatusReportChain::Outcome::Complete: endReport(); return;
    case StatusReportChain::Outcome::TooManyModules:
      // The run is ended before the message appears, so what was collected is already saved and
      // the button is usable again while the user reads it.
      endReport();
      platform::AfxMessageBox(platform::LoadResString(19507).arg(StatusReportChain::kMaxModules),
                              platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
      return;
  }
}

// Writes all that the chain has collected in one go. Both ways of ending come here, so a run
// stopped at the module limit leaves a file as well. The button is enabled before the write, so
// that after a failed one the user can start again with another path.
void CWXPMain::endReport() {
  m_report->setEnabled(true);
  QString error;
  if (!platform::saveFileAtomically(m_strReportPath, m_chain.Bytes(), &error)) {
    platform::AfxMessageBox(platform::LoadResString(19506).arg(error),
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  }
}

}  // namespace panels
