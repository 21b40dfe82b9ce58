#pragma once
// Panels opened as the user opens them in the real main frame: the
// operation panel from its menu item, a WXP module's panel by Controller >
// Search (which lists the modules in the tree) and a double-click on the
// module's item. Shared by the tests of what a panel's stop does while
// other work runs.

#include "link/ComThread.h"
#include "panels/DirektBetrieb.h"
#include "panels/FahrBetrieb.h"
#include "panels/WxpFahr.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/ModuleTree.h"
#include "shell/ShellIds.h"
#include "support/FakeController.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>

namespace apptest {

template <class View>
View* openPanel(CMainFrame& frame) {
  for (platform::MdiChildFrame* child : frame.MdiChildren()) {
    if (auto* view = qobject_cast<View*>(child->GetActiveView())) return view;
  }
  return nullptr;
}

// Options > Operation; the panel once it knows its axes and polls its
// counters.
inline panels::CFahrBetrieb* openOperationPanel(CMainFrame& frame, int axes) {
  using namespace std::chrono_literals;
  frame.ExecuteCommand(shell::ID_OPERATION);
  panels::CFahrBetrieb* panel = nullptr;
  testsupport::waitFor([&] {
    panel = openPanel<panels::CFahrBetrieb>(frame);
    return panel && panel->m_nAxes == axes && panel->TimerSet(panels::ID_TIMER_OP_COUNTERS);
  }, 30s);
  return panel && panel->m_nAxes == axes ? panel : nullptr;
}

// Options > Direct Mode; the panel once its command line has the focus.
inline panels::CDirektBetrieb* openDirectMode(CMainFrame& frame) {
  using namespace std::chrono_literals;
  if (!frame.ExecuteCommand(shell::ID_DIRECT_MODE)) return nullptr;
  panels::CDirektBetrieb* direct = nullptr;
  testsupport::waitFor([&] {
    direct = openPanel<panels::CDirektBetrieb>(frame);
    QWidget* focus = QApplication::focusWidget();
    return direct && (focus == direct->CommandLine() || focus == direct->CommandLine()->lineEdit());
  }, 30s);
  return direct;
}

// The line typed into the widget that has the focus and Enter pressed
// there, as the user does; true once the reply is in the Direct-mode log
// within `bound`.
inline bool typeDirectLine(panels::CDirektBetrieb& direct, const QString& line,
                           std::chrono::milliseconds bound = std::chrono::seconds(30)) {
  QWidget* focus = QApplication::focusWidget();
  const auto* log = direct.findChild<QTextEdit*>(QStringLiteral("1027"));
  if (!focus || !log) return false;
  const QString before = log->toPlainText();
  QTest::keyClicks(focus, line);
  QTest::keyClick(focus, Qt::Key_Return);
  return testsupport::waitFor([&] { return !direct.AwaitingReply() && log->toPlainText() != before; }, bound);
}

// The events a double click on a tree item brings.
inline void doubleClickItem(QTreeWidget& tree, QTreeWidgetItem* item) {
  tree.scrollToItem(item);
  QWidget* viewport = tree.viewport();
  const QPoint at = tree.visualItemRect(item).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
}

// Controller > Search on a WXP system (the fake's modules listed in the
// tree), then a double-click on the axis module's item ("[01] VUH-2"): its
// panel once its jog page is built and knows its axes. The search's message
// is answered as an unscripted box is.
inline panels::CWxpFahrMain* openAxisModuleFromTree(CMainFrame& frame, comlink::CComThread& worker,
                                                    testsupport::FakeController& fake, const QString& itemText) {
  using namespace std::chrono_literals;
  qsizetype modules = 0;
  fake.withDevice([&modules](testsupport::FakeDevice& d) { modules = d.modules.size(); });
  const QByteArray lastAsked = "IM" + QByteArray::number(std::min<qsizetype>(modules + 1, shell::kModuleSlots));
  // The fake answers the first try; on a loaded machine its answer may take
  // longer than a search try waits.
  worker.SetSearchTimeoutMs(5000);
  frame.ExecuteCommand(shell::ID_SEARCH_CONTROLLER);
  if (!testsupport::waitFor([&] { return fake.commands().contains(lastAsked); }, 30s)) return nullptr;
  shell::CMyTreeCtrl* tree = frame.m_wndModuleTree;
  if (!tree || !testsupport::waitFor([&] { return !tree->IsListing(); }, 30s)) return nullptr;
  const std::vector<QTreeWidgetItem*>& axes = tree->Modules(shell::kAxes);
  const auto item = std::find_if(axes.begin(), axes.end(),
                                 [&](const QTreeWidgetItem* module) { return module->text(0) == itemText; });
  if (item == axes.end()) return nullptr;
  doubleClickItem(*tree, *item);
  panels::CWxpFahrMain* panel = nullptr;
  testsupport::waitFor([&] {
    panel = openPanel<panels::CWxpFahrMain>(frame);
    return panel && panel->JogPage() && panel->m_nAxes > 0;
  }, 30s);
  return panel && panel->JogPage() && panel->m_nAxes > 0 ? panel : nullptr;
}

}  // namespace apptest
