/*
 * Asks for a screen size in a small modal-style dialog and hands it over as two strings. The edit
 * fields restrict typing to digits, and UserScreenSize makes the full check when OK is pressed.
 * The result strings are filled only after that check has passed.
 */
#include "screendesigner/UserSizeDlg.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "screendesigner/DesignerIds.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSize>

namespace screendesigner {
namespace {

QLineEdit* digitsEdit(QWidget* parent, int id, const QString& text, const QString& name) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::number(id));
  edit->setAccessibleName(name);
  edit->setAlignment(Qt::AlignCenter);
  // Nine digits at most fit a 32-bit int. The pattern also admits an empty field, so the lower and
  // upper bounds are left to UserScreenSize.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
  return edit;
}

}  // namespace

// Gives a size when both texts are whole numbers from 1 to kMaxUserScreenSize, and nothing
// otherwise; toInt reports failure for empty text.
std::optional<QSize> UserScreenSize(const QString& width, const QString& height) {
  bool okWidth = false;
  bool okHeight = false;
  const int w = width.toInt(&okWidth);
  const int h = height.toInt(&okHeight);
  if (!okWidth || !okHeight || w < 1 || h < 1 || w > kMaxUserScreenSize || h > kMaxUserScreenSize) return std::nullopt;
  return QSize(w, h);
}

CHMIUserSize::CHMIUserSize(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(IDD_HMI_USER_SIZE));
  setWindowTitle(platform::LoadResString(IDS_USER_SIZE_CAPTION));
  auto* label = new QLabel(platform::LoadResString(IDS_USER_SIZE_LABEL), this);
  label->setObjectName(QString::number(IDC_HMI_USER_LABEL));
  m_editWidth = digitsEdit(this, IDC_HMI_USER_WIDTH, QStringLiteral("1280"), QStringLiteral("X"));
  m_editHeight = digitsEdit(this, IDC_HMI_USER_HEIGHT, QStringLiteral("768"), QStringLiteral("Y"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(platform::LoadResString(IDS_CANCEL));
  // OK goes through this class's accept(), which can refuse and keep the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &CHMIUserSize::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CHMIUserSize::reject);
  auto* layout = new QGridLayout(this);
  layout->addWidget(label, 0, 0, 1, 4);
  layout->addWidget(new QLabel(QStringLiteral("X:"), this), 1, 0);
  layout->addWidget(m_editWidth, 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("Y:"), this), 1, 2);
  layout->addWidget(m_editHeight, 1, 3);
  layout->addWidget(buttons, 2, 0, 1, 4);
}

void CHMIUserSize::accept() {
  if (!UserScreenSize(m_editWidth->text(), m_editHeight->text())) {
    platform::AfxMessageBox(IDS_USER_SIZE_REFUSED, platform::MB_OK | platform::MB_ICONWARNING);
    // Returning without QDialog::accept() leaves the dialog open with the typed values, so they
    // can be corrected.
    return;
  }
  // Stored before the dialog closes, so the strings are ready for code that runs on acceptance.
  // Cancel does not touch them.
  m_strWidth = m_editWidth->text();
  m_strHeight = m_editHeight->text();
  QDialog::accept();
}

}  // namespace screendesigner
