// The two wizard sheets: linear and circular interpolation, digital and
// analog input conditions.

#include "WizardControls.h"
#include "documents/FunctionBlockWizards.h"
#include "documents/WxpEditorView.h"
#include "link/ComThread.h"
#include "platform/Codec.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/DisplayView.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace documents;
using platform::LoadResString;

namespace {

// The two axis limits work in opposite directions. The linear page checks a box again when fewer
// than two would remain, while the circular page clears a box when more than two would be checked.
// Nothing stops the circular page from going down to one axis or none.
constexpr int kMinimumLinearAxes = 2;
constexpr int kMaximumCircularAxes = 2;
constexpr int kPreviewSize = 180;
// First ids of two runs of consecutive strings. The digital page reads four from here, 12064 to
// 12067, and the analog page reads three, 12045 to 12047.
constexpr unsigned IDS_DIGITAL_FUNCTIONS = 12064;
constexpr unsigned IDS_ANALOG_FUNCTIONS = 12045;
constexpr int kDigitalInputs = 8;
constexpr int kAnalogInputs = 4;

QString Str(unsigned id) { return LoadResString(id); }

// The strings must have consecutive ids. Their order matters as well: the pages cast the list
// index straight to fb::DigitalFunction or fb::AnalogFunction, so a reordered string would select
// a different function without any error.
QStringList Texts(unsigned first, int count) {
  QStringList texts;
  for (int i = 0; i < count; ++i) texts << LoadResString(first + unsigned(i));
  return texts;
}

// Dereferences each pointer in the array, so AxisBoxes must have filled it first. The same holds
// for CheckedAxes.
int CheckedCount(const std::array<QCheckBox*, fb::kAxes>& boxes) {
  return int(std::count_if(boxes.begin(), boxes.end(), [](const QCheckBox* box) { return box->isChecked(); }));
}

std::array<bool, fb::kAxes> CheckedAxes(const std::array<QCheckBox*, fb::kAxes>& boxes) {
  std::array<bool, fb::kAxes> axes{};
  for (int k = 0; k < fb::kAxes; ++k) axes[k] = boxes[k]->isChecked();
  return axes;
}

// The axis check boxes "Axis 1" .. "Axis 4" (strings first .. first + 3),
// axes 1 and 2 set.
QWidget* AxisBoxes(QWidget* parent, unsigned first, std::array<QCheckBox*, fb::kAxes>& boxes) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (int k = 0; k < fb::kAxes; ++k) {
    boxes[k] = new QCheckBox(Str(first + unsigned(k)), row);
    boxes[k]->setObjectName(QStringLiteral("axis %1").arg(k + 1));
    // Two checked boxes satisfy both pages at once: they are the minimum for linear and the
    // maximum for circular interpolation.
    boxes[k]->setChecked(k < 2);
    layout->addWidget(boxes[k]);
  }
  return row;
}

void SetFieldColours(QWidget* field, const QColor& background) {
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, background);
  // The text colour is fixed along with the background. With a light text colour from the desktop
  // palette, the pale fields would be hard to read.
  palette.setColor(QPalette::Text, Qt::black);
  field->setPalette(palette);
}

// The text box's content with CR LF line ends, whatever the box made of them.
QString WithCrLf(const QString& text) {
  // The order of the three replacements matters. Pairs become a single LF first, then a lone CR
  // does, and only then is each LF widened. "a\r\nb\rc" turns into "a\nb\rc", then "a\nb\nc", then
  // "a\r\nb\r\nc". Without the first step the pair would become two line feeds and add a blank
  // line.
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');
  return lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Can return null when no application object exists, so the callers in this file test the result
// before using it.
CTavriloCommApp* app() { return CTavriloCommApp::instance(); }

}  // namespace

// ---------------------------------------------------------------------------
// Sheet

CFBSheet::CFBSheet(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  m_pTabs = new QTabWidget(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so the OK button reaches CFBSheet::accept, which collects the page results
  // before the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pTabs);
  layout->addWidget(buttons);
  connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { Activate(index); });
}

