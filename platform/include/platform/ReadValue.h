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
// Every change of the widget's value or range after it is attached goes
// through this class: a value the widget holds that this class did not put
// there is taken for the user's own.

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAbstractSlider;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace platform {

class ReadValue {
 public:
  ReadValue() = default;
  explicit ReadValue(QSpinBox* spin);
  explicit ReadValue(QAbstractSlider* slider);

  // The range the widget offers. The widget's own range is this range
  // widened to hold the value it shows, so setting it never moves the
  // widget.
  void SetRange(int minimum, int maximum);
  int Minimum() const { return m_minimum; }
  int Maximum() const { return m_maximum; }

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

  // The widget's value differs from the one this class put there.
  bool UserChanged() const;
  bool HasRead() const { return m_read.has_value(); }
  std::optional<int> Read() const { return m_read; }
  // What a write sends: the read value while the widget shows it, else the
  // widget's value through `fromPosition`; nullopt when nothing was read
  // and the user has not set a value.
  std::optional<int> ToWrite(const std::function<int(int)>& fromPosition = {}) const;

  QWidget* Widget() const;
  int Position() const;

 private:
  void setWidgetRange(int minimum, int maximum);
  void setWidgetValue(int position);
  void show(int position);

  QPointer<QSpinBox> m_spin;
  QPointer<QAbstractSlider> m_slider;
  int m_minimum = 0;
  int m_maximum = 99;
  int m_shown = 0;             // the position this class put in the widget
  std::optional<int> m_read;   // the value that goes back while m_shown stands
};

// A text read into a line edit: its length limit widens to hold the whole
// text, so a long answer is shown and written back whole, never cut.
void ShowReadText(QLineEdit* edit, const QString& text);

}  // namespace platform
