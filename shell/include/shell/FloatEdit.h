#pragma once
// A one-line edit field that only ever holds a signed decimal number or a
// beginning of one: an optional minus sign, digits, at most one point and
// digits after it, each part possibly empty. A keystroke or paste that would
// leave anything else is undone at once and the caret stays where it was.

#include <QLineEdit>
#include <QString>

namespace shell {

// True for the texts the field may hold: ^-?[0-9]*(?:\.[0-9]*)?$ (ASCII
// digits only).
bool IsFloatEditText(const QString& text);

// The field's text and selection; an empty selection is the caret.
struct FloatEditState {
  QString text;
  int selStart = 0;
  int selEnd = 0;

  bool operator==(const FloatEditState&) const = default;
};

enum class FloatEditVerdict {
  Accepted,  // the input replaced the selection
  Rejected,  // the input would leave no number: text and caret as before
  Dropped,   // a typed comma: nothing happens at all
};

struct FloatEditResult {
  FloatEditVerdict verdict;
  FloatEditState state;  // the field after the input
};

// One typed character. The comma is dropped (a German decimal comma is not
// turned into a point).
FloatEditResult FloatEditTyped(const FloatEditState& before, QChar typed);

// A pasted or dropped text, replacing the selection as a whole.
FloatEditResult FloatEditPasted(const FloatEditState& before, const QString& pasted);

}  // namespace shell

class CFloatEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CFloatEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  shell::FloatEditState CurrentState() const;
  void Apply(const shell::FloatEditResult& result, const QString& input);
};
