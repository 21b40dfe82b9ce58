#pragma once
// Widgets shared by the program editors: the label box, a drop-down list
// that refills itself each time it opens, and the test whether an object
// belongs to a view.

#include <QComboBox>

#include <functional>
#include <utility>

namespace documents {

class LabelBox : public QComboBox {
 public:
  LabelBox(QWidget* parent, std::function<void()> beforePopup)
      : QComboBox(parent), m_beforePopup(std::move(beforePopup)) {}
  void showPopup() override {
    m_beforePopup();
    QComboBox::showPopup();
  }

 private:
  std::function<void()> m_beforePopup;
};

// A widget inside the view (its editors, the label box), but not a window
// of its own such as the find window.
inline bool IsOwnWidgetOf(const QWidget* view, const QObject* object) {
  for (const QObject* o = object; o; o = o->parent()) {
    if (o == view) return true;
    if (const auto* widget = qobject_cast<const QWidget*>(o); widget && widget->isWindow()) return false;
  }
  return false;
}

}  // namespace documents
