#include "FakeShellHooks.h"

#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/WindowMessage.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/ControllerCommands.h"
#include "shell/ReplyRouting.h"
#include "link/LinkTexts.h"
#include "shell/SizingControlBar.h"
#include "shell/StatusBar.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QResource>
#include <QStatusTipEvent>
#include <QToolBar>

#include <gtest/gtest.h>

#include <utility>

using namespace shelltest;

namespace {

class MainFrameTest : public ShellTest {
 protected:
  CMainFrame* start() {
    log.realFrame = true;
    app = makeApp(log);
    EXPECT_TRUE(app->InitInstance());
    log.calls.clear();
    return qobject_cast<CMainFrame*>(app->GetMainWnd());
  }

  QStringList engineCalls() const { return log.calls.filter(QStringLiteral("result ")); }
};

QString engineCall(shell::Engine engine, const char* job, int status) {
  return QStringLiteral("result engine=%1 job=%2 status=%3").arg(int(engine)).arg(job).arg(status);
}

}  // namespace

TEST_F(MainFrameTest, JobRepliesGoToTheEnginesOfTheirMarkers) {
  using comlink::AnswerCut;
  using comlink::LinkLoss;
  using shell::Engine;
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  constexpr unsigned kTimeout = shell::IDS_INTERFACE_TIMEOUT;
  constexpr unsigned kDeviceGone = comlink::text::kSerialPortLost;
  constexpr unsigned kAnswerDeadline = comlink::text::kAnswerDeadline;
  struct Row {
    const char* job;
    int status;
    std::vector<Engine> engines;
    unsigned message;  // 0: none
    LinkLoss loss = LinkLoss::None;
    AnswerCut cut = AnswerCut::None;
  };
  const Row rows[] = {
      {"QTV_PAR_RCV_1", 6, {Engine::Qtv}, 0},
      {"QTV_PAR_RCV_2", 255, {Engine::Qtv}, kTimeout},
      {"QTV_FW_SYSRESET", 255, {Engine::Qtv}, 0},
      {"QTV_FW_SYSRESET", 6, {Engine::Qtv}, 0},
      {"WXP_PRG_SEND", 21, {Engine::Wxp}, 0},
      {"ZRB_PRG_RCV", 0, {Engine::Zrb}, 0},
      {"ZRB_PRG_RCV", 255, {Engine::Zrb}, kTimeout},
      {"ZRB_QTV_WXP_MIX", 6, {Engine::Qtv, Engine::Wxp, Engine::Zrb}, 0},
      {"X_WXP_ZRB_", 255, {Engine::Wxp, Engine::Zrb}, kTimeout},
      {"MAIN_GETVER", 255, {}, kTimeout},
      {"MAIN_SET_TREE", 6, {}, 0},
      {"FW_INFO", 255, {}, kTimeout},
      {"CUR_SETTINGS", 255, {}, kTimeout},
      {"DEL_REG", 255, {}, kTimeout},
      {"PANEL_POLL", 255, {}, kTimeout},
      {"qtv_lower", 6, {}, 0},
      // A device gone during the job is told once instead of the time-out;
      // one gone before it is not told again.
      {"QTV_PAR_RCV_2", 255, {Engine::Qtv}, kDeviceGone, LinkLoss::DuringThisJob},
      {"QTV_PAR_RCV_2", 255, {Engine::Qtv}, 0, LinkLoss::Earlier},
      {"DEL_REG", 255, {}, kDeviceGone, LinkLoss::DuringThisJob},
      // The register receives tell a cut-short list themselves.
      {"QTV_REG_RCV", 255, {Engine::Qtv}, 0},
      {"ZRB_REG_RCV", 255, {Engine::Zrb}, 0, LinkLoss::DuringThisJob},
      {"WXP_REG_RCV", 255, {Engine::Wxp}, 0},
      {"WXP_TXTREG_RCV", 255, {Engine::Wxp}, 0, LinkLoss::DuringThisJob},
      {"WXP_REG_SEND", 255, {Engine::Wxp}, kTimeout},
      // A long answer cut off at its deadline says so instead of the
      // time-out; one the user's stop ended says that the program was not
      // received; a device gone during the job is still what is told.
      {"ZRB_PROG_RCV_3", 255, {Engine::Zrb}, kAnswerDeadline, LinkLoss::None, AnswerCut::Deadline},
      {"ZRB_PROG_RCV_3", 255, {Engine::Zrb}, comlink::text::kLongAnswerStopped, LinkLoss::None, AnswerCut::Stopped},
      {"ZRB_PROG_RCV_3", 255, {Engine::Zrb}, kDeviceGone, LinkLoss::DuringThisJob, AnswerCut::Deadline},
      // Two answers to one command: the controller's answer was out of
      // step, not late.
      {"QTV_PAR_RCV_2", 255, {Engine::Qtv}, comlink::text::kAnswerOutOfStep, LinkLoss::None, AnswerCut::OutOfStep},
      {"PANEL_POLL", 255, {}, comlink::text::kAnswerOutOfStep, LinkLoss::None, AnswerCut::OutOfStep},
      // A program frame given up: the engine tells what is left on the
      // controller, not the time-out; a device gone is still told.
      {"ZRB_PROG_SEND_2", 255, {Engine::Zrb}, 0, LinkLoss::None, AnswerCut::FrameGivenUp},
      {"ZRB_PROG_SEND_2", 255, {Engine::Zrb}, kDeviceGone, LinkLoss::DuringThisJob, AnswerCut::FrameGivenUp},
      // A program frame that went whole without its answer in time: the
      // engine tells that it may be incomplete, not the time-out.
      {"ZRB_PROG_SEND_2", 255, {Engine::Zrb}, 0, LinkLoss::None, AnswerCut::FrameUnanswered},
      // An answer not waited for because a stop went out first: no
      // failure to tell, whoever asked; a device gone is still told.
      {"MAIN_GETVER", 255, {}, 0, LinkLoss::None, AnswerCut::GaveWayToStop},
      {"QTV_PAR_RCV_2", 255, {Engine::Qtv}, 0, LinkLoss::None, AnswerCut::GaveWayToStop},
      {"PANEL_POLL", 255, {}, kDeviceGone, LinkLoss::DuringThisJob, AnswerCut::GaveWayToStop},
  };
  for (const Row& row : rows) {
    log.calls.clear();
    dialogs.clear();
    comlink::JobReply reply{row.job, "answer"};
    reply.m_linkLoss = row.loss;
    reply.m_answerCut = row.cut;
    frame->OnComReply(static_cast<unsigned char>(row.status), reply);
    QStringList expected;
    for (Engine engine : row.engines) expected << engineCall(engine, row.job, row.status);
    EXPECT_EQ(engineCalls(), expected) << row.job << " " << row.status;
    ASSERT_EQ(dialogs.messages().size(), row.message ? 1 : 0) << row.job << " " << row.status;
    if (row.message) {
      EXPECT_EQ(dialogs.lastMessage(), CTavriloCommApp::LoadResString(row.message));
      EXPECT_EQ(dialogs.messages().front().type, platform::MB_OK);
    }
  }
  // A reply without a job name is not routed.
  log.calls.clear();
  frame->OnComReply(255, {});
  EXPECT_TRUE(log.calls.isEmpty());
}

