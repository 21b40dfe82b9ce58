#pragma once
// Small helpers that create a panel's controls with their control ids as
// object names.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>


namespace panels::controls {

template <class Widget>
Widget* named(Widget* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

inline QPushButton* button(QWidget* parent, int id, const QString& text) {
  auto* b = named(new QPushButton(text, parent), id);
  b->setAccessibleName(text);
  b->setAutoDefault(false);
  return b;
}

inline QLineEdit* edit(QWidget* parent, int id, const QString& accessible, bool readOnly = false) {
  auto* e = named(new QLineEdit(parent), id);
  e->setAccessibleName(accessible);
  e->setReadOnly(readOnly);
  return e;
}

inline QLabel* label(QWidget* parent, int id, const QString& text) {
  return named(new QLabel(text, parent), id);
}

inline QSlider* slider(QWidget* parent, int id, Qt::Orientation orientation, const QString& accessible) {
  auto* s = named(new QSlider(orientation, parent), id);
  s->setAccessibleName(accessible);
  return s;
}

// The STOP button: Arial 20 point.
inline QPushButton* stopButton(QWidget* parent, int id, const QString& text) {
  QPushButton* b = button(parent, id, text);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(20);
  b->setFont(font);
  return b;
}

// The child control of a panel by its id.
template <class Widget>
Widget* control(const QWidget* panel, int id) {
  return panel->findChild<Widget*>(QString::number(id));
}

}  // namespace panels::controls