void CFBSheet::AddPage(comlink::CSheetPage* page, const QString& title) {
  // The page must be in the list before addTab runs. Adding the first tab makes it current and
  // emits currentChanged, and Activate then looks the page up by its tab index. List order and tab
  // order must therefore stay the same.
  m_pages << page;
  // A page can end the sheet itself. Going through accept() here gives the same collection of
  // results as the OK button.
  connect(page, &comlink::CSheetPage::endSheet, this, [this](bool accepted) { accepted ? accept() : reject(); });
  m_pTabs->addTab(page, title);
}

void CFBSheet::Activate(int index) {
  // value() yields null for an index outside the list, which covers the -1 that a tab widget
  // without tabs reports.
  comlink::CSheetPage* page = m_pages.value(index);
  if (!page) return;
  page->OnSetActive();
  // Each page is entered once, however often the user returns to it, so accept() applies it a
  // single time.
  if (!m_shown.contains(page)) m_shown << page;
}

void CFBSheet::accept() {
  // Only pages that have been on display are applied, in the order of their first display. A page
  // left again still counts, so after visiting both tabs both pages write a result; a page never
  // opened keeps its m_strResult as it was.
  for (comlink::CSheetPage* page : m_shown) page->OnApply();
  QDialog::accept();
}

// ---------------------------------------------------------------------------
// Linear interpolation

CFBInterpolation::CFBInterpolation(CWXPEditorView* view, QWidget* parent)
    : comlink::CSheetPage(parent), m_pView(view) {
  setObjectName(QString::number(IDD));
  auto* moduleGroup = new QGroupBox(Str(12000), this);
  m_edModule = wizard::DigitsEdit(moduleGroup, QStringLiteral("1"), QStringLiteral("module"));
  auto* moduleLayout = new QFormLayout(moduleGroup);
  moduleLayout->addRow(Str(12001), m_edModule);
  moduleLayout->addRow(AxisBoxes(moduleGroup, 12008, m_chkAxis));
  m_chkWait = new QCheckBox(Str(12002), this);

  auto* startGroup = new QGroupBox(Str(12003), this);
  auto* endGroup = new QGroupBox(Str(12004), this);
  m_chkChange = new QCheckBox(Str(12005), startGroup);
  m_btnTakeStart = new QPushButton(Str(12006), startGroup);
  m_btnTakeStart->setObjectName(QStringLiteral("take over start"));
  m_btnTakeEnd = new QPushButton(Str(12007), endGroup);
  m_btnTakeEnd->setObjectName(QStringLiteral("take over end"));
  auto* startLayout = new QFormLayout(startGroup);
  auto* endLayout = new QFormLayout(endGroup);
  startLayout->addRow(m_chkChange);
  for (int k = 0; k < fb::kAxes; ++k) {
    const QString label = QStringLiteral("%1:").arg(k + 1);
    m_edStart[k] = wizard::FloatField(startGroup, QStringLiteral("0"), QStringLiteral("start %1").arg(k + 1));
    m_edEnd[k] = wizard::FloatField(endGroup, QStringLiteral("0"), QStringLiteral("end %1").arg(k + 1));
    SetFieldColours(m_edStart[k], QColor(200, 255, 200));
    SetFieldColours(m_edEnd[k], QColor(255, 200, 200));
    startLayout->addRow(label, m_edStart[k]);
    endLayout->addRow(label, m_edEnd[k]);
  }
  startLayout->addRow(m_btnTakeStart);
  endLayout->addRow(m_btnTakeEnd);

  auto* layout = new QGridLayout(this);
  layout->addWidget(moduleGroup, 0, 0, 1, 2);
  layout->addWidget(m_chkWait, 1, 0, 1, 2);
  layout->addWidget(startGroup, 2, 0);
  layout->addWidget(endGroup, 2, 1);

  // clicked is emitted for user actions only, so the setChecked call inside OnAxisClicked does not
  // trigger the handler again.
  for (int k = 0; k < fb::kAxes; ++k)
    connect(m_chkAxis[k], &QCheckBox::clicked, this, [this, k] { OnAxisClicked(k); });
  connect(m_chkChange, &QCheckBox::toggled, this, [this] { UpdateFields(); });
  connect(m_btnTakeStart, &QPushButton::clicked, this, [this] { TakeOverPositions(true); });
  connect(m_btnTakeEnd, &QPushButton::clicked, this, [this] { TakeOverPositions(false); });
  // Brings the fields into line with the initial boxes: end fields 1 and 2 are enabled, while the
  // start fields and their button stay disabled until the change box is set.
  UpdateFields();
}

