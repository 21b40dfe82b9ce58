/*
 * Gives the application object its default services: file type registration, the editor control
 * check, a main frame and the way to the link. The link methods fetch the application through
 * CTavriloCommApp::instance() and reach the communication thread by its pointer. They cope with
 * either being null, as the thread is before InitInstance() has started it. Jobs posted here carry
 * the main frame as the target of their reply.
 */
#include "shell/ShellHooks.h"

#include "platform/StringTable.h"
#include "platform/docview/MdiFrame.h"
#include "link/ComThread.h"
#include "link/SerialMode.h"
#include "shell/FileTypes.h"
#include "shell/MainFrame.h"
#include "shell/MenuBitmaps.h"
#include "shell/ShellIds.h"
#include "shell/ShellMenus.h"
#include "shell/TavriloCommApp.h"

#include <Qsci/qsciscintillabase.h>

#include <QCoreApplication>
#include <QMenuBar>

namespace shell {
namespace {

constexpr long kLexerCpp = 3;

}  // namespace

void ShellHooks::RegisterShellFileTypes(
    const std::vector<const platform::DocTemplate*>& templates) {
  using namespace std::chrono_literals;
  shell::RegisterShellFileTypesLater(templates, UserDataHome(), QCoreApplication::applicationFilePath(), 2s);
}

bool ShellHooks::EditorComponentAvailable(QString* reason) {
  // The editor control must exist and carry the C-family lexer the code
  // editor uses. The bare control answers that as well as the full editor
  // does, at a small part of its cost (the full editor sets up styles,
  // margins and commands the check never uses).
  QsciScintillaBase editor;
  editor.SendScintilla(QsciScintillaBase::SCI_SETLEXER, kLexerCpp);
  if (editor.SendScintilla(QsciScintillaBase::SCI_GETLEXER) == kLexerCpp) return true;
  // The reason is written only on failure; a null pointer is allowed for callers that need just
  // the answer.
  if (reason) *reason = platform::LoadResString(IDS_EDITOR_CREATE_FAILED);
  return false;
}

std::unique_ptr<platform::MdiFrame> ShellHooks::CreateMainFrame(CTavriloCommApp& app) {
  auto frame = std::make_unique<platform::MdiFrame>(app);
  frame->SetBaseTitle(platform::LoadResString(IDS_APP_NAME));
  frame->SetDefaultMenu(MainMenu());
  return frame;
}

QStringList ShellHooks::SystemSerialPorts() { return comlink::SystemSerialPorts(); }

bool ShellHooks::IsLinkUsable() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app && app->m_pComThread && app->m_pComThread->State().IsUsable();
}

// Without a thread no transfer can run, so false lets the caller go on.
bool ShellHooks::RefuseWhileTransferRuns() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app && app->m_pComThread && app->m_pComThread->RefuseWhileTransferRuns();
}

QString ShellHooks::RunningTransferName() const { return platform::LoadResString(IDS_A_TRANSFER); }

QString ShellHooks::CancelRunningTransfer() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  if (app && app->m_pComThread) app->m_pComThread->CancelTransferRequests();
  return platform::LoadResString(IDS_TRANSFER_ENDED);
}

void ShellHooks::PostFrameJob(const QStringList& job) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  if (!app || !app->m_pComThread) return;
  // Replies go to a CMainFrame: with the plain MdiFrame that CreateMainFrame() builds here, the
  // cast gives null and the job is dropped.
  auto* frame = qobject_cast<CMainFrame*>(app->GetMainWnd());
  if (!frame) return;
  app->m_pComThread->PostJob(comlink::ReplyTarget(frame), std::make_unique<comlink::JobRequest>(job));
}

void ShellHooks::SetMenuBitmaps(QMenuBar* menu, int layout) {
  if (!menu) return;
  // A CMainFrame sets the pictures of its own menu bar for layout 0; other menus and layouts take
  // the direct way below.
  if (auto* frame = qobject_cast<CMainFrame*>(menu->parentWidget()); frame && layout == 0) {
    frame->SetMainMenuBitmaps(layout);
    return;
  }
  ApplyMenuBitmaps(menu, layout, MenuBitmapFolder());
}

}  // namespace shell
