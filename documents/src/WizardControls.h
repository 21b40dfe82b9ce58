#pragma once
// Controls the function-block wizards share: digit-only fields, the axis and
// input lists, number entry fields and a labelled row in a form.

#include "shell/FloatEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace documents::wizard {

inline QLineEdit* DigitsEdit(QWidget* parent, const QString& text, const QString& name) {
  auto* edit = new QLineEdit(text, parent);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  edit->setObjectName(name);
  edit->setAccessibleName(name);
  return edit;
}

inline CFloatEdit* FloatField(QWidget* parent, const QString& text, const QString& name) {
  auto* edit = new CFloatEdit(parent);
  edit->setText(text);
  edit->setObjectName(name);
  edit->setAccessibleName(name);
  return edit;
}

// A drop-down list "1" .. "count", the first entry chosen.
inline QComboBox* NumberList(QWidget* parent, int count, const QString& name) {
  auto* list = new QComboBox(parent);
  for (int i = 1; i <= count; ++i) list->addItem(QString::number(i));
  list->setObjectName(name);
  list->setAccessibleName(name);
  return list;
}

inline QComboBox* TextList(QWidget* parent, const QStringList& entries, const QString& name) {
  auto* list = new QComboBox(parent);
  list->addItems(entries);
  list->setObjectName(name);
  list->setAccessibleName(name);
  return list;
}

}  // namespace documents::wizard
