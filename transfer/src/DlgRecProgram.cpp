#include "transfer/DlgRecProgram.h"

#include "link/ComThread.h"
#include "link/TransferLine.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/TavriloCommApp.h"
#include "transfer/TransferTexts.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

using namespace transfer;

// Dialog units of the template to pixels, from the dialog font.
struct DialogUnits {
  double x;
  double y;
  QRect rect(int left, int top, int width, int height) const {
    return QRect(qRound(left * x), qRound(top * y), qRound(width * x), qRound(height * y));
  }
};

DialogUnits unitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  return {metrics.averageCharWidth() / 4.0, metrics.height() / 8.0};
}

// The longest name a controller stores (a WXP program name), in the
// widest letter.
const QString kWidestName(16, QLatin1Char('W'));

QListWidget* makeList(QWidget* parent, int id, QAbstractItemView::SelectionMode mode) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::number(id));
  list->setSortingEnabled(true);
  list->setSelectionMode(mode);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return list;
}

}  // namespace

CDlgRecProgram::CDlgRecProgram(QWidget* parent, comlink::CComThread* worker, int controllerType)
    : QDialog(parent),
      m_font(QStringLiteral("Consolas"), 12),
      m_pWorker(worker),
      m_nControllerType(controllerType) {
  if (CTavriloCommApp* app = CTavriloCommApp::instance()) {
    if (!m_pWorker) m_pWorker = app->m_pComThread;
    if (m_nControllerType < 0) m_nControllerType = app->m_nControllerType;
  }
  setObjectName(QString::number(IDD));
  buildControls();
}

CDlgRecProgram::~CDlgRecProgram() = default;

void CDlgRecProgram::buildControls() {
  const DialogUnits du = unitsOf(font());
  setWindowTitle(QStringLiteral("Programme empfangen"));
  setFixedSize(du.rect(0, 0, 168, 218).size());

  m_group = new QGroupBox(QStringLiteral("Programme auf der Steuerung:"), this);
  m_group->setObjectName(QString::number(IDC_GROUP));
  m_group->setGeometry(du.rect(6, 6, 156, 186));
  m_group->lower();

  m_listNames = makeList(this, IDC_NAMES, QAbstractItemView::MultiSelection);
  m_listNames->setGeometry(du.rect(18, 18, 132, 168));
  m_listNames->setAccessibleName(QStringLiteral("names"));
  m_listAutorun = makeList(this, IDC_AUTORUN_LIST, QAbstractItemView::SingleSelection);
  m_listAutorun->setGeometry(du.rect(18, 18, 132, 144));
  m_listAutorun->setAccessibleName(QStringLiteral("autorun"));
  m_listAutorun->hide();

  m_currentAutorun = new QLabel(this);  // filled by the autorun answer
  m_currentAutorun->setObjectName(QString::number(IDC_CURRENT_AUTORUN));
  m_currentAutorun->setGeometry(du.rect(19, 170, 130, 18));

  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setObjectName(QStringLiteral("1"));
  m_ok->setGeometry(du.rect(18, 198, 50, 14));
  m_ok->setDefault(true);
  m_cancel = new QPushButton(platform::LoadResString(IDS_CANCEL), this);
  m_cancel->setObjectName(QStringLiteral("2"));
  m_cancel->setGeometry(du.rect(102, 198, 50, 14));

  connect(m_ok, &QPushButton::clicked, this, &CDlgRecProgram::OnOK);
  connect(m_cancel, &QPushButton::clicked, this, &CDlgRecProgram::OnCancel);
  // A left double click anywhere in either list is OK, on an entry or not.
  for (QListWidget* list : {m_listNames, m_listAutorun}) list->viewport()->installEventFilter(this);
}

int CDlgRecProgram::DoModal() {
  m_astrNames.clear();
  m_bEnded = false;
  if (!OnInitDialog()) return platform::IDCANCEL;
  return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

bool CDlgRecProgram::OnInitDialog() {
  m_listNames->setFont(m_font);
  m_listAutorun->setFont(m_font);
  fitListsTo(kWidestName);
  setWindowTitle(m_strTitle);
  fitWidthToTitle();
  switch (m_nListKind) {
    case kListRegisters: m_group->setTitle(platform::LoadResString(IDS_REGISTERS_ON_CONTROLLER)); break;
    case kListTextRegisters:
      m_group->setTitle(platform::LoadResString(IDS_TEXT_REGISTERS_ON_CONTROLLER));
      break;
    default: m_group->setTitle(platform::LoadResString(IDS_PROGRAMS_ON_CONTROLLER)); break;
  }
  m_listNames->setVisible(!m_bAutorunMode);
  m_listAutorun->setVisible(m_bAutorunMode);
  m_currentAutorun->setVisible(m_bAutorunMode);
  if (!m_pWorker) {
    // Without a worker no answer would ever come.
    platform::AfxMessageBox(IDS_INTERFACE_TIMEOUT, platform::MB_OK);
    return false;
  }
  m_walk = ProgramListWalk(m_nListKind, m_bAutorunMode);
  m_bListingStopped = false;
  m_bSettingAutorun = false;
  post(m_walk.Start());
  return true;
}

void CDlgRecProgram::fitWidthToTitle() {
  // The dialog's size is fixed; a title wider than the template widens it,
  // and the controls move along to stay in the middle.
  const int before = width();
  setMaximumWidth(QWIDGETSIZE_MAX);
  platform::FitWidthToTitle(this);
  setFixedWidth(width());
  const int shift = (width() - before) / 2;
  if (shift <= 0) return;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->move(child->pos() + QPoint(shift, 0));
}

void CDlgRecProgram::fitListsTo(const QString& entry) {
  // The lists' font is larger than the dialog's, for which the template
  // is laid out: the lists, their group and the dialog widen so the entry
  // shows whole, and Cancel moves along; never past the screen.
  QStandardItemModel scratch;
  auto* row = new QStandardItem(entry);
  scratch.appendRow(row);
  QStyleOptionViewItem option;
  option.initFrom(m_listNames);
  const int rowWidth = m_listNames->itemDelegate()->sizeHint(option, row->index()).width();
  const int shown = m_listNames->width() - 2 * m_listNames->frameWidth() -
                    m_listNames->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_listNames);
  int extra = rowWidth - shown;
  if (const QScreen* screen = this->screen()) extra = std::min(extra, screen->availableGeometry().width() - width());
  if (extra <= 0) return;
  for (QWidget* wider : std::initializer_list<QWidget*>{m_listNames, m_listAutorun, m_group, m_currentAutorun})
    wider->resize(wider->width() + extra, wider->height());
  m_cancel->move(m_cancel->pos() + QPoint(extra, 0));
  setMaximumWidth(QWIDGETSIZE_MAX);
  setFixedWidth(width() + extra);
}