void CFBInterpolation::OnSetActive() {
  // The number is the position of the page within its own sheet. The digital page stores 0 as
  // well, so the value alone does not tell the two sheets apart.
  if (m_pView) m_pView->m_nWizardPage = 0;
}

void CFBInterpolation::OnApply() { m_strResult = fb::LinearText(Input()); }

void CFBInterpolation::OnAxisClicked(int axis) {
  // The box has already changed when this runs, so the count includes the click. With axes 1 and 2
  // set, clearing axis 2 leaves a count of 1, which is below 2, and axis 2 is set again.
  if (CheckedCount(m_chkAxis) < kMinimumLinearAxes) m_chkAxis[axis]->setChecked(true);
  UpdateFields();
}

// An end field follows its axis box alone; a start field needs both its axis and the change box.
// Must run after a change to either kind of box.
void CFBInterpolation::UpdateFields() {
  const bool change = m_chkChange->isChecked();
  for (int k = 0; k < fb::kAxes; ++k) {
    const bool chosen = m_chkAxis[k]->isChecked();
    m_edEnd[k]->setEnabled(chosen);
    m_edStart[k]->setEnabled(chosen && change);
  }
  m_btnTakeStart->setEnabled(change);
}

fb::LinearInput CFBInterpolation::Input() const {
  // Disabled fields are copied too. The axes and changeStart flags travel with them to show which
  // texts were open for editing.
  fb::LinearInput in;
  in.module = m_edModule->text();
  in.axes = CheckedAxes(m_chkAxis);
  in.changeStart = m_chkChange->isChecked();
  for (int k = 0; k < fb::kAxes; ++k) {
    in.start[k] = m_edStart[k]->text();
    in.end[k] = m_edEnd[k]->text();
  }
  in.waitForStop = m_chkWait->isChecked();
  return in;
}

// Only sends the request; the fields are filled later in OnJobReply. The axis boxes play no part
// here, as the command is built from the module number alone.
void CFBInterpolation::TakeOverPositions(bool startFields) {
  if (m_bRequestPending) return;  // one take-over on the wire at a time
  // The reply does not say which column asked for it, so the choice is kept here. The pending test
  // above protects it: a second click during the wait would otherwise redirect the running reply
  // to the other column.
  m_bStartRequested = startFields;
  auto request = comlink::MakeJobRequest(QString::fromLatin1(fb::kPositionsJob),
                                         {fb::PositionsCommand(m_edModule->text())});
  if (m_poster) {
    // Set before the call, so that a poster which answers at once through OnJobReply finds the
    // flag set and leaves it cleared.
    m_bRequestPending = true;
    m_poster(comlink::ReplyTarget(this), std::move(request));
    return;
  }
  comlink::CComThread* worker = app() ? app()->m_pComThread : nullptr;
  // Without a worker nothing is sent and the pending flag stays false, so the button can be used
  // again later.
  if (!worker) return;
  // Refused while a transfer runs (the user is told): no reply will come.
  m_bRequestPending = worker->PostJob(comlink::ReplyTarget(this), std::move(request));
}

