// Every device panel opened the way a user opens it (a module-tree
// double-click or a menu command in the real main frame, the real views,
// answers from the fake controller): once its opening replies are in, its
// frame shows the whole view inside the MDI area, and opening it again
// activates the first window instead of making a second.

#include "PanelFixture.h"

#include "platform/docview/Menus.h"
#include "platform/docview/View.h"
#include "shell/ModuleTree.h"
#include "shell/ShellIds.h"
#include "support/CutTexts.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace panelstest;

namespace {

// What a frame must be once its view is filled: at least the view's size
// hint, wholly inside the MDI area's viewport.
testing::AssertionResult showsItsWholeView(const platform::MdiChildFrame* frame, const QMdiArea* area) {
  const platform::View* view = frame->GetActiveView();
  if (!view) return testing::AssertionFailure() << "no view";
  const QSize hint = view->sizeHint();
  const QSize size = view->size();
  if (hint.isEmpty()) return testing::AssertionFailure() << "the view asks for no size";
  if (size.width() < hint.width() || size.height() < hint.height()) {
    return testing::AssertionFailure() << "view " << size.width() << "x" << size.height() << " below its hint "
                                       << hint.width() << "x" << hint.height();
  }
  const QRect viewport(QPoint(0, 0), area->viewport()->size());
  if (!viewport.contains(frame->geometry())) {
    const QRect g = frame->geometry();
    return testing::AssertionFailure() << "frame at " << g.x() << "," << g.y() << " " << g.width() << "x"
                                       << g.height() << " outside the area " << viewport.width() << "x"
                                       << viewport.height();
  }
  return testing::AssertionSuccess();
}

class PanelWindowsTest : public PanelTest {
 protected:
  void startFamily(int controllerType) {
    testsupport::installModuleCommands(fake);
    testsupport::installStatusPanelCommands(fake);
    start(controllerType);
    // The main window as it is shown maximised on a 1280 x 800 screen.
    frame->showNormal();
    frame->setGeometry(QRect(0, 0, 1280, 800));
    area = frame->MdiArea();
  }
  // The frame that opened last, once it is there and its opening replies
  // have been handled.
  platform::MdiChildFrame* awaitNewFrame(int before) {
    if (!testsupport::waitFor([&] { return panelCount() == before + 1; }, 10s)) return nullptr;
    settle();
    settle();
    return frame->MDIGetActive();
  }
  void expectFits(platform::MdiChildFrame* child, const QString& what) {
    ASSERT_NE(child, nullptr) << what.toStdString();
    testsupport::waitFor([&] { return bool(showsItsWholeView(child, area)); }, 5s);
    EXPECT_TRUE(showsItsWholeView(child, area)) << what.toStdString();
  }
  // A WXP system of one module of every kind, the main module first.
  void fitOneModuleOfEveryKind() {
    fake.withDevice([](testsupport::FakeDevice& d) {
      d.identification = "WXP V3";
      d.moduleVersions[0] = d.identification;  // the search asks the main module's version
      d.modules = {"KEGM 8", "NUVM 4", "JOZ 2", "QEH 1", "VUHM-4", "HAGM 2", "L9XM 1"};
      d.moduleAxes = {2};
    });
  }

