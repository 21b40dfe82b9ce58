#include "platform/ReadValue.h"

#include <QAbstractSlider>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include <algorithm>
#include <tuple>
#include <utility>

namespace platform {

struct ReadValue::State {
  QPointer<QSpinBox> spin;
  QPointer<QAbstractSlider> slider;
  int minimum = 0;
  int maximum = 99;
  int shown = 0;            // the position this class put in the widget
  std::optional<int> read;  // the value that goes back while `shown` stands
  bool programSets = false; // the widget changes because this class changes it
  // What was shown and read before the last write (Wrote), until a read.
  std::optional<std::pair<int, std::optional<int>>> beforeWrite;

  int position() const {
    if (spin) return spin->value();
    if (slider) return slider->value();
    return shown;
  }
  std::pair<int, int> widgetRange() const {
    if (spin) return {spin->minimum(), spin->maximum()};
    if (slider) return {slider->minimum(), slider->maximum()};
    return {minimum, maximum};
  }
  void setWidgetRange(int low, int high) {
    const bool outer = std::exchange(programSets, true);
    if (spin) spin->setRange(low, high);
    if (slider) slider->setRange(low, high);
    programSets = outer;
  }
  void setWidgetValue(int value) {
    const bool outer = std::exchange(programSets, true);
    if (spin) spin->setValue(value);
    if (slider) slider->setValue(value);
    programSets = outer;
  }
  // The widget holds `value` (and whatever the user sets next): its range
  // is the page's, widened just enough to hold it.
  void show(int value) {
    setWidgetRange(std::min(minimum, value), std::max(maximum, value));
    setWidgetValue(value);
  }
  // The user changed the value: a widened widget returns to the page's
  // range, which clamps the new value into it.
  void userChanged() {
    if (programSets || widgetRange() == std::pair(minimum, maximum)) return;
    setWidgetRange(minimum, maximum);
  }
};

ReadValue::ReadValue() : m_state(std::make_shared<State>()) {}

ReadValue::ReadValue(QSpinBox* spin) : ReadValue() {
  m_state->spin = spin;
  m_state->minimum = spin->minimum();
  m_state->maximum = spin->maximum();
  m_state->shown = spin->value();
  // The state lives as long as the widget's connection to it.
  QObject::connect(spin, &QSpinBox::valueChanged, spin, [state = m_state] { state->userChanged(); });
}

ReadValue::ReadValue(QAbstractSlider* slider) : ReadValue() {
  m_state->slider = slider;
  m_state->minimum = slider->minimum();
  m_state->maximum = slider->maximum();
  m_state->shown = slider->value();
  QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [state = m_state] { state->userChanged(); });
}

int ReadValue::Position() const { return m_state->position(); }

int ReadValue::Maximum() const { return m_state->maximum; }

void ReadValue::SetRange(int minimum, int maximum) {
  State& s = *m_state;
  s.minimum = minimum;
  s.maximum = std::max(minimum, maximum);
  // Whatever the widget shows stays: the user's value as well as a read one.
  const int position = s.position();
  s.setWidgetRange(std::min(s.minimum, position), std::max(s.maximum, position));
}

void ReadValue::ShowRead(int position, int value) {
  m_state->beforeWrite.reset();
  m_state->read = value;
  m_state->shown = position;
  m_state->show(position);
}

void ReadValue::ShowUnread(int position) {
  m_state->beforeWrite.reset();
  m_state->read.reset();
  m_state->shown = position;
  m_state->show(position);
}

void ReadValue::Wrote(int value) {
  m_state->beforeWrite = std::pair(m_state->shown, m_state->read);
  m_state->read = value;
  m_state->shown = Position();
}

void ReadValue::WriteRefused() {
  State& s = *m_state;
  if (!s.beforeWrite) return;
  const bool moved = UserChanged();
  std::tie(s.shown, s.read) = *std::exchange(s.beforeWrite, std::nullopt);
  if (!moved) s.show(s.shown);
}

void ReadValue::Restore() { m_state->show(m_state->shown); }

bool ReadValue::UserChanged() const { return Position() != m_state->shown; }

std::optional<int> ReadValue::Read() const { return m_state->read; }

std::optional<int> ReadValue::ToWrite(const std::function<int(int)>& fromPosition) const {
  if (!UserChanged()) return m_state->read;
  const int position = Position();
  return fromPosition ? fromPosition(position) : position;
}

void ShowReadText(QLineEdit* edit, const QString& text) {
  if (text.size() > edit->maxLength()) edit->setMaxLength(int(text.size()));
  edit->setText(text);
}

}  // namespace platform
