#include "documents/ParameterDoc.h"

#include "documents/ParameterFiles.h"
#include "documents/ParameterView.h"

#include "platform/StringTable.h"
#include "shell/TavriloCommApp.h"

namespace documents {

platform::MenuDefinition CParameterDoc::GetDefaultMenu() { return ParameterDocumentMenu(); }

void CParameterDoc::SetTitle(const QString& title) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  platform::Document::SetTitle(TitleOfReceived(app && app->m_bParametersReceived, title));
}

bool CParameterDoc::ReadFile(const QByteArray& bytes, QString* errorText) {
  std::optional<ParameterFileContent> content = ReadParameterFile(bytes, OpeningPath(), errorText);
  if (!content) return false;
  m_astrValues = std::move(content->values);
  m_astrComments = std::move(content->comments);
  return true;
}

std::optional<QByteArray> CParameterDoc::WriteFile(QString* errorText) {
  const auto* view = qobject_cast<const CParameterView*>(GetFirstView());
  if (!view || !view->m_pGrid) {
    if (errorText) *errorText = platform::LoadResString(filetext::kNoEditor);
    return std::nullopt;
  }
  // One comment block per parameter of the grid's sets, so that the file
  // reads back with the same set size even when it came from another family.
  return WriteParameterFile(view->ValueTexts(), view->CommentTexts(), view->m_nParameterSets);
}

}  // namespace documents
