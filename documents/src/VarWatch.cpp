/*
 * Shows a modeless table in which the user enters variable names and reads back their values and
 * status from the controller. One cycle asks for the rows one after another: each reply fills its
 * row and posts the query for the next, until an empty query past the last row ends the cycle. A
 * cycle starts from a timer in periodic mode or from a halt in the other mode. The flag
 * m_bCycleRunning keeps two cycles from overlapping, so each path on which no further reply will
 * come has to clear it.
 */
#include "documents/VarWatch.h"

#include "grid/GridCtrl.h"
#include "link/ComThread.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/WindowTimers.h"
#include "platform/docview/MdiFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace documents {
namespace {

constexpr unsigned IDS_VARIABLE = 10461;
constexpr unsigned IDS_VALUE = 10462;
constexpr unsigned IDS_STATUS = 10463;
constexpr unsigned IDS_READ_VARIABLES = 10464;
constexpr unsigned IDS_PERIODIC = 10465;
constexpr unsigned IDS_WATCH_CAPTION = 19962;
constexpr unsigned IDS_ON_HALT = 19963;
constexpr unsigned IDS_HEX = 19964;
constexpr int kGridId = 100;
constexpr int kControlsWidth = 113;
constexpr int kDefaultPollMs = 500;
const QString kJobName = QStringLiteral("VAR_WATCH");

CTavriloCommApp* app() { return CTavriloCommApp::instance(); }
double scaleX() { return app() ? app()->m_dScaleX : 1.0; }
// A button breaks its text at a plain line feed.
QString buttonText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
double scaleY() { return app() ? app()->m_dScaleY : 1.0; }

}  // namespace

QString HexAnswerText(const QString& answer) {
  // strtoll reads exactly this form: blanks, a sign, digits up to the first
  // other character; out-of-range numbers stop at the 64-bit limits.
  const QByteArray bytes = answer.toLatin1();
  const long long number = std::strtoll(bytes.constData(), nullptr, 10);
  // The low 32 bits are kept, which shows negative numbers in two's complement: "-1" gives "FFFF
  // FFFF", "255" gives "0000 00FF", and "4294967296" (2 to the power of 32) gives "0000 0000".
  const auto low = static_cast<quint32>(static_cast<unsigned long long>(number) & 0xFFFFFFFFull);
  const QString digits = QStringLiteral("%1").arg(low, 8, 16, QLatin1Char('0')).toUpper();
  return digits.left(4) + u' ' + digits.mid(4);
}

CVarWatch::CVarWatch(QWidget* parent)
    : QDialog(parent),
      m_timers(std::make_unique<platform::WindowTimers>([this](int id) { OnTimer(id); })),
      m_poster(&CVarWatch::postToWorker) {
  setModal(false);
  OnInitDialog();
}

CVarWatch::~CVarWatch() = default;

void CVarWatch::OnInitDialog() {
  setWindowTitle(platform::LoadResString(IDS_WATCH_CAPTION));
  m_group = new QGroupBox(platform::LoadResString(IDS_READ_VARIABLES), this);
  m_btnPeriodic = new QRadioButton(m_group);
  m_btnPeriodic->setObjectName(QStringLiteral("periodic"));
  m_btnPeriodic->setText(buttonText(platform::LoadResString(IDS_PERIODIC) +
                                    QStringLiteral("(%1 ms)").arg(pollIntervalMs())));
  m_btnBreakpoint = new QRadioButton(buttonText(platform::LoadResString(IDS_ON_HALT)), m_group);
  m_btnBreakpoint->setObjectName(QStringLiteral("breakpoint"));
  auto* groupLayout = new QVBoxLayout(m_group);
  groupLayout->addWidget(m_btnPeriodic);
  groupLayout->addWidget(m_btnBreakpoint);
  m_chkHex = new QCheckBox(platform::LoadResString(IDS_HEX), this);
  m_chkHex->setObjectName(QStringLiteral("hex"));
  // setChecked emits no clicked signal, so this does not start the timer. The first start comes
  // from changeEvent when the window becomes active.
  m_btnPeriodic->setChecked(true);
  connect(m_btnPeriodic, &QRadioButton::clicked, this, &CVarWatch::OnModeClicked);
  connect(m_btnBreakpoint, &QRadioButton::clicked, this, &CVarWatch::OnModeClicked);

  makeGrid();
  auto* controls = new QVBoxLayout;
  controls->addWidget(m_group);
  controls->addWidget(m_chkHex);
  controls->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_pGrid, 1);
  auto* side = new QWidget(this);
  side->setLayout(controls);
  side->setFixedWidth(static_cast<int>(kControlsWidth * scaleX()));
  layout->addWidget(side);
  // The watch opens showing every column and row: the grid asks for its
  // whole content.
  const int frame = 2 * m_pGrid->frameWidth();
  m_pGrid->setMinimumSize(m_pGrid->GetVirtualWidth() + frame, m_pGrid->GetVirtualHeight() + frame);
  resize(sizeHint());
  if (m_pGrid->GetRowCount() > 1) m_pGrid->SetFocusCell(1, 0);
}

