#pragma once
// What a user does in the link tests: keys typed into the widget that has
// the focus, and the program-name dialog answered (the proposed name kept,
// or a name typed over it, then OK clicked).

#include "DriveModal.h"
#include "documents/DlgProgName.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace transfertest {

// The user works in this window: it gets the keyboard.
inline bool activate(QWidget* window) {
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

// The widget that has the keyboard, or fallback while no window is active.
inline QWidget* focused(QWidget* fallback) {
  return QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
}

// Keys typed one by one into whatever widget has the focus (an in-place
// editor the first key opened takes the next ones).
inline void typeKeys(QWidget* fallback, const QString& text) {
  for (const QChar c : text) QTest::keyClicks(focused(fallback), QString(c));
}

inline void pressKey(QWidget* fallback, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(focused(fallback), key, modifiers);
}

// The button of this role in the dialog's button box clicked; false when
// there is none.
inline bool clickRole(QDialog& dialog, QDialogButtonBox::ButtonRole role) {
  for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) == role) {
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
      }
    }
  }
  return false;
}

// The dialog's OK button (of its button box, else its default button)
// clicked.
inline void clickOk(QDialog& dialog) {
  if (clickRole(dialog, QDialogButtonBox::AcceptRole)) return;
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->isDefault()) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  }
  ADD_FAILURE() << "the dialog has no OK button";
}

// The dialog's Cancel button (the reject role of its button box) clicked.
inline void clickCancel(QDialog& dialog) {
  if (!clickRole(dialog, QDialogButtonBox::RejectRole)) ADD_FAILURE() << "the dialog has no Cancel button";
}

// The next name dialog is cancelled; cancelled (when given) is set then.
inline void cancelNameDialog(std::shared_ptr<bool> cancelled = {}) {
  driveModal<CDlgProgName>([cancelled](CDlgProgName& dialog) {
    clickCancel(dialog);
    if (cancelled) *cancelled = true;
    return true;
  });
}

// The next name dialog: typed (when not empty) replaces the proposal;
// proposed (when given) gets the name the dialog proposed.
inline void answerNameDialog(const QString& typed = QString(), QStringList* proposed = nullptr) {
  driveModal<CDlgProgName>([typed, proposed](CDlgProgName& dialog) {
    if (proposed) proposed->append(dialog.m_edtName->text());
    if (!typed.isEmpty()) {
      dialog.m_edtName->setFocus();
      QTest::keyClick(dialog.m_edtName, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(dialog.m_edtName, typed);
    }
    clickOk(dialog);
    return true;
  });
}

}  // namespace transfertest
