/*
 * Runs the modal firmware window for the controller families, from choosing and checking a file
 * through erasing, waiting and downloading to the result shown on its lamps. A button handler
 * opens the session and then posts a job or passes the data to the family's engine; the replies
 * come back through OnJobReply, OnLongJobReply and OnDelayDone, which take the next step. Between
 * steps the state lies in m_afterDelay, m_bEraseThenLoad and m_firmwareData, so these have to be
 * set before the request whose reply reads them. WorkerFirmwareLink carries the requests to the
 * line and tells the user when one is refused.
 */
#include "transfer/DlgFWUpdate.h"

#include "link/ComThread.h"
#include "link/TransferLine.h"
#include "platform/FileDialogs.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "transfer/FirmwareTexts.h"
#include "transfer/MotionRefusal.h"
#include "transfer/Qtv.h"
#include "transfer/TransferTexts.h"
#include "transfer/Wxp.h"
#include "transfer/Zrb.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

using namespace transfer::firmware;
using comlink::FirmwareMark;
using comlink::JOB_STATUS_ACK;
using comlink::JOB_STATUS_LINK_ERROR;
using comlink::JOB_STATUS_NAK;

// The control ids are the keys of m_controls and, as decimal text, the object names of the
// widgets. The ids still written as plain numbers below follow the same scheme.
constexpr int IDD_FW_UPDATE = 157;
constexpr int IDC_REFERENCE = 1401;
constexpr int IDC_GROUP_FIRST = 1271;
constexpr int IDC_GROUP_SYSTEM = 1272;
constexpr int IDC_MODULE_LIST = 1277;
constexpr int IDC_INDEXER_TEXT = 1265;
constexpr int IDC_SYSTEM_STATUS = 1269;
constexpr int IDC_SYSTEM_TEXT = 1270;
// The waits stand in for an answer: an indexer erase is given one second, and a system erase is
// followed by three seconds before the download starts.
constexpr unsigned kEraseWaitMs = 1000;
constexpr unsigned kEraseThenLoadWaitMs = 3000;
constexpr unsigned kShortTimeoutMs = 100;
constexpr int kMaxModules = 99;  // the listing stops at the first NAK, or here

// The values index m_marks, so their order has to match the colours in buildControls: 0 gray, 1
// green, 2 yellow, 3 red.
enum MarkState { Neutral, Success, Erased, Failure };

// The status icon beside each text the chains write.
int iconOf(int textId) {
  // A text without a lamp gives 0, an id under which no control is registered, so showMark then
  // does nothing. Text 1274, for example, leads to lamp 1283.
  switch (textId) {
    case 1267: return 1278;
    case 1268: return 1279;
    case IDC_SYSTEM_STATUS: return 1280;
    case 1273: return 1282;
    case 1274: return 1283;
    case 1275: return 1284;
    case 1276: return 1285;
    default: return 0;
  }
}

// The circle is inset so that its outline is not cut at the edge: at size 16 it starts at 1,1 and
// measures 13 by 13.
QPixmap lamp(const QColor& color, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::black);
  painter.setBrush(color);
  painter.drawEllipse(1, 1, size - 3, size - 3);
  return pixmap;
}

QString loadString(unsigned id) { return platform::LoadResString(id); }

// The link as the chains use it: the dialog's worker, every reply to the
// dialog. Its requests and settings are a transfer's: they hold the line.
class WorkerFirmwareLink final : public transfer::FirmwareLink {
 public:
  // The worker may be null. The dialog is wrapped twice, once as the target of job replies and
  // once as the target that the erase, the QTV record and the refusal handling use.
  WorkerFirmwareLink(comlink::CComThread* worker, CDlgFWUpdate* dialog)
      : m_worker(worker), m_reply(dialog), m_dialog(dialog) {}

  bool IsLinkUsable() const override { return m_worker && m_worker->State().IsUsable(); }
  QByteArray Address() const override { return m_worker ? m_worker->State().m_strAddress : QByteArray(); }
  void PostJob(const comlink::JobRequest& request) override {
    // Without a worker there is no line and the request counts as posted, so no box appears; only
    // a refusal by an existing line is reported.
    told(!line() || line()->PostJob(m_reply, std::make_unique<comlink::JobRequest>(request)));
  }
  void PostLongJob(const comlink::JobRequest& request) override {
    told(!line() || line()->PostLongJob(m_reply, std::make_unique<comlink::JobRequest>(request)));
  }
  void PostDelay(unsigned milliseconds) override { told(!line() || line()->PostDelay(m_reply, milliseconds)); }
  void PostQtvFirmware(std::unique_ptr<comlink::QtvFirmwareRecord> record) override {
    // The record gets its dialog target here, before ownership moves on, so a caller need not fill
    // it in.
    record->dialog = m_dialog;
    told(!line() || line()->PostQtvFirmware(m_reply, std::move(record)));
  }
  // An indexer erase takes no reply target, unlike the jobs. The callers therefore post a delay
  // behind it and go on when that delay ends.
  void PostEraseIndexer(unsigned bits) override { told(!line() || line()->PostEraseIndexer(bits, m_dialog)); }
  void SetTimeoutMs(unsigned milliseconds) override {
    if (line()) line()->SetTimeoutMs(milliseconds);
  }
  void SetAddress(const QByteArray& address) override {
    if (line()) line()->SetAddress(address);
  }
  void SetEventChar(char eventChar) override {
    if (line()) line()->SetEventChar(eventChar);
  }

