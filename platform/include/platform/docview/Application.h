#pragma once
// The application object of the document/view layer: the document templates,
// the recent-file list and the main window. It handles File Open, the recent
// files and Exit; concrete applications add their own commands and start-up.

#include "platform/docview/Commands.h"
#include "platform/docview/RecentFileList.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {

class DocTemplate;
class Document;
class MdiFrame;

class Application : public QObject, public CommandTarget {
  Q_OBJECT
 public:
  Application();
  ~Application() override;

  // The start-up of the concrete application; false ends the program.
  virtual bool InitInstance() { return true; }

  // Reads the recent-file list of the settings store.
  void LoadStdProfileSettings(int recentFiles = RecentFileList::kMaxSize);
  RecentFileList& RecentFiles() { return *m_recentFiles; }
  void AddToRecentFileList(const QString& path);

  DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
  const std::vector<std::unique_ptr<DocTemplate>>& DocTemplates() const { return m_templates; }
  DocTemplate* FindTemplate(unsigned resourceId) const;
  // The template whose extension the file has, or nullptr.
  DocTemplate* TemplateForFile(const QString& path) const;
  std::vector<Document*> Documents() const;

  // Opens a file as a document of the type its extension names; a file that
  // is open already is activated instead. Tells the user when the type is
  // unknown or the file cannot be read.
  Document* OpenDocumentFile(const QString& path);
  // Asks every modified document to save; false when the user cancelled.
  bool SaveAllModified();

  MdiFrame* GetMainWnd() const { return m_mainWnd.get(); }
  // Takes the main window; it is destroyed before the documents and
  // templates.
  MdiFrame* SetMainWnd(std::unique_ptr<MdiFrame> frame);

  // File Open: asks for a file of any registered type.
  void OnFileOpen();

 Q_SIGNALS:
  void recentFilesChanged();

 private:
  void registerCommands();
  void openRecentFile(int index);
  QString openFilter() const;

  std::vector<std::unique_ptr<DocTemplate>> m_templates;
  std::unique_ptr<RecentFileList> m_recentFiles;
  std::unique_ptr<MdiFrame> m_mainWnd;
};

}  // namespace platform
