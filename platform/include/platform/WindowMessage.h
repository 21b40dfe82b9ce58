#pragma once
// Messages between windows of the user interface (UM_FRAME_CLOSING and the
// like) keep their numbers: a window handles them in its event() override,
// and a sender delivers them synchronously or queues them.

#include <QEvent>
#include <QObject>

namespace platform {

class WindowMessage : public QEvent {
 public:
  WindowMessage(unsigned message, quintptr wParam, qintptr lParam);
  static QEvent::Type eventType();

  unsigned message() const { return m_message; }
  quintptr wParam() const { return m_wParam; }
  qintptr lParam() const { return m_lParam; }
  void setResult(qintptr result) { m_result = result; }
  qintptr result() const { return m_result; }

 private:
  unsigned m_message;
  quintptr m_wParam;
  qintptr m_lParam;
  qintptr m_result = 0;
};

// Delivers the message now and returns the receiver's result; nothing
// happens (result 0) when the receiver no longer exists.
qintptr sendWindowMessage(QObject* receiver, unsigned message, quintptr wParam = 0,
                          qintptr lParam = 0);
// Queues the message for the receiver's thread.
void postWindowMessage(QObject* receiver, unsigned message, quintptr wParam = 0,
                       qintptr lParam = 0);

}  // namespace platform
