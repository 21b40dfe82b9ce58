#pragma once
// The program with its real worker against the fake controller on a
// pseudo-terminal, with the device panels registered.

#include "link/ComThread.h"
#include "panels/PanelClasses.h"
#include "panels/PanelWidgets.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/Menus.h"
#include "shell/FakeShellHooks.h"
#include "shell/ModuleTree.h"
#include "shell/ProgramHooks.h"
#include "shell/ShellIds.h"
#include "support/FakeController.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace panelstest {

using namespace std::chrono_literals;
using testsupport::FakeController;
using testsupport::FakeFamily;

// Replies when every request posted before it has been handled.
class Marker : public QObject, public comlink::JobReplyReceiver {
 public:
  void OnDelayDone(unsigned) override { done = true; }
  bool done = false;
};

// A key as the keyboard gives it: the window is shown and active, and the
// key goes to whatever widget has the focus there.
inline void pressKeyInActiveWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, key, modifiers);
}

// The 0 to 40k scale under each speed slider of a move panel's frequency
// box, as the user sees it: from "0" to "40k" under the groove, each label
// in room of its own (no control over it) and drawn (more than one colour
// in its box).
inline void ExpectFrequencyScales(QWidget* box, const QList<QSlider*>& sliders) {
  ASSERT_NE(box, nullptr);
  box->window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box->window()));
  const QImage image = box->grab().toImage();
  for (const QSlider* slider : sliders) {
    const QList<panels::ScaleLabel> labels = panels::FrequencyScaleLabels(*slider, box->fontMetrics());
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels.first().text, "0");
    EXPECT_EQ(labels.last().text, "40k");
    for (const panels::ScaleLabel& label : labels) {
      const QString what = slider->objectName() + u' ' + label.text;
      EXPECT_TRUE(box->rect().contains(label.box)) << what.toStdString();
      for (const QPoint corner : {label.box.center(), label.box.topLeft(), label.box.bottomRight()}) {
        EXPECT_EQ(box->childAt(corner), nullptr) << what.toStdString();
      }
      QSet<QRgb> colours;
      const QRect inside = label.box.intersected(image.rect());
      for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) colours.insert(image.pixel(x, y));
      }
      EXPECT_GT(colours.size(), 1) << "nothing drawn for " << what.toStdString();
    }
  }
}

