/*
 * Lets the user pick a serial port, its format and an interval, and change the rates of the
 * controller's own interfaces. Stored values arrive in members, are shown in the controls, and the
 * selections are taken back into members on apply. Requests to the controller are posted to the
 * communication thread and answered later by calls on this page, so the user can go on editing
 * meanwhile. A rate change keeps its interface number and rate in members until its reply, which
 * either enables the buttons again or closes the port and ends the sheet.
 */
#include "link/DlgInterface.h"

#include "ControlIds.h"
#include "link/ComThread.h"
#include "link/InterfaceRules.h"
#include "link/LinkTexts.h"
#include "link/LinkUiTexts.h"
#include "link/SerialMode.h"
#include "platform/InputFields.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace comlink {

namespace {

// Sent as the job's name and compared with the first value of the reply, so replies to other jobs
// are ignored.
const QString kSetBaudJob = QStringLiteral("INTERFACE_SETBAUD");
// An answer with exactly this text switches the row's set button off, and a later failed command
// does not switch it on again.
const QString kNotAvailable = QStringLiteral("N/A");

// Index order of the parity and stop-bits lists: the codes the sheet's owner
// hands over.
const QStringList kParityTexts = {"none", "odd", "even", "mark", "space"};
// The code is the list index, not the number shown: 1 stands for 1.5 stop bits and 2 for 2.
const QStringList kStopBitTexts = {"1", "1.5", "2"};
const QStringList kDataBitTexts = {"5", "6", "7", "8"};

using detail::made;

QString intervalText(int milliseconds) { return QStringLiteral("%1 ms").arg(milliseconds); }

}  // namespace

// The controller type has to be set before the controls are built, because it decides the labels
// of the first two rate rows.
CDlgInterface::CDlgInterface(CComThread& comThread, int controllerType, QWidget* parent)
    : CSheetPage(parent), m_comThread(comThread), m_nControllerType(controllerType) {
  buildControls();
}

void CDlgInterface::buildControls() {
  using platform::LoadResString;
  auto* layout = new QVBoxLayout(this);
  auto* portGroup = new QGroupBox(LoadResString(uitext::kGroupPort), this);
  auto* form = new QFormLayout(portGroup);
  m_port = made(new QComboBox(portGroup), IDC_PORT);
  // Any device path may be typed (a pseudo-terminal, a name under
  // /dev/serial/by-id/): the port is used as it is written.
  platform::MakeEditableCombo(m_port);
  m_baud = made(new QComboBox(portGroup), IDC_BAUD);
  m_baud->addItems(PageBaudRates());
  m_dataBits = made(new QComboBox(portGroup), IDC_DATABITS);
  m_dataBits->addItems(kDataBitTexts);
  m_parity = made(new QComboBox(portGroup), IDC_PARITY);
  m_parity->addItems(kParityTexts);
  m_stopBits = made(new QComboBox(portGroup), IDC_STOPBITS);
  m_stopBits->addItems(kStopBitTexts);
  m_checksum = made(new QComboBox(portGroup), IDC_CHECKSUM);
  m_checksum->addItems({LoadResString(uitext::kChecksumOff), LoadResString(uitext::kChecksumOn)});
  auto* interval = new QHBoxLayout;
  m_intervalSpin = made(new QSpinBox(portGroup), IDC_INTERVAL_SPIN);
  // Only mirrors the spin box with the unit added; the interval itself is always read from the
  // spin box.
  m_intervalEdit = made(new QLineEdit(portGroup), IDC_INTERVAL_EDIT);
  m_intervalEdit->setReadOnly(true);
  interval->addWidget(m_intervalEdit);
  interval->addWidget(m_intervalSpin);
  form->addRow(LoadResString(uitext::kLabelPort), m_port);
  form->addRow(LoadResString(uitext::kLabelBaud), m_baud);
  form->addRow(LoadResString(uitext::kLabelDataBits), m_dataBits);
  form->addRow(LoadResString(uitext::kLabelParity), m_parity);
  form->addRow(LoadResString(uitext::kLabelStopBits), m_stopBits);
  form->addRow(LoadResString(uitext::kLabelChecksum), m_checksum);
  form->addRow(LoadResString(uitext::kLabelInterval), interval);
  layout->addWidget(portGroup);

  m_advanced = made(new QPushButton(LoadResString(uitext::kAdvanced), this), IDC_ADVANCED);
  layout->addWidget(m_advanced, 0, Qt::AlignRight);

  m_extended = new QGroupBox(LoadResString(uitext::kGroupController), this);
  auto* grid = new QGridLayout(m_extended);
  const bool wxp = m_nControllerType == CONTROLLER_WXP;
  const unsigned labels[3] = {wxp ? uitext::kLabelUsbVcp : uitext::kLabelCom1,
                              wxp ? uitext::kLabelTerminal : uitext::kLabelCom2,
                              uitext::kLabelFieldbus};
  // One row per interface, in the order current rate, new rate, set button. Row 0 belongs to
  // interface 1.
  const int ids[3][3] = {{IDC_RATE1, IDC_NEWRATE1, IDC_SET1},
                         {IDC_RATE2, IDC_NEWRATE2, IDC_SET2},
                         {IDC_RATE3, IDC_NEWRATE3, IDC_SET3}};
  for (int row = 0; row < 3; ++row) {
    auto* label = new QLabel(LoadResString(labels[row]), m_extended);
    label->setObjectName(QStringLiteral("labelInterface%1").arg(row + 1));
    m_rates[row] = made(new QLineEdit(m_extended), ids[row][0]);
    m_rates[row]->setReadOnly(true);
    m_newRates[row] = made(new QComboBox(m_extended), ids[row][1]);
    m_newRates[row]->addItems(PageBaudRates());
    m_setButtons[row] = made(new QPushButton(LoadResString(uitext::kSetButton), m_extended), ids[row][2]);
    grid->addWidget(label, row, 0);
    grid->addWidget(m_rates[row], row, 1);
    grid->addWidget(m_newRates[row], row, 2);
    grid->addWidget(m_setButtons[row], row, 3);
  }
  // The fieldbus interface's rate is shown but has no command to set it.
  m_setButtons[2]->setEnabled(false);
  layout->addWidget(m_extended);
  m_extended->hide();
  layout->addStretch();

  // Connected only after the lists are filled: adding the first rates already changes the current
  // index, and the handler would then use the interval controls before they exist.
  connect(m_baud, &QComboBox::currentIndexChanged, this, [this] { onBaudChanged(); });
  connect(m_intervalSpin, &QSpinBox::valueChanged, this, &CDlgInterface::showInterval);
  connect(m_advanced, &QPushButton::clicked, this, [this] { showExtended(!m_bExtended); });
  connect(m_setButtons[0], &QPushButton::clicked, this, [this] { onSetBaud(1); });
  connect(m_setButtons[1], &QPushButton::clicked, this, [this] { onSetBaud(2); });
}

