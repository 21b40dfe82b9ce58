#pragma once
// A page of the interface settings sheet: the sheet tells it when it becomes
// the shown page and when the user has chosen OK; the page may end the
// sheet itself.

#include <QWidget>

namespace comlink {

class CSheetPage : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // The page becomes the shown page.
  virtual void OnSetActive() = 0;
  // OK: the page keeps the values of its controls for the sheet's owner.
  virtual void OnApply() = 0;

 Q_SIGNALS:
  // The page ends the sheet as with OK (true) or Cancel (false).
  void endSheet(bool accepted);
};

}  // namespace comlink