void CFBInterpolation::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  // The first entry of a reply names its job. A reply to some other job is ignored and must not
  // clear the pending flag.
  if (reply.value(0) != QLatin1String(fb::kPositionsJob)) return;
  // Cleared before the status is examined, so that a link error also releases the lock. Otherwise
  // one timeout would block further take-overs on this page.
  m_bRequestPending = false;
  if (status == comlink::JOB_STATUS_LINK_ERROR) {
    platform::AfxMessageBox(shell::IDS_INTERFACE_TIMEOUT, platform::MB_ICONERROR | platform::MB_REPORT);
    return;
  }
  const auto positions = fb::PositionsOfAnswer(status, reply.value(1));
  const auto& fields = m_bStartRequested ? m_edStart : m_edEnd;
  for (int k = 0; k < fb::kAxes; ++k) {
    // The boxes are read when the reply arrives, not when it was requested. If the user clears
    // axis 3 during the wait, its position is dropped. An axis without a position in the answer
    // keeps its old text.
    if (!m_chkAxis[k]->isChecked() || !positions[k]) continue;
    // The field holds numbers only: anything else the peer sent stays out.
    const QString position = positions[k]->trimmed();
    // setText does not consult a validator, so the check has to be made here. The text is trimmed
    // first, so padding around a number does not cause it to be refused.
    if (shell::IsFloatEditText(position)) fields[k]->setText(position);
  }
}

// ---------------------------------------------------------------------------
// Circular interpolation

CFBIntCircular::CFBIntCircular(CWXPEditorView* view, QWidget* parent)
    : comlink::CSheetPage(parent), m_pView(view) {
  setObjectName(QString::number(IDD));
  auto* moduleGroup = new QGroupBox(Str(12020), this);
  m_edModule = wizard::DigitsEdit(moduleGroup, QStringLiteral("1"), QStringLiteral("module"));
  auto* moduleLayout = new QFormLayout(moduleGroup);
  moduleLayout->addRow(Str(12021), m_edModule);
  moduleLayout->addRow(AxisBoxes(moduleGroup, 12023, m_chkAxis));
  m_chkWait = new QCheckBox(Str(12022), this);

  auto* positions = new QGroupBox(Str(12027), this);
  m_edRadius = wizard::FloatField(positions, QStringLiteral("100"), QStringLiteral("radius"));
  m_edStartAngle = wizard::FloatField(positions, QStringLiteral("0"), QStringLiteral("start angle"));
  m_edSweepAngle = wizard::FloatField(positions, QStringLiteral("90"), QStringLiteral("swept angle"));
  m_rbClockwise = new QRadioButton(QStringLiteral("CW"), positions);
  m_rbCounterClockwise = new QRadioButton(QStringLiteral("CCW"), positions);
  m_rbCounterClockwise->setChecked(true);
  auto* directions = new QHBoxLayout;
  directions->addWidget(m_rbClockwise);
  directions->addWidget(m_rbCounterClockwise);
  auto* positionLayout = new QFormLayout(positions);
  positionLayout->addRow(Str(12028), m_edRadius);
  positionLayout->addRow(Str(12029), m_edStartAngle);
  positionLayout->addRow(Str(12030), m_edSweepAngle);
  positionLayout->addRow(directions);

  m_wndPreview = new CDisplayView(this);
  m_wndPreview->setObjectName(QStringLiteral("preview"));
  const CTavriloCommApp* application = app();
  // Without an application object the preview keeps its plain size. With a factor of 1.5 the
  // minimum becomes 270 by 270.
  const double scale = application ? application->m_dScaleX : 1.0;
  m_wndPreview->setMinimumSize(int(kPreviewSize * scale), int(kPreviewSize * scale));
  m_wndPreview->m_engine.Attach(m_wndPreview, nullptr);
  m_wndPreview->m_engine.m_nMode = 1;
  // Has to agree with the CCW button checked above. That happened before the signals were
  // connected, so OnDirectionChanged never carried it to the engine.
  m_wndPreview->m_engine.m_bClockwise = false;

  auto* layout = new QGridLayout(this);
  layout->addWidget(moduleGroup, 0, 0, 1, 2);
  layout->addWidget(m_chkWait, 1, 0, 1, 2);
  layout->addWidget(positions, 2, 0);
  layout->addWidget(m_wndPreview, 2, 1);

  for (int k = 0; k < fb::kAxes; ++k)
    connect(m_chkAxis[k], &QCheckBox::clicked, this, [this, k] { OnAxisClicked(k); });
  connect(m_edStartAngle, &QLineEdit::textChanged, this, [this] { OnStartAngleChanged(); });
  connect(m_edSweepAngle, &QLineEdit::textChanged, this, [this] { OnSweepAngleChanged(); });
  // One connection is enough. The two buttons share a parent and exclude each other, so a change
  // in either direction toggles the CW button exactly once.
  connect(m_rbClockwise, &QRadioButton::toggled, this, [this] { OnDirectionChanged(); });
  // The default texts were set before the connections existed, so the engine has not seen them
  // yet. This handler passes on both angles, 90 for the sweep and 0 for the start, in one call.
  OnSweepAngleChanged();
}

