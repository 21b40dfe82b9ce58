/*
 * Drives the shell application's command handlers and compares what they do with recorded text.
 * Apart from the lookup table, which is tested as a plain function, tests call start() to boot an
 * application for one controller type and then invoke a handler or a command id. The handlers'
 * effects land in the log, which collects call strings, and in the dialogs object, which keeps
 * messages and supplies answers. A test sets link state, answers and view classes there before the
 * command that needs them, and clears both between rounds so that counts belong to one command.
 */
#include "FakeShellHooks.h"

#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/AboutDlg.h"
#include "shell/AppCommands.h"

#include <gtest/gtest.h>

using namespace shelltest;
using shell::Engine;
using shell::TransferCall;
using shell::TransferOp;

namespace {

class AppCommandsTest : public ShellTest {
 protected:
  // The controller type goes into the settings before the application is built, so that
  // InitInstance() already finds it. Clearing the log comes last, which keeps start-up calls out
  // of later counts. A failing ASSERT leaves only this helper, not the test that called it.
  void start(int controllerType) {
    platform::writeInt(platform::settings::StrgType, controllerType);
    log.realFrame = true;
    app = makeApp(log);
    ASSERT_TRUE(app->InitInstance());
    log.calls.clear();
  }
  // Filters by substring, so job entries and other recorded calls do not disturb the counts.
  QStringList transfers() const { return log.calls.filter(QStringLiteral("transfer ")); }
};

// Builds the text expected in the log, with both enums as numbers. Lists are compared whole, so
// the wording must match the recorded entry character for character.
QString transfer(Engine engine, TransferOp op, int argument = 0) {
  return QStringLiteral("transfer engine=%1 op=%2 arg=%3").arg(int(engine)).arg(int(op)).arg(argument);
}

class PlainView : public platform::View {};

}  // namespace

