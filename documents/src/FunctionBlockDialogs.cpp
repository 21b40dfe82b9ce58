// The four modal function-block dialogs: positioning, reference run,
// parameter and register.

#include "WizardControls.h"
#include "documents/FunctionBlockWizards.h"
#include "documents/ParameterFiles.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace documents;
using platform::LoadResString;

namespace {

constexpr unsigned IDS_POSITIONING = 10980;
// First of four consecutive string ids, 10991 to 10994, in the order of the command list.
constexpr unsigned IDS_MOTION_FIRST = 10991;
constexpr int kMotionCommands = 4;
constexpr unsigned IDS_REFERENCE = 11000;
constexpr unsigned IDS_REFERENCE_FIRST = 11014;
constexpr int kReferenceCommands = 18;
constexpr unsigned IDS_PARAMETER = 11040;
constexpr unsigned IDS_PARAMETER_FILE_MISSING = 10047;
constexpr unsigned IDS_REGISTER = 11060;
// The seven texts from here end at 11070, directly before the arithmetic texts at 11071. One more
// assign function would read the first arithmetic text.
constexpr unsigned IDS_ASSIGN_FIRST = 11064;
constexpr int kAssignFunctions = 7;
constexpr unsigned IDS_ARITHMETIC_FIRST = 11071;
constexpr int kArithmeticFunctions = 15;
constexpr int kWxpController = 2;
constexpr int kHelpFontHeight = 14;
constexpr int kBoldFontHeight = 16;

// Reads count consecutive strings, so a list index i always belongs to id first + i. A new text
// must keep the range without gaps.
QStringList Texts(unsigned first, int count) {
  QStringList texts;
  for (int i = 0; i < count; ++i) texts << LoadResString(first + unsigned(i));
  return texts;
}

QString Str(unsigned id) { return LoadResString(id); }

QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  // accept() is virtual, so this connection reaches the override in each dialog, which builds the
  // result text before closing.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// The module number and axis of the axis dialogs, in their group.
QGroupBox* ModuleGroup(QWidget* parent, unsigned firstId, QLineEdit*& module, QComboBox*& axis,
                       const QString& moduleText = QStringLiteral("1")) {
  // Uses three consecutive ids: firstId for the group title and the next two for the labels, for
  // example 10983, 10984 and 10985. The two fields are returned through the reference parameters
  // and belong to the group.
  auto* group = new QGroupBox(Str(firstId), parent);
  auto* form = new QFormLayout(group);
  module = wizard::DigitsEdit(group, moduleText, QStringLiteral("module"));
  axis = wizard::NumberList(group, 4, QStringLiteral("axis"));
  form->addRow(Str(firstId + 1), module);
  form->addRow(Str(firstId + 2), axis);
  return group;
}

QWidget* WithUnit(QWidget* field, const QString& unit) {
  // The row takes over the field's present parent, so it must be created before setParent moves
  // the field into the row. The caller places the returned row, not the field, in its layout.
  auto* row = new QWidget(field->parentWidget());
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  field->setParent(row);
  layout->addWidget(field);
  // The unit is only a label beside the field and never part of the field's text.
  layout->addWidget(new QLabel(unit, row));
  return row;
}

QFont BoldFont(const QFont& base) {
  QFont font(base);
  font.setWeight(QFont::Bold);
  // The pixel size replaces whatever size the base font has; the family is kept.
  font.setPixelSize(kBoldFontHeight);
  return font;
}

}  // namespace

// ---------------------------------------------------------------------------
// Positioning

