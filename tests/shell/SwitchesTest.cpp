/*
 * Checks the menu commands that switch controller type and language in a running program. The
 * fixture starts the app for each test and then empties the log, so the recorded calls are those a
 * command caused. Commands go in through the frame's ExecuteCommand, and their effect is read back
 * from the app's fields, the stored settings, the menu texts and the check marks.
 */
#include "FakeShellHooks.h"

#include "platform/StringTable.h"
#include "platform/docview/Commands.h"
#include "support/ScriptedDialogs.h"

#include <QMenuBar>

#include <gtest/gtest.h>

using namespace shelltest;
namespace settings = platform::settings;

namespace {

class SwitchesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    app = makeApp(log);
    ASSERT_TRUE(app->InitInstance());
    frame = app->GetMainWnd();
    log.calls.clear();
  }
  // Asks the frame for a command's state the way a menu does. A command whose check mark nobody
  // sets counts as unchecked.
  bool checked(int id) {
    platform::CmdUI ui(id);
    frame->UpdateCmdUI(ui);
    return ui.checked().value_or(false);
  }

  // Not owned: it is the app's main window and is valid only as long as the app.
  platform::MdiFrame* frame = nullptr;
};

}  // namespace

TEST_F(SwitchesTest, ControllerTypeSwitchSetsFamilyLinkAndStore) {
  struct Case {
    int command;
    int type;
    int perSet;
    QStringList calls;
  };
  const Case cases[] = {
      {shell::ID_CONTROLLER_QTV, 1, 49, {"bars 1", "pane 5 '    QTV'", "event char 3"}},
      {shell::ID_CONTROLLER_ZRB_YKD, 0, 45, {"bars 0", "pane 5 'ZRB/YKD'", "event char 10"}},
      {shell::ID_CONTROLLER_WXP, 2, 64,
       {"bars 2", "pane 5 'Sorvantix'", "checksum", "event char 3"}},
  };
  // The start leaves type 2, so the order 1, 0, 2 makes each command a real change.
  for (const Case& c : cases) {
    log.calls.clear();
    EXPECT_TRUE(frame->ExecuteCommand(c.command));
    EXPECT_EQ(log.calls, c.calls) << c.command;
    EXPECT_EQ(app->m_nControllerType, c.type);
    EXPECT_EQ(app->m_nParametersPerSet, c.perSet);
    EXPECT_EQ(platform::readInt(settings::StrgType), c.type);
    // Only the chosen type may carry the mark; the two others must have lost theirs.
    for (int id : {shell::ID_CONTROLLER_ZRB_YKD, shell::ID_CONTROLLER_QTV, shell::ID_CONTROLLER_WXP}) {
      EXPECT_EQ(checked(id), id == c.command) << c.command << " " << id;
    }
  }
}

TEST_F(SwitchesTest, SwitchingTheLanguageTwiceKeepsTheLast) {
  const QMenuBar* bar = frame->menuBar();
  struct Case {
    std::vector<int> commands;
    int stored;
    const char* fileMenu;
  };
  // The bar pointer was taken once, so a switch has to retitle the existing menu bar and not
  // replace it.
  for (const Case& c : {Case{{shell::ID_LANGUAGE_ENGLISH, shell::ID_LANGUAGE_GERMAN}, 0, "&Datei"},
                        Case{{shell::ID_LANGUAGE_GERMAN, shell::ID_LANGUAGE_ENGLISH}, 1, "&File"}}) {
    for (int command : c.commands) EXPECT_TRUE(frame->ExecuteCommand(command));
    EXPECT_EQ(platform::readInt(settings::Language), c.stored);
    ASSERT_FALSE(bar->actions().isEmpty());
    EXPECT_EQ(bar->actions()[0]->text(), c.fileMenu);
    // The check mark is on the language in use.
    EXPECT_EQ(checked(shell::ID_LANGUAGE_GERMAN), c.stored == 0);
    EXPECT_EQ(checked(shell::ID_LANGUAGE_ENGLISH), c.stored == 1);
  }
}

TEST_F(SwitchesTest, MainMenuCarriesTheCommandIdsAsObjectNames) {
  for (int id : {shell::ID_CONTROLLER_ZRB_YKD, shell::ID_CONTROLLER_QTV, shell::ID_CONTROLLER_WXP,
                 shell::ID_LANGUAGE_GERMAN, shell::ID_LANGUAGE_ENGLISH, platform::cmd::FileOpen,
                 platform::cmd::AppExit}) {
    // The object name is the id in decimal, which lets an action be found whatever the language of
    // its text.
    const QAction* action = frame->menuBar()->findChild<QAction*>(QString::number(id));
    ASSERT_NE(action, nullptr) << id;
    EXPECT_TRUE(action->isEnabled()) << id;
  }
  // Commands of later parts are there, but off until something handles them.
  const QAction* autorun = platform::findCommandAction(frame->menuBar(), 32912);
  ASSERT_NE(autorun, nullptr);
  EXPECT_FALSE(autorun->isEnabled());
}