// An answer out of step is told with the command it was for, where the
// reply names it; any other failure keeps its text.
TEST_F(MainFrameTest, AnAnswerOutOfStepNamesTheCommandOfTheReply) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  comlink::JobReply reply{"PANEL_POLL", "answer"};
  reply.m_answerCut = comlink::AnswerCut::OutOfStep;
  reply.m_failedCommand = "1P20R";
  dialogs.clear();
  frame->OnComReply(255, reply);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), comlink::text::AnswerOutOfStepText("1P20R"));
  EXPECT_TRUE(dialogs.lastMessage().contains("1P20R"));
  reply.m_answerCut = comlink::AnswerCut::None;
  EXPECT_EQ(shell::LinkFailureText(shell::LinkFailureMessage("PANEL_POLL", 255, comlink::LinkLoss::None), reply),
            CTavriloCommApp::LoadResString(shell::IDS_INTERFACE_TIMEOUT));
}

// A job held back for a stop not confirmed at its address never went on
// the line: whoever posted it, it is not told as "Interface TIMEOUT!". A
// device gone during the job is still told as such.
TEST(LinkFailureMessages, AJobHeldForAStopIsNeverATimeOut) {
  using comlink::AnswerCut;
  using comlink::LinkLoss;
  const char* const jobs[] = {"MAIN_GETVER", "FW_INFO",       "CUR_SETTINGS",    "DEL_REG",
                              "PANEL_POLL",  "QTV_PAR_RCV_1", "WXP_PAR_SEND_1", "ZRB_PROG_SEND_2"};
  for (const char* job : jobs) {
    const QString name = QString::fromLatin1(job);
    EXPECT_NE(shell::LinkFailureMessage(name, 255, LinkLoss::None, AnswerCut::HeldForStop),
              shell::IDS_INTERFACE_TIMEOUT)
        << job;
    EXPECT_EQ(shell::LinkFailureMessage(name, 255, LinkLoss::DuringThisJob, AnswerCut::HeldForStop),
              comlink::text::kSerialPortLost)
        << job;
    // The same job failing on the line is a time-out.
    EXPECT_EQ(shell::LinkFailureMessage(name, 255, LinkLoss::None, AnswerCut::None), shell::IDS_INTERFACE_TIMEOUT)
        << job;
  }
}