 private:
  // Built afresh for each call from the worker; an empty result means there is no worker, and the
  // callers then skip the request.
  std::optional<comlink::TransferLine> line() const {
    if (!m_worker) return std::nullopt;
    return comlink::TransferLine(*m_worker);
  }
  // A request the line refused: nothing will answer it, so the dialog's
  // step would wait for ever. The user is told, and the dialog's buttons
  // come back.
  void told(bool posted) {
    if (posted) return;
    platform::AfxMessageBox(transfer::IDS_TRANSFER_POST_REFUSED,
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    // The sink can be null, and then there are no buttons to give back.
    comlink::FirmwareDialogSink* sink = m_dialog.Sink();
    if (!sink) return;
    // Both ends are included, so the button ids have to stay consecutive between the first and the
    // last.
    for (int button = comlink::IDC_FW_FIRST_BUTTON; button <= comlink::IDC_FW_LAST_BUTTON; ++button)
      sink->EnableControl(button, true);
    sink->EnableControl(comlink::IDC_FW_CLOSE, true);
  }

  comlink::CComThread* m_worker;
  comlink::ReplyTarget m_reply;
  comlink::FirmwareDialogTarget m_dialog;
};

// A reply can arrive with a good status and still hold a refused answer, so both are looked at; a
// negative index means that no answer was refused.
bool refused(unsigned char status, const comlink::JobReply& reply) {
  return status != JOB_STATUS_ACK || reply.FirstRefusedAnswer() >= 0;
}

}  // namespace

// The order matters: the session holds on to the link and to this dialog as its sink, so the link
// has to exist first.
CDlgFWUpdate::CDlgFWUpdate(QWidget* parent, FirmwareEngines engines, comlink::CComThread* worker,
                           int controllerType, std::atomic<bool>* busy)
    : QDialog(parent), m_engines(engines), m_pWorker(worker), m_nControllerType(controllerType) {
  setObjectName(QString::number(IDD_FW_UPDATE));
  m_link = std::make_unique<WorkerFirmwareLink>(worker, this);
  m_session = std::make_unique<transfer::FirmwareSession>(*m_link, *this, busy);
  buildControls();
}

CDlgFWUpdate::~CDlgFWUpdate() {
  // The engines keep no pointer to a session that is gone.
  if (m_engines.qtv.m_pFwSession == m_session.get()) m_engines.qtv.m_pFwSession = nullptr;
  // Only a pointer to this dialog's own session is cleared; an engine that already works with
  // another session keeps it.
  if (m_engines.zrb.m_pFwSession == m_session.get()) m_engines.zrb.m_pFwSession = nullptr;
  if (m_engines.wxp.m_pFwSession == m_session.get()) m_engines.wxp.m_pFwSession = nullptr;
}

// The hidden reference label gives the scale for the column widths: a size hint 288 wide gives 288
// / 144 = 2.0, which turns a column of 110 into 220. When only measuring, the layout is skipped,
// and with it the module request that the layout can post.
void CDlgFWUpdate::OnInitDialog() {
  const QSize reference = m_controls.value(IDC_REFERENCE)->sizeHint();
  m_dScaleX = reference.width() / 144.0;
  m_dScaleY = reference.height() / 39.0;
  if (!m_bMeasureOnly) layoutForFamily();
}

// The setup runs before exec(), so the controls of the other families are already hidden when the
// window appears. A measuring run returns Rejected without opening it.
int CDlgFWUpdate::DoModal() {
  OnInitDialog();
  if (m_bMeasureOnly) return QDialog::Rejected;
  return exec();
}

// ---- Controls -----------------------------------------------------------------

QPushButton* CDlgFWUpdate::addButton(int id, unsigned textId) {
  QString text = loadString(textId);
  // The string table breaks lines with CR LF while Qt expects a bare LF. The accessible name folds
  // the breaks into spaces.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::number(id));
  button->setAccessibleName(text.simplified());
  // Keeps Enter from pressing whichever button has the focus order's default, which here could
  // start an erase or a download.
  button->setAutoDefault(false);
  m_controls.insert(id, button);
  return button;
}

QLabel* CDlgFWUpdate::addLabel(int id, const QString& text) {
  auto* label = new QLabel(text, this);
  label->setObjectName(QString::number(id));
  m_controls.insert(id, label);
  return label;
}