void CFBIntCircular::OnSetActive() {
  if (m_pView) m_pView->m_nWizardPage = 1;
}

void CFBIntCircular::OnApply() { m_strResult = fb::CircularText(Input()); }

void CFBIntCircular::OnAxisClicked(int axis) {
  // With axes 1 and 2 set, a click on axis 3 gives a count of 3, and axis 3 is cleared again. To
  // change the pair, the user must first clear one of the old axes.
  if (CheckedCount(m_chkAxis) > kMaximumCircularAxes) m_chkAxis[axis]->setChecked(false);
}

namespace {

// The field's text without any minus sign (rewritten when it had one).
QString WithoutMinus(QLineEdit* field) {
  QString text = field->text();
  if (text.contains(u'-')) {
    text.remove(u'-');
    // setText would emit textChanged and enter the calling handler a second time while it is still
    // running. The blocker lasts until the end of this block. For "-45" the field then shows "45",
    // and the same text is returned.
    const QSignalBlocker blocker(field);
    field->setText(text);
  }
  return text;
}

}  // namespace

void CFBIntCircular::OnStartAngleChanged() {
  // toFloat gives 0 for an empty or unreadable text, so the preview falls back to 0 while the user
  // is between two entries.
  m_wndPreview->m_engine.m_fStartAngle = WithoutMinus(m_edStartAngle).toFloat();
  m_wndPreview->update();
}

void CFBIntCircular::OnSweepAngleChanged() {
  m_wndPreview->m_engine.m_fSweepAngle = WithoutMinus(m_edSweepAngle).toFloat();
  m_wndPreview->m_engine.m_fStartAngle = m_edStartAngle->text().toFloat();
  m_wndPreview->update();
}

void CFBIntCircular::OnDirectionChanged() {
  m_wndPreview->m_engine.m_bClockwise = m_rbClockwise->isChecked();
  m_wndPreview->update();
}

fb::CircularInput CFBIntCircular::Input() const {
  // The angles go out as the typed texts, not as the floats used by the preview. The direction is
  // carried by the clockwise flag alone, since the angle handlers remove minus signs as they are
  // entered.
  fb::CircularInput in;
  in.module = m_edModule->text();
  in.axes = CheckedAxes(m_chkAxis);
  in.radius = m_edRadius->text();
  in.start = m_edStartAngle->text();
  in.sweep = m_edSweepAngle->text();
  in.clockwise = m_rbClockwise->isChecked();
  in.waitForStop = m_chkWait->isChecked();
  return in;
}

// ---------------------------------------------------------------------------
// Digital inputs

