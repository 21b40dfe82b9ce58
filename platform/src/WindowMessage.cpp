/*
 * Carries a message number and two parameters as a Qt event, either sent at once for a result or
 * posted without one.
 */
#include "platform/WindowMessage.h"

#include <QCoreApplication>

namespace platform {

WindowMessage::WindowMessage(unsigned message, quintptr wParam, qintptr lParam)
    : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

QEvent::Type WindowMessage::eventType() {
  // Registered once, on first use, so all these events share one type.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

qintptr sendWindowMessage(QObject* receiver, unsigned message, quintptr wParam, qintptr lParam) {
  if (!receiver) return 0;
  WindowMessage event(message, wParam, lParam);
  QCoreApplication::sendEvent(receiver, &event);
  return event.result();
}

void postWindowMessage(QObject* receiver, unsigned message, quintptr wParam, qintptr lParam) {
  // The event queue takes ownership, so this event must be on the heap.
  if (receiver) QCoreApplication::postEvent(receiver, new WindowMessage(message, wParam, lParam));
}

}  // namespace platform
