/*
 * Holds the values and comments of a text register file between reading and display. Reading fills
 * the two lists that the view copies into its grid; writing goes the other way and takes the texts
 * from the grid, so edits need not be copied back.
 */
#include "documents/TextRegisterDoc.h"

#include "documents/ParameterFiles.h"
#include "documents/RegisterFiles.h"
#include "documents/TextRegisterView.h"

#include "platform/StringTable.h"
#include "shell/TavriloCommApp.h"

namespace documents {

void CTextRegisterDoc::SetTitle(const QString& title) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  platform::Document::SetTitle(TitleOfReceived(app && app->m_bRegistersReceived, title));
}

bool CTextRegisterDoc::ReadFile(const QByteArray& bytes, QString* errorText) {
  std::optional<RegisterFileContent> content = ReadTextRegisterFile(bytes, OpeningPath(), errorText);
  // The members change only after a successful read, so a failed one leaves the earlier content in
  // place.
  if (!content) return false;
  m_astrValues = std::move(content->values);
  m_astrComments = std::move(content->comments);
  return true;
}

std::optional<QByteArray> CTextRegisterDoc::WriteFile(QString* errorText) {
  const auto* view = qobject_cast<const CTextRegisterView*>(GetFirstView());
  if (!view || !view->m_pGrid) {
    if (errorText) *errorText = platform::LoadResString(filetext::kNoEditor);
    return std::nullopt;
  }
  return WriteTextRegisterFile(view->ColumnTexts(1), view->ColumnTexts(2));
}

}  // namespace documents
