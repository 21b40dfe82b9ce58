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

namespace transfertest {

// Runs step on the next modal dialog of class Dialog each time the event
// loop turns, until it returns true; a dialog still open after the deadline
// is rejected.
template <class Dialog>
void driveModal(std::function<bool(Dialog&)> step) {
  auto* timer = new QTimer;
  auto done = std::make_shared<bool>(false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step, deadline, done] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (*done) timer->deleteLater();
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the dialog did not finish";
      dialog->reject();
      timer->deleteLater();
      return;
    }
    if (!*done) *done = step(*dialog);
  });
  timer->start(10);
}

}  // namespace transfertest
