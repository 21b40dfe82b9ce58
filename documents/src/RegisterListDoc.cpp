/*
 * Chooses the program name as title for received registers, and notes a document's path before the
 * base class opens it, so reading can consult it.
 */
#include "documents/RegisterListDoc.h"

#include "shell/TavriloCommApp.h"

namespace documents {

QString TitleOfReceived(bool received, const QString& title) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app && received && !app->m_strProgramName.isEmpty() ? app->m_strProgramName : title;
}

bool CValueListDoc::OnOpenDocument(const QString& path) {
  m_openingPath = path;
  return platform::Document::OnOpenDocument(path);
}

}  // namespace documents
