/*
 * Asks for the name of a program or a register and returns it in m_strName. m_strName and
 * m_bRegister must be set before DoModal, because OnInitDialog takes the proposed name, the
 * caption and the label from them. OnOK checks the typed name and stores it before the dialog
 * closes with IDOK; Cancel closes it without taking the typed text.
 */
#include "documents/DlgProgName.h"

#include "platform/InputFields.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/TavriloCommApp.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned IDS_PROGRAM_NAME_LABEL = 10400;
constexpr unsigned IDS_PROGRAM_NAME_CAPTION = 10401;
constexpr unsigned IDS_REGISTER_NAME_LABEL = 10402;
constexpr unsigned IDS_REGISTER_NAME_CAPTION = 10403;
constexpr unsigned IDS_NAME_HAS_BLANK = 10063;
constexpr unsigned IDS_ERROR_CAPTION = 10064;
constexpr unsigned IDS_OK = 63103;
constexpr unsigned IDS_CANCEL = 63102;
constexpr int kWxp = 2;

}  // namespace

CDlgProgName::CDlgProgName(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(IDD));
  auto* layout = new QVBoxLayout(this);
  m_label = new QLabel(this);
  m_label->setObjectName(QString::number(IDC_LABEL));
  m_edtName = new QLineEdit(this);
  m_edtName->setObjectName(QString::number(IDC_NAME));
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(platform::LoadResString(IDS_OK), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(platform::LoadResString(IDS_CANCEL), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  // The button goes to OnOK and not straight to accept(), so that a refused name can keep the
  // dialog open.
  connect(ok, &QPushButton::clicked, this, &CDlgProgName::OnOK);
  connect(cancel, &QPushButton::clicked, this, &CDlgProgName::OnCancel);
  layout->addWidget(m_label);
  layout->addWidget(m_edtName);
  layout->addWidget(buttons);
}

CDlgProgName::~CDlgProgName() = default;

// Controller type 2 allows 16 characters. Other types, and a missing application object, give the
// shorter limit of 8.
int CDlgProgName::MaxNameLength() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app && app->m_nControllerType == kWxp ? 16 : 8;
}

bool CDlgProgName::OnInitDialog() {
  const int limit = MaxNameLength();
  m_edtName->setMaxLength(limit);
  // setMaxLength limits only the field, so the proposal is cut in the member too. With a limit of
  // 8, "PROGRAM_12" becomes "PROGRAM_", and it stays cut after Cancel.
  if (m_strName.size() > limit) m_strName.truncate(limit);
  m_edtName->setText(m_strName);
  setWindowTitle(platform::LoadResString(m_bRegister ? IDS_REGISTER_NAME_CAPTION : IDS_PROGRAM_NAME_CAPTION));
  platform::FitWidthToTitle(this);
  m_label->setText(platform::LoadResString(m_bRegister ? IDS_REGISTER_NAME_LABEL : IDS_PROGRAM_NAME_LABEL));
  // A fixed dialog: a window manager draws no resize handle below the
  // buttons, and the size follows the texts of the current language.
  setFixedSize(sizeHint().expandedTo(minimumSize()));
  // The proposed name is selected: a name typed at once replaces it.
  platform::FocusWithTextSelected(m_edtName);
  return true;
}

int CDlgProgName::DoModal() {
  OnInitDialog();
  // Anything but Accepted counts as Cancel, including closing the window.
  return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CDlgProgName::OnOK() {
  const QString typed = m_edtName->text();
  // A blank anywhere refuses the name. After the message the dialog is still open with the typed
  // text unchanged. An empty name holds no blank and passes.
  if (typed.contains(QLatin1Char(' '))) {
    platform::userDialogs().messageBox(this, platform::LoadResString(IDS_NAME_HAS_BLANK),
                                       platform::LoadResString(IDS_ERROR_CAPTION),
                                       platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  // The caller's name stays as it was until the name is accepted.
  m_strName = typed;
  accept();
}

void CDlgProgName::OnCancel() { reject(); }
