#pragma once
// A spin box or slider that shows a value read from the controller.
//
// Qt clamps a value to the widget's range, and a page that writes back what
// its widgets hold would then write a value nobody set. Here the widget's
// range widens to hold the value as read, so the widget never changes it;
// and what may go back is the read value itself while the widget still
// shows it, the widget's value once the user has moved it, and nothing
// after a failed read until the user sets a value.
//
// The widening is only for showing: a value the user sets stays within the
// range the page gives. The first change the user makes to a widened widget
// returns it to that range, the new value clamped into it (a step down from
// 401 on a 0 to 63 slider gives 63); an input that changes nothing (a step
// up at the widened top) leaves the read value standing.
//
// Every change of the widget's value or range after it is attached goes
// through this class: a value the widget holds that this class did not put
// there is taken for the user's own. Copies share the widget's state.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAbstractSlider;
class QLineEdit;
class QSpinBox;

namespace platform {

class ReadValue {
 public:
  ReadValue();
  explicit ReadValue(QSpinBox* spin);
  explicit ReadValue(QAbstractSlider* slider);

  // The range the widget offers. The widget's own range is this range
  // widened to hold the value it shows, so setting it never moves the
  // widget.
  void SetRange(int minimum, int maximum);
  int Maximum() const;

  // A value read: the widget shows `position` (the value in the widget's
  // own units), and `value` is what goes back while it still does.
  void ShowRead(int position, int value);
  void ShowRead(int value) { ShowRead(value, value); }
  // No value to go back (a read that failed, or none yet): the widget shows
  // `position` until the user sets one.
  void ShowUnread(int position);
  // A value written by an immediate command (a slider released): the
  // controller holds it now, so it counts as read at the widget's position.
  void Wrote(int value);
  // The controller refused the last write: it holds what it held before.
  // The widget shows that again unless the user has moved it since; a read
  // after the write makes this do nothing.
  void WriteRefused();

  // The value the user set did not reach the controller (the command was
  // refused): the widget goes back to what this class last put there.
  void Restore();

  // The widget's value differs from the one this class put there.
  bool UserChanged() const;
  std::optional<int> Read() const;
  // What a write sends: the read value while the widget shows it, else the
  // widget's value through `fromPosition`; nullopt when nothing was read
  // and the user has not set a value.
  std::optional<int> ToWrite(const std::function<int(int)>& fromPosition = {}) const;

  int Position() const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};

// A text read into a line edit: its length limit widens to hold the whole
// text, so a long answer is shown and written back whole, never cut.
void ShowReadText(QLineEdit* edit, const QString& text);

}  // namespace platform