// The register deletion's reply reaches no engine; when the controller
// answered, the frame tells the user that the registers are gone.
TEST_F(MainFrameTest, DeleteRegisterReplyReportsTheDeletion) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  frame->OnComReply(6, {"DEL_REG", "answer"});
  EXPECT_TRUE(engineCalls().isEmpty());
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), CTavriloCommApp::LoadResString(shell::IDS_REGISTERS_DELETED));
}

// A job of the frame or of an engine held back for a stop not confirmed at
// its address: no box (the link shows the hold's one), and the status bar
// names what was not done, in the language set.
TEST_F(MainFrameTest, AJobHeldForAStopIsToldInTheStatusBarWithoutABox) {
  struct Row {
    const char* job;
    unsigned message;
  };
  const Row rows[] = {{"QTV_PAR_RCV_1", shell::IDS_HELD_PARAMETERS_NOT_RECEIVED},
                      {"WXP_REG_RCV", shell::IDS_HELD_REGISTERS_NOT_RECEIVED},
                      {"MAIN_GETVER", shell::IDS_HELD_VERSION_NOT_READ},
                      {"FW_INFO", shell::IDS_HELD_NOT_SENT}};
  for (const int language : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
    platform::writeInt(platform::settings::Language, language == platform::LANG_ENGLISH ? 1 : 0);
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    for (const Row& row : rows) {
      dialogs.clear();
      comlink::JobReply reply{row.job};
      reply.m_answerCut = comlink::AnswerCut::HeldForStop;
      frame->OnComReply(255, reply);
      EXPECT_TRUE(dialogs.messages().isEmpty()) << row.job;
      const QString said = frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_MESSAGE);
      EXPECT_EQ(said, CTavriloCommApp::LoadResString(row.message)) << row.job;
      EXPECT_TRUE(said.contains(language == platform::LANG_GERMAN ? "nicht bestätigt" : "not confirmed"))
          << said.toStdString();
    }
    app.reset();
  }
}

TEST_F(MainFrameTest, LongJobRepliesGoOnlyToTheZrbEngine) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  frame->OnRawJobReply(255, {"QTV_FW_SYSRESET"});
  EXPECT_TRUE(engineCalls().isEmpty());
  EXPECT_EQ(dialogs.messages().size(), 1);  // no exception for long jobs
  frame->OnRawJobReply(6, {"ZRB_FW_BLOCK", "x"});
  EXPECT_EQ(engineCalls(), QStringList{engineCall(shell::Engine::Zrb, "ZRB_FW_BLOCK", 6)});
}

TEST(StatusPanes, WidthsAreFactorsTimesTheScaleTruncated) {
  EXPECT_EQ(shell::MainPaneWidths(1.5), (std::array<int, 7>{427, 295, 150, 0, 270, 105, 300}));
  EXPECT_EQ(shell::MainPaneWidths(1.0), (std::array<int, 7>{285, 197, 100, 0, 180, 70, 200}));
}