CFBPositionieren::CFBPositionieren(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(IDD));
  setWindowTitle(Str(IDS_POSITIONING));
  // The order of these entries matters: Input() turns the list index directly into fb::Motion.
  m_cbCommand = wizard::TextList(this, Texts(IDS_MOTION_FIRST, kMotionCommands), QStringLiteral("command"));
  m_chkWait = new QCheckBox(Str(10982), this);
  m_chkWait->setChecked(true);
  QGroupBox* module = ModuleGroup(this, 10983, m_edModule, m_cbAxis);

  auto* parameters = new QGroupBox(Str(10986), this);
  m_chkChangeParameters = new QCheckBox(Str(10987), parameters);
  m_edVelocity = wizard::DigitsEdit(parameters, QStringLiteral("2000"), QStringLiteral("velocity"));
  m_edRamp = wizard::DigitsEdit(parameters, QStringLiteral("4000"), QStringLiteral("ramp"));
  m_edPosition = wizard::FloatField(parameters, QStringLiteral("0"), QStringLiteral("position"));
  auto* form = new QFormLayout(parameters);
  form->addRow(m_chkChangeParameters);
  form->addRow(Str(10988), WithUnit(m_edVelocity, QStringLiteral("Hz")));
  form->addRow(Str(10989), WithUnit(m_edRamp, QStringLiteral("Hz/S")));
  form->addRow(Str(10990), m_edPosition);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  top->addRow(Str(10981), m_cbCommand);
  top->addRow(m_chkWait);
  layout->addLayout(top);
  layout->addWidget(module);
  layout->addWidget(parameters);
  layout->addWidget(OkCancel(this));

  connect(m_chkChangeParameters, &QCheckBox::toggled, this, [this] { OnChangeParameters(); });
  connect(m_cbCommand, &QComboBox::currentIndexChanged, this, [this] { OnCommandChanged(); });
  // The signals report only later changes, so both handlers are called once to bring the fields in
  // line with the initial state.
  OnChangeParameters();
  OnCommandChanged();
}

void CFBPositionieren::OnChangeParameters() {
  const bool on = m_chkChangeParameters->isChecked();
  // The position is left out here because it depends on the command and not on this check box.
  m_edVelocity->setEnabled(on);
  m_edRamp->setEnabled(on);
}

void CFBPositionieren::OnCommandChanged() {
  const int index = m_cbCommand->currentIndex();
  // Only the first two commands take a position. For the others the field is greyed, but its text
  // stays and is back in use when one of the first two is chosen again.
  m_edPosition->setEnabled(index == 0 || index == 1);
}

fb::PositioningInput CFBPositionieren::Input() const {
  fb::PositioningInput in;
  // Disabled fields still deliver their text. Velocity and ramp therefore go out together with
  // changeParameters, and the position together with the motion.
  in.module = m_edModule->text();
  in.axis = m_cbAxis->currentText();
  // Relies on the list and the enum having the same order: the text 10991 is value 0 and 10994 is
  // value 3.
  in.motion = static_cast<fb::Motion>(m_cbCommand->currentIndex());
  in.waitForStop = m_chkWait->isChecked();
  in.changeParameters = m_chkChangeParameters->isChecked();
  in.velocity = m_edVelocity->text();
  in.ramp = m_edRamp->text();
  in.position = m_edPosition->text();
  return in;
}

void CFBPositionieren::accept() {
  // The text is built before the base class closes the dialog, so it is ready when exec() returns.
  // Cancel does not come through here and leaves m_strResult as it was.
  m_strResult = fb::PositioningText(Input());
  QDialog::accept();
}

// ---------------------------------------------------------------------------
// Reference run

CFBReferenz::CFBReferenz(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(IDD));
  setWindowTitle(Str(IDS_REFERENCE));
  m_cbCommand =
      wizard::TextList(this, Texts(IDS_REFERENCE_FIRST, kReferenceCommands), QStringLiteral("command"));
  // The codes are padded to a column: a fixed-pitch font keeps it.
  QFont fixed(QStringLiteral("Courier New"), 9);
  // If Courier New is not installed, the hint asks for another typewriter font, so the columns
  // still line up.
  fixed.setStyleHint(QFont::TypeWriter);
  m_cbCommand->setFont(fixed);
  m_chkWait = new QCheckBox(Str(11002), this);
  m_chkWait->setChecked(true);
  QGroupBox* module = ModuleGroup(this, 11003, m_edModule, m_cbAxis);

  auto* parameters = new QGroupBox(Str(11006), this);
  m_chkChangeParameters = new QCheckBox(Str(11007), parameters);
  m_edMaxFrequency = wizard::DigitsEdit(parameters, QStringLiteral("4000"), QStringLiteral("maximum frequency"));
  m_edMinFrequency = wizard::DigitsEdit(parameters, QStringLiteral("400"), QStringLiteral("minimum frequency"));
  m_edRamp = wizard::DigitsEdit(parameters, QStringLiteral("4000"), QStringLiteral("ramp"));
  // The offsets have a check box of their own and can be changed without touching frequencies and
  // ramp.
  m_chkChangeOffset = new QCheckBox(Str(11011), parameters);
  m_edOffsetPlus = wizard::FloatField(parameters, QStringLiteral("0"), QStringLiteral("offset plus"));
  m_edOffsetMinus = wizard::FloatField(parameters, QStringLiteral("0"), QStringLiteral("offset minus"));
  auto* form = new QFormLayout(parameters);
  form->addRow(m_chkChangeParameters);
  form->addRow(Str(11008), WithUnit(m_edMaxFrequency, QStringLiteral("Hz")));
  form->addRow(Str(11009), WithUnit(m_edMinFrequency, QStringLiteral("Hz")));
  form->addRow(Str(11010), WithUnit(m_edRamp, QStringLiteral("Hz/S")));
  form->addRow(m_chkChangeOffset);
  form->addRow(Str(11012), m_edOffsetPlus);
  form->addRow(QStringLiteral("M0P Offset vom Initiator Minus..."), m_edOffsetMinus);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  top->addRow(Str(11001), m_cbCommand);
  top->addRow(m_chkWait);
  layout->addLayout(top);
  layout->addWidget(module);
  layout->addWidget(parameters);
  layout->addWidget(OkCancel(this));

  connect(m_chkChangeParameters, &QCheckBox::toggled, this, [this] { OnChangeParameters(); });
  connect(m_chkChangeOffset, &QCheckBox::toggled, this, [this] { OnChangeOffset(); });
  // Neither box is checked at the start, so these calls disable the frequency, ramp and offset
  // fields; no signal has done it yet.
  OnChangeParameters();
  OnChangeOffset();
}

