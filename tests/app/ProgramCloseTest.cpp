// Closing the main window while its windows are busy: a program running in
// its view, a WXP program running in the editor, a screen designer showing
// its preview on the controller, a panel polling. Each view goes while its
// own frame and the main window are still whole, whether the user closes
// the main window or it is destroyed.

#include "DriveModal.h"
#include "LinkTestHooks.h"
#include "shell/ProgramHooks.h"
#include "app/ProgramHooks.h"
#include "UserInput.h"
#include "documents/ProgramView.h"
#include "documents/WxpEditorView.h"
#include "link/ComThread.h"
#include "panels/PanelClasses.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/Commands.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/View.h"
#include "screendesigner/HMIBar.h"
#include "screendesigner/HMIDesigner.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"
#include "support/FakeController.h"
#include "support/OpenFile.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "transfer/TransferTexts.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using testsupport::FakeDevice;
using testsupport::FakeFamily;
namespace settings = platform::settings;

// The program's own hooks, without the desktop's file types.
class TestHooks : public program::ProgramHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  comlink::CComThread* Worker() const { return worker(); }
};

// What is busy when the main window goes.
enum class Busy { ProgramRun, WxpEditorRun, DesignerPreview };

struct CloseCase {
  const char* name;
  int controllerType;
  FakeFamily family;
  Busy busy;
  bool byUser;  // the user closes the main window; else it is destroyed
  int panelCommand;  // a panel the family has
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// Records, as each view goes, whether its frame and the main window are
// still whole then (a class's destructor that has run leaves only the base
// behind, which qobject_cast sees).
struct TeardownWatch {
  void watch(CMainFrame* frame) {
    const QPointer<QObject> mainWindow(frame);
    for (platform::MdiChildFrame* child : frame->MdiChildren()) {
      platform::View* view = child->GetActiveView();
      if (!view) continue;
      ++watched;
      const QPointer<QObject> ownFrame(child);
      const QString name = QString::fromLatin1(view->metaObject()->className());
      QObject::connect(view, &QObject::destroyed, [this, mainWindow, ownFrame, name] {
        ++gone;
        if (!qobject_cast<platform::MdiChildFrame*>(ownFrame.data())) frameGoneFirst << name;
        if (!qobject_cast<CMainFrame*>(mainWindow.data())) mainWindowGoneFirst << name;
      });
    }
  }
  int watched = 0;
  int gone = 0;
  QStringList frameGoneFirst;
  QStringList mainWindowGoneFirst;
};

// The whole program on the fake controller, with the busy windows made as
// the user makes them.
class BusyWindows : public testing::Test {
 protected:
  void SetUp() override {
    clearStore();
    panels::RegisterPanelClasses();
  }
  void TearDown() override {
    app.reset();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearStore();
  }
  static void clearStore() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey)
        .clear();
  }

  void start(int controllerType, FakeFamily family) {
    fake.setFamily(family);
    testsupport::installRunCommands(fake, family);
    testsupport::installTransferCommands(fake);
    testsupport::installPanelCommands(fake);
    if (family == FakeFamily::Wxp) testsupport::installWxpCommands(fake);
    else testsupport::installProgramCommands(fake, family);
    const QString port = fake.startPty();
    ASSERT_FALSE(port.isEmpty());
    platform::writeString(settings::ActiveCom, port);
    platform::writeInt(settings::StrgType, controllerType);
    platform::writeString(settings::StrgAddr, QString());
    frame = shelltest::startProgram(app, m_hooks);
    ASSERT_NE(frame, nullptr);
    frame->show();
    ASSERT_TRUE(transfertest::linkOpened(*frame, *m_hooks->Worker(), transfertest::Transport::Pty));
    m_hooks->Worker()->SetPollInterval(40);
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  }

  template <class View>
  View* activeView() const {
    platform::MdiChildFrame* child = frame->MDIGetActive();
    return child ? qobject_cast<View*>(child->GetActiveView()) : nullptr;
  }
  // File > Open of a file with these bytes.
  template <class View>
  View* open(const QString& name, const QByteArray& bytes) {
    return testsupport::openThroughFileOpen<View>(*frame, dialogs, m_dir.filePath(name), bytes);
  }
  QByteArray runningProgram() {
    QByteArray running;
    fake.withDevice([&](FakeDevice& d) { running = d.programRunning; });
    return running;
  }
  // Execute > Start in the active view; the program is sent under its name
  // and runs on the controller.
  void startRun(platform::View* view) {
    ASSERT_NE(view, nullptr);
    transfertest::answerNameDialog();
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return app->m_bExecRunning && app->m_pExecFrame == view->GetParentFrame(); }, 30s));
    ASSERT_TRUE(testsupport::waitFor([&] { return controllerRuns("RUN"); }, 30s));
  }
  bool controllerRuns(const QByteArray& name) {
    bool runs = false;
    fake.withDevice([&](FakeDevice& d) { runs = d.runProgram == name && d.runState != 0; });
    return runs;
  }
  void makeBusy(Busy busy) {
    switch (busy) {
      case Busy::ProgramRun:
        startRun(open<CTavriloCommView>(QStringLiteral("RUN.apr"), "R1S1\r\nR2S2\r\nR3S3\r\n"));
        break;
      case Busy::WxpEditorRun:
        startRun(open<CWXPEditorView>(QStringLiteral("RUN.mpr"), "START\r\nR1=1\r\nEND"));
        break;
      case Busy::DesignerPreview: {
        ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FILE_NEW_HMI));
        ASSERT_NE(activeView<screendesigner::CHMIDesigner>(), nullptr);
        screendesigner::CHMIBar* bar = screendesigner::CHMIBar::Of(frame);
        ASSERT_NE(bar, nullptr);
        bar->m_btnPreview->click();
        ASSERT_TRUE(testsupport::waitFor([&] { return runningProgram() == "PREVIEW-HMI"; }, 30s));
        break;
      }
    }
  }

  testsupport::FakeController fake;
  testsupport::ScriptedDialogs dialogs;
  transfertest::ModalDrivers modals;
  std::unique_ptr<CTavriloCommApp> app;
  TestHooks* m_hooks = nullptr;
  CMainFrame* frame = nullptr;
  QTemporaryDir m_dir;
};