// The port name, settings text, format codes and interval must be in their members by now, since
// the controls are filled from them here.
void CDlgInterface::OnInitDialog() {
  m_newRates[0]->setCurrentIndex(0);
  m_newRates[1]->setCurrentIndex(0);
  // A first value from the worker's state; the controller's answer may replace it later.
  m_checksum->setCurrentIndex(m_comThread.State().m_bChecksum ? 1 : 0);
  // A WXP controller always checks sums: the row, label and all, is not shown.
  if (m_nControllerType == CONTROLLER_WXP)
    qobject_cast<QFormLayout*>(m_checksum->parentWidget()->layout())->setRowVisible(m_checksum, false);
  fillPortList();
  selectFormat();
  m_comThread.PostInterfaceInfo(ReplyTarget(this));
}

// The port list comes from the system's list of serial ports, with their
// full device paths; the page's own port is always offered, also when the
// system does not list it.
void CDlgInterface::fillPortList() {
  m_port->clear();
  m_port->addItems(SystemSerialPorts());
  if (!m_strPortName.isEmpty() && m_port->findText(m_strPortName) < 0) m_port->insertItem(0, m_strPortName);
  // After the insert above, only an empty port name can be missing from the list. The index is
  // then -1 and no port is selected.
  m_port->setCurrentIndex(m_port->findText(m_strPortName));
}

// Only the baud rate is taken from the settings text, as its first comma-separated field; data
// bits, parity and stop bits come from their own members.
void CDlgInterface::selectFormat() {
  const QString baud = m_strSettings.section(',', 0, 0).trimmed();
  {
    // The change handler would put the interval to the low end of its range; the stored interval
    // is set further down instead.
    const QSignalBlocker quiet(m_baud);
    const int index = m_baud->findText(baud);
    // A rate that is not in the list leaves the current selection as it is.
    if (index >= 0) m_baud->setCurrentIndex(index);
  }
  // Looked up by text, unlike the two codes below: 8 finds "8" at index 3. A number that is not
  // listed gives -1, which becomes index 0, the entry "5".
  m_dataBits->setCurrentIndex(std::max(0, m_dataBits->findText(QString::number(m_nDataBits))));
  // Codes outside the list go to its nearest end: 7 becomes 4, "space", and -1 becomes 0, "none".
  m_parity->setCurrentIndex(std::clamp(m_nParity, 0, int(kParityTexts.size()) - 1));
  m_stopBits->setCurrentIndex(std::clamp(m_nStopBits, 0, int(kStopBitTexts.size()) - 1));
  // The range comes first, because the spin box limits any value it is given to the range it has
  // at that moment.
  setIntervalRange(m_baud->currentText().toInt());
  m_intervalSpin->setValue(m_nInterval);
  // The spin box sends no signal when its value stays the same, so the text is written here as
  // well.
  showInterval(m_intervalSpin->value());
}

