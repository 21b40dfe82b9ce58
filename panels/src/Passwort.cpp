/*
 * Runs the dialog that unlocks a controller with a password, shows and sets its access rights, and
 * changes or deletes the password. An action posts a job with one command string, and OnJobReply
 * tells the answers apart by the job name in the reply's first item. The buttons do not change the
 * display themselves: showStatus sets lamps, boxes and enabled controls from a decoded status. The
 * constructor requests that status, and it is read again after an accepted password, a password
 * change and a setting of rights.
 */
#include "panels/Passwort.h"

#include "DevicePanelSupport.h"
#include "PanelControls.h"
#include "panels/PanelTextsStatus.h"
#include "panels/PanelWidgets.h"
#include "platform/InputFields.h"
#include "platform/UserDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace panels {

using namespace controls;

namespace {

// The loops count through these ids. 1348 to 1355 are the controls locked until the status says
// unlocked, while the password field (1347) and its send button (1356) lie outside that range and
// stay usable.
constexpr int kPassword = 1347, kNewPw = 1348, kRepeatPw = 1349;
constexpr int kChange = 1350, kFirstBox = 1351, kSetPermission = 1354, kDelete = 1355, kSend = 1356;
constexpr int kUnlockedLamp = 2147, kFirstRightsLamp = 2148;
constexpr int kPasswordLength = 8;
// Row k of the dialog, with text 10701 + k, its lamp and its box, stands for entry k, so this
// order must match the rows.
constexpr std::array<int, 3> kKinds = {kRightsPrograms, kRightsParameters, kRightsRegisters};

}  // namespace

// The link's error callback only queues the closing, so the handler that ran into the error
// returns before the dialog ends.
CPasswort::CPasswort(QWidget* parent, JobPoster& poster)
    : QDialog(parent),
      m_link(poster, LinkErrorPolicy::CancelDialog,
             [this] { QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection); }) {
  setObjectName(QStringLiteral("169"));
  setWindowTitle(platform::LoadResString(10717));
  buildControls();
  readStatus();
}

CPasswort::~CPasswort() = default;