class PanelTest : public shelltest::ShellTest {
 protected:
  void start(int controllerType) {
    start(controllerType, controllerType == shell::CONTROLLER_WXP      ? FakeFamily::Wxp
                          : controllerType == shell::CONTROLLER_ZRB_YKD ? FakeFamily::ZrbYkd
                                                                        : FakeFamily::Qtv);
  }
  void start(int controllerType, FakeFamily family) {
    namespace settings = platform::settings;
    panels::RegisterPanelClasses();
    testsupport::installPanelCommands(fake);
    fake.setFamily(family);
    const QString port = fake.startPty();
    ASSERT_FALSE(port.isEmpty());
    platform::writeString(settings::ActiveCom, port);
    platform::writeInt(settings::StrgType, controllerType);
    platform::writeString(settings::StrgAddr, "");
    frame = shelltest::startProgram(app, hooks);
    ASSERT_NE(frame, nullptr);
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    ASSERT_TRUE(testsupport::waitFor([&] { return worker()->State().m_bOpen; }, 10s));
    settle();
    fake.clearRecords();
  }
  void TearDown() override {
    app.reset();
    ShellTest::TearDown();
  }
  comlink::CComThread* worker() const { return hooks->worker(); }
  // Everything posted so far has been handled, replies included.
  void settle() {
    Marker marker;
    worker()->PostDelay(comlink::ReplyTarget(&marker), 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return marker.done; }, 30s));
    QCoreApplication::processEvents();
  }
  template <class View>
  View* panel() const {
    for (platform::MdiChildFrame* child : frame->MdiChildren()) {
      if (auto* view = qobject_cast<View*>(child->GetActiveView())) return view;
    }
    return nullptr;
  }
  int panelCount() const { return int(frame->MdiChildren().size()); }
  // The commands the fake got that match one of the texts given.
  QList<QByteArray> commandsAmong(const QList<QByteArray>& wanted) const {
    QList<QByteArray> found;
    for (const QByteArray& command : fake.commands()) {
      if (wanted.contains(command)) found << command;
    }
    return found;
  }
  bool received(const QByteArray& command, std::chrono::milliseconds deadline = 10s) const {
    return testsupport::waitFor([&] { return fake.commands().contains(command); }, deadline);
  }
  // The user picks a menu item.
  void pickMenu(int commandId) {
    QAction* action = platform::findCommandAction(frame->menuBar(), commandId);
    ASSERT_NE(action, nullptr) << commandId;
    frame->UpdateMenuStates();
    ASSERT_TRUE(action->isEnabled()) << commandId;
    action->trigger();
  }
  // The user double-clicks a tree item: the events a double click brings.
  void doubleClick(QTreeWidgetItem* item) {
    shell::CMyTreeCtrl* tree = frame->m_wndModuleTree;
    tree->scrollToItem(item);
    QWidget* viewport = tree->viewport();
    const QPoint at = tree->visualItemRect(item).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  }
  // Controller > Search on a WXP system: the module tree's items once the
  // listing of the fake's modules has ended, the root first.
  std::vector<QTreeWidgetItem*> searchModules() {
    qsizetype modules = 0;
    fake.withDevice([&modules](testsupport::FakeDevice& d) { modules = d.modules.size(); });
    const QByteArray lastAsked = "IM" + QByteArray::number(std::min<qsizetype>(modules + 1, shell::kModuleSlots));
    // The fake answers the first try; on a loaded machine its answer may
    // take longer than the search's 250 ms, and the search would go on to
    // the next rate and address without it.
    worker()->SetSearchTimeoutMs(5000);
    pickMenu(shell::ID_SEARCH_CONTROLLER);
    if (!testsupport::waitFor([&] { return fake.commands().contains(lastAsked); }, 30s)) return {};
    settle();
    shell::CMyTreeCtrl* tree = frame->m_wndModuleTree;
    if (!tree) return {};
    std::vector<QTreeWidgetItem*> items = {tree->Root()};
    for (int c = 0; c < shell::kModuleCategories; ++c) {
      for (QTreeWidgetItem* item : tree->Modules(static_cast<shell::ModuleCategory>(c))) items.push_back(item);
    }
    return items;
  }
  // A module panel opened as the user opens it: Controller > Search lists
  // the fake's modules in the tree, then a double-click on the module's item
  // (by its text, "[01] VUH-2") or on the root for the main module. The
  // search's commands and its message are cleared (with any scripted
  // answers: script them after), so what follows is the panel's own.
  void openModuleFromTree(const QString& itemText) { openFromTree(itemText); }
  void openMainModuleFromTree() { openFromTree(std::nullopt); }
  void openFromTree(const std::optional<QString>& itemText) {
    const std::vector<QTreeWidgetItem*> items = searchModules();
    ASSERT_FALSE(items.empty()) << "the module listing did not end: " << fake.commands().join(' ').toStdString();
    QTreeWidgetItem* item = items.front();
    if (itemText) {
      const auto found = std::find_if(items.begin() + 1, items.end(),
                                      [&](const QTreeWidgetItem* module) { return module->text(0) == *itemText; });
      item = found == items.end() ? nullptr : *found;
    }
    ASSERT_NE(item, nullptr) << "no module item " << itemText.value_or(QString()).toStdString();
    const int before = panelCount();
    settle();
    fake.clearRecords();
    dialogs.clear();
    doubleClick(item);
    ASSERT_TRUE(testsupport::waitFor([&] { return panelCount() == before + 1; }, 10s));
  }

  FakeController fake;
  shelltest::ProgramHooks* hooks = nullptr;
  CMainFrame* frame = nullptr;
};

}  // namespace panelstest
