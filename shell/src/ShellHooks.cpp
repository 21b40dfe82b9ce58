#include "shell/ShellHooks.h"

#include "platform/StringTable.h"
#include "platform/docview/MdiFrame.h"
#include "shell/FileTypes.h"
#include "shell/ShellIds.h"
#include "shell/ShellMenus.h"
#include "shell/TavriloCommApp.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>

namespace shell {
namespace {

constexpr long kLexerCpp = 3;

}  // namespace

void ShellHooks::RegisterShellFileTypes(
    const std::vector<const platform::DocTemplate*>& templates) {
  shell::RegisterShellFileTypes(templates, UserDataHome(), QCoreApplication::applicationFilePath(),
                                true);
}

bool ShellHooks::EditorComponentAvailable(QString* reason) {
  // The editor must exist and carry the C-family lexer the code editor uses.
  QsciScintilla editor;
  editor.SendScintilla(QsciScintillaBase::SCI_SETLEXER, kLexerCpp);
  if (editor.SendScintilla(QsciScintillaBase::SCI_GETLEXER) == kLexerCpp) return true;
  if (reason) *reason = platform::LoadResString(IDS_EDITOR_CREATE_FAILED);
  return false;
}

std::unique_ptr<platform::MdiFrame> ShellHooks::CreateMainFrame(CTavriloCommApp& app) {
  auto frame = std::make_unique<platform::MdiFrame>(app);
  frame->SetBaseTitle(platform::LoadResString(IDS_APP_NAME));
  frame->SetDefaultMenu(MainMenu());
  return frame;
}

}  // namespace shell