void CDlgRecProgram::post(const comlink::JobRequest& request) {
  // The listing is a transfer of its own: nothing goes out between its
  // commands.
  if (comlink::TransferLine(*m_pWorker).PostJob(comlink::ReplyTarget(this),
                                                std::make_unique<comlink::JobRequest>(request)))
    return;
  // Nothing will answer: the listing ends as cancelled, with a word, once
  // the dialog runs.
  platform::AfxMessageBox(IDS_TRANSFER_POST_REFUSED, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  m_bSettingAutorun = false;
  QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

void CDlgRecProgram::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  // A reply after the dialog has ended belongs to no one: the chain stops.
  if (m_bEnded) return;
  const ProgramListWalk::Step step = m_walk.OnReply(status, reply);
  if (step.linkFailed) {
    platform::AfxMessageBox(IDS_INTERFACE_TIMEOUT, platform::MB_OK | platform::MB_REPORT);
    m_bSettingAutorun = false;
    done(QDialog::Rejected);
    return;
  }
  if (step.currentAutorun) {
    m_currentAutorun->setText(platform::LoadResString(IDS_CURRENT_AUTORUN) + *step.currentAutorun);
  }
  if (step.entry) {
    fitListsTo(*step.entry);
    m_listNames->addItem(*step.entry);
    m_listAutorun->addItem(*step.entry);
  }
  if (step.cutOff) {
    platform::AfxMessageBox(platform::LoadResString(IDS_LIST_CUT_OFF).arg(kMaxListEntries),
                            platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
  }
  if (step.autorunDone) {
    m_bSettingAutorun = false;
    if (step.autorunRefused) {
      platform::AfxMessageBox(platform::LoadResString(IDS_PROGRAM_WORD) + m_strAutorunProgram +
                                  platform::LoadResString(IDS_NOT_ON_CONTROLLER),
                              platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
    }
    done(QDialog::Accepted);
    return;
  }
  // Once OK has set the autorun program, the listing posts nothing more:
  // the "IBS" answer is the one awaited.
  if (step.next && !m_bListingStopped) post(*step.next);
}

void CDlgRecProgram::OnOK() {
  if (m_bSettingAutorun || m_bEnded) return;
  QListWidget* list = CurrentList();
  m_astrNames.clear();
  for (int row = 0; row < list->count(); ++row) {
    const QListWidgetItem* item = list->item(row);
    if (!item->isSelected()) continue;
    const QString name = CutEntryName(item->text(), m_nControllerType);
    if (m_bAutorunMode) {
      m_strAutorunProgram = name;
      m_bListingStopped = true;
      m_bSettingAutorun = true;
      m_ok->setEnabled(false);
      m_cancel->setEnabled(false);
      list->setEnabled(false);
      post(ProgramListWalk::SetAutorun(name));
      return;  // ends when the answer has come
    }
    m_astrNames.append(name);
  }
  done(QDialog::Accepted);
}

void CDlgRecProgram::OnCancel() { done(QDialog::Rejected); }

bool CDlgRecProgram::eventFilter(QObject* watched, QEvent* event) {
  const bool listViewport = watched == m_listNames->viewport() || watched == m_listAutorun->viewport();
  if (listViewport && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The list handles the click first (it may select the entry), then OK.
    QMetaObject::invokeMethod(this, &CDlgRecProgram::OnOK, Qt::QueuedConnection);
  }
  return QDialog::eventFilter(watched, event);
}

void CDlgRecProgram::done(int result) {
  // Escape or closing the window while "IBS" runs would lose its answer.
  if (m_bSettingAutorun) return;
  m_bEnded = true;
  if (result == QDialog::Rejected) m_astrNames.clear();
  QDialog::done(result);
}
