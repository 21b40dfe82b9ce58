#pragma once
// Drives the modal dialogs a chain opens (name questions, program lists)
// from the event loop, as a user would.

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace transfertest {

// Owns the drivers started while it lives (a fixture member): when the case
// ends their timers go with it, whether their dialogs came or not, so no
// driver is left to answer a later case's dialog.
class ModalDrivers {
 public:
  ModalDrivers() : m_outer(s_current) { s_current = this; }
  ~ModalDrivers() { s_current = m_outer; }
  ModalDrivers(const ModalDrivers&) = delete;
  ModalDrivers& operator=(const ModalDrivers&) = delete;

  static ModalDrivers* current() { return s_current; }
  QTimer* newTimer() { return m_timers.emplace_back(std::make_unique<QTimer>()).get(); }

 private:
  inline static ModalDrivers* s_current = nullptr;
  ModalDrivers* m_outer;
  std::vector<std::unique_ptr<QTimer>> m_timers;
};

// Runs step on the next modal dialog of class Dialog each time the event
// loop turns, until it returns true; a dialog still open after the deadline
// is rejected. The driver lives as long as the innermost ModalDrivers.
template <class Dialog>
void driveModal(std::function<bool(Dialog&)> step, std::chrono::seconds within = std::chrono::seconds(30)) {
  ModalDrivers* owner = ModalDrivers::current();
  if (!owner) {
    ADD_FAILURE() << "a dialog driver needs a ModalDrivers that ends with the case";
    return;
  }
  QTimer* timer = owner->newTimer();
  auto done = std::make_shared<bool>(false);
  const auto deadline = std::chrono::steady_clock::now() + within;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step, deadline, done] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (*done) timer->stop();
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the dialog did not finish";
      dialog->reject();
      timer->stop();
      return;
    }
    if (!*done) *done = step(*dialog);
  });
  timer->start(10);
}

}  // namespace transfertest