TEST_F(MainFrameTest, StatusBarHasItsTenPanes) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  shell::CStatusBar* bar = frame->m_wndStatusBar;
  ASSERT_EQ(bar->GetCount(), 10);
  const unsigned ids[] = {0, 59142, 59143, 59144, 59145, 59146, 59147, 59137, 59138, 59139};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(bar->GetItemID(i), ids[i]) << i;
  EXPECT_EQ(bar->GetPaneText(shell::STATUS_PANE_MESSAGE), "Bereit");
  // The progress pane is blank while no transfer runs.
  EXPECT_EQ(bar->GetPaneText(shell::STATUS_PANE_PROGRESS), "");
  EXPECT_EQ(bar->GetPaneText(shell::STATUS_PANE_CONTROLLER), "Sorvantix");
  EXPECT_EQ(bar->GetPaneText(shell::STATUS_PANE_CONNECTION), " ");
  EXPECT_EQ(bar->Pane(0)->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(bar->Pane(4)->frameShape(), QFrame::Panel);

  app->m_dScaleX = 1.5;
  frame->ApplyStatusPaneWidths();
  const int widths[] = {427, 295, 150, -1, 270, 105, 300};
  for (int i = 0; i < 7; ++i) {
    if (widths[i] < 0) continue;
    EXPECT_EQ(bar->Pane(i)->sizeHint().width(), widths[i]) << i;
    EXPECT_EQ(bar->Pane(i)->maximumWidth(), widths[i]) << i;
    // On a narrow screen a pane gives up its blank room, never its text.
    const int text = bar->Pane(i)->fontMetrics().horizontalAdvance(bar->Pane(i)->text());
    EXPECT_LE(bar->Pane(i)->minimumSizeHint().width(), widths[i]) << i;
    EXPECT_GE(bar->Pane(i)->minimumSizeHint().width(), std::min(text, widths[i])) << i;
  }
}

// The main window fits a 1280 x 800 screen (laptops, panel PCs at the
// machine) in every family and both languages.
TEST_F(MainFrameTest, MainWindowFitsASmallScreen) {
  for (const int family : {shell::CONTROLLER_ZRB_YKD, shell::CONTROLLER_QTV, shell::CONTROLLER_WXP}) {
    for (const int language : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
      platform::writeInt(platform::settings::StrgType, family);
      platform::writeInt(platform::settings::Language, language == platform::LANG_ENGLISH ? 1 : 0);
      CMainFrame* frame = start();
      ASSERT_NE(frame, nullptr);
      QCoreApplication::processEvents();
      const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
      EXPECT_LE(least.width(), 1280) << family << " " << language;
      EXPECT_LE(least.height(), 800) << family << " " << language;
      app.reset();
    }
  }
}

TEST_F(MainFrameTest, ItemUnderTheMouseShowsItsPromptInPaneZero) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  QAction* send = platform::findCommandAction(frame->menuBar(), shell::ID_SEND_PROGRAM);
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(send->statusTip(), "Sendet ein Programm an die Steuerung");
  send->showStatusText(frame);
  EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(0), "Sendet ein Programm an die Steuerung");
  QStatusTipEvent leave{QString()};
  QCoreApplication::sendEvent(frame, &leave);
  EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(0), "Bereit");

  // Tool-bar buttons carry the tool tip after the line feed.
  QAction* button = frame->ToolBar(shell::IDR_COMMUNICATION_BAR)->findChild<QAction*>("32782");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), "Programm senden");
}

TEST_F(MainFrameTest, ProgressBarCoversPaneOneUntilRemoved) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->m_wndProgress, nullptr);
  shell::CProgressCtrl* progress = frame->CreateProgressBar();
  ASSERT_NE(progress, nullptr);
  QLabel* pane = frame->m_wndStatusBar->Pane(shell::STATUS_PANE_PROGRESS);
  EXPECT_EQ(progress->parentWidget(), pane);
  EXPECT_TRUE(testsupport::waitFor([&] { return progress->geometry() == pane->rect(); }));
  progress->SetRange32(0, 10);
  progress->SetStep(4);
  progress->StepIt();
  progress->StepIt();
  EXPECT_EQ(progress->GetPos(), 8);
  progress->StepIt();  // past the end: starts again
  EXPECT_EQ(progress->GetPos(), 2);
  frame->DestroyProgressBar();
  EXPECT_EQ(frame->m_wndProgress, nullptr);
}

