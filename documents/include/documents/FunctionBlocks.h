#pragma once
// The program text of the WXP editor's function-block wizards, as plain
// functions: each takes a record of the dialog's field texts and choices and
// gives the exact 8-bit text the editor inserts. Fields are written as typed;
// nothing is checked for range or emptiness (an empty field is an empty
// part of the text).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace documents::fb {

// --- positioning, reference run, parameter, register -------------------------

enum class Motion { None = -1, Relative, Absolute, FreeRunPlus, FreeRunMinus };

struct PositioningInput {
  QString module = QStringLiteral("1");
  QString axis = QStringLiteral("1");
  Motion motion = Motion::Relative;
  bool waitForStop = true;
  bool changeParameters = false;
  QString velocity = QStringLiteral("2000");
  QString ramp = QStringLiteral("4000");
  QString position = QStringLiteral("0");
};
QByteArray PositioningText(const PositioningInput& in);

// The characters of a list text between its first character and the first
// "]": "R-C^I" for "[R-C^I]  Ref. center ...", "++" for "[++]   ...".
QString BracketCode(const QString& listText);

struct ReferenceInput {
  QString module = QStringLiteral("1");
  QString axis = QStringLiteral("1");
  QString command;  // the chosen list text
  bool waitForStop = true;
  bool changeParameters = false;
  QString maxFrequency = QStringLiteral("4000");
  QString minFrequency = QStringLiteral("400");
  QString ramp = QStringLiteral("4000");
  bool changeOffset = false;
  QString offsetPlus = QStringLiteral("0");
  QString offsetMinus = QStringLiteral("0");
};
QByteArray ReferenceText(const ReferenceInput& in);

struct ParameterInput {
  QString module = QStringLiteral("1");
  QString axis = QStringLiteral("1");
  QString number = QStringLiteral("1");
  QString value = QStringLiteral("0");
};
// A "P...S..." statement with its closing blank and no line end.
QByteArray ParameterText(const ParameterInput& in);

// Positions of the arithmetic list whose functions take no operand
// (increment, decrement, the trigonometric ones, square root, random).
bool ArithmeticTakesOperand(int index);

struct RegisterInput {
  QString number = QStringLiteral("1");
  QString function;  // the chosen list text
  bool takesOperand = true;
  bool registerOperand = false;
  QString value = QStringLiteral("0");
};
// "R" number, operator, operand and a closing blank; no line end.
QByteArray RegisterText(const RegisterInput& in);

// The parameter list and help of the parameter dialog, read from a WXP
// parameter-name file: every line trimmed of blanks; the values up to the
// first "$" line; then one help text per block, each line followed by
// CR LF. Help blocks are matched to parameters by their order. A block
// count running past the end takes the lines there are.
struct WizardParameterNames {
  QStringList values;
  QStringList help;
};
WizardParameterNames ReadWizardParameterNames(const QByteArray& bytes);

// A help text's first line (the title) and the lines after it. A parameter
// without a help block gets two empty texts.
struct ParameterHelp {
  QString title;
  QString text;
};
ParameterHelp HelpOf(const WizardParameterNames& names, int parameter);  // 0-based

// --- interpolation ------------------------------------------------------------

inline constexpr int kAxes = 4;
inline constexpr char kPositionsJob[] = "FBINT_GETPOS";

struct LinearInput {
  QString module = QStringLiteral("1");
  std::array<bool, kAxes> axes{true, true, false, false};
  bool changeStart = false;
  std::array<QString, kAxes> start;
  std::array<QString, kAxes> end;
  bool waitForStop = false;
};
QByteArray LinearText(const LinearInput& in);

struct CircularInput {
  QString module = QStringLiteral("1");
  std::array<bool, kAxes> axes{true, true, false, false};
  QString radius = QStringLiteral("100");
  QString start = QStringLiteral("0");
  QString sweep = QStringLiteral("90");
  bool clockwise = false;
  bool waitForStop = false;
};
QByteArray CircularText(const CircularInput& in);

// The one command of "FBINT_GETPOS": "m.1P20R m.2P20R m.3P20R m.4P20R".
QString PositionsCommand(const QString& module);

// The positions of axes 1 to 4 in the answer to PositionsCommand: the parts
// between ACK characters, in order. A NAK (as the status of the first
// command or inside the answer) ends the positions there; axes beyond the
// last part get none.
std::array<std::optional<QString>, kAxes> PositionsOfAnswer(unsigned char status, const QString& answer);

// --- inputs -------------------------------------------------------------------

enum class DigitalFunction { And, Or, Query, WaitForStatus };
enum class Frame { If, While, DoWhile, CommandOnly };

// The digital page's condition as it grows with every "Add".
struct Condition {
  QString text;            // the kept condition
  bool addEnabled = true;  // a query takes one input only
};

// "Add": a term m "." n ("S" on / "R" off) appended to the condition, which
// starts anew with its prefix ("E^", "Ev", "E") when the text box or the
// kept condition is empty;
// a query replaces the condition by "E" m "." n "==" x and disables "Add".
Condition AddTerm(Condition condition, bool textBoxEmpty, DigitalFunction function,
                  const QString& module, const QString& input, bool on);

// The text box's content: the condition in its frame, with CR LF at the end.
QString FramedCondition(const QString& condition, Frame frame);

enum class AnalogFunction { ToRegister, WaitGreater, WaitLess };

struct AnalogInput {
  AnalogFunction function = AnalogFunction::ToRegister;
  bool registerOperand = true;
  QString value = QStringLiteral("1");
  QString module = QStringLiteral("1");
  QString input = QStringLiteral("1");
};
QByteArray AnalogText(const AnalogInput& in);

}  // namespace documents::fb
