/*
 * Sends one typed command line at a time to the controller and logs each answer in colour. Enter
 * in the command combo files the line in the history and emits sendRequested; the panel then
 * checks the line, upper-cases it if asked, posts it and keeps the combo disabled until the reply
 * comes. The reply handler unlocks the combo first, then logs a stop note, leaves a link error to
 * m_link, or logs the decoded entries. m_strLastLine carries the line from the send to the reply,
 * so the log shows what was posted.
 */
#include "panels/DirektBetrieb.h"

#include "DevicePanelSupport.h"
#include "PanelControls.h"
#include "link/ComThread.h"
#include "panels/PanelTextsStatus.h"
#include "platform/Codec.h"
#include "platform/InputFields.h"
#include "platform/UserDialogs.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

namespace panels {

using namespace controls;

namespace {
constexpr int kUpper = 1028, kHex = 1944, kSendLabel = 1031, kCommand = 1026, kReceiveLabel = 1032, kLog = 1027;
}  // namespace

// Hands out one stateless poster, which looks up the app and its worker at each post, so it can be
// fetched before either exists. False from a post means there is no reply to wait for.
SingleCommandPoster& AppSingleCommandPoster() {
  class AppPoster : public SingleCommandPoster {
   public:
    bool PostSingleCommand(comlink::ReplyTarget target, const QByteArray& command) override {
      CTavriloCommApp* app = CTavriloCommApp::instance();
      if (!app || !app->m_pComThread) return false;
      // The empty mode leaves the worker's checksum setting alone. While a
      // transfer runs the line is refused (the user told) and no reply comes.
      return app->m_pComThread->PostSingleCommand(std::move(target), command, QByteArray());
    }
  };
  static AppPoster poster;
  return poster;
}

// ---------------------------------------------------------------------------
// Command line

CSubComboBox::CSubComboBox(QWidget* parent) : QComboBox(parent) {
  // A combo has a line edit only once it is editable, so this comes before the event filter is
  // installed on it.
  platform::MakeEditableCombo(this);
  setMaxCount(kDirectHistory);
  lineEdit()->installEventFilter(this);
}

QStringList CSubComboBox::History() const {
  QStringList history;
  for (int i = 0; i < count(); ++i) history << itemText(i);
  return history;
}

// The type is tested before the cast, because other events are no QKeyEvent. Return and the
// keypad's Enter both count.
bool CSubComboBox::IsEnterKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void CSubComboBox::keyPressEvent(QKeyEvent* event) {
  if (!IsEnterKey(event)) {
    QComboBox::keyPressEvent(event);
    return;
  }
  event->accept();
  enterLine();
}

// Enter can also reach the line edit directly. Consuming it here keeps it from being handled a
// second time, so one key press sends once.
bool CSubComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && IsEnterKey(event)) {
    enterLine();
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

// The line goes to PushHistory as typed, before the panel checks or upper-cases it. It is copied
// first because clear() also empties the edit field.
void CSubComboBox::enterLine() {
  const QString line = currentText();
  const QStringList history = PushHistory(History(), line);
  clear();
  addItems(history);
  // Filling an empty combo makes its first item current. Setting -1 undoes that but blanks the
  // edit text, so the typed line is put back afterwards.
  setCurrentIndex(-1);
  setEditText(line);
  Q_EMIT sendRequested();
}

// ---------------------------------------------------------------------------
// Panel

CDirektBetrieb::CDirektBetrieb(SingleCommandPoster& poster)
    : m_poster(poster), m_link(AppJobPoster(), LinkErrorPolicy::StayOpen, {}) {
  setObjectName(QStringLiteral("135"));
  auto* grid = new QGridLayout(this);
  auto toggle = [this](int id, const QString& text) {
    QPushButton* b = button(this, id, text);
    b->setCheckable(true);
    return b;
  };
  m_btnUpper = toggle(kUpper, QStringLiteral("abc -> ABC"));
  m_btnUpper->setChecked(true);
  m_btnHex = toggle(kHex, QStringLiteral("HEX"));
  grid->addWidget(m_btnUpper, 0, 0);
  grid->addWidget(m_btnHex, 0, 1);
  grid->addWidget(label(this, kSendLabel, platform::LoadResString(10010)), 1, 0, 1, 3);
  m_cboCommand = named(new CSubComboBox(this), kCommand);
  m_cboCommand->setAccessibleName(platform::LoadResString(10010));
  grid->addWidget(m_cboCommand, 2, 0, 1, 3);
  grid->addWidget(label(this, kReceiveLabel, platform::LoadResString(10011)), 3, 0, 1, 3);
  m_richAnswer = named(new QTextEdit(this), kLog);
  m_richAnswer->setAccessibleName(platform::LoadResString(10011));
  m_richAnswer->setLineWrapMode(QTextEdit::NoWrap);
  grid->addWidget(m_richAnswer, 4, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(4, 1);
  // The frame opens no narrower than the captions in their large font.
  grid->setSizeConstraint(QLayout::SetMinimumSize);

  QFont labelFont(QStringLiteral("Arial"));
  // The lower bound of 1 is for very small scales: 0.04 gives int(0.8) = 0, a pixel size Qt
  // rejects. A scale of 1.5 gives 30.
  labelFont.setPixelSize(std::max(1, int(20 * support::ScaleX())));
  for (int id : {kSendLabel, kReceiveLabel}) control<QWidget>(this, id)->setFont(labelFont);
  QFont textFont(QStringLiteral("Courier New"));
  textFont.setBold(true);
  textFont.setPixelSize(std::max(1, int(20 * support::ScaleX())));
  m_cboCommand->setFont(textFont);
  m_richAnswer->setFont(textFont);
  connect(m_cboCommand, &CSubComboBox::sendRequested, this, &CDirektBetrieb::OnSendLine);
}

CDirektBetrieb::~CDirektBetrieb() = default;

void CDirektBetrieb::OnInitialUpdate() {
  if (CTavriloCommApp* app = CTavriloCommApp::instance()) app->m_bResizablePanelFrame = false;
  platform::FocusWithTextSelected(m_cboCommand);
}

void CDirektBetrieb::OnSendLine() {
  if (m_bAwaitingReply) return;
  QString line = m_cboCommand->currentText();
  // The check sees the typed text, before upper-casing. A refused line stays in the field for
  // correction, and the panel does not start waiting.
  if (!IsSendableLine(line)) {
    platform::AfxMessageBox(IDS_CONTROL_CHARACTERS, platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  if (m_btnUpper->isChecked()) line = line.toUpper();
  m_strLastLine = line;
  // The result of the post becomes the waiting state: true locks the combo until the reply, false
  // gives it back at once with the line selected. m_strLastLine is set before this, so the reply
  // finds it.
  setAwaitingReply(m_poster.PostSingleCommand(comlink::ReplyTarget(this), platform::toCp1252(line)));
}

void CDirektBetrieb::setAwaitingReply(bool awaiting) {
  // One line at a time: the worker takes no second single command while it
  // handles one, so sending waits for the reply.
  m_bAwaitingReply = awaiting;
  m_cboCommand->setEnabled(!awaiting);
  // The line comes back selected: the next command typed replaces it.
  if (!awaiting) platform::FocusWithTextSelected(m_cboCommand);
}

// Unlocks first, so that each early return below leaves the panel ready for the next line. The two
// stop cases are told apart before Admit sees the status, since they arrive as link errors too.
void CDirektBetrieb::OnSingleCommandReply(unsigned char status, const QString& answer) {
  setAwaitingReply(false);
  // A stop went out first: not a time-out. The log says so beside the line,
  // once, where its answer would have been, and whether the line went out.
  if (status == comlink::JOB_STATUS_LINK_ERROR && PanelLink::LastAnswerGaveWayToStop()) {
    const unsigned note = PanelLink::LastCommandGaveWayUnsent() ? IDS_COMMAND_GAVE_WAY_TO_STOP : IDS_ANSWER_GAVE_WAY_TO_STOP;
    appendLog(m_strLastLine + QStringLiteral("\n"), QColor(0, 192, 255));
    appendLog(platform::LoadResString(note) + QStringLiteral("\n"), QColor(255, 0, 0));
    return;
  }
  if (status == comlink::JOB_STATUS_LINK_ERROR && PanelLink::LastCommandHeldForStop()) {
    appendLog(m_strLastLine + QStringLiteral("\n"), QColor(0, 192, 255));
    appendLog(platform::LoadResString(IDS_COMMAND_HELD_FOR_STOP) + QStringLiteral("\n"), QColor(255, 0, 0));
    return;
  }
  if (!m_link.Admit(status, m_strLastLine)) return;
  const QList<DirectLogEntry> entries = DirectLogEntries(m_strLastLine, status, answer, m_btnHex->isChecked());
  // An answer that yields no entries is logged as it came instead of being dropped.
  if (entries.isEmpty()) appendLog(answer + QStringLiteral("\n"), Qt::black);
  for (const DirectLogEntry& entry : entries) {
    // The mark has no line end, so the command word follows it on the same line; the data, if
    // there is any, gets a line of its own.
    appendLog(entry.ack ? QStringLiteral("<ACK> ") : QStringLiteral("<NAK> "),
              entry.ack ? QColor(0, 255, 0) : QColor(255, 0, 0));
    appendLog(entry.word + QStringLiteral("\n"), QColor(0, 192, 255));
    if (!entry.data.isEmpty()) appendLog(entry.data + QStringLiteral("\n"), Qt::black);
  }
  platform::FocusWithTextSelected(m_cboCommand);
}

void CDirektBetrieb::appendLog(const QString& text, const QColor& colour) {
  // Always at the end, whatever the user has selected in the log.
  QTextCursor cursor(m_richAnswer->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(colour);
  cursor.insertText(text, format);
  QScrollBar* bar = m_richAnswer->verticalScrollBar();
  // The scroll bar's maximum is read after the insertion, so that it includes the new text.
  bar->setValue(bar->maximum());
}

}  // namespace panels