void CFBReferenz::OnChangeParameters() {
  const bool on = m_chkChangeParameters->isChecked();
  for (QLineEdit* edit : {m_edMaxFrequency, m_edMinFrequency, m_edRamp}) edit->setEnabled(on);
}

void CFBReferenz::OnChangeOffset() {
  const bool on = m_chkChangeOffset->isChecked();
  m_edOffsetPlus->setEnabled(on);
  m_edOffsetMinus->setEnabled(on);
}

fb::ReferenceInput CFBReferenz::Input() const {
  fb::ReferenceInput in;
  in.module = m_edModule->text();
  in.axis = m_cbAxis->currentText();
  // The entry goes out as its displayed text, not as an index. Changing one of the strings from
  // 11014 on therefore also changes what ReferenceText receives.
  in.command = m_cbCommand->currentText();
  in.waitForStop = m_chkWait->isChecked();
  in.changeParameters = m_chkChangeParameters->isChecked();
  in.maxFrequency = m_edMaxFrequency->text();
  in.minFrequency = m_edMinFrequency->text();
  in.ramp = m_edRamp->text();
  in.changeOffset = m_chkChangeOffset->isChecked();
  in.offsetPlus = m_edOffsetPlus->text();
  in.offsetMinus = m_edOffsetMinus->text();
  return in;
}

void CFBReferenz::accept() {
  // As in the positioning dialog, the result must be complete before the dialog closes.
  m_strResult = fb::ReferenceText(Input());
  QDialog::accept();
}

// ---------------------------------------------------------------------------
// Parameter

