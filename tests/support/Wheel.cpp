#include "support/Wheel.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace testsupport {

bool turnWheelOver(QWidget* control, bool fromTheMouse) {
  const QPoint middle = control->rect().center();
  const QPointF global = control->mapToGlobal(QPointF(middle));
  QWidget* receiver = control;
  QPoint at = middle;
  if (fromTheMouse) {
    // Where the window system hands the wheel: the widget under the pointer.
    QWidget* window = control->window();
    const QPoint inWindow = control->mapTo(window, middle);
    receiver = window->childAt(inWindow);
    if (!receiver) receiver = window;
    at = receiver->mapFrom(window, inWindow);
  }
  QWheelEvent wheel(QPointF(at), global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  if (fromTheMouse) {
    // As the window system delivers it: sendEvent would make it the
    // program's own again.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(receiver, &wheel);
  } else {
    QApplication::sendEvent(receiver, &wheel);
  }
  return wheel.isAccepted();
}

}  // namespace testsupport