void CVarWatch::makeGrid() {
  m_pGrid = new grid::CGridCtrl(0, 0, 0, 0, this);
  m_pGrid->Create(grid::CRect::fromQRect(rect()), this, kGridId);
  m_pGrid->m_bEditable = true;
  m_pGrid->m_bDragDrop = true;
  // One row more than the variables, for the header. Variables thus sit in rows 1 to
  // kVarWatchRows, the same numbers that ask and m_nRow use.
  m_pGrid->SetRowCount(kVarWatchRows + 1);
  m_pGrid->SetColumnCount(3);
  m_pGrid->SetFixedRowCount(1);
  m_pGrid->SetFixedColumnCount(0);
  const double scale = scaleX();
  // Widths are cut to whole pixels: at a scale of 1.25 the columns get 187, 137 and 137.
  m_pGrid->SetColumnWidth(0, static_cast<int>(150 * scale));
  m_pGrid->SetColumnWidth(1, static_cast<int>(110 * scale));
  m_pGrid->SetColumnWidth(2, static_cast<int>(110 * scale));
  m_pGrid->m_bColSizing = true;
  m_pGrid->m_bRowSizing = false;
  m_pGrid->SetItemText(0, 0, platform::LoadResString(IDS_VARIABLE));
  m_pGrid->SetItemText(0, 1, platform::LoadResString(IDS_VALUE));
  m_pGrid->SetItemText(0, 2, platform::LoadResString(IDS_STATUS));
  m_pGrid->AutoSizeRow(0);
}

void CVarWatch::ShowAtMainWindow() {
  if (app() && app()->GetMainWnd()) {
    const QWidget* main = app()->GetMainWnd();
    const QRect area = main->frameGeometry();
    const int y = area.bottom() - static_cast<int>(193 * scaleY());
    // The wished top edge is 193 scaled pixels above the main window's bottom, but the watch moves
    // higher if it would reach too far down. With a bottom of 900, a scale of 1 and a lowestTop of
    // 650, the wish is 707 and the result 650.
    move(area.left() + static_cast<int>(5 * scaleX()), std::min(y, lowestTop(*main)));
  }
  show();
  raise();
  activateWindow();
}

int CVarWatch::lowestTop(const QWidget& main) const {
  // The watch ends above the main window's status bar, which it would hide.
  int bottom = main.geometry().bottom();
  if (const auto* bar = main.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly); bar && bar->isVisible())
    bottom = bar->mapToGlobal(QPoint(0, 0)).y() - 1;
  // Before the window is shown its frame has no measured title bar, so the style's height stands
  // in for it.
  const int titleBar = isVisible() ? frameGeometry().height() - height()
                                   : style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  // For example, a last free line of 880, a title bar of 30 and a height of 300 put the top at
  // 550.
  int top = bottom - titleBar - height();
  // The screen's upper edge wins over the status bar, so a tall watch keeps its title bar within
  // reach.
  if (const QScreen* screen = main.screen()) top = std::max(top, screen->availableGeometry().top());
  return top;
}

bool CVarWatch::IsPeriodic() const { return m_btnPeriodic->isChecked(); }

bool CVarWatch::IsTimerSet() const { return m_timers->IsSet(ID_TIMER_VARWATCH); }

int CVarWatch::pollIntervalMs() {
  const comlink::CComThread* worker = app() ? app()->m_pComThread : nullptr;
  return worker ? worker->State().m_nPollIntervalMs : kDefaultPollMs;
}

// Sets a timer for one reading, since OnTimer kills it again. The end of a cycle calls this anew,
// so the interval counts from the last reply and a slow link does not pile up queries.
void CVarWatch::setTimerIfPeriodic() {
  if (IsPeriodic()) m_timers->SetTimer(ID_TIMER_VARWATCH, pollIntervalMs());
}

void CVarWatch::postToWorker(CVarWatch& watch, const QString& command) {
  comlink::CComThread* worker = app() ? app()->m_pComThread : nullptr;
  if (!worker) {
    watch.m_bCycleRunning = false;  // no reply will come
    return;
  }
  // Refused while a transfer runs: no reply will come either.
  if (!worker->PostJob(comlink::ReplyTarget(&watch), comlink::MakeJobRequest(kJobName, {command})))
    watch.m_bCycleRunning = false;
}

