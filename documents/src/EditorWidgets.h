#pragma once
// Widgets shared by the program editors: the label box, a drop-down list
// that refills itself each time it opens, and the test whether an object
// belongs to a view.

#include "documents/ProgramMenus.h"
#include "documents/RunChain.h"
#include "platform/docview/Commands.h"
#include "shell/ShellIds.h"

#include <QComboBox>
#include <QKeyEvent>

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

// The Execute keys of both program editors: F5 Start, Shift+F5 Stop, F10
// Single step; each runs its command only while it is enabled. True when
// the key is one of them.
inline bool HandleRunKey(platform::CommandTarget& view, const QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  int id = 0;
  if (event->key() == Qt::Key_F5 && modifiers == Qt::NoModifier) id = shell::ID_EXEC_START;
  else if (event->key() == Qt::Key_F5 && modifiers == Qt::ShiftModifier) id = shell::ID_EXEC_STOP;
  else if (event->key() == Qt::Key_F10 && modifiers == Qt::NoModifier) id = shell::ID_EXEC_STEP;
  if (id == 0) return false;
  platform::CmdUI ui(id);
  view.Commands().update(ui);
  if (ui.enabled()) view.Commands().execute(id);
  return true;
}

// The Execute menu of both program editors over their run chain.
inline void RegisterRunCommands(platform::CommandMap& map, RunChain& run, std::function<void()> onVariables) {
  const std::pair<int, bool (RunChain::*)() const> enabled[] = {
      {shell::ID_EXEC_START, &RunChain::CanStart}, {shell::ID_EXEC_STEP, &RunChain::CanStart},
      {shell::ID_EXEC_PAUSE, &RunChain::CanPause}, {shell::ID_EXEC_STOP, &RunChain::CanStop},
      {shell::ID_EXEC_VARIABLES, &RunChain::CanShowVariables}};
  for (const auto& [id, can] : enabled)
    map.onUpdate(id, [&run, can = can](platform::CmdUI& ui) { ui.Enable((run.*can)()); });
  map.on(shell::ID_EXEC_START, [&run] { run.OnExecStart(); });
  map.on(shell::ID_EXEC_STEP, [&run] { run.OnExecSingleStep(); });
  map.on(shell::ID_EXEC_PAUSE, [&run] { run.OnPauseCommand(); });
  map.on(shell::ID_EXEC_STOP, [&run] { run.OnStopCommand(); });
  map.on(ID_REMOVE_ALL_BREAKPOINTS, [&run] { run.OnRemoveBreakpoints(); });
  map.on(shell::ID_EXEC_VARIABLES, std::move(onVariables));
}

}  // namespace documents
