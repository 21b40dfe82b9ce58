#include "shell/FloatEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace shell {

namespace {

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

bool IsFloatEditText(const QString& text) {
  qsizetype i = 0;
  const qsizetype end = text.size();
  if (i < end && text[i] == QLatin1Char('-')) ++i;
  while (i < end && IsAsciiDigit(text[i])) ++i;
  if (i < end && text[i] == QLatin1Char('.')) ++i;
  while (i < end && IsAsciiDigit(text[i])) ++i;
  return i == end;
}

FloatEditResult FloatEditPasted(const FloatEditState& before, const QString& pasted) {
  const int length = static_cast<int>(before.text.size());
  const int start = std::clamp(std::min(before.selStart, before.selEnd), 0, length);
  const int end = std::clamp(std::max(before.selStart, before.selEnd), 0, length);
  QString after = before.text.left(start) + pasted + before.text.mid(end);
  if (!IsFloatEditText(after)) return {FloatEditVerdict::Rejected, before};
  const int caret = start + static_cast<int>(pasted.size());
  return {FloatEditVerdict::Accepted, {std::move(after), caret, caret}};
}

FloatEditResult FloatEditTyped(const FloatEditState& before, QChar typed) {
  if (typed == QLatin1Char(',')) return {FloatEditVerdict::Dropped, before};
  return FloatEditPasted(before, QString(typed));
}

}  // namespace shell

namespace {

// Catches the changes that come by other roads than the keyboard (the
// context menu's Paste, dropping, the selection paste of the middle button,
// input methods): the line edit undoes them itself, caret included.
class FloatEditValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& /*pos*/) const override {
    return shell::IsFloatEditText(input) ? Acceptable : Invalid;
  }
};

}  // namespace

CFloatEdit::CFloatEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new FloatEditValidator(this));
}

shell::FloatEditState CFloatEdit::CurrentState() const {
  if (!hasSelectedText()) return {text(), cursorPosition(), cursorPosition()};
  return {text(), selectionStart(), selectionEnd()};
}

void CFloatEdit::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    const QString pasted = QGuiApplication::clipboard()->text();
    Apply(shell::FloatEditPasted(CurrentState(), pasted), pasted);
    event->accept();
    return;
  }
  // Text keys the line edit would insert; everything else (moving, deleting,
  // cutting, undo) cannot turn a number into something else.
  const QString typed = event->text();
  const bool inserts = !typed.isEmpty() && typed.front().isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
  if (!inserts) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  Apply(typed.size() == 1 ? shell::FloatEditTyped(CurrentState(), typed.front())
                          : shell::FloatEditPasted(CurrentState(), typed),
        typed);
  event->accept();
}

void CFloatEdit::Apply(const shell::FloatEditResult& result, const QString& input) {
  // A rejected or dropped input never reaches the text, so text, selection
  // and caret simply stay as they were.
  if (result.verdict != shell::FloatEditVerdict::Accepted) return;
  insert(input);  // replaces the selection as the result says, and keeps undo
}