// Creates the controls of all families at once; layoutForFamily later hides those that do not
// apply. Nothing may be looked up in m_controls before this has run.
void CDlgFWUpdate::buildControls() {
  const int iconSize = 16;
  // Same order as MarkState, whose values pick the lamp.
  const QColor colors[4] = {Qt::gray, Qt::green, Qt::yellow, Qt::red};
  for (int k = 0; k < 4; ++k) m_marks[k] = lamp(colors[k], iconSize);

  auto* top = new QVBoxLayout(this);
  // Never shown; it exists so that OnInitDialog can measure its size hint.
  addLabel(IDC_REFERENCE, QStringLiteral("Text für DPI Ermittlung"))->hide();

  auto* first = new QGroupBox(loadString(IDS_FW_LOAD_INDEXER), this);
  first->setObjectName(QString::number(IDC_GROUP_FIRST));
  m_controls.insert(IDC_GROUP_FIRST, first);
  auto* firstGrid = new QGridLayout(first);
  firstGrid->addWidget(addButton(1257, IDS_FW_FIRST_BUTTON_TEXT), 0, 0, 1, 2);
  // Fills two rows of two under the wide button: k = 3 gives button 1261 in row 2, column 1, with
  // the fifth text of the series.
  for (int k = 0; k < 4; ++k) firstGrid->addWidget(addButton(1258 + k, IDS_FW_FIRST_BUTTON_TEXT + 1 + k), 1 + k / 2, k % 2);
  firstGrid->addWidget(addLabel(1278), 3, 0);
  firstGrid->addWidget(addLabel(1267, QStringLiteral("???")), 3, 1);
  firstGrid->addWidget(addLabel(1279), 4, 0);
  firstGrid->addWidget(addLabel(1268, QStringLiteral("???")), 4, 1);
  // Each stage pairs lamp 1282 + k with text 1273 + k, the same pairs that iconOf maps. Changing
  // one side alone would light the wrong lamp.
  for (int k = 0; k < 4; ++k) {
    firstGrid->addWidget(addLabel(1282 + k), 5 + k, 0);
    firstGrid->addWidget(addLabel(1273 + k, loadString(IDS_FW_STAGE_FIRST + k)), 5 + k, 1);
  }
  m_moduleList = new QTreeWidget(this);
  m_moduleList->setObjectName(QString::number(IDC_MODULE_LIST));
  m_moduleList->setAccessibleName(QStringLiteral("modules"));
  m_moduleList->setRootIsDecorated(false);
  m_moduleList->setColumnCount(2);
  m_moduleList->setHeaderLabels({loadString(IDS_FW_COLUMN_MODULE), loadString(IDS_FW_COLUMN_VERSION)});
  m_moduleList->setFont(QFont(QStringLiteral("Courier New"), 9));
  m_moduleList->hide();
  m_controls.insert(IDC_MODULE_LIST, m_moduleList);
  firstGrid->addWidget(m_moduleList, 9, 0, 1, 2);
  firstGrid->addWidget(addLabel(IDC_INDEXER_TEXT), 10, 0, 1, 2);
  top->addWidget(first);

  auto* system = new QGroupBox(loadString(IDS_FW_LOAD_SYSTEM), this);
  system->setObjectName(QString::number(IDC_GROUP_SYSTEM));
  m_controls.insert(IDC_GROUP_SYSTEM, system);
  auto* systemGrid = new QGridLayout(system);
  systemGrid->addWidget(addButton(1262, IDS_FW_FIRST_BUTTON_TEXT + 5), 0, 0, 1, 2);
  systemGrid->addWidget(addButton(1263, IDS_FW_FIRST_BUTTON_TEXT + 6), 1, 0);
  systemGrid->addWidget(addButton(1264, IDS_FW_FIRST_BUTTON_TEXT + 7), 1, 1);
  systemGrid->addWidget(addLabel(1280), 2, 0);
  systemGrid->addWidget(addLabel(IDC_SYSTEM_STATUS, QStringLiteral("???")), 2, 1);
  systemGrid->addWidget(addLabel(IDC_SYSTEM_TEXT), 3, 0, 1, 2);
  top->addWidget(system);

  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("1266"));
  m_progress->setAccessibleName(QStringLiteral("progress"));
  m_progress->hide();
  m_controls.insert(comlink::IDC_FW_PROGRESS, m_progress);
  top->addWidget(m_progress);
  auto* close = addButton(comlink::IDC_FW_CLOSE, IDS_FW_CLOSE);
  top->addWidget(close, 0, Qt::AlignRight);

  // A lamp label has no picture until its first mark, so each one starts gray.
  for (const int icon : {1278, 1279, 1280, 1282, 1283, 1284, 1285}) showMark(icon, Neutral);

  // The load handler gets the button id and derives the indexer selection from it, while the erase
  // handler gets the bit to erase directly: 1 for button 1260, 2 for 1261.
  connect(qobject_cast<QPushButton*>(m_controls[1257]), &QPushButton::clicked, this, [this] { OnLoadIndexer(1257); });
  connect(qobject_cast<QPushButton*>(m_controls[1258]), &QPushButton::clicked, this, [this] { OnLoadIndexer(1258); });
  connect(qobject_cast<QPushButton*>(m_controls[1259]), &QPushButton::clicked, this, [this] { OnLoadIndexer(1259); });
  connect(qobject_cast<QPushButton*>(m_controls[1260]), &QPushButton::clicked, this, [this] { OnEraseIndexer(1); });
  connect(qobject_cast<QPushButton*>(m_controls[1261]), &QPushButton::clicked, this, [this] { OnEraseIndexer(2); });
  connect(qobject_cast<QPushButton*>(m_controls[1262]), &QPushButton::clicked, this, [this] { OnLoadSystem(true); });
  connect(qobject_cast<QPushButton*>(m_controls[1263]), &QPushButton::clicked, this, [this] { OnLoadSystem(false); });
  connect(qobject_cast<QPushButton*>(m_controls[1264]), &QPushButton::clicked, this, [this] { OnEraseSystem(); });
  connect(close, &QPushButton::clicked, this, &CDlgFWUpdate::reject);
}