CFBParameter::CFBParameter(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(IDD));
  // A provisional title. It is replaced only after the name file has been read, so it remains when
  // reading fails.
  setWindowTitle(QStringLiteral("Dialog"));
  m_cbNumber = new QComboBox(this);
  m_cbNumber->setObjectName(QStringLiteral("parameter"));
  m_edValue = wizard::FloatField(this, QString(), QStringLiteral("value"));
  auto* moduleGroup = ModuleGroup(this, 11043, m_edModule, m_cbAxis, QString());
  // Module and axis start empty and get their defaults only after the names are read, so a failed
  // start shows no usable values.
  m_cbAxis->setCurrentIndex(-1);
  auto* description = new QGroupBox(Str(11046), this);
  m_stHelpTitle = new QLabel(description);
  m_stHelpTitle->setFont(BoldFont(font()));
  m_edHelp = new QPlainTextEdit(description);
  m_edHelp->setReadOnly(true);
  m_edHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont helpFont(QStringLiteral("Consolas"));
  helpFont.setPixelSize(kHelpFontHeight);
  helpFont.setStyleHint(QFont::TypeWriter);
  m_edHelp->setFont(helpFont);
  auto* descriptionLayout = new QVBoxLayout(description);
  descriptionLayout->addWidget(m_stHelpTitle);
  descriptionLayout->addWidget(m_edHelp);

  auto* numberLabel = new QLabel(Str(11041), this);
  auto* valueLabel = new QLabel(Str(11042), this);
  numberLabel->setFont(BoldFont(font()));
  valueLabel->setFont(BoldFont(font()));
  auto* top = new QFormLayout;
  top->addRow(numberLabel, m_cbNumber);
  top->addRow(valueLabel, m_edValue);
  QDialogButtonBox* buttons = OkCancel(this);
  // Kept as a member because OK is enabled or disabled according to the result of reading the
  // file.
  m_btnOk = buttons->button(QDialogButtonBox::Ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(moduleGroup);
  layout->addWidget(description);
  layout->addWidget(buttons);

  // Without its name file the dialog has no parameter to write: OK would
  // build a statement without number or value.
  QFile file(ParameterNameFilePath(kWxpController));
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  // readAll() returns just the bytes it got and cannot report a failure, so the file's error state
  // is checked too. A file that does not open, breaks off while being read or does not look like
  // text counts as not read.
  m_bNamesRead = file.isOpen() && file.error() == QFileDevice::NoError && LooksLikeText(bytes);
  if (!m_bNamesRead) {
    m_btnOk->setEnabled(false);
    platform::AfxMessageBox(IDS_PARAMETER_FILE_MISSING, platform::MB_ICONERROR);
    // Leaves before the list is filled and connected, so no number can be chosen and no help is
    // shown.
    return;
  }
  m_names = fb::ReadWizardParameterNames(bytes);
  setWindowTitle(Str(IDS_PARAMETER));
  // Entries count from 1 while the index counts from 0: entry "5" is index 4 in m_names. Input()
  // passes on the number as shown.
  for (int i = 1; i <= m_names.values.size(); ++i) m_cbNumber->addItem(QString::number(i));
  m_edModule->setText(QStringLiteral("1"));
  m_cbAxis->setCurrentIndex(0);
  // Connected after filling, because the first item added to an empty list becomes current and
  // would already send the signal.
  connect(m_cbNumber, &QComboBox::currentIndexChanged, this, [this](int index) { OnNumberChanged(index); });
  m_cbNumber->setCurrentIndex(0);
  // The first entry is already current, so setCurrentIndex(0) sends no signal. The direct call
  // fills in the help text.
  OnNumberChanged(0);
  // Must follow OnNumberChanged, which has just put the first parameter's own value in the field;
  // the dialog opens with 0 instead.
  m_edValue->setText(QStringLiteral("0"));
  // A file can be read and still contain no parameter; OK then stays disabled.
  m_btnOk->setEnabled(!m_names.values.isEmpty());
}

void CFBParameter::OnNumberChanged(int index) {
  // The index is -1 when no entry is selected, and there is no help to look up.
  if (index < 0) return;
  const fb::ParameterHelp help = fb::HelpOf(m_names, index);
  m_stHelpTitle->setText(help.title);
  m_edHelp->setPlainText(help.text);
  // Choosing another number overwrites a typed value with that parameter's own. value() gives an
  // empty text past the end, which matters because the constructor calls this with index 0 even
  // for an empty list.
  m_edValue->setText(m_names.values.value(index));
}

fb::ParameterInput CFBParameter::Input() const {
  // Filled by position: module, axis, number, value. The order has to match the fields of
  // fb::ParameterInput.
  return {m_edModule->text(), m_cbAxis->currentText(), m_cbNumber->currentText(), m_edValue->text()};
}

void CFBParameter::accept() {
  // Guards the result as well as the disabled button does: accept() can also be called without a
  // click, and must not build a statement without names.
  if (!m_bNamesRead) return;
  m_strResult = fb::ParameterText(Input());
  QDialog::accept();
}

// ---------------------------------------------------------------------------
// Register

