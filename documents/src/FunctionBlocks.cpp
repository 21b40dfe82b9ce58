/*
 * Turns the inputs of function blocks into controller command text and reads some answers back.
 * Fields are joined as given, without a check of their content, and the finished texts are
 * converted to code page 1252. Most texts end in CR LF and so form whole lines, while
 * ParameterText and RegisterText end in a blank, so that more can follow on the same line.
 * PositionsCommand and PositionsOfAnswer belong together: answers are matched to axes purely by
 * the order in which the command asks. AddTerm builds up a condition over several calls, and
 * FramedCondition then wraps it.
 */
#include "documents/FunctionBlocks.h"

#include "documents/ParameterFiles.h"
#include "platform/Codec.h"
#include "platform/SplitString.h"

namespace documents::fb {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
constexpr QChar kAck(0x06);
constexpr QChar kNak(0x15);
// The same code as kNak, but as a byte, because it is compared with the job status and not with a
// character of the answer.
constexpr unsigned char kStatusNak = 0x15;

QString axisPrefix(const QString& module, const QString& axis) { return module + u'.' + axis; }

QString waitSuffix(bool waitForStop) { return waitForStop ? QStringLiteral(" H") : QString(); }

// A run of "piece " items whose last blank becomes the line end; nothing
// for no pieces.
QString lineOfPieces(const QStringList& pieces) {
  // Without this, LinearText would begin with an empty line whenever the start is left unchanged.
  if (pieces.isEmpty()) return {};
  return pieces.join(u' ') + kLineEnd;
}

}  // namespace

QByteArray PositioningText(const PositioningInput& in) {
  const QString a = axisPrefix(in.module, in.axis);
  QString text;
  // Module 1, axis 2, velocity 400 and ramp 50 give "1.2P14S400 1.2P15S50 ". The parameters stand
  // before the motion in the line, so they come first.
  if (in.changeParameters) text += a + "P14S" + in.velocity + ' ' + a + "P15S" + in.ramp + ' ';
  switch (in.motion) {
    case Motion::Relative: {
      // A missing sign becomes a plus, since axis and distance would otherwise run together: axis
      // 1.2 and 500 must give "1.2+500", not "1.2500".
      const bool signed_ = in.position.startsWith(u'+') || in.position.startsWith(u'-');
      text += a + (signed_ ? QString() : QStringLiteral("+")) + in.position;
      break;
    }
    case Motion::Absolute: text += a + 'A' + in.position; break;
    case Motion::FreeRunPlus: text += a + "L+"; break;
    case Motion::FreeRunMinus: text += a + "L-"; break;
    case Motion::None: break;
  }
  return platform::toCp1252(text + waitSuffix(in.waitForStop) + kLineEnd);
}

// Takes the code out of a list entry: in "[R-] text" the bracket closes at 3, so mid(1, 2) gives
// "R-". The first character is dropped unchecked, even when no bracket closes.
QString BracketCode(const QString& listText) {
  const qsizetype close = listText.indexOf(u']');
  if (close < 0) return listText.mid(1);
  return listText.mid(1, close - 1);
}

QByteArray ReferenceText(const ReferenceInput& in) {
  const QString a = axisPrefix(in.module, in.axis);
  QString text;
  if (in.changeParameters)
    text += a + "P08S" + in.maxFrequency + ' ' + a + "P09S" + in.ramp + ' ' + a + "P10S" + in.minFrequency + ' ';
  if (in.changeOffset) text += a + "P11S" + in.offsetPlus + ' ' + a + "P12S" + in.offsetMinus + ' ';
  text += a + BracketCode(in.command) + waitSuffix(in.waitForStop) + kLineEnd;
  return platform::toCp1252(text);
}

QByteArray ParameterText(const ParameterInput& in) {
  return platform::toCp1252(axisPrefix(in.module, in.axis) + 'P' + in.number + 'S' + in.value + ' ');
}

bool ArithmeticTakesOperand(int index) {
  // add, subtract, multiply, divide, power
  return (index >= 2 && index <= 5) || index == 13;
}

QByteArray RegisterText(const RegisterInput& in) {
  // Without an operand function the register choice is ignored, but the value is still appended as
  // it stands. Number 5, code "+" and register value 7 give "R5+R7 ".
  const QString operand = in.registerOperand && in.takesOperand ? u'R' + in.value : in.value;
  return platform::toCp1252(u'R' + in.number + BracketCode(in.function) + operand + u' ');
}

WizardParameterNames ReadWizardParameterNames(const QByteArray& bytes) {
  const ParameterNames names = ReadParameterNames(bytes);
  WizardParameterNames result{names.values, {}};
  for (const QString& block : HelpBlockTexts(names.help)) {
    QString help;
    // An empty block stays in the list as an empty entry, because HelpOf finds a help text by its
    // position.
    if (!block.isEmpty())
      for (const QString& line : block.split(kLineEnd)) help += TrimBlanks(line) + kLineEnd;
    result.help << help;
  }
  return result;
}

ParameterHelp HelpOf(const WizardParameterNames& names, int parameter) {
  const QString help = names.help.value(parameter);
  const qsizetype firstEnd = help.indexOf(kLineEnd);
  // Also reached for a position outside the list: value() then gives an empty text, and both parts
  // stay empty.
  if (firstEnd < 0) return {help, {}};
  return {help.left(firstEnd), help.mid(firstEnd + kLineEnd.size())};
}