  QMdiArea* area = nullptr;
};

TEST_F(PanelWindowsTest, EveryModulePanelShowsItsWholeViewAndOpensOnce) {
  fitOneModuleOfEveryKind();
  startFamily(shell::CONTROLLER_WXP);
  const std::vector<QTreeWidgetItem*> items = searchModules();
  ASSERT_EQ(items.size(), 8u);
  shell::CMyTreeCtrl* tree = frame->m_wndModuleTree;
  for (QTreeWidgetItem* item : items) {
    const int before = panelCount();
    doubleClick(item);
    platform::MdiChildFrame* opened = awaitNewFrame(before);
    expectFits(opened, item->text(0));
    if (!opened) continue;
    EXPECT_EQ(opened->windowTitle(), item->text(0));
  }

  // Opening a module again activates its window.
  platform::MdiChildFrame* first = frame->MdiChildren().back();
  QTreeWidgetItem* firstItem = items.front();
  ASSERT_EQ(first->windowTitle(), firstItem->text(0));
  doubleClick(firstItem);
  settle();
  EXPECT_EQ(panelCount(), int(items.size()));
  EXPECT_EQ(frame->MDIGetActive(), first);
  QTreeWidgetItem* axisModule = tree->Modules(shell::kAxes).front();
  doubleClick(axisModule);
  settle();
  EXPECT_EQ(panelCount(), int(items.size()));
  EXPECT_EQ(frame->MDIGetActive()->windowTitle(), axisModule->text(0));

  // Windows > Tile and Cascade keep every panel whole inside the area and
  // the main window as it is.
  const QRect mainWindow = frame->geometry();
  for (const int command : {platform::cmd::WindowTileHorz, platform::cmd::WindowCascade}) {
    pickMenu(command);
    for (platform::MdiChildFrame* child : frame->MdiChildren()) {
      EXPECT_TRUE(showsItsWholeView(child, area)) << command << " " << child->windowTitle().toStdString();
    }
    EXPECT_EQ(frame->geometry(), mainWindow) << command;
  }
}

struct MenuPanels {
  int controllerType;
  std::vector<int> commands;
};

class MenuPanelWindowsTest : public PanelWindowsTest, public testing::WithParamInterface<MenuPanels> {};

TEST_P(MenuPanelWindowsTest, EveryPanelOfTheMenuShowsItsWholeViewAndOpensOnce) {
  startFamily(GetParam().controllerType);
  for (const int command : GetParam().commands) {
    const int before = panelCount();
    pickMenu(command);
    platform::MdiChildFrame* opened = awaitNewFrame(before);
    expectFits(opened, QString::number(command));
  }
  const int open = panelCount();
  ASSERT_EQ(open, int(GetParam().commands.size()));
  platform::MdiChildFrame* first = frame->MdiChildren().back();
  pickMenu(GetParam().commands.front());
  settle();
  EXPECT_EQ(panelCount(), open);
  EXPECT_EQ(frame->MDIGetActive(), first);
}

INSTANTIATE_TEST_SUITE_P(
    Families, MenuPanelWindowsTest,
    testing::Values(MenuPanels{shell::CONTROLLER_QTV,
                               {shell::ID_IO_MONITOR, shell::ID_OPERATION, shell::ID_STATUS_MONITOR,
                                shell::ID_DIRECT_MODE, shell::ID_SHOW_POSITION}},
                    MenuPanels{shell::CONTROLLER_ZRB_YKD, {shell::ID_IO_MONITOR}},
                    MenuPanels{shell::CONTROLLER_WXP, {shell::ID_DIRECT_MODE, shell::ID_SHOW_POSITION}}));

// Every text of every panel readable whole, in both languages: each panel
// opened as the user opens it, every page of its tabs shown in turn.
struct TextCase {
  int controllerType;
  int language;
};

std::string caseName(const testing::TestParamInfo<TextCase>& info) {
  const char* family = info.param.controllerType == shell::CONTROLLER_WXP      ? "Wxp"
                       : info.param.controllerType == shell::CONTROLLER_QTV ? "Qtv"
                                                                              : "ZrbYkd";
  return std::string(family) + (info.param.language == platform::LANG_GERMAN ? "German" : "English");
}

class PanelTextsTest : public PanelWindowsTest, public testing::WithParamInterface<TextCase> {
 protected:
  void SetUp() override {
    PanelWindowsTest::SetUp();
    if (GetParam().controllerType == shell::CONTROLLER_WXP) fitOneModuleOfEveryKind();
    startFamily(GetParam().controllerType);
    platform::StringTable::instance().setLanguage(GetParam().language);
  }
  // What the window shows cut, with every page of its tabs shown in turn.
  QStringList cutTexts(QWidget* window) {
    QStringList found = testsupport::CutTexts(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
      const int shown = tabs->currentIndex();
      for (int page = 0; page < tabs->count(); ++page) {
        if (page == shown) continue;
        tabs->setCurrentIndex(page);
        settle();
        for (const QString& cut : testsupport::CutTexts(window)) {
          found << tabs->tabText(page) + QStringLiteral(": ") + cut;
        }
      }
      tabs->setCurrentIndex(shown);
      settle();
    }
    return found;
  }
  void expectWhole(platform::MdiChildFrame* child, const QString& what) {
    expectFits(child, what);
    if (!child) return;
    const QStringList cut = cutTexts(child);
    EXPECT_TRUE(cut.isEmpty()) << what.toStdString() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
  }
  // A dialog of the menu (shown at once or after a reply): looked at once
  // it has its replies, then closed.
  void expectDialogWhole(int command) {
    QStringList cut;
    bool seen = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, frame, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || seen) return;
      seen = true;
      look.stop();
      settle();
      settle();
      cut = cutTexts(dialog);
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    look.start();
    pickMenu(command);
    EXPECT_TRUE(testsupport::waitFor([&] { return seen && !QApplication::activeModalWidget(); }, 15s)) << command;
    EXPECT_TRUE(cut.isEmpty()) << command << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
  }
};

TEST_P(PanelTextsTest, EveryPanelShowsEveryTextWhole) {
  const int family = GetParam().controllerType;
  if (family == shell::CONTROLLER_WXP) {
    const std::vector<QTreeWidgetItem*> items = searchModules();
    ASSERT_EQ(items.size(), 8u);
    for (QTreeWidgetItem* item : items) {
      const int before = panelCount();
      doubleClick(item);
      expectWhole(awaitNewFrame(before), item->text(0));
    }
  }
  std::vector<int> commands = {shell::ID_DIRECT_MODE, shell::ID_SHOW_POSITION};
  if (family != shell::CONTROLLER_WXP) {
    commands.insert(commands.end(), {shell::ID_OPERATION, shell::ID_IO_MONITOR, shell::ID_STATUS_MONITOR});
  }
  for (const int command : commands) {
    const int before = panelCount();
    pickMenu(command);
    expectWhole(awaitNewFrame(before), QString::number(command));
  }
  if (family != shell::CONTROLLER_ZRB_YKD) expectDialogWhole(shell::ID_PASSWORD);
  if (family != shell::CONTROLLER_WXP) expectDialogWhole(shell::ID_CURRENT_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(
    FamiliesAndLanguages, PanelTextsTest,
    testing::Values(TextCase{shell::CONTROLLER_WXP, platform::LANG_GERMAN},
                    TextCase{shell::CONTROLLER_WXP, platform::LANG_ENGLISH},
                    TextCase{shell::CONTROLLER_QTV, platform::LANG_GERMAN},
                    TextCase{shell::CONTROLLER_QTV, platform::LANG_ENGLISH},
                    TextCase{shell::CONTROLLER_ZRB_YKD, platform::LANG_GERMAN},
                    TextCase{shell::CONTROLLER_ZRB_YKD, platform::LANG_ENGLISH}),
    caseName);

}  // namespace
