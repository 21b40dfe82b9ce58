#pragma once
// Dialog controls carry their control id as object name, so that tests and
// the code find them by the id.

#include <QString>

namespace comlink::detail {

template <class Widget>
Widget* made(Widget* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

}  // namespace comlink::detail
