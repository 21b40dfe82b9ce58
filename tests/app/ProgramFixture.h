#pragma once
// The whole program started as a user starts it, against the fake
// controller on a pseudo-terminal, with a fresh profile: the user's home
// and the folder the program is started from are temporary folders of
// their own. Dialogs are scripted; modal windows are driven by drivers that
// end with the case.

#include "DriveModal.h"
#include "LinkTestHooks.h"
#include "app/ProgramHooks.h"
#include "shell/ProgramHooks.h"
#include "link/ComThread.h"
#include "panels/PanelClasses.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "shell/MainFrame.h"
#include "shell/TavriloCommApp.h"
#include "support/FakeController.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "transfer/Qtv.h"
#include "transfer/Wxp.h"
#include "transfer/Zrb.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace apptest {

// The program's own hooks, without the desktop's file types.
class TestHooks : public program::ProgramHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  comlink::CComThread* Worker() const { return worker(); }
};

class ProgramFixture : public testing::Test {
 protected:
  void SetUp() override {
    clearStore();
    panels::RegisterPanelClasses();
    m_oldHome = qgetenv("HOME");
    m_oldFolder = QDir::currentPath();
    qputenv("HOME", m_home.path().toLocal8Bit());
    QDir::setCurrent(m_startFolder.path());
  }
  void TearDown() override {
    app.reset();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearStore();
    QDir::setCurrent(m_oldFolder);
    qputenv("HOME", m_oldHome);
  }
  static void clearStore() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey)
        .clear();
  }

  // portName: the port reached under this name (see startPtyAt), else
  // under the terminal's own.
  void start(int controllerType, testsupport::FakeFamily family, const QString& portName = {}) {
    using namespace std::chrono_literals;
    fake.setFamily(family);
    testsupport::installTransferCommands(fake);
    if (family == testsupport::FakeFamily::Wxp) testsupport::installWxpCommands(fake);
    else testsupport::installProgramCommands(fake, family);
    const QString port = portName.isEmpty() ? fake.startPty() : fake.startPtyAt(portName);
    ASSERT_FALSE(port.isEmpty());
    platform::writeString(platform::settings::ActiveCom, port);
    platform::writeInt(platform::settings::StrgType, controllerType);
    platform::writeString(platform::settings::StrgAddr, QString());
    frame = shelltest::startProgram(app, m_hooks);
    ASSERT_NE(frame, nullptr);
    frame->show();
    ASSERT_TRUE(transfertest::linkOpened(*frame, *m_hooks->Worker(), transfertest::Transport::Pty));
  }

  // The command from the menu; the file dialog it asked.
  testsupport::AskedFile ask(int command) {
    const qsizetype before = dialogs.files().size();
    EXPECT_TRUE(frame->ExecuteCommand(command));
    EXPECT_EQ(dialogs.files().size(), before + 1);
    return dialogs.files().isEmpty() ? testsupport::AskedFile{} : dialogs.files().last();
  }

  // No transfer runs and no job of one is on its way: a new one may start.
  bool transferEnded() const {
    return !app->m_bTransferBusy && !app->m_qtv->m_family.JobInFlight() && !app->m_zrb->m_family.JobInFlight() &&
           !app->m_wxp->JobInFlight();
  }

  bool holdsProgram(const QByteArray& name) {
    bool found = false;
    fake.withDevice([&](testsupport::FakeDevice& d) { found = d.programs.contains(name); });
    return found;
  }

  // A folder of the user's outside home.
  QString folder(const QString& name) {
    QDir(m_files.path()).mkpath(name);
    return QDir(m_files.path()).filePath(name);
  }

  testsupport::FakeController fake;
  testsupport::ScriptedDialogs dialogs;
  transfertest::ModalDrivers modals;
  std::unique_ptr<CTavriloCommApp> app;
  TestHooks* m_hooks = nullptr;
  CMainFrame* frame = nullptr;
  QTemporaryDir m_home;
  QTemporaryDir m_startFolder;
  QTemporaryDir m_files;
  QByteArray m_oldHome;
  QString m_oldFolder;
};

}  // namespace apptest