// ---------------------------------------------------------------------------
// Interpolation

QByteArray LinearText(const LinearInput& in) {
  QStringList startPieces;
  QStringList endPieces;
  QStringList axes;
  for (int k = 0; k < kAxes; ++k) {
    if (!in.axes[k]) continue;
    const QString prefix = in.module + u'.' + QString::number(k + 1);
    if (in.changeStart) startPieces << prefix + "P20S" + in.start[k];
    endPieces << prefix + "P18S" + in.end[k];
    axes << QString::number(k + 1) + u'R';
  }
  // Module 1, axes 1 and 2 and ends 100 and 200 give "1.1P18S100 1.2P18S200" and, on the next
  // line, "1I1R;2R". Changed start values form a line before these.
  const QString text = lineOfPieces(startPieces) + lineOfPieces(endPieces) + in.module + u'I' +
                       axes.join(u';') + waitSuffix(in.waitForStop) + kLineEnd;
  return platform::toCp1252(text);
}

QByteArray CircularText(const CircularInput& in) {
  const QString& m = in.module;
  QStringList axes;
  for (int k = 0; k < kAxes; ++k)
    if (in.axes[k]) axes << QString::number(k + 1);
  // The sign comes from the direction alone, so the sweep is expected without one: radius 500,
  // start 0 and sweep 90, not clockwise, give "1KR500 1KS0 1KW+90", then "1KG1;2".
  const QString text = m + "KR" + in.radius + ' ' + m + "KS" + in.start + ' ' + m + "KW" +
                       (in.clockwise ? u'-' : u'+') + in.sweep + kLineEnd + m + "KG" + axes.join(u';') +
                       waitSuffix(in.waitForStop) + kLineEnd;
  return platform::toCp1252(text);
}

QString PositionsCommand(const QString& module) {
  QStringList commands;
  for (int k = 1; k <= kAxes; ++k) commands << module + u'.' + QString::number(k) + "P20R";
  return commands.join(u' ');
}

std::array<std::optional<QString>, kAxes> PositionsOfAnswer(unsigned char status, const QString& answer) {
  std::array<std::optional<QString>, kAxes> positions;
  if (status == kStatusNak) return positions;
  // What follows the first NAK is dropped, so axes without an accepted answer keep no value
  // instead of a wrong one.
  const qsizetype nak = answer.indexOf(kNak);
  const QString accepted = nak < 0 ? answer : answer.left(nak);
  // An empty answer is no position at all: the split gives no part for it.
  const QStringList parts = platform::splitString(accepted, QString(kAck));
  for (int k = 0; k < kAxes && k < parts.size(); ++k) positions[k] = parts[k];
  return positions;
}

// ---------------------------------------------------------------------------
// Inputs

Condition AddTerm(Condition condition, bool textBoxEmpty, DigitalFunction function,
                  const QString& module, const QString& input, bool on) {
  const QChar state = on ? u'S' : u'R';
  if (function == DigitalFunction::Query) {
    // A query replaces what was collected and bars further terms: module 1, input 3, on, gives
    // "E1.3==S".
    condition.text = u'E' + module + u'.' + input + "==" + state;
    condition.addEnabled = false;
    return condition;
  }
  // A frame chosen before the first term fills the box with an empty
  // frame: the condition still has to start with its prefix.
  if (textBoxEmpty || condition.text.isEmpty()) {
    switch (function) {
      case DigitalFunction::And: condition.text = QStringLiteral("E^"); break;
      case DigitalFunction::Or: condition.text = QStringLiteral("Ev"); break;
      default: condition.text = QStringLiteral("E"); break;
    }
  }
  // The function matters only for the prefix of the first term; later calls just append. "E^1.3S"
  // followed by input 4, off, becomes "E^1.3S1.4R".
  condition.text += module + u'.' + input + state;
  return condition;
}

QString FramedCondition(const QString& condition, Frame frame) {
  switch (frame) {
    case Frame::If: return "if (" + condition + ")\r\n{\r\n\r\n}" + kLineEnd;
    case Frame::While: return "while (" + condition + ")\r\n{\r\n\r\n}" + kLineEnd;
    case Frame::DoWhile: return "do\r\n{\r\n\r\n} while (" + condition + ')' + kLineEnd;
    case Frame::CommandOnly: break;
  }
  return condition + kLineEnd;
}

QByteArray AnalogText(const AnalogInput& in) {
  const QString source = in.module + u'.' + in.input;
  if (in.function == AnalogFunction::ToRegister)
    return platform::toCp1252(u'R' + in.value + "=AD" + source + kLineEnd);
  // The loop condition is the opposite of what is waited for: WaitGreater with 500 writes "while
  // (R100<=500)".
  const QString comparison = in.function == AnalogFunction::WaitGreater ? QStringLiteral("<=") : QStringLiteral(">=");
  const QString threshold = in.registerOperand ? u'R' + in.value : in.value;
  return platform::toCp1252("R100=AD" + source + " while (R100" + comparison + threshold + ") { }" + kLineEnd);
}

}  // namespace documents::fb
