/*
 * Lets the user choose a module and an axis and shows the pair as a set name such as "3.2".
 * DoModal resets the controls through OnInitDialog and then runs the dialog. Each change of a
 * number box updates its member and calls showSet, which keeps the shown text in m_strSet.
 */
#include "documents/DlgParameterSet.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace documents {
namespace {

constexpr unsigned IDS_CANCEL = 19894;
constexpr int kModules = 32;
constexpr int kAxes = 4;

// A number that changes only with its arrows (and the arrow keys).
QSpinBox* makeNumber(QWidget* parent, int maximum, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(1, maximum);
  spin->setValue(1);
  spin->setAlignment(Qt::AlignCenter);
  // Only the inner line edit is made read-only. On the whole spin box that setting would stop the
  // arrows as well.
  if (auto* edit = spin->findChild<QLineEdit*>()) edit->setReadOnly(true);
  return spin;
}

}  // namespace

CAddDelPar::CAddDelPar(QWidget* parent) : QDialog(parent) {
  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("1735"));
  m_module = makeNumber(group, kModules, "1731");
  m_axis = makeNumber(group, kAxes, "1733");
  m_set = new QLabel(m_strSet, group);
  m_set->setObjectName(QStringLiteral("1734"));
  m_set->setAlignment(Qt::AlignCenter);
  QFont font(QStringLiteral("Courier New"));
  font.setPixelSize(24);
  font.setBold(true);
  m_set->setFont(font);

  auto* grid = new QGridLayout(group);
  grid->addWidget(m_module, 0, 0);
  grid->addWidget(m_axis, 0, 1);
  grid->addWidget(m_set, 1, 0, 1, 2);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText(platform::LoadResString(IDS_CANCEL));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);

  // Connected last, so the values set while the boxes are built do not reach the slots before
  // m_set exists.
  connect(m_module, &QSpinBox::valueChanged, this, &CAddDelPar::OnModuleChanged);
  connect(m_axis, &QSpinBox::valueChanged, this, &CAddDelPar::OnAxisChanged);
}

int CAddDelPar::DoModal() {
  // Qt does not call OnInitDialog by itself. Calling it here makes each run begin at "1.1",
  // whatever was chosen before.
  OnInitDialog();
  return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CAddDelPar::OnInitDialog() {
  setWindowTitle(m_strTitle);
  platform::FitWidthToTitle(this);
  // The group is found by the object name given in the constructor, so both places must use the
  // same one.
  if (auto* group = findChild<QGroupBox*>(QStringLiteral("1735")))
    group->setTitle(platform::LoadResString(IDS_SELECT_PARAMETER_SET));
  m_module->setValue(1);
  m_axis->setValue(1);
  // setValue sends no signal when the box already stands at 1, so the members and the label are
  // also set directly.
  m_nModule = 1;
  m_nAxis = 1;
  showSet();
}

void CAddDelPar::OnModuleChanged(int module) {
  m_nModule = module;
  showSet();
}

void CAddDelPar::OnAxisChanged(int axis) {
  m_nAxis = axis;
  showSet();
}

void CAddDelPar::showSet() {
  m_strSet = QStringLiteral("%1.%2").arg(m_module->value()).arg(m_axis->value());
  m_set->setText(m_strSet);
}

}  // namespace documents