TEST(TransmissionTable, EachFamilyRunsItsEngine) {
  struct Row {
    int id;
    int type;
    // Empty when the pair of command id and controller type has no transfer call.
    std::optional<TransferCall> call;
  };
  // Some ids choose the engine by type: 32782 gives Zrb, Qtv and Wxp for 0, 1 and 2. Others are
  // bound to Wxp whatever the type, so 33117 is paired with type 0 and 33122 with type 1 to show
  // that the type does not matter there. Types outside 0 to 2 give no call for the shared ids.
  const Row rows[] = {
      {32782, 0, TransferCall{Engine::Zrb, TransferOp::SendPrograms}},
      {32782, 1, TransferCall{Engine::Qtv, TransferOp::SendPrograms}},
      {32782, 2, TransferCall{Engine::Wxp, TransferOp::SendPrograms, 1}},
      {32784, 2, TransferCall{Engine::Wxp, TransferOp::SendRegisters, 0}},
      {33117, 0, TransferCall{Engine::Wxp, TransferOp::SendRegisters, 1}},
      {33122, 1, TransferCall{Engine::Wxp, TransferOp::SendTextRegisters, 1}},
      {33115, 0, TransferCall{Engine::Wxp, TransferOp::ReceiveFlashRegisters, 1}},
      {33120, 2, TransferCall{Engine::Wxp, TransferOp::ReceiveFlashRegisters, 2}},
      {32856, 1, TransferCall{Engine::Qtv, TransferOp::DeletePrograms}},
      {32856, 2, TransferCall{Engine::Wxp, TransferOp::DeleteItems, 0}},
      {33124, 0, TransferCall{Engine::Wxp, TransferOp::DeleteItems, 2}},
      {32857, 1, std::nullopt},  // a job of its own
      {32782, 3, std::nullopt},  // no such family
      {32783, -1, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(shell::TransferCallFor(row.id, row.type), row.call) << row.id << " " << row.type;
  }
}

// Runs the ids under one family, first without and then with a usable link. A refusal means no
// transfer and one message; otherwise there is one transfer and no message.
TEST_F(AppCommandsTest, CommandsServingAllFamiliesTestTheLinkFirst) {
  start(shell::CONTROLLER_QTV);
  struct Row {
    int id;
    bool linkTest;
  };
  const Row rows[] = {{32782, true},  {32783, true},  {32784, true},  {33117, false}, {33100, false},
                      {33122, false}, {32786, true},  {32787, true},  {32788, true},  {33115, false},
                      {33099, false}, {33120, false}, {32856, true},  {33119, false}, {33124, false}};
  for (const Row& row : rows) {
    for (const bool usable : {false, true}) {
      log.calls.clear();
      dialogs.clear();
      log.linkUsable = usable;
      app->OnTransmission(row.id);
      const bool refused = row.linkTest && !usable;
      EXPECT_EQ(transfers().size(), refused ? 0 : 1) << row.id << " usable " << usable;
      // An assertion rather than an expectation, because the checks below read the first and last
      // message and need one to exist.
      ASSERT_EQ(dialogs.messages().size(), refused ? 1 : 0) << row.id;
      if (refused) {
        EXPECT_EQ(dialogs.lastMessage(), "Schnittstelle nicht geöffnet!");
        // The type also carries button bits, so the mask isolates the icon before comparing.
        EXPECT_EQ(dialogs.messages().front().type & platform::MB_ICON_MASK, platform::MB_ICONERROR);
      }
    }
  }
  // Send > Register (Flash) without a link still reaches the WXP engine.
  log.calls.clear();
  // The loop above only counts transfers; this pins down engine, operation and argument. The
  // family is still QTV, so the Wxp engine comes from the command itself.
  log.linkUsable = false;
  app->OnTransmission(shell::ID_SEND_REGISTER_FLASH);
  EXPECT_EQ(transfers(), QStringList{transfer(Engine::Wxp, TransferOp::SendRegisters, 1)});
}

TEST_F(AppCommandsTest, ReceivingParametersOrRegistersForgetsTheProgramName) {
  start(shell::CONTROLLER_ZRB_YKD);
  log.linkUsable = true;
  for (const auto& [id, clears] : {std::pair{shell::ID_RECEIVE_PARAMETER, true},
                                   std::pair{shell::ID_RECEIVE_REGISTER, true},
                                   std::pair{shell::ID_RECEIVE_PROGRAM, false}}) {
    // Set again in each round, since the previous command may have emptied it. The program row
    // comes last and must leave the name alone.
    app->m_strProgramName = "PROG1";
    app->OnTransmission(id);
    EXPECT_EQ(app->m_strProgramName.isEmpty(), clears) << id;
  }
}

TEST_F(AppCommandsTest, DeletingAllRegistersAsksAndPostsItsJob) {
  start(shell::CONTROLLER_WXP);
  log.linkUsable = true;
  for (const auto& [id, job] : {std::pair{shell::ID_DELETE_REGISTER, "job DEL_REG,QDR"},
                                std::pair{shell::ID_DELETE_TEXT_REGISTER, "job DEL_TXTREG,QDTR*.*"}}) {
    log.calls.clear();
    dialogs.clear();
    // The first round answers No and must post nothing; the second answers Yes and must post
    // exactly one job. Two messages at the end prove that the question came up both times.
    dialogs.answerMessage(platform::IDNO);
    app->OnTransmission(id);
    EXPECT_TRUE(log.calls.filter("job ").isEmpty()) << id;
    dialogs.answerMessage(platform::IDYES);
    app->OnTransmission(id);
    EXPECT_EQ(log.calls.filter("job "), QStringList{job}) << id;
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.lastMessage(), "! Achtung ! Alle Register werden gelöscht!\r\nFortfahren?");
    EXPECT_EQ(dialogs.messages().front().type & platform::MB_BUTTONS_MASK, platform::MB_YESNO);
  }
  // Without a link nothing is asked.
  log.linkUsable = false;
  // The same command now ends with the link message in place of the question, so the link is
  // tested before the user is asked.
  dialogs.clear();
  app->OnTransmission(shell::ID_DELETE_REGISTER);
  EXPECT_EQ(dialogs.lastMessage(), "Schnittstelle nicht geöffnet!");
}

TEST_F(AppCommandsTest, EnableRulesFollowTheFamily) {
  start(shell::CONTROLLER_WXP);
  const int wxpOnly[] = {33099, 33100, 33102, 33115, 33117, 33119, 33120, 33122, 33124};
  const int notWxp[] = {32792, 32793, 32898};
  const int always[] = {32782, 32786, 32856, 32857, 32794, 32976};
  // Sends the query through the main window, the way a menu update travels, instead of calling a
  // handler directly.
  const auto enabled = [&](int id) {
    platform::CmdUI ui(id);
    app->GetMainWnd()->UpdateCmdUI(ui);
    return ui.enabled();
  };
  for (const int type : {shell::CONTROLLER_ZRB_YKD, shell::CONTROLLER_QTV, shell::CONTROLLER_WXP}) {
    // Changed on the running application without a restart, so the rules must read the current
    // type at every update.
    app->m_nControllerType = type;
    const bool wxp = type == shell::CONTROLLER_WXP;
    for (int id : wxpOnly) EXPECT_EQ(enabled(id), wxp) << id << " type " << type;
    for (int id : notWxp) EXPECT_EQ(enabled(id), !wxp) << id << " type " << type;
    for (int id : always) EXPECT_TRUE(enabled(id)) << id << " type " << type;
  }
}