void CDlgFWUpdate::layoutForFamily() {
  // Each id has to be registered in m_controls, since a missing one would give a null pointer that
  // is used at once.
  const auto hide = [this](std::initializer_list<int> ids) {
    for (const int id : ids) m_controls.value(id)->hide();
  };
  QString caption = loadString(IDS_FW_CAPTION);
  // This family reuses the wide button of the first group for its BIOS and gives group and button
  // new texts; the four smaller buttons and their two status lines go.
  if (m_nControllerType == comlink::CONTROLLER_ZRB_YKD) {
    m_controls[IDC_GROUP_FIRST]->setProperty("title", loadString(IDS_FW_LOAD_BIOS));
    auto* bios = qobject_cast<QPushButton*>(m_controls[1257]);
    bios->setText(loadString(IDS_FW_DELETE_BIOS_AND_LOAD).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    hide({1258, 1259, 1260, 1261, 1267, 1268, 1278, 1279});
    caption += QStringLiteral(" ZRB/YKD");
  } else if (m_nControllerType == comlink::CONTROLLER_QTV) {
    hide({1273, 1274, 1275, 1276, 1282, 1283, 1284, 1285});
    caption += QStringLiteral(" QTV");
  } else {
    // The first group becomes the module list here. The list is requested at once and fills row by
    // row as the replies come in.
    m_controls[IDC_GROUP_FIRST]->setProperty("title", loadString(IDS_FW_EXISTING_MODULES));
    hide({1257, 1258, 1259, 1260, 1261, 1267, 1268, 1278, 1279, 1273, 1274, 1275, 1276, 1282, 1283, 1284, 1285});
    caption += QStringLiteral(" Sorvantix");
    m_moduleList->show();
    m_moduleList->setColumnWidth(0, qRound(110 * m_dScaleX));
    m_moduleList->setColumnWidth(1, qRound(65 * m_dScaleX));
    startModuleList();
  }
  setWindowTitle(caption);
  // Has to follow setWindowTitle, because the width is fitted to the finished caption.
  platform::FitWidthToTitle(this);
}

// An id that is unknown or not a label is passed over. The state is used as an index unchecked, so
// it has to be a MarkState value.
void CDlgFWUpdate::showMark(int iconId, int state) {
  if (auto* icon = qobject_cast<QLabel*>(m_controls.value(iconId))) icon->setPixmap(m_marks[state]);
}

// ---- FirmwareDialogSink ----------------------------------------------------------

void CDlgFWUpdate::StepProgress() { m_progress->setValue(m_progress->value() + 1); }
void CDlgFWUpdate::SetProgressPos(int position) { m_progress->setValue(position); }
// An upper end below the lower one is raised to it: a range of 5 to 3 becomes 5 to 5.
void CDlgFWUpdate::SetProgressRange(int lower, int upper) { m_progress->setRange(lower, std::max(lower, upper)); }
// The step size is ignored, as StepProgress moves the bar by one each time.
void CDlgFWUpdate::SetProgressStep(int) {}
void CDlgFWUpdate::ShowProgress(bool visible) { m_progress->setVisible(visible); }

void CDlgFWUpdate::SetControlText(int controlId, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(m_controls.value(controlId))) label->setText(text);
}