CFBRegister::CFBRegister(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(IDD));
  setWindowTitle(Str(IDS_REGISTER));
  m_edNumber = wizard::DigitsEdit(this, QStringLiteral("1"), QStringLiteral("register"));
  m_edValue = wizard::FloatField(this, QStringLiteral("0"), QStringLiteral("value"));
  auto* registerLabel = new QLabel(QStringLiteral("Register:"), this);
  registerLabel->setFont(BoldFont(font()));

  auto* functions = new QGroupBox(QStringLiteral("Funktionen"), this);
  m_cbFunction = new QComboBox(functions);
  m_cbFunction->setObjectName(QStringLiteral("function"));
  m_cbFunction->setAccessibleName(QStringLiteral("Function"));
  QFont listFont(QStringLiteral("Consolas"));
  listFont.setPixelSize(kHelpFontHeight);
  listFont.setStyleHint(QFont::TypeWriter);
  m_cbFunction->setFont(listFont);
  m_rbAssign = new QRadioButton(QStringLiteral("Zuweisen und Vergleichen"), functions);
  m_rbArithmetic = new QRadioButton(QStringLiteral("Rechenoperationen"), functions);
  m_rbValue = new QRadioButton(QStringLiteral("Wert"), functions);
  m_rbRegister = new QRadioButton(QStringLiteral("Register"), functions);
  // All four radio buttons have the same parent and would otherwise exclude one another. Two
  // groups let the function list and the operand kind be chosen independently.
  auto* lists = new QButtonGroup(this);
  lists->addButton(m_rbAssign);
  lists->addButton(m_rbArithmetic);
  auto* operands = new QButtonGroup(this);
  operands->addButton(m_rbValue);
  operands->addButton(m_rbRegister);
  m_rbAssign->setChecked(true);
  m_rbValue->setChecked(true);
  auto* functionLayout = new QVBoxLayout(functions);
  functionLayout->addWidget(m_cbFunction);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(m_rbAssign);
  listRow->addWidget(m_rbArithmetic);
  auto* operandRow = new QHBoxLayout;
  operandRow->addWidget(m_rbValue);
  operandRow->addWidget(m_rbRegister);
  functionLayout->addLayout(listRow);
  functionLayout->addLayout(operandRow);

  auto* top = new QHBoxLayout;
  top->addWidget(registerLabel);
  top->addWidget(m_edNumber);
  top->addWidget(m_edValue);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(functions);
  layout->addWidget(OkCancel(this));

  // The buttons were checked before any connection existed, so the first list has to be filled by
  // hand.
  FillFunctions();
  // One connection is enough: the two buttons exclude each other, so a switch in either direction
  // toggles this one and refills the list once.
  connect(m_rbAssign, &QRadioButton::toggled, this, [this] { FillFunctions(); });
  connect(m_cbFunction, &QComboBox::currentIndexChanged, this, [this] { UpdateValueField(); });
}

bool CFBRegister::ArithmeticShown() const { return m_rbArithmetic->isChecked(); }

void CFBRegister::FillFunctions() {
  // Clearing and refilling change the current index several times. With signals blocked, the value
  // field is updated once, at the end, against the complete list.
  const QSignalBlocker blocker(m_cbFunction);
  m_cbFunction->clear();
  m_cbFunction->addItems(ArithmeticShown() ? Texts(IDS_ARITHMETIC_FIRST, kArithmeticFunctions)
                                           : Texts(IDS_ASSIGN_FIRST, kAssignFunctions));
  m_cbFunction->setCurrentIndex(0);
  UpdateValueField();
}

void CFBRegister::UpdateValueField() {
  if (!ArithmeticShown()) {
    // Every function in this list takes a value, so the field is only enabled and its text is left
    // alone.
    m_edValue->setEnabled(true);
    return;
  }
  // The index counts within the arithmetic list and means nothing for the other one, which is why
  // that case has returned above.
  if (!fb::ArithmeticTakesOperand(m_cbFunction->currentIndex())) {
    // Emptied as well as disabled, because Input() reads the text of a disabled field too.
    m_edValue->clear();
    m_edValue->setEnabled(false);
    return;
  }
  m_edValue->setEnabled(true);
  // Selecting an arithmetic function replaces the typed operand with a default: 1 when it is a
  // register number, 0 when it is a plain value.
  m_edValue->setText(m_rbRegister->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

fb::RegisterInput CFBRegister::Input() const {
  fb::RegisterInput in;
  in.number = m_edNumber->text();
  in.function = m_cbFunction->currentText();
  // The first condition answers for the assign list, so the arithmetic index test runs only while
  // the arithmetic list is shown.
  in.takesOperand = !ArithmeticShown() || fb::ArithmeticTakesOperand(m_cbFunction->currentIndex());
  in.registerOperand = m_rbRegister->isChecked();
  in.value = m_edValue->text();
  return in;
}

void CFBRegister::accept() {
  // Input() reads the controls at this moment, so the text reflects the last state before OK.
  m_strResult = fb::RegisterText(Input());
  QDialog::accept();
}