CFBDigitalIn::CFBDigitalIn(CWXPEditorView* view, QWidget* parent)
    : comlink::CSheetPage(parent), m_pView(view) {
  setObjectName(QString::number(IDD));
  m_cbFunction = wizard::TextList(this, Texts(IDS_DIGITAL_FUNCTIONS, 4), QStringLiteral("function"));
  auto* moduleGroup = new QGroupBox(Str(12061), this);
  m_edModule = wizard::DigitsEdit(moduleGroup, QStringLiteral("1"), QStringLiteral("module"));
  m_cbInput = wizard::NumberList(moduleGroup, kDigitalInputs, QStringLiteral("input"));
  m_rbOn = new QRadioButton(QStringLiteral("ON"), moduleGroup);
  m_rbOff = new QRadioButton(QStringLiteral("OFF"), moduleGroup);
  m_rbOff->setChecked(true);
  auto* states = new QHBoxLayout;
  states->addWidget(m_rbOn);
  states->addWidget(m_rbOff);
  auto* moduleLayout = new QFormLayout(moduleGroup);
  moduleLayout->addRow(Str(12062), m_edModule);
  moduleLayout->addRow(Str(12063), m_cbInput);
  moduleLayout->addRow(states);

  auto* frames = new QButtonGroup(this);
  auto* frameRow = new QHBoxLayout;
  // The position in this array is the number ChosenFrame casts to fb::Frame, so the texts must
  // keep the order of that enumeration.
  const QString frameTexts[] = {QStringLiteral("If"), QStringLiteral("while"), QStringLiteral("do...while"),
                                QStringLiteral("Nur Befehl")};
  for (int i = 0; i < 4; ++i) {
    m_rbFrame[i] = new QRadioButton(frameTexts[i], this);
    frames->addButton(m_rbFrame[i], i);
    frameRow->addWidget(m_rbFrame[i]);
  }
  m_rbFrame[3]->setChecked(true);
  m_btnAdd = new QPushButton(QStringLiteral("Add"), this);
  m_edCondition = new QPlainTextEdit(this);
  m_edCondition->setObjectName(QStringLiteral("condition"));
  m_edCondition->setAccessibleName(QStringLiteral("Condition"));

  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  top->addRow(Str(12060), m_cbFunction);
  layout->addLayout(top);
  layout->addWidget(moduleGroup);
  layout->addLayout(frameRow);
  layout->addWidget(m_btnAdd);
  layout->addWidget(m_edCondition);

  connect(m_cbFunction, &QComboBox::currentIndexChanged, this, [this] { OnFunctionChanged(); });
  connect(m_btnAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
  // Only the user's choice rebuilds the box; a frame forced by the function
  // leaves it empty.
  for (QRadioButton* frame : m_rbFrame) connect(frame, &QRadioButton::clicked, this, [this] { Rebuild(); });
}

void CFBDigitalIn::OnSetActive() {
  if (m_pView) m_pView->m_nWizardPage = 0;
}

// Takes the text from the box, not from m_strCondition, so changes the user typed by hand reach
// the result. Line ends are settled before the conversion to bytes.
void CFBDigitalIn::OnApply() { m_strResult = platform::toCp1252(WithCrLf(m_edCondition->toPlainText())); }

fb::Frame CFBDigitalIn::ChosenFrame() const {
  for (int i = 0; i < 4; ++i)
    if (m_rbFrame[i]->isChecked()) return static_cast<fb::Frame>(i);
  return fb::Frame::CommandOnly;
}

// Each change of function starts a new condition: the box, the collected terms and the state of
// the Add button are all reset, so terms gathered under the previous function are not carried
// over.
void CFBDigitalIn::OnFunctionChanged() {
  m_edCondition->clear();
  m_btnAdd->setEnabled(true);
  m_strCondition.clear();
  const bool waitForStatus =
      static_cast<fb::DigitalFunction>(m_cbFunction->currentIndex()) == fb::DigitalFunction::WaitForStatus;
  for (int i = 0; i < 3; ++i) m_rbFrame[i]->setEnabled(!waitForStatus);
  // The choice is moved because the first three frames have just been disabled and one of them may
  // still be checked. Switching back to another function enables them again but leaves the fourth
  // one selected.
  if (waitForStatus) m_rbFrame[3]->setChecked(true);
}

void CFBDigitalIn::OnAdd() {
  // The Add button's enabled state doubles as part of the condition: it goes in with the text and
  // comes back as addEnabled. Whether the box is empty is passed separately, because the user can
  // clear it by hand while m_strCondition still holds earlier terms.
  const fb::Condition condition = fb::AddTerm(
      {m_strCondition, m_btnAdd->isEnabled()}, m_edCondition->toPlainText().isEmpty(),
      static_cast<fb::DigitalFunction>(m_cbFunction->currentIndex()), m_edModule->text(),
      m_cbInput->currentText(), m_rbOn->isChecked());
  m_strCondition = condition.text;
  m_btnAdd->setEnabled(condition.addEnabled);
  Rebuild();
}

// Builds the whole box anew from the collected terms and the chosen frame. Text typed into the box
// by hand is lost here, on each Add and on each click on a frame.
void CFBDigitalIn::Rebuild() { m_edCondition->setPlainText(fb::FramedCondition(m_strCondition, ChosenFrame())); }

// ---------------------------------------------------------------------------
// Analog inputs

CFBAnalogIn::CFBAnalogIn(CWXPEditorView* view, QWidget* parent)
    : comlink::CSheetPage(parent), m_pView(view) {
  setObjectName(QString::number(IDD));
  m_cbFunction = wizard::TextList(this, Texts(IDS_ANALOG_FUNCTIONS, 3), QStringLiteral("function"));
  auto* moduleGroup = new QGroupBox(QStringLiteral("Modul und Eingang"), this);
  m_edModule = wizard::DigitsEdit(moduleGroup, QStringLiteral("1"), QStringLiteral("module"));
  m_cbInput = wizard::NumberList(moduleGroup, kAnalogInputs, QStringLiteral("input"));
  auto* moduleLayout = new QFormLayout(moduleGroup);
  moduleLayout->addRow(QStringLiteral("AIO Modul Nr.:"), m_edModule);
  moduleLayout->addRow(QStringLiteral("Eingang"), m_cbInput);
  m_edValue = wizard::FloatField(this, QStringLiteral("1"), QStringLiteral("value"));
  m_rbValue = new QRadioButton(QStringLiteral("Wert"), this);
  m_rbRegister = new QRadioButton(QStringLiteral("Register"), this);
  m_rbRegister->setChecked(true);
  // The same state OnFunctionChanged gives the first function. It is set directly, since the
  // signal is connected only at the end of the constructor.
  m_rbValue->setEnabled(false);
  auto* operands = new QHBoxLayout;
  operands->addWidget(m_edValue);
  operands->addWidget(m_rbValue);
  operands->addWidget(m_rbRegister);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  top->addRow(Str(12041), m_cbFunction);
  layout->addLayout(top);
  layout->addWidget(moduleGroup);
  layout->addLayout(operands);
  layout->addStretch();
  connect(m_cbFunction, &QComboBox::currentIndexChanged, this, [this] { OnFunctionChanged(); });
}

void CFBAnalogIn::OnSetActive() {
  if (m_pView) m_pView->m_nWizardPage = 1;
}

void CFBAnalogIn::OnApply() { m_strResult = fb::AnalogText(Input()); }

void CFBAnalogIn::OnFunctionChanged() {
  // The first function accepts a register only, so the value button is disabled and the choice
  // moved to the register. The other functions merely enable the value button; the register stays
  // selected until the user changes it.
  const bool toRegister = m_cbFunction->currentIndex() == 0;
  m_rbValue->setEnabled(!toRegister);
  if (toRegister) m_rbRegister->setChecked(true);
}

fb::AnalogInput CFBAnalogIn::Input() const {
  fb::AnalogInput in;
  // A list without a selection reports -1, which is raised to 0 and so counts as the first
  // function.
  in.function = static_cast<fb::AnalogFunction>(std::max(0, m_cbFunction->currentIndex()));
  in.registerOperand = m_rbRegister->isChecked();
  // One field serves both radio buttons; registerOperand tells which of the two meanings its text
  // has.
  in.value = m_edValue->text();
  in.module = m_edModule->text();
  in.input = m_cbInput->currentText();
  return in;
}