// Whatever is neither Ok nor Deleted shows as a failure, so a mark added to the enumeration later
// would turn red until it is handled here.
void CDlgFWUpdate::SetMark(int textControlId, FirmwareMark mark) {
  const int state = mark == FirmwareMark::Ok ? Success : mark == FirmwareMark::Deleted ? Erased : Failure;
  showMark(iconOf(textControlId), state);
}

void CDlgFWUpdate::EnableControl(int controlId, bool enabled) {
  if (QWidget* control = m_controls.value(controlId)) control->setEnabled(enabled);
}

// ---- Closing ---------------------------------------------------------------------

bool CDlgFWUpdate::refuseWhileBusy() {
  // Returns true when closing has been refused, and the user has then already seen why.
  if (!IsBusy()) return false;
  platform::AfxMessageBox(IDS_FW_BUSY_NO_CLOSE, platform::MB_OK | platform::MB_ICONINFORMATION);
  return true;
}

void CDlgFWUpdate::reject() {
  if (!refuseWhileBusy()) QDialog::reject();
}

// QDialog::reject() ends in done(), so an ordinary close is checked twice. While busy, reject()
// stops before it gets here, and the user sees a single box.
void CDlgFWUpdate::done(int result) {
  if (!refuseWhileBusy()) QDialog::done(result);
}

void CDlgFWUpdate::closeEvent(QCloseEvent* event) {
  if (IsBusy()) {
    // Ignoring the event is what keeps the window open; the call after it only shows the message.
    event->ignore();
    refuseWhileBusy();
    return;
  }
  QDialog::closeEvent(event);
}

// ---- Module list (WXP) -------------------------------------------------------------

void CDlgFWUpdate::startModuleList() {
  // List, rows and builder start over together, since row numbers are used to index both
  // m_moduleList and m_rows. Module 0 is requested here, so the next one is 1.
  m_moduleList->clear();
  m_rows.clear();
  m_builder = {};
  m_nNextModule = 1;
  m_link->PostJob({QStringLiteral("WXP_FW_GETMODULES"), QStringLiteral("IV0"), QStringLiteral("IM0")});
}

