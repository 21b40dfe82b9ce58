/*
 * Connects a WXP parameter file with its document. Reading splits the bytes into parallel lists of
 * labels, values and comments, which the view takes for its first fill. Writing goes the other way
 * round the lists: it asks the first view for its grid texts, so edits made there reach the file.
 */
#include "documents/WxpParameterDoc.h"

#include "documents/WxpParameterFile.h"
#include "documents/ParameterView.h"
#include "documents/WxpParameterView.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/TavriloCommApp.h"

namespace documents {

platform::MenuDefinition CWXPParameterDoc::GetDefaultMenu() { return ParameterDocumentMenu(); }

void CWXPParameterDoc::SetTitle(const QString& title) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  platform::Document::SetTitle(TitleOfReceived(app && app->m_bParametersReceived, title));
}

// The lists are replaced only after the whole file was read, so a failure leaves them as they
// were. A bad label only warns, and reading still succeeds.
bool CWXPParameterDoc::ReadFile(const QByteArray& bytes, QString* errorText) {
  std::optional<WxpParameterFileContent> content = ReadWxpParameterFile(bytes, OpeningPath(), errorText);
  if (!content) return false;
  // A line without a proper label is kept as it is (nothing of the file is
  // dropped), but the user learns of it: the set commands need the labels.
  if (const qsizetype bad = FirstMalformedLabel(content->labels); bad >= 0) {
    // The index counts from 0 and the message from 1: index 4 is reported as 5, which is also its
    // grid row, as row 0 is the heading.
    platform::AfxMessageBox(
        platform::LoadResString(IDS_BAD_PARAMETER_LABEL).arg(bad + 1).arg(content->labels.at(bad)),
        platform::MB_ICONWARNING);
  }
  m_astrLabels = std::move(content->labels);
  m_astrValues = std::move(content->values);
  m_astrComments = std::move(content->comments);
  return true;
}

std::optional<QByteArray> CWXPParameterDoc::WriteFile(QString* errorText) {
  const auto* view = qobject_cast<const CWXPParameterView*>(GetFirstView());
  if (!view || !view->m_pGrid) {
    if (errorText) *errorText = platform::LoadResString(filetext::kNoEditor);
    return std::nullopt;
  }
  return WriteWxpParameterFile(view->LabelTexts(), view->ValueTexts(), view->CommentTexts(),
                               view->m_nParameterSets);
}

}  // namespace documents