TEST_F(AppCommandsTest, FileNewOpensTheTemplateWhoseFilterHoldsThePattern) {
  for (unsigned id : {shell::IDR_WXP_PROGRAM, shell::IDR_PROGRAM, shell::IDR_WXP_PARAMETER,
                      shell::IDR_PARAMETER, shell::IDR_TEXT_REGISTER}) {
    // Registered before start(), with no document class and a bare view, so that opening a
    // document needs no real editor.
    log.classes[id] = {nullptr, [] { return new PlainView; }};
  }
  start(shell::CONTROLLER_WXP);
  const auto templateOfNewDocument = [&](void (CTavriloCommApp::*command)()) -> unsigned {
    const std::size_t before = app->Documents().size();
    (app.get()->*command)();
    // Unless exactly one document was added, the result is 0, which matches none of the expected
    // templates. This also avoids asking for an active child that may not exist.
    if (app->Documents().size() != before + 1) return 0;
    platform::Document* document = app->GetMainWnd()->MDIGetActive()->GetActiveDocument();
    return document->GetDocTemplate()->GetResourceId();
  };
  EXPECT_EQ(templateOfNewDocument(&CTavriloCommApp::OnFileNewProgram), shell::IDR_WXP_PROGRAM);
  EXPECT_EQ(templateOfNewDocument(&CTavriloCommApp::OnFileNewParameter), shell::IDR_WXP_PARAMETER);
  EXPECT_EQ(templateOfNewDocument(&CTavriloCommApp::OnFileNewTextRegister), shell::IDR_TEXT_REGISTER);
  // Switches the family at run time; the same two commands must now pick the other program and
  // parameter templates.
  app->OnControllerQtv();
  EXPECT_EQ(templateOfNewDocument(&CTavriloCommApp::OnFileNewProgram), shell::IDR_PROGRAM);
  EXPECT_EQ(templateOfNewDocument(&CTavriloCommApp::OnFileNewParameter), shell::IDR_PARAMETER);
  // The menu item runs the same.
  EXPECT_TRUE(app->GetMainWnd()->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM));
  EXPECT_EQ(app->GetMainWnd()->MDIGetActive()->GetActiveDocument()->GetDocTemplate()->GetResourceId(),
            shell::IDR_PROGRAM);
}

TEST_F(AppCommandsTest, PanelCommandActivatesAnOpenPanelInsteadOfASecond) {
  log.classes[shell::IDR_IO_MONITOR] = {nullptr, [] { return new PlainView; }};
  log.classes[shell::IDR_DIREKT_BETRIEB] = {nullptr, [] { return new PlainView; }};
  start(shell::CONTROLLER_QTV);

  // The link has not been made usable yet, so the panel is refused and no document is left behind.
  app->OnIoMonitor();
  EXPECT_TRUE(app->Documents().empty());
  EXPECT_EQ(dialogs.lastMessage(), "Schnittstelle nicht geöffnet!");

  log.linkUsable = true;
  app->OnIoMonitor();
  ASSERT_EQ(app->Documents().size(), 1u);
  platform::MdiChildFrame* monitor = app->GetMainWnd()->MDIGetActive();
  EXPECT_EQ(monitor->windowTitle(), "IO-Monitor QTV");
  app->OnDirectMode();
  ASSERT_EQ(app->Documents().size(), 2u);
  EXPECT_TRUE(app->GetMainWnd()->MDIGetActive()->isResizable());
  // The new frame is resizable, yet the flag is down again once the command has returned, so it
  // cannot leak into the next panel.
  EXPECT_FALSE(app->m_bResizablePanelFrame);
  EXPECT_NE(app->GetMainWnd()->MDIGetActive(), monitor);

  // The direct mode panel is in front at this point. Asking for the monitor again must raise the
  // existing frame, hence the comparison with the saved pointer and the unchanged count of 2.
  app->OnIoMonitor();
  EXPECT_EQ(app->Documents().size(), 2u);
  EXPECT_EQ(app->GetMainWnd()->MDIGetActive(), monitor);
}

TEST_F(AppCommandsTest, AboutBoxTitleFollowsTheLanguage) {
  start(shell::CONTROLLER_WXP);
  EXPECT_EQ(CAboutDlg().windowTitle(), "Info über Kalvorin");
  // A new dialog is constructed after the switch, so the title is checked for a box built under
  // the new language.
  app->OnLanguageEnglish();
  EXPECT_EQ(CAboutDlg().windowTitle(), "About Kalvorin");
}