// Builds the list one module per round trip: IV0 and IM0 give the main module, then IV1 and IM1
// and so on, each reply posting the next request until a refusal, a timeout or the limit ends the
// chain.
void CDlgFWUpdate::onModuleReply(unsigned char status, const comlink::JobReply& reply) {
  const auto addRow = [this](const ModuleRow& row) {
    auto* item = new QTreeWidgetItem(m_moduleList, {row.text, row.version});
    // The remainder keeps larger image numbers within the four lamps: image 5 would show lamp 1.
    item->setIcon(0, m_marks[row.image % 4]);
    m_rows.append(row);
    // A long module name widens its column rather than being cut.
    for (int column = 0; column < m_moduleList->columnCount(); ++column) {
      // The old width serves as a minimum. Resizing to the contents may also narrow the column,
      // and then the earlier width is put back.
      const int width = m_moduleList->columnWidth(column);
      m_moduleList->resizeColumnToContents(column);
      if (m_moduleList->columnWidth(column) < width) m_moduleList->setColumnWidth(column, width);
    }
  };
  if (reply.value(0) == QLatin1String("WXP_FW_GETMODULES")) {
    // A usable reply has three elements: the job name and one answer to each of the two commands.
    if (status == JOB_STATUS_LINK_ERROR || reply.size() < 3) {
      platform::AfxMessageBox(transfer::IDS_INTERFACE_TIMEOUT,
                              platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
      // The main module gets its row 0 even without an answer, with dashes as its version, and the
      // chain ends here.
      addRow({QStringLiteral("WXP"), 0, 0, QStringLiteral(" ---- ")});
      return;
    }
    addRow(m_builder.MainModule(reply.value(1), reply.value(2)));
  } else {
    if (status == JOB_STATUS_NAK || reply.FirstRefusedAnswer() >= 0) return;  // the list is complete
    if (status == JOB_STATUS_LINK_ERROR || reply.size() < 3) {
      platform::AfxMessageBox(transfer::IDS_INTERFACE_TIMEOUT,
                              platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
      return;
    }
    // A module the builder cannot turn into a row is left out, but the number still advances. From
    // then on row and module number differ: if module 2 is skipped, module 3 stands in row 2.
    if (const std::optional<ModuleRow> row = m_builder.Module(m_nNextModule, reply.value(1), reply.value(2)))
      addRow(*row);
    ++m_nNextModule;
  }
  // Module 99 is the last one asked for; its reply raises the number to 100 and the chain stops.
  if (m_nNextModule > kMaxModules) return;
  const QString n = QString::number(m_nNextModule);
  m_link->PostJob({QStringLiteral("WXP_FW_GETMODULES_1"), QStringLiteral("IV") + n, QStringLiteral("IM") + n});
}

// Returns -1 without a selection. The result also indexes m_rows, as addRow appends to the list
// and to m_rows together, so the list must not be sorted on its own.
int CDlgFWUpdate::selectedRow() const {
  const QList<QTreeWidgetItem*> selected = m_moduleList->selectedItems();
  return selected.isEmpty() ? -1 : m_moduleList->indexOfTopLevelItem(selected.first());
}

// ---- Files -----------------------------------------------------------------------

std::optional<QByteArray> CDlgFWUpdate::chooseAndReadFile(bool indexerOrBios) {
  // Gives the whole content of the chosen file, or nothing when the user cancels, the file cannot
  // be opened or its size does not fit. File type and size limit depend on the family and on what
  // is to be loaded.
  const bool binary = m_nControllerType == comlink::CONTROLLER_ZRB_YKD;
  const QString filter = binary ? QStringLiteral("Binärfiles (*.BIN *.bin);;All Files (*)")
                                : QStringLiteral("Hexfiles (*.HEX *.hex);;All Files (*)");
  const QString path =
      platform::ChooseFileToOpen(this, windowTitle(), binary ? QStringLiteral(".bin") : QStringLiteral(".hex"), filter);
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    platform::AfxMessageBox(loadString(IDS_FW_CANNOT_OPEN), platform::MB_OK | platform::MB_ICONERROR);
    if (!indexerOrBios) SetControlText(IDC_INDEXER_TEXT, loadString(IDS_FW_CANNOT_OPEN));
    return std::nullopt;
  }
  // The size first: the file must fit the buffer it was made for.
  const qint64 limit = indexerOrBios ? kIndexerFileLimit : kSystemFileLimit;
  if (file.size() <= 0 || file.size() > limit) {
    platform::AfxMessageBox(loadString(IDS_FW_FILE_SIZE).arg(file.size()).arg(1).arg(limit),
                            platform::MB_OK | platform::MB_ICONERROR);
    return std::nullopt;
  }
  // Reads one byte more than allowed, so a file that has grown since the size check is noticed and
  // turned down rather than cut off.
  QByteArray data = file.read(limit + 1);
  if (data.size() > limit || data.isEmpty()) return std::nullopt;
  return data;
}

// ---- Erase -----------------------------------------------------------------------

// An erase or a download resets the controller and holds the line for a
// long time, with this dialog and its boxes modal over the panels' STOP:
// never beside an axis that moves or whose stop is not confirmed. Checked
// before a file is asked for.
bool CDlgFWUpdate::refuseBesideMotion() const {
  return transfer::RefuseBesideMotion(m_pWorker, transfer::GuardedWork::FirmwareUpdate);
}

void CDlgFWUpdate::OnEraseIndexer(int indexer) {
  // The erase itself brings no reply here, so the session stays open for the wait and OnDelayDone
  // ends it. The follow-up is noted before the delay is posted.
  if (IsBusy() || refuseBesideMotion()) return;
  m_session->Begin();
  m_link->PostEraseIndexer(static_cast<unsigned>(indexer));
  m_afterDelay = AfterDelay::EndSession;
  m_link->PostDelay(kEraseWaitMs);
}

void CDlgFWUpdate::OnEraseSystem() {
  if (IsBusy() || refuseBesideMotion()) return;
  if (m_nControllerType == comlink::CONTROLLER_WXP && selectedRow() < 0) {
    platform::AfxMessageBox(loadString(IDS_FW_NO_MODULE), platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  // afterErase and OnLongJobReply read this flag to decide whether a download follows, so an erase
  // on its own has to clear it first.
  m_bEraseThenLoad = false;
  m_session->Begin();
  eraseSystemNow();
}

// Shared by the plain erase and by erase with download, which differ only in m_bEraseThenLoad. The
// caller has already begun the session and, where modules are listed, made sure that a row is
// selected.
void CDlgFWUpdate::eraseSystemNow() {
  if (m_nControllerType == comlink::CONTROLLER_ZRB_YKD) {
    m_engines.zrb.EraseSystem(*m_session, m_bEraseThenLoad);
  } else if (m_nControllerType == comlink::CONTROLLER_QTV) {
    // "KILL" may stay unanswered, so the wait for it is cut to 100 ms. OnJobReply restores the
    // default when the job comes back.
    m_link->SetTimeoutMs(kShortTimeoutMs);
    m_link->PostJob({QStringLiteral("QTV_FW_DEL"), QStringLiteral("KILL")});
  } else {
    comlink::JobRequest job{QStringLiteral("WXP_FW_DEL")};
    job += KillCommands(m_rows.value(selectedRow()).text);
    m_link->PostJob(job);
  }
}

// The end of an erase: the download follows after a wait, or the erase
// alone is done.
void CDlgFWUpdate::afterErase(bool erased) {
  // Serves the QTV and WXP erases; the ZRB erase is followed up in OnLongJobReply.
  SetMark(IDC_SYSTEM_STATUS, erased ? FirmwareMark::Deleted : FirmwareMark::Error);
  SetControlText(IDC_SYSTEM_STATUS, loadString(erased ? IDS_FW_DELETED : IDS_FW_ERROR));
  // The session stays open and m_firmwareData stays filled through the wait, because startLoad
  // needs both.
  if (erased && m_bEraseThenLoad) {
    m_afterDelay = AfterDelay::LoadSystem;
    m_link->PostDelay(kEraseThenLoadWaitMs);
    return;
  }
  m_bEraseThenLoad = false;
  m_firmwareData.clear();
  m_session->End();
}

// ---- Load ------------------------------------------------------------------------

void CDlgFWUpdate::OnLoadIndexer(int buttonId) {
  if (IsBusy() || refuseBesideMotion()) return;
  // The BIOS path asks for no file and passes empty data to the engine.
  if (m_nControllerType == comlink::CONTROLLER_ZRB_YKD) {
    m_session->Begin();
    m_engines.zrb.PostBiosDownload({}, *m_session);
    return;
  }
  const std::optional<QByteArray> data = chooseAndReadFile(true);
  if (!data) return;
  // The file is checked before the session begins and before anything is erased, so a wrong file
  // leaves the controller as it was.
  if (!IsQtvIndexerFile(*data)) {
    platform::AfxMessageBox(IDS_FW_NO_SYSTEM_FILE, platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  m_session->Begin();
  m_firmwareData = *data;
  // The wide button 1257 selects '3', button 1258 '1' and button 1259 '2'. These are characters,
  // not numbers.
  m_cIndexerSelection = buttonId == 1257 ? '3' : buttonId == 1258 ? '1' : '2';
  if (buttonId == 1257) {
    // 3 has both indexer bits set, 1 and 2, so both are erased before the load.
    m_link->PostEraseIndexer(3);
    m_afterDelay = AfterDelay::LoadIndexer;
    m_link->PostDelay(kEraseWaitMs);
    return;
  }
  startIndexerLoad();
}

// The user presses Reset on the controller first; the download is posted
// only after the box's OK (also when this runs in the reply to the wait
// after the erase).
void CDlgFWUpdate::startIndexerLoad() {
  platform::AskUserToAct(IDS_FW_PRESS_RESET);
  // Takes the data out of the member, so no copy is left behind for a later step to pick up.
  const QByteArray data = std::exchange(m_firmwareData, {});
  m_engines.qtv.LoadIndexerFirmware(m_cIndexerSelection, data, *m_session);
}

// File and module are checked before anything is sent: a cancelled choice or a file of the wrong
// kind ends here with the controller untouched. With eraseFirst the data waits in m_firmwareData
// until the erase and its delay are over.
void CDlgFWUpdate::OnLoadSystem(bool eraseFirst) {
  if (IsBusy() || refuseBesideMotion()) return;
  const bool wxp = m_nControllerType == comlink::CONTROLLER_WXP;
  if (wxp && selectedRow() < 0) {
    platform::AfxMessageBox(loadString(IDS_FW_NO_MODULE), platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  const std::optional<QByteArray> data = chooseAndReadFile(false);
  if (!data) return;
  bool identified = false;
  if (m_nControllerType == comlink::CONTROLLER_QTV) identified = IsQtvSystemFile(*data);
  else if (wxp) identified = IsWxpModuleFile(*data, m_rows.value(selectedRow()).text);
  else identified = m_engines.zrb.CheckFirmwareFile(*data);
  if (!identified) {
    platform::AfxMessageBox(IDS_FW_NO_SYSTEM_FILE, platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  m_session->Begin();
  m_firmwareData = *data;
  m_bEraseThenLoad = eraseFirst;
  if (eraseFirst) eraseSystemNow();
  else startLoad();
}

// Reached directly from OnLoadSystem or, after an erase, from OnDelayDone. In both cases the
// session is running and m_firmwareData is filled.
void CDlgFWUpdate::startLoad() {
  m_bEraseThenLoad = false;
  const QByteArray data = std::exchange(m_firmwareData, {});
  // No delay is posted in this method. The note is there for the next delay that ends, which then
  // leads to OnDownloadDone.
  m_afterDelay = AfterDelay::DownloadDone;
  if (m_nControllerType == comlink::CONTROLLER_QTV) {
    m_engines.qtv.LoadSystemFirmware(data, *m_session);
  } else if (m_nControllerType == comlink::CONTROLLER_WXP) {
    const int row = selectedRow();
    // The row is remembered because the selection may have changed by the time the new version is
    // read back.
    m_nUpdatingRow = row;
    // The module's own number: rows and module numbers can differ.
    m_strModuleCommand = QStringLiteral("IV%1").arg(m_rows.value(row).module);
    if (QTreeWidgetItem* item = m_moduleList->topLevelItem(row)) item->setText(1, QStringLiteral(" ---- "));
    m_engines.wxp.LoadFirmware(data, *m_session);
  } else {
    m_engines.zrb.StartFirmwareDownload(data, *m_session);
  }
}

// ---- Replies ---------------------------------------------------------------------

void CDlgFWUpdate::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  // Replies are told apart by job name, partly by prefix, so a new job name must not begin like an
  // existing one. The jobs handled before the timeout message deal with silence in their own way.
  const QString job = reply.value(0);
  if (job.startsWith(QLatin1String("WXP_FW_GETMODULES"))) return onModuleReply(status, reply);
  if (job == QLatin1String("QTV_FW_DEL")) {
    // The controller may reset on "KILL" without an answer: no message.
    m_link->SetTimeoutMs(transfer::kDefaultTimeoutMs);
    return afterErase(true);
  }
  // The reply to the reset is dropped whatever its status, so a missing answer brings no message.
  if (job == QLatin1String("QTV_FW_SYSRESET")) return;
  if (status == JOB_STATUS_LINK_ERROR)
    platform::AfxMessageBox(transfer::IDS_INTERFACE_TIMEOUT,
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  // After a timeout the message has already been shown, and the status then also counts as a
  // refusal, so the erase ends as failed.
  if (job == QLatin1String("WXP_FW_DEL")) return afterErase(!refused(status, reply));
  if (job.startsWith(QLatin1String("QTV_FW_LOAD"))) return m_engines.qtv.OnFirmwareReply(reply, status);
  if (job.startsWith(QLatin1String("WXP_FW_LOAD"))) return m_engines.wxp.OnFirmwareReply(reply, status);
  if (job == QLatin1String("WXP_FW_COMPLETE")) {
    // The remembered row may no longer exist, and the answer is then dropped. Row 0 is the main
    // module, whose version is read from the answer in a different way.
    if (QTreeWidgetItem* item = m_moduleList->topLevelItem(m_nUpdatingRow)) {
      const QString answer = reply.value(1);
      item->setText(1, m_nUpdatingRow == 0 ? MainModuleVersion(answer) : ModuleVersion(answer));
    }
    ShowProgress(false);
  }
}

void CDlgFWUpdate::OnLongJobReply(unsigned char status, const comlink::JobReply& reply) {
  const QString job = reply.value(0);
  if (status == JOB_STATUS_LINK_ERROR)
    platform::AfxMessageBox(transfer::IDS_INTERFACE_TIMEOUT,
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  if (job.startsWith(QLatin1String("ZRB_FW_DEL"))) {
    // Read before the engine handles the reply, so that nothing changed during that call can alter
    // the decision.
    const bool thenLoad = m_bEraseThenLoad;
    if (m_engines.zrb.OnFirmwareEraseReply(reply, status) == CZrb::EraseStep::Erased && thenLoad) {
      m_afterDelay = AfterDelay::LoadSystem;
      m_link->PostDelay(kEraseThenLoadWaitMs);
    } else if (!m_session->Running()) {
      m_bEraseThenLoad = false;
      m_firmwareData.clear();
    }
  } else if (job.startsWith(QLatin1String("ZRB_FW_LOAD_SYS"))) {
    m_engines.zrb.OnFirmwareBlockReply(reply, status);
  } else if (job == QLatin1String("ZRB_FW_COMPLETE")) {
    m_engines.zrb.OnFirmwareCompleteReply(reply, status);
  }
}

void CDlgFWUpdate::OnDelayDone(unsigned) {
  // The note is cleared before the step runs, because the step may set a new one: LoadSystem calls
  // startLoad, which sets DownloadDone. Clearing it afterwards would lose that.
  switch (std::exchange(m_afterDelay, AfterDelay::Nothing)) {
    case AfterDelay::Nothing: break;
    case AfterDelay::EndSession: m_session->End(); break;
    case AfterDelay::LoadIndexer: startIndexerLoad(); break;
    case AfterDelay::LoadSystem: startLoad(); break;
    case AfterDelay::DownloadDone: OnDownloadDone(); break;
  }
}

void CDlgFWUpdate::OnDownloadDone() {
  if (m_nControllerType == comlink::CONTROLLER_WXP) {
    SetMark(IDC_SYSTEM_STATUS, FirmwareMark::Ok);
    SetControlText(IDC_SYSTEM_STATUS, loadString(IDS_FW_OK));
    // The engine lets go of the session before it ends; only then is the version asked for again,
    // with the command kept from startLoad, such as IV3 for module 3.
    m_engines.wxp.m_pFwSession = nullptr;
    m_session->End();
    m_link->PostJob({QStringLiteral("WXP_FW_COMPLETE"), m_strModuleCommand});
  } else if (m_nControllerType == comlink::CONTROLLER_ZRB_YKD) {
    // The ZRB session is not ended here; the engine goes on with its check.
    m_engines.zrb.CheckAfterRestart();
  }
}