TEST_F(MainFrameTest, BarsOfTheFrame) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  for (unsigned id : {102u, 140u, 151u, 172u, 216u}) EXPECT_NE(frame->ToolBar(id), nullptr) << id;
  QToolBar* address = frame->ToolBar(shell::IDR_ADDRESS_BAR);
  for (int id = 32800; id <= 32815; ++id) {
    EXPECT_NE(address->findChild<QAction*>(QString::number(id)), nullptr) << id;
  }
  EXPECT_TRUE(frame->ToolBar(shell::IDR_MOTION_BAR)->isHidden());
  EXPECT_FALSE(frame->ToolBar(shell::IDR_WXP_EDITOR_BAR)->isHidden());  // WXP at start
  ASSERT_NE(frame->m_wndModuleBar, nullptr);
  EXPECT_EQ(frame->m_wndModuleBar->objectName(), QString::number(0xE821));
  EXPECT_EQ(frame->m_wndModuleBar->windowTitle(), "Vorhandene Module");
  EXPECT_FALSE(frame->m_wndModuleBar->isHidden());
  EXPECT_EQ(frame->m_wndModuleBar->GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(frame->m_wndHmiBar->windowTitle(), "HMI Design");
  EXPECT_TRUE(frame->m_wndHmiBar->isHidden());
  EXPECT_EQ(frame->m_wndHmiBar->GetDockBarId(), AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(frame->windowTitle(), "Kalvorin");

  app->OnControllerQtv();
  EXPECT_TRUE(frame->m_wndModuleBar->isHidden());
  EXPECT_TRUE(frame->ToolBar(shell::IDR_WXP_EDITOR_BAR)->isHidden());
  app->OnControllerWxp();
  EXPECT_FALSE(frame->m_wndModuleBar->isHidden());
  EXPECT_FALSE(frame->ToolBar(shell::IDR_WXP_EDITOR_BAR)->isHidden());
}

TEST_F(MainFrameTest, WxpEditorAndAddressBarsFollowTheMainToolBar) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  QToolBar* main = frame->ToolBar(shell::IDR_MAIN_TOOLBAR);
  QToolBar* wxp = frame->ToolBar(shell::IDR_WXP_EDITOR_BAR);
  QToolBar* address = frame->ToolBar(shell::IDR_ADDRESS_BAR);
  QToolBar* communication = frame->ToolBar(shell::IDR_COMMUNICATION_BAR);
  const auto sameRowAfter = [](QToolBar* left, QToolBar* right) {
    return left->geometry().top() == right->geometry().top() &&
           left->geometry().left() < right->geometry().left();
  };
  ASSERT_TRUE(testsupport::waitFor([&] { return sameRowAfter(main, wxp); }));
  EXPECT_TRUE(sameRowAfter(wxp, address));
  EXPECT_GT(communication->geometry().top(), main->geometry().top());

  app->OnControllerZrbYkd();
  ASSERT_TRUE(testsupport::waitFor([&] { return sameRowAfter(main, address); }));
  EXPECT_TRUE(wxp->isHidden());
}

TEST_F(MainFrameTest, ViewCommandsToggleTheBarsAndCheckTheirItems) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  for (const auto& [id, resource] : {std::pair{shell::ID_VIEW_ADDRESSBAR, shell::IDR_ADDRESS_BAR},
                                     std::pair{shell::ID_VIEW_COMMUNICATIONBAR,
                                               shell::IDR_COMMUNICATION_BAR}}) {
    QToolBar* bar = frame->ToolBar(resource);
    platform::CmdUI before(id);
    frame->UpdateCmdUI(before);
    EXPECT_EQ(before.checked(), std::optional<bool>(true)) << id;
    EXPECT_TRUE(frame->ExecuteCommand(id));
    EXPECT_TRUE(bar->isHidden()) << id;
    platform::CmdUI after(id);
    frame->UpdateCmdUI(after);
    EXPECT_EQ(after.checked(), std::optional<bool>(false)) << id;
    frame->ExecuteCommand(id);
    EXPECT_FALSE(bar->isHidden()) << id;
  }
}

namespace {

// Stands in for the WXP code editor's view: it notes the closing message.
class CWXPEditorView : public platform::View {
  Q_OBJECT
 public:
  bool event(QEvent* e) override {
    if (e->type() != platform::WindowMessage::eventType()) return platform::View::event(e);
    heard << static_cast<platform::WindowMessage*>(e)->message();
    return true;
  }
  QList<unsigned> heard;
};

}  // namespace

TEST_F(MainFrameTest, ClosingDuringARunTellsTheWxpEditorViewsFirst) {
  QPointer<CWXPEditorView> view;
  log.classes[shell::IDR_WXP_PROGRAM] = {nullptr, [&view] { return view = new CWXPEditorView; }};
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  app->OnFileNewProgram();
  ASSERT_NE(view, nullptr);
  // Keep the document open so its view can be read after the close.
  view->GetDocument()->SetModifiedFlag(true);
  dialogs.answerMessage(platform::IDCANCEL);
  frame->close();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->heard.isEmpty());

  app->m_bExecRunning = true;
  dialogs.answerMessage(platform::IDCANCEL);
  frame->close();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->heard, QList<unsigned>{shell::UM_FRAME_CLOSING});
}

