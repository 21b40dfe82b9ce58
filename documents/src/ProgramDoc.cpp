#include "documents/ProgramDoc.h"

#include "documents/ProgramFile.h"
#include "documents/ProgramMenus.h"
#include "documents/ProgramView.h"
#include "platform/StringTable.h"
#include "shell/TavriloCommApp.h"

namespace {

// "This file is not a program file (it holds binary data)."
constexpr unsigned IDS_NOT_A_PROGRAM_FILE = 63101;

}  // namespace

void CTavriloCommDoc::SetTitle(const QString& title) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  // A handed-over program without a name keeps the default title.
  if (app && app->m_bProgramReceived && !app->m_strProgramName.isEmpty()) {
    platform::Document::SetTitle(app->m_strProgramName);
    return;
  }
  platform::Document::SetTitle(title);
}

platform::MenuDefinition CTavriloCommDoc::GetDefaultMenu() { return documents::ProgramMenu(); }

bool CTavriloCommDoc::ReadFile(const QByteArray& bytes, QString* errorText) {
  // A program is text: a NUL byte means the file is something else, and
  // reading it as lines would only garble it on the next save.
  if (bytes.contains('\0')) {
    *errorText = platform::LoadResString(IDS_NOT_A_PROGRAM_FILE);
    return false;
  }
  documents::ProgramFileContent content = documents::ParseProgramFile(bytes);
  m_astrLines = std::move(content.lines);
  m_astrComments = std::move(content.comments);
  return true;
}

std::optional<QByteArray> CTavriloCommDoc::WriteFile(QString* /*errorText*/) {
  const CTavriloCommView* view = ProgramView();
  if (!view || !view->m_pGrid) {
    // Without a grid the document still holds what it read.
    QMap<int, QString> comments = documents::DecodeCommentBlocks(m_astrComments);
    return documents::WriteProgramFile(m_astrLines, comments);
  }
  view->m_pGrid->EndEditing();
  return documents::WriteProgramFile(view->ProgramLines(), view->Comments());
}

CTavriloCommView* CTavriloCommDoc::ProgramView() const {
  return qobject_cast<CTavriloCommView*>(GetFirstView());
}
