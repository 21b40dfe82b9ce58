/*
 * Lets shell tests run the application object without a real link and compare what it asked for as
 * a list of strings. ShellTest owns a HookLog, and makeApp hands a FakeShellHooks writing to it
 * over to a new application. A test sets the log's switches first, then starts or drives the
 * application and reads the calls in order. The pane and family bar calls are also passed on when
 * the main window is a real CMainFrame.
 */
#pragma once
// Shell hooks that record what start-up and the switches ask of the link,
// the main frame and the engines, in order.

#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/View.h"
#include "shell/MainFrame.h"
#include "shell/ShellHooks.h"
#include "shell/ShellMenus.h"
#include "shell/TavriloCommApp.h"
#include "support/ScriptedDialogs.h"

#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace shelltest {

// Kept apart from the hooks, which belong to the application, so a test can set it before they
// exist and read it after they are gone.
struct HookLog {
  QStringList calls;
  bool editorAvailable = true;
  bool frameCreated = true;
  // Start-up makes the real main frame (without a worker) instead of a
  // plain one.
  bool realFrame = false;
  // Answer given by IsLinkUsable, a query that leaves no entry in calls.
  bool linkUsable = false;
  // Keyed by template id. An id without an entry yields an empty TemplateClasses, so a test fills
  // in just the ones it needs.
  std::map<unsigned, shell::TemplateClasses> classes;
};

class FakeShellHooks : public shell::ShellHooks {
 public:
  // Keeps a reference, so the log must outlive the application that owns these hooks.
  explicit FakeShellHooks(HookLog& log) : m_log(log) {}

  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>& templates) override {
    m_log.calls << QStringLiteral("file types %1").arg(templates.size());
  }
  bool EditorComponentAvailable(QString* reason) override {
    m_log.calls << QStringLiteral("editor");
    // The reason is written on failure alone; on success the caller's string stays as it was.
    if (!m_log.editorAvailable) *reason = QStringLiteral("no such file");
    return m_log.editorAvailable;
  }
  comlink::CComThread* StartComThread() override {
    m_log.calls << QStringLiteral("worker");
    // No thread is started, so code under test has to cope with a null worker.
    return nullptr;
  }
  std::unique_ptr<platform::MdiFrame> CreateMainFrame(CTavriloCommApp& app) override {
    // The controller type is read at this moment, so the entry also shows whether it was set
    // before the frame was made.
    m_log.calls << QStringLiteral("frame type=%1").arg(app.m_nControllerType.load());
    if (!m_log.frameCreated) return nullptr;
    if (m_log.realFrame) {
      auto frame = std::make_unique<CMainFrame>(app, nullptr);
      // A frame whose OnCreate fails is destroyed here and reported as null, just like the
      // frameCreated switch.
      if (!frame->OnCreate()) return nullptr;
      return frame;
    }
    return shell::ShellHooks::CreateMainFrame(app);
  }
  void AttachEnginesToFrame(platform::MdiFrame&) override { m_log.calls << QStringLiteral("engines"); }
  void SetLinkAddress(const QString& address) override {
    m_log.calls << QStringLiteral("address '%1'").arg(address);
  }
  void OnControllerAddress(int commandId) override {
    m_log.calls << QStringLiteral("address command %1").arg(commandId);
  }
  void SetLinkChecksum() override { m_log.calls << QStringLiteral("checksum"); }
  void SetLinkEventChar(char eventChar) override {
    // Logged as a number, so that control characters stay readable in a comparison.
    m_log.calls << QStringLiteral("event char %1").arg(int(eventChar));
  }
  void SetStatusPaneText(int pane, const QString& text) override {
    // The text goes in last, since a sequence like %1 inside it would otherwise be taken as a
    // place marker by the next arg.
    m_log.calls << QStringLiteral("pane %1 '%2'").arg(pane).arg(text);
    if (CMainFrame* frame = realFrame()) frame->SetPaneText(pane, text);
  }
  void ShowFamilyBars(int controllerType) override {
    m_log.calls << QStringLiteral("bars %1").arg(controllerType);
    if (CMainFrame* frame = realFrame()) frame->ShowFamilyBars(controllerType);
  }
  void SetMenuBitmaps(QMenuBar*, int layout) override {
    m_log.calls << QStringLiteral("bitmaps %1").arg(layout);
  }
  void RunTransfer(const shell::TransferCall& call) override {
    m_log.calls << QStringLiteral("transfer engine=%1 op=%2 arg=%3")
                       .arg(int(call.engine))
                       .arg(int(call.op))
                       .arg(call.argument);
  }
  void PassJobResult(shell::Engine engine, const comlink::JobReply& reply, unsigned char status) override {
    m_log.calls << QStringLiteral("result engine=%1 job=%2 status=%3")
                       .arg(int(engine))
                       .arg(reply.value(0))
                       .arg(status);
  }
  bool IsLinkUsable() override { return m_log.linkUsable; }
  void PostFrameJob(const QStringList& job) override {
    m_log.calls << QStringLiteral("job %1").arg(job.join(QLatin1Char(',')));
  }
  shell::TemplateClasses ClassesFor(unsigned templateId) override {
    const auto it = m_log.classes.find(templateId);
    return it == m_log.classes.end() ? shell::TemplateClasses{} : it->second;
  }

 private:
  // Looked up at each call, because the application makes its main window after it has received
  // the hooks. The cast gives null for no window or a plain frame, and callers then just log.
  static CMainFrame* realFrame() {
    return qobject_cast<CMainFrame*>(CTavriloCommApp::instance()->GetMainWnd());
  }

  HookLog& m_log;
};

inline void clearStore() {
  QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey,
            platform::kApplicationKey)
      .clear();
}

inline std::unique_ptr<CTavriloCommApp> makeApp(HookLog& log) {
  auto app = std::make_unique<CTavriloCommApp>(std::make_unique<FakeShellHooks>(log));
  // The command line holds the program name alone, without a file or switch. Starting the
  // application is left to the test.
  app->SetCommandLine({QStringLiteral("kalvorin")});
  return app;
}

// An application object with fake hooks, a clean settings store and
// scripted dialogs; the interface language is German again afterwards.
class ShellTest : public testing::Test {
 protected:
  void SetUp() override { clearStore(); }
  void TearDown() override {
    // The application goes first, while log and dialogs still exist, and before the store is
    // cleared, so settings it writes on closing do not reach the next test.
    app.reset();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearStore();
  }

  HookLog log;
  testsupport::ScriptedDialogs dialogs;
  // Empty until a test fills it, usually from makeApp.
  std::unique_ptr<CTavriloCommApp> app;
};

}  // namespace shelltest
