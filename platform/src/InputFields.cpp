#include "platform/InputFields.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

namespace platform {
namespace {

// A window's first focus since the program showed it: Qt gives it for the
// window's activation. Later activations (the user coming back from another
// window, or restoring the minimised window) leave the field as the user
// left it: a half-typed command must not be replaced by the next key.
constexpr char kFocusPlaced[] = "kalvorinFirstFocusPlaced";

void selectAllOf(QWidget* widget);

class FirstFocusSelection : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::Hide) return false;
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::Hide) {
      // Minimising hides the window spontaneously (the window system's doing);
      // only the program hiding it (a dialog closed) ends its first showing.
      if (widget->isWindow() && !event->spontaneous()) widget->setProperty(kFocusPlaced, QVariant());
      return false;
    }
    // A dialog shown without a named focus field is sent a focus event of its
    // own before any widget has the focus; only the real focus counts.
    if (!widget->hasFocus()) return false;
    QWidget* window = widget->window();
    if (window->property(kFocusPlaced).toBool()) return false;
    window->setProperty(kFocusPlaced, true);
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) return false;
    selectAllOf(widget);
    return false;
  }
};

QPointer<FirstFocusSelection> g_firstFocusSelection;

// The controls whose value the wheel turns. A scroll bar is one too, but the
// wheel over it scrolls, with or without the focus, as everywhere.
bool turnsWithTheWheel(QObject* object) {
  if (qobject_cast<QScrollBar*>(object)) return false;
  return qobject_cast<QComboBox*>(object) || qobject_cast<QAbstractSpinBox*>(object) ||
         qobject_cast<QAbstractSlider*>(object);
}

class WheelToFocusedControl : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish) return false;
    if (!turnsWithTheWheel(watched)) return false;
    auto* control = static_cast<QWidget*>(watched);
    if (type == QEvent::Polish) {
      // Qt focuses a wheel-focus control under the wheel before it delivers
      // the wheel, so the check below would find every such control focused.
      if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
      return false;
    }
    if (control->hasFocus()) return false;
    // Handled here but not accepted: Qt offers the wheel to the parent next.
    event->ignore();
    return true;
  }
};

QPointer<WheelToFocusedControl> g_wheelToFocusedControl;

void selectAllOf(QWidget* widget) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->selectAll();
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    if (QLineEdit* field = combo->lineEdit()) field->selectAll();
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
    spin->selectAll();
  }
}

}  // namespace

void MakeEditableCombo(QComboBox* combo) {
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Without a completer the combo box also matches its list case-sensitively
  // when editing ends, so it never swaps the typed text for a list entry that
  // differs only in case.
  combo->setCompleter(nullptr);
}

void FocusWithTextSelected(QWidget* widget) {
  if (!widget) return;
  widget->setFocus(Qt::OtherFocusReason);
  selectAllOf(widget);
}

void SelectTextOfFirstFocus(QObject* owner) {
  if (g_firstFocusSelection || !qApp) return;
  g_firstFocusSelection = new FirstFocusSelection(owner);
  qApp->installEventFilter(g_firstFocusSelection);
}

void WheelOnlyToFocusedControls(QObject* owner) {
  if (g_wheelToFocusedControl || !qApp) return;
  g_wheelToFocusedControl = new WheelToFocusedControl(owner);
  qApp->installEventFilter(g_wheelToFocusedControl);
}

}  // namespace platform
