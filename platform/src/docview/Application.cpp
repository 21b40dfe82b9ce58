/*
 * Keeps the document templates, the recent-file list and the main window, and turns a path into an
 * open document. The Open dialog, the recent-file commands and files dropped on the main window
 * end in OpenDocumentFile(), which looks among the open documents first and then has the first
 * matching template load the file. Templates are consulted in the order they were added, for
 * matching and for the dialog's filters alike. SaveAllModified() is what the main window asks
 * before it closes.
 */
#include "platform/docview/Application.h"

#include "platform/InputFields.h"
#include "platform/FileDialogs.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/View.h"

#include <QFileInfo>

namespace platform {
namespace {

constexpr unsigned kUnknownType = 61703;
constexpr unsigned kAllFiles = 61704;
constexpr unsigned kOpenCaption = 61705;
constexpr unsigned kAllKnownFiles = 61708;
constexpr int kRecentCommands = 16;

}  // namespace

Application::Application() : m_recentFiles(std::make_unique<RecentFileList>(0)) {
  registerCommands();
  SelectTextOfFirstFocus(this);
  WheelOnlyToFocusedControls(this);
}

// The last view to leave a document makes it call CloseDocument() on its template, so the
// templates too must outlive the main window.
Application::~Application() {
  // Frames and views go first, while their documents still exist.
  m_mainWnd.reset();
  m_templates.clear();
}

void Application::registerCommands() {
  Commands().on(cmd::FileOpen, [this] { OnFileOpen(); });
  Commands().on(cmd::AppExit, [this] {
    if (m_mainWnd) m_mainWnd->close();
  });
  // Both ends of the range count: 16 commands run from FileMruFirst to FileMruFirst + 15.
  const int lastRecent = cmd::FileMruFirst + kRecentCommands - 1;
  Commands().onRange(cmd::FileMruFirst, lastRecent,
                     [this](int id) { openRecentFile(id - cmd::FileMruFirst); });
  // With three files in the list, indexes 0 to 2 are enabled and 3 to 15 are greyed.
  Commands().onUpdateRange(cmd::FileMruFirst, lastRecent, [this](CmdUI& ui) {
    ui.Enable(ui.id() - cmd::FileMruFirst < m_recentFiles->files().size());
  });
}

// The constructor's list of size 0 serves until this call, so m_recentFiles is never null.
void Application::LoadStdProfileSettings(int recentFiles) {
  m_recentFiles = std::make_unique<RecentFileList>(recentFiles);
  m_recentFiles->ReadList();
  Q_EMIT recentFilesChanged();
}

void Application::AddToRecentFileList(const QString& path) {
  m_recentFiles->Add(path);
  Q_EMIT recentFilesChanged();
}

DocTemplate* Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
  docTemplate->setApplication(this);
  m_templates.push_back(std::move(docTemplate));
  return m_templates.back().get();
}

DocTemplate* Application::FindTemplate(unsigned resourceId) const {
  for (const auto& docTemplate : m_templates) {
    if (docTemplate->GetResourceId() == resourceId) return docTemplate.get();
  }
  return nullptr;
}

DocTemplate* Application::TemplateForFile(const QString& path) const {
  for (const auto& docTemplate : m_templates) {
    if (docTemplate->MatchesFile(path)) return docTemplate.get();
  }
  return nullptr;
}

// A snapshot of pointers the templates own: one goes stale as soon as its document closes.
std::vector<Document*> Application::Documents() const {
  std::vector<Document*> out;
  for (const auto& docTemplate : m_templates) {
    for (Document* document : docTemplate->GetDocuments()) out.push_back(document);
  }
  return out;
}

Document* Application::OpenDocumentFile(const QString& path) {
  // Documents store absolute paths (see Document::SetPathName()), so a relative one would miss a
  // document already open.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  for (Document* document : Documents()) {
    if (document->GetPathName() != absolute) continue;
    if (View* view = document->GetFirstView(); view && m_mainWnd) {
      m_mainWnd->ActivateChild(view->GetParentFrame());
    }
    return document;
  }
  DocTemplate* docTemplate = TemplateForFile(absolute);
  if (!docTemplate) {
    AfxMessageBox(LoadResString(kUnknownType).arg(absolute), MB_OK | MB_ICONERROR);
    return nullptr;
  }
  return docTemplate->OpenDocumentFile(absolute);
}

// Stops at the first document that refuses, by Cancel or a failed save; those saved before it stay
// saved.
bool Application::SaveAllModified() {
  for (Document* document : Documents()) {
    if (!document->SaveModified()) return false;
  }
  return true;
}

MdiFrame* Application::SetMainWnd(std::unique_ptr<MdiFrame> frame) {
  m_mainWnd = std::move(frame);
  return m_mainWnd.get();
}

QString Application::openFilter() const {
  QStringList filters;
  QStringList patterns;
  for (const auto& docTemplate : m_templates) {
    const QString filter = docTemplate->GetDocString(DocTemplate::filterName);
    const QString ext = docTemplate->GetDocString(DocTemplate::filterExt);
    // A template without a filter name or extension can still open files, but the dialog does not
    // list it.
    if (filter.isEmpty() || ext.isEmpty()) continue;
    filters << filter;
    patterns << QLatin1Char('*') + ext;
  }
  // Extensions .abc and .xyz give a first entry ending in "(*.abc *.xyz)". With a single pattern
  // that entry would only repeat the template's own.
  if (patterns.size() > 1) {
    filters.prepend(LoadResString(kAllKnownFiles) + QStringLiteral(" (") +
                    patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  filters << LoadResString(kAllFiles);
  return filters.join(QStringLiteral(";;"));
}

void Application::OnFileOpen() {
  // Starts in the folder of the file last opened or saved.
  const QString path =
      userDialogs().openFileName(m_mainWnd.get(), LoadResString(kOpenCaption), StartFolder(QString()), openFilter());
  if (!path.isEmpty()) OpenDocumentFile(path);
}

void Application::openRecentFile(int index) {
  const QStringList& files = m_recentFiles->files();
  if (index < 0 || index >= files.size()) return;
  // A file that cannot be opened any more leaves the list.
  if (!OpenDocumentFile(files[index])) {
    // A failed load never reaches SetPathName(), so the list has not been reordered and index
    // still means the same entry.
    m_recentFiles->Remove(index);
    Q_EMIT recentFilesChanged();
  }
}

}  // namespace platform