#include "MainFrameTest.moc"


namespace {

// Pixels that show something: not wholly transparent.
int visiblePixels(const QImage& picture) {
  int count = 0;
  const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) count += qAlpha(pixels.pixel(x, y)) != 0;
  }
  return count;
}

}  // namespace

TEST_F(MainFrameTest, EveryToolBarButtonShowsItsPictureAtBothScales) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  int buttons = 0;
  for (const unsigned bar : {shell::IDR_MAIN_TOOLBAR, shell::IDR_ADDRESS_BAR, shell::IDR_COMMUNICATION_BAR,
                             shell::IDR_MOTION_BAR, shell::IDR_WXP_EDITOR_BAR}) {
    ASSERT_NE(frame->ToolBar(bar), nullptr) << bar;
    for (const QAction* action : frame->ToolBar(bar)->actions()) {
      if (action->isSeparator()) continue;
      ++buttons;
      const QImage small = action->icon().pixmap(QSize(16, 16)).toImage();
      const QImage large = action->icon().pixmap(QSize(32, 32)).toImage();
      EXPECT_EQ(small.size(), QSize(16, 16)) << action->objectName().toStdString();
      EXPECT_EQ(large.size(), QSize(32, 32)) << action->objectName().toStdString();
      EXPECT_GT(visiblePixels(small), 16 * 16 / 8) << action->objectName().toStdString();
      EXPECT_GT(visiblePixels(large), 32 * 32 / 8) << action->objectName().toStdString();
    }
  }
  EXPECT_GT(buttons, 40);

  // A button with the project's own drawing shows the pixels the build
  // rendered for it, not a letter picture.
  const QAction* newProgram = nullptr;
  for (const QAction* action : frame->ToolBar(shell::IDR_MAIN_TOOLBAR)->actions()) {
    if (action->data().toInt() == shell::ID_FILE_NEW_PROGRAM) newProgram = action;
  }
  ASSERT_NE(newProgram, nullptr);
  QFile rendered(QStringLiteral(":/icons/toolbar/%1.argb").arg(shell::ID_FILE_NEW_PROGRAM));
  ASSERT_TRUE(rendered.open(QIODevice::ReadOnly));
  const QByteArray pixels = rendered.readAll();
  ASSERT_EQ(pixels.size(), 16 * 16 * 4);
  const QImage expected(reinterpret_cast<const uchar*>(pixels.constData()), 16, 16, 16 * 4,
                        QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(newProgram->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            expected);
}

// The program shows the rendered pixels where they lie in the resource data,
// which an image may only do with 32-bit aligned data: every picture lies
// at such an address, uncompressed and whole.
TEST(ToolBarPictures, LieAlignedForUseInPlace) {
  QFile list(QStringLiteral(":/icons/toolbar/names"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  int pictures = 0;
  for (const QByteArray& line : list.readAll().split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    for (const auto& [suffix, side] : {std::pair{"", 16}, std::pair{"@2x", 32}}) {
      const QString path = QStringLiteral(":/icons/toolbar/%1%2.argb").arg(QString::fromLatin1(line), suffix);
      const QResource picture(path);
      ASSERT_TRUE(picture.isValid()) << path.toStdString();
      ++pictures;
      EXPECT_EQ(picture.compressionAlgorithm(), QResource::NoCompression) << path.toStdString();
      EXPECT_EQ(picture.size(), side * side * 4) << path.toStdString();
      EXPECT_EQ(reinterpret_cast<quintptr>(picture.data()) % alignof(quint32), 0u) << path.toStdString();
    }
  }
  EXPECT_GT(pictures, 40);
}

TEST_F(MainFrameTest, ToolBarTipsFollowTheLanguage) {
  CMainFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  const auto newProgramTip = [&] {
    for (const QAction* action : frame->ToolBar(shell::IDR_MAIN_TOOLBAR)->actions()) {
      if (action->data().toInt() == shell::ID_FILE_NEW_PROGRAM) return action->toolTip();
    }
    return QString();
  };
  const QString german = newProgramTip();
  ASSERT_FALSE(german.isEmpty());
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_LANGUAGE_ENGLISH));
  const QString english = newProgramTip();
  EXPECT_FALSE(english.isEmpty());
  EXPECT_NE(english, german);
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_LANGUAGE_GERMAN));
  EXPECT_EQ(newProgramTip(), german);
}