void CVarWatch::ask(int row) {
  // Set before the query goes out, because OnJobReply uses it to find the row that a reply belongs
  // to.
  m_nRow = row;
  // Beyond the last row the command is empty: the worker answers it without
  // a transaction, and that reply completes the cycle.
  const QString command = row <= kVarWatchRows ? m_pGrid->GetItemText(row, 0) : QString();
  m_poster(*this, command);
}

void CVarWatch::RequestValues() {
  // Must come before ask: the poster clears the flag when it cannot post, and setting it
  // afterwards would leave it true with no reply to end the cycle.
  m_bCycleRunning = true;
  ask(1);
}

// Halts count only in the on-halt mode. One that comes during a cycle is dropped, not remembered
// for later.
void CVarWatch::OnVarWatchRefresh() {
  // One cycle at a time: a halt shown while the rows are still being asked
  // would otherwise start a second chain of queries beside the first.
  if (!IsPeriodic() && !m_bCycleRunning) RequestValues();
}

// The queued call runs from the event loop, after the caller has returned, and Qt discards it if
// the watch is destroyed first.
void CVarWatch::PostRefresh() { QMetaObject::invokeMethod(this, &CVarWatch::OnVarWatchRefresh, Qt::QueuedConnection); }

void CVarWatch::OnTimer(int timerId) {
  if (timerId != ID_TIMER_VARWATCH) return;
  // The timer is left running here, so the next tick tries again once the transfer is over.
  if (const comlink::CComThread* worker = app() ? app()->m_pComThread : nullptr; worker && worker->TransferRuns())
    return;
  m_timers->KillTimer(ID_TIMER_VARWATCH);
  // Activating the window can set the timer in the middle of a cycle. Such a tick starts nothing,
  // and the running cycle sets the timer when it ends.
  if (!m_bCycleRunning) RequestValues();
}

void CVarWatch::OnModeClicked() {
  if (IsPeriodic())
    setTimerIfPeriodic();
  else
    m_timers->KillTimer(ID_TIMER_VARWATCH);
}

void CVarWatch::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (status == comlink::JOB_STATUS_LINK_ERROR) {
    m_bCycleRunning = false;
    // A stop went out before the answer came: nothing failed, and a
    // periodic watch reads again at its pace.
    if (reply.m_answerCut == comlink::AnswerCut::GaveWayToStop || reply.m_answerCut == comlink::AnswerCut::EndedForStop) {
      setTimerIfPeriodic();
      return;
    }
    // A serial device that went away has been told of once already.
    if (reply.m_linkLoss == comlink::LinkLoss::None)
      platform::AfxMessageBox(shell::IDS_INTERFACE_TIMEOUT, platform::MB_ICONERROR | platform::MB_REPORT);
    // The timer is not set again on this path. Reading resumes when the window is activated or the
    // periodic button is clicked.
    return;
  }
  if (reply.isEmpty() || reply.first() != kJobName) return;
  // This is the reply to the empty query past the last row, so it fills no cell and closes the
  // cycle.
  if (m_nRow > kVarWatchRows) {
    m_bCycleRunning = false;
    m_pGrid->Refresh();
    setTimerIfPeriodic();
    return;
  }
  showAnswer(status, reply.value(1));
  ask(m_nRow + 1);
}

void CVarWatch::showAnswer(unsigned char status, const QString& answer) {
  // A row without a name gets an empty answer and shows two blank cells. A refused query also has
  // no value but must show its <NAK>, so it passes on to the code below.
  if (answer.isEmpty() && status != comlink::JOB_STATUS_NAK) {
    m_pGrid->SetItemText(m_nRow, 1, QString());
    m_pGrid->SetItemText(m_nRow, 2, QString());
    return;
  }
  // An empty answer stays empty in hexadecimal too: "0000 0000" would claim
  // a value the controller never gave.
  const bool hex = m_chkHex->isChecked() && !answer.isEmpty();
  m_pGrid->SetItemText(m_nRow, 1, hex ? HexAnswerText(answer) : answer);
  m_pGrid->SetItemText(m_nRow, 2,
                       status == comlink::JOB_STATUS_ACK ? QStringLiteral("<ACK>") : QStringLiteral("<NAK>"));
}

void CVarWatch::reject() {
  // Closing only hides the window, so the names and the chosen mode remain. Activation after the
  // next show sets the timer again.
  m_timers->KillTimer(ID_TIMER_VARWATCH);
  hide();
}

void CVarWatch::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) setTimerIfPeriodic();
}

void CVarWatch::focusInEvent(QFocusEvent* event) {
  QDialog::focusInEvent(event);
  if (m_pGrid) m_pGrid->setFocus();
}

}  // namespace documents
