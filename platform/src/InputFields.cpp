#include "platform/InputFields.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace platform {
namespace {

// A window's first focus since it was shown: Qt gives it for the window's
// activation. Later activations (the user coming back from another window)
// leave the field as the user left it.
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
      if (widget->isWindow()) widget->setProperty(kFocusPlaced, QVariant());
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

}  // namespace platform