void CDlgInterface::OnInterfaceInfoReply(const QStringList& answers) {
  // A short list of answers fills only the rows it reaches.
  for (int row = 0; row < 3 && row < answers.size(); ++row) {
    m_rates[row]->setText(answers[row]);
    if (answers[row] == kNotAvailable) m_setButtons[row]->setEnabled(false);
  }
  if (answers.size() > 2) {
    bool ok = false;
    const int mode = answers[2].trimmed().toInt(&ok);
    if (ok && mode >= 0 && mode < m_checksum->count()) m_checksum->setCurrentIndex(mode);
  }
  // The port list and format were filled when the page was made; refilling
  // them here would undo what the user chose while the controller answered.
}

void CDlgInterface::setIntervalRange(int baudRate) {
  // An interval that falls outside the new range is moved to its nearest end by the spin box.
  m_intervalSpin->setRange(MinimumIntervalMs(baudRate), kMaximumIntervalMs);
}

void CDlgInterface::showInterval(int milliseconds) { m_intervalEdit->setText(intervalText(milliseconds)); }

void CDlgInterface::onBaudChanged() {
  // Must precede the new value, which would otherwise be held at the old rate's minimum.
  setIntervalRange(m_baud->currentText().toInt());
  // Below the range: the interval becomes the new rate's minimum.
  m_intervalSpin->setValue(10);
  showInterval(m_intervalSpin->value());
}

void CDlgInterface::onSetBaud(int interfaceNumber) {
  m_strInterfaceNumber = QString::number(interfaceNumber);
  // A closed port is opened with the stored port and parameters, not with the selections on this
  // page.
  if (m_nControllerType != CONTROLLER_ZRB_YKD && !m_comThread.State().m_bOpen) {
    using namespace platform;
    m_comThread.OpenClose(readString(settings::ActiveCom), readString(settings::ComParameter), ETX);
  }
  // Kept from here on, so that the rate shown after the reply is the one sent, even if the user
  // changes the list meanwhile.
  m_strPendingRate = m_newRates[interfaceNumber - 1]->currentText();
  // With all buttons off, no second command can overwrite the pending interface number and rate.
  for (QPushButton* button : m_setButtons) button->setEnabled(false);
  m_comThread.PostJob(ReplyTarget(this),
                      MakeJobRequest(kSetBaudJob, {SetInterfaceBaudCommand(m_nControllerType, interfaceNumber,
                                                                           m_strPendingRate)}));
}

void CDlgInterface::OnJobReply(unsigned char status, const JobReply& reply) {
  if (reply.value(0) == kSetBaudJob) finishSetBaud(status);
}

// The controller has taken its new rate only when it answered: a failed
// command leaves the page open, so that nothing is stored for a rate the
// controller does not use.
void CDlgInterface::finishSetBaud(unsigned char status) {
  if (status == JOB_STATUS_LINK_ERROR || status == JOB_STATUS_NAK) {
    // Row 3 is left out and stays disabled, as it has no command.
    for (int row = 0; row < 2; ++row) m_setButtons[row]->setEnabled(m_rates[row]->text() != kNotAvailable);
    platform::AfxMessageBox(text::kInterfaceTimeout, platform::MB_OK | platform::MB_REPORT);
    return;
  }
  const int interfaceNumber = m_strInterfaceNumber.toInt();
  m_rates[interfaceNumber - 1]->setText(m_strPendingRate);
  closeWorkerPort();
  if (interfaceNumber == 1) {
    // Both lists are filled from the same rates, so the rate is found. If the selection changes,
    // onBaudChanged also resets the interval, and OnApply then takes over that new interval.
    m_baud->setCurrentIndex(m_baud->findText(m_strPendingRate));
    OnApply();
    emit endSheet(true);
  } else {
    emit endSheet(false);
  }
}

void CDlgInterface::closeWorkerPort() {
  m_comThread.ClosePort();
}

void CDlgInterface::showExtended(bool shown) {
  m_bExtended = shown;
  m_extended->setVisible(shown);
  // Without a surrounding sheet the page is its own window, and there is nothing else to resize.
  if (QWidget* sheet = window(); sheet != this) sheet->adjustSize();
}

// Activating the page folds the extended group away and also switches the worker to the serial
// link.
void CDlgInterface::OnSetActive() {
  showExtended(false);
  m_comThread.SetLinkKind(LINK_SERIAL);
}

void CDlgInterface::OnApply() {
  m_strPortName = m_port->currentText().trimmed();
  m_strSettings = SerialSettingsText(m_baud->currentText(), m_parity->currentText(),
                                     m_dataBits->currentText(), m_stopBits->currentText());
  // Keeps the low 12 bits: 1000 stays 1000, while 4096 would become 0.
  m_nInterval = m_intervalSpin->value() & 0xFFF;
  m_nChecksum = m_checksum->currentIndex();
}

}  // namespace comlink
