#include "platform/ReadValue.h"

#include <QAbstractSlider>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace platform {

ReadValue::ReadValue(QSpinBox* spin)
    : m_spin(spin), m_minimum(spin->minimum()), m_maximum(spin->maximum()), m_shown(spin->value()) {}

ReadValue::ReadValue(QAbstractSlider* slider)
    : m_slider(slider), m_minimum(slider->minimum()), m_maximum(slider->maximum()), m_shown(slider->value()) {}

QWidget* ReadValue::Widget() const {
  if (m_spin) return m_spin;
  return m_slider;
}

int ReadValue::Position() const {
  if (m_spin) return m_spin->value();
  if (m_slider) return m_slider->value();
  return m_shown;
}

void ReadValue::setWidgetRange(int minimum, int maximum) {
  if (m_spin) m_spin->setRange(minimum, maximum);
  if (m_slider) m_slider->setRange(minimum, maximum);
}

void ReadValue::setWidgetValue(int position) {
  if (m_spin) m_spin->setValue(position);
  if (m_slider) m_slider->setValue(position);
}

void ReadValue::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = std::max(minimum, maximum);
  // Whatever the widget shows stays: the user's value as well as a read one.
  const int position = Position();
  setWidgetRange(std::min(m_minimum, position), std::max(m_maximum, position));
}

void ReadValue::show(int position) {
  m_shown = position;
  setWidgetRange(std::min(m_minimum, position), std::max(m_maximum, position));
  setWidgetValue(position);
}

void ReadValue::ShowRead(int position, int value) {
  m_read = value;
  show(position);
}

void ReadValue::ShowUnread(int position) {
  m_read.reset();
  show(position);
}

void ReadValue::Wrote(int value) {
  m_read = value;
  m_shown = Position();
}

bool ReadValue::UserChanged() const { return Position() != m_shown; }

std::optional<int> ReadValue::ToWrite(const std::function<int(int)>& fromPosition) const {
  if (!UserChanged()) return m_read;
  const int position = Position();
  return fromPosition ? fromPosition(position) : position;
}

void ShowReadText(QLineEdit* edit, const QString& text) {
  if (text.size() > edit->maxLength()) edit->setMaxLength(int(text.size()));
  edit->setText(text);
}

}  // namespace platform