class ProgramClose : public BusyWindows, public testing::WithParamInterface<CloseCase> {};

TEST_P(ProgramClose, EveryViewGoesWhileItsFrameAndTheMainWindowAreWhole) {
  const CloseCase& row = GetParam();
  start(row.controllerType, row.family);
  // A designer beside the busy window (beside the previewing designer a WXP
  // program), and a panel of the family.
  if (row.busy != Busy::DesignerPreview) ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FILE_NEW_HMI));
  else ASSERT_NE(open<CWXPEditorView>(QStringLiteral("OTHER.mpr"), "END"), nullptr);
  ASSERT_TRUE(frame->ExecuteCommand(row.panelCommand));
  makeBusy(row.busy);
  if (HasFatalFailure()) return;
  ASSERT_EQ(frame->MdiChildren().size(), 3);

  TeardownWatch watch;
  watch.watch(frame);
  ASSERT_EQ(watch.watched, 3);
  if (row.byUser) {
    const QPointer<CMainFrame> mainWindow(frame);
    EXPECT_TRUE(frame->close());
    // The windows went with the close; the main window itself is still there.
    EXPECT_EQ(watch.gone, watch.watched);
    ASSERT_FALSE(mainWindow.isNull());
    EXPECT_TRUE(frame->MdiChildren().isEmpty());
  }
  app.reset();
  EXPECT_EQ(watch.gone, watch.watched);
  EXPECT_TRUE(watch.frameGoneFirst.isEmpty()) << watch.frameGoneFirst.join(' ').toStdString();
  EXPECT_TRUE(watch.mainWindowGoneFirst.isEmpty()) << watch.mainWindowGoneFirst.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BusyWindows, ProgramClose,
    testing::Values(
        CloseCase{"QtvProgramRunClosed", shell::CONTROLLER_QTV, FakeFamily::Qtv, Busy::ProgramRun, true, shell::ID_IO_MONITOR},
        CloseCase{"QtvProgramRunDestroyed", shell::CONTROLLER_QTV, FakeFamily::Qtv, Busy::ProgramRun, false, shell::ID_IO_MONITOR},
        CloseCase{"WxpEditorRunClosed", shell::CONTROLLER_WXP, FakeFamily::Wxp, Busy::WxpEditorRun, true, shell::ID_DIRECT_MODE},
        CloseCase{"WxpEditorRunDestroyed", shell::CONTROLLER_WXP, FakeFamily::Wxp, Busy::WxpEditorRun, false, shell::ID_DIRECT_MODE},
        CloseCase{"DesignerPreviewClosed", shell::CONTROLLER_WXP, FakeFamily::Wxp, Busy::DesignerPreview, true, shell::ID_DIRECT_MODE},
        CloseCase{"DesignerPreviewDestroyed", shell::CONTROLLER_WXP, FakeFamily::Wxp, Busy::DesignerPreview,
                  false, shell::ID_DIRECT_MODE}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// A designer's preview while a WXP program runs would take the running
// program's frame: it is refused with a message before anything is sent,
// and the run goes on.
TEST_F(BusyWindows, APreviewWaitsForTheRunningProgramToEnd) {
  start(shell::CONTROLLER_WXP, FakeFamily::Wxp);
  // One line runs a poll: the program outlasts the case.
  auto* running = open<CWXPEditorView>(QStringLiteral("RUN.mpr"), QByteArray("R1=1\r\n").repeated(400) + "END");
  startRun(running);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] {
    bool runs = false;
    fake.withDevice([&](FakeDevice& d) { runs = d.runProgram == "RUN" && d.runState == 1; });
    return runs;
  }, 30s));
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FILE_NEW_HMI));
  ASSERT_NE(activeView<screendesigner::CHMIDesigner>(), nullptr);
  screendesigner::CHMIBar* bar = screendesigner::CHMIBar::Of(frame);
  ASSERT_NE(bar, nullptr);
  dialogs.clear();
  fake.clearRecords();
  bar->m_btnPreview->click();
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(transfer::IDS_PROGRAM_RUN_UNDER_WAY));
  EXPECT_FALSE(bar->m_btnPreview->isChecked());
  EXPECT_TRUE(app->m_bExecRunning);
  EXPECT_EQ(app->m_pExecFrame, running->GetParentFrame());
  // Only the run's polls reach the controller, and its program runs on.
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().count("ST") >= 3; }, 30s));
  for (const QByteArray& command : fake.commands())
    EXPECT_TRUE(command == "ST" || command == "SWR") << command.toStdString();
  fake.withDevice([](FakeDevice& d) {
    EXPECT_EQ(d.runProgram, QByteArray("RUN"));
    EXPECT_EQ(d.runState, 1);
    EXPECT_NE(d.programRunning, QByteArray("PREVIEW-HMI"));
  });
  frame->ActivateChild(running->GetParentFrame());
  QCoreApplication::processEvents();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
  EXPECT_FALSE(app->m_bExecRunning);
  EXPECT_EQ(app->m_pExecFrame, nullptr);
}

}  // namespace
