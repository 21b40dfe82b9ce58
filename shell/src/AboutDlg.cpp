#include "shell/AboutDlg.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr unsigned IDS_ABOUT_VERSION = 19037;
constexpr unsigned IDS_ABOUT_COPYRIGHT = 19038;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(platform::LoadResString(shell::IDS_ABOUT_CAPTION));

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("programIcon"));
  icon->setPixmap(shell::ProgramIcon().pixmap(48, 48));
  auto* text = new QLabel(this);
  text->setText(platform::LoadResString(IDS_ABOUT_VERSION).arg(QStringLiteral(KALVORIN_VERSION)) +
                QLatin1Char('\n') + platform::LoadResString(IDS_ABOUT_COPYRIGHT));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  platform::FitWidthToTitle(this);
  // Comes last because sizeHint needs the finished layout; expandedTo keeps the fixed size from
  // falling below the minimum size.
  setFixedSize(sizeHint().expandedTo(minimumSize()));
}