void CPasswort::buildControls() {
  auto text = [](unsigned id) { return platform::LoadResString(id); };
  auto* layout = new QVBoxLayout(this);
  auto password = [&](QWidget* parent, int id, const QString& name) {
    QLineEdit* e = edit(parent, id, name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(kPasswordLength);
    return e;
  };

  auto* enable = named(new QGroupBox(text(10707), this), 1357);
  auto* enableGrid = new QGridLayout(enable);
  enableGrid->addWidget(label(enable, 1358, text(10708)), 0, 0);
  m_editPassword = password(enable, kPassword, text(10708));
  enableGrid->addWidget(m_editPassword, 0, 1);
  QPushButton* send = button(enable, kSend, text(10706));
  send->setDefault(true);  // Enter sends the password
  connect(send, &QPushButton::clicked, this, &CPasswort::OnSendPassword);
  enableGrid->addWidget(send, 0, 2);
  layout->addWidget(enable);

  auto* permission = named(new QGroupBox(text(10709), this), 1359);
  auto* permissionGrid = new QGridLayout(permission);
  permissionGrid->addWidget(label(permission, 1360, text(10710)), 0, 0);
  auto* unlocked = new CLamp(LampColour::Green, kUnlockedLamp, permission);
  permissionGrid->addWidget(unlocked, 0, 1);
  for (int k = 0; k < 3; ++k) {
    permissionGrid->addWidget(label(permission, 1364 + k, text(10701 + unsigned(k)) + QStringLiteral(":")), k + 1, 0);
    auto* lamp = new CLamp(LampColour::Green, kFirstRightsLamp + k, permission);
    lamp->SetIcon(IDI_LED_GREY);
    permissionGrid->addWidget(lamp, k + 1, 1);
    auto* box = named(new QCheckBox(text(10701 + unsigned(k)), permission), kFirstBox + k);
    box->setEnabled(false);
    permissionGrid->addWidget(box, k + 1, 2);
  }
  QPushButton* setPermission = button(permission, kSetPermission, text(10704));
  setPermission->setEnabled(false);
  connect(setPermission, &QPushButton::clicked, this, &CPasswort::OnSetPermission);
  permissionGrid->addWidget(setPermission, 4, 2);
  layout->addWidget(permission);

  auto* change = named(new QGroupBox(text(10711), this), 1361);
  auto* changeGrid = new QGridLayout(change);
  changeGrid->addWidget(label(change, 1362, text(10712)), 0, 0);
  m_editNewPw = password(change, kNewPw, text(10712));
  changeGrid->addWidget(m_editNewPw, 0, 1);
  changeGrid->addWidget(label(change, 1363, text(10713)), 1, 0);
  m_editRepeatPw = password(change, kRepeatPw, text(10713));
  changeGrid->addWidget(m_editRepeatPw, 1, 1);
  QPushButton* changeButton = button(change, kChange, text(10700));
  connect(changeButton, &QPushButton::clicked, this, &CPasswort::OnChangePassword);
  changeGrid->addWidget(changeButton, 2, 0);
  QPushButton* deleteButton = button(change, kDelete, text(10705));
  connect(deleteButton, &QPushButton::clicked, this, &CPasswort::OnDeletePassword);
  changeGrid->addWidget(deleteButton, 2, 1);
  // Every id in the range must exist by now, because the control found is used without a null
  // check; the loop therefore follows the last group.
  for (int id = kNewPw; id <= kDelete; ++id) control<QWidget>(this, id)->setEnabled(false);
  layout->addWidget(change);

  QPushButton* close = button(this, 2, QStringLiteral("Schließen"));
  connect(close, &QPushButton::clicked, this, &CPasswort::reject);
  layout->addWidget(close, 0, Qt::AlignRight);
  platform::FocusWithTextSelected(m_editPassword);
}

void CPasswort::readStatus() { m_link.Post(this, QStringLiteral("PW_READ_STATUS"), {QStringLiteral("PWR")}); }

void CPasswort::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  const QString job = reply.value(0);
  const bool nak = status == comlink::JOB_STATUS_NAK;
  if (job == QStringLiteral("PW_READ_STATUS")) {
    // An answer that does not decode is taken as a controller without the password function. The
    // link is closed and the controls keep the state they had.
    const std::optional<PasswordStatus> decoded = DecodePasswordStatus(status, AnswerAt(reply, 1));
    if (!decoded) {
      m_link.Close();
      platform::AfxMessageBox(QStringLiteral("Passwort Funktion nicht implementiert, Abbruch!"),
                              platform::MB_OK | platform::MB_REPORT);
      return;
    }
    showStatus(*decoded);
  } else if (job == QStringLiteral("PW_SEND_PW")) {
    // A refused password shows the error and leaves the display as it was; an accepted one reads
    // the status, whose answer decides whether the controls unlock.
    if (nak) platform::AfxMessageBox(10714, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    else readStatus();
  } else if (job == QStringLiteral("PW_CHANGE_PW")) {
    if (nak) platform::AfxMessageBox(10716, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    readStatus();
  } else if (job == QStringLiteral("PW_FREE_SET")) {
    readStatus();
  }
}

void CPasswort::showStatus(const PasswordStatus& status) {
  m_bUnlocked = status.unlocked;
  control<CLamp>(this, kUnlockedLamp)->Show(status.unlocked);
  for (int k = 0; k < 3; ++k) {
    const RightsDisplay rights = RightsOf(status, kKinds[std::size_t(k)]);
    // Set by icon id because the colour carries the meaning here: red for a right that is free,
    // green for one that is not. Show could only switch the lamp's green on and off.
    control<CLamp>(this, kFirstRightsLamp + k)->SetIcon(rights.free ? IDI_LED_RED_ON : IDI_LED_GREEN_ON);
    control<QCheckBox>(this, kFirstBox + k)->setChecked(rights.ticked);
  }
  for (int id = kNewPw; id <= kDelete; ++id) control<QWidget>(this, id)->setEnabled(status.unlocked);
  update();
}

// Tells the user what is wrong by itself, so callers just return on false. The last return is
// reached only by a value outside the enumeration.
bool CPasswort::passwordMayGo(const QString& password) {
  switch (CheckPassword(password)) {
    case PasswordCheck::Ok: return true;
    case PasswordCheck::Empty:
      platform::AfxMessageBox(IDS_PASSWORD_EMPTY, platform::MB_OK | platform::MB_ICONWARNING);
      return false;
    case PasswordCheck::Blank:
    case PasswordCheck::Control:
      platform::AfxMessageBox(IDS_PASSWORD_CHARACTERS, platform::MB_OK | platform::MB_ICONWARNING);
      return false;
  }
  return false;
}

void CPasswort::OnSendPassword() {
  if (m_link.IsClosing()) return;
  const QString password = m_editPassword->text();
  if (!passwordMayGo(password)) return;
  m_link.Post(this, QStringLiteral("PW_SEND_PW"), {QStringLiteral("PA") + password});
}

void CPasswort::OnChangePassword() {
  // Two empty fields are equal and pass here; passwordMayGo stops them next.
  if (m_editNewPw->text() != m_editRepeatPw->text()) {
    platform::AfxMessageBox(10715, platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  if (!passwordMayGo(m_editNewPw->text())) return;
  m_link.Post(this, QStringLiteral("PW_CHANGE_PW"), {QStringLiteral("PS") + m_editNewPw->text()});
}

// Uses the same PS command as a change, with a single blank in place of the password.
void CPasswort::OnDeletePassword() { m_link.Post(this, QStringLiteral("PW_DEL_PW"), {QStringLiteral("PS ")}); }

void CPasswort::OnSetPermission() {
  // The boxes go in by row, first to last. A mask of 5, for instance, is sent as PWS5; the status
  // read after the reply then sets the boxes to what the controller reports.
  const int mask = PermissionMask(control<QCheckBox>(this, kFirstBox)->isChecked(),
                                  control<QCheckBox>(this, kFirstBox + 1)->isChecked(),
                                  control<QCheckBox>(this, kFirstBox + 2)->isChecked());
  m_link.Post(this, QStringLiteral("PW_FREE_SET"), {QStringLiteral("PWS%1").arg(mask)});
}

void CPasswort::reject() {
  // The close button, Escape and the window's own close come through here, so the link is closed
  // before the dialog hides. The link's error callback calls done() and bypasses this.
  m_link.Close();
  QDialog::reject();
}

}  // namespace panels
