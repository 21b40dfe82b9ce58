#pragma once
// A document: the data of one file, its path, its title and whether it has
// unsaved changes. Views show it; it lives while it has views. Reading and
// writing the file's bytes is the concrete document's part; saving always
// goes through an atomic replace, so a failed save never harms the old file.

#include "platform/docview/Commands.h"
#include "platform/docview/Menus.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

class DocTemplate;
class MdiChildFrame;
class View;

class Document : public QObject, public CommandTarget {
  Q_OBJECT
 public:
  Document();
  ~Document() override;

  const QString& GetTitle() const { return m_title; }
  virtual void SetTitle(const QString& title);
  const QString& GetPathName() const { return m_pathName; }
  // Takes the path, titles the document with its file name and, when asked,
  // puts it at the top of the recent-file list.
  virtual void SetPathName(const QString& path, bool addToRecentFiles = true);

  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true);

  DocTemplate* GetDocTemplate() const { return m_template; }
  const std::vector<View*>& GetViews() const { return m_views; }
  View* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
  void AddView(View* view);
  // Detaches a view; the last view's departure closes the document, which
  // then no longer exists when this returns.
  void RemoveView(View* view);
  void UpdateAllViews(View* sender, int hint = 0);

  // A new, empty document (File New).
  virtual bool OnNewDocument();
  // Reads the file; on failure tells the user and returns false.
  virtual bool OnOpenDocument(const QString& path);
  // Writes the file atomically; on failure tells the user and returns false.
  virtual bool OnSaveDocument(const QString& path);
  // Closes every frame of the document and with them the document itself.
  virtual void OnCloseDocument();

  // Asks to save unsaved changes. False when the user cancelled or the save
  // failed: the caller must not close the document.
  virtual bool SaveModified();
  // Whether the frame may close: the last frame of a document asks to save.
  virtual bool CanCloseFrame(MdiChildFrame* frame);

  // The menu while a view of this document is active; an empty definition
  // means the template's menu.
  virtual MenuDefinition GetDefaultMenu();
  // The item-picture layout of that menu (see the shell's menu pictures);
  // -1 for a menu without pictures.
  virtual int GetMenuBitmapLayout() const { return -1; }

  // File Save: to the known path, or through Save As when there is none.
  bool DoFileSave();
  // Saves to path, or asks for one when path is empty; the document takes
  // the new path when the save succeeds.
  virtual bool DoSave(const QString& path);
  // File Close: asks to save, then closes.
  void OnFileClose();
  // The path a save dialog proposes: the document's path, or its title with
  // the type's extension in the folder last used for this type.
  QString ProposedSavePath() const;
  // Keeps the folder of path as the one last used for this type.
  void RememberFolder(const QString& path) const;

 Q_SIGNALS:
  void titleChanged(const QString& title);
  void modifiedChanged(bool modified);

 protected:
  // The document's content from a file's bytes; false with errorText set
  // when the bytes are not a valid file of this kind.
  virtual bool ReadFile(const QByteArray& bytes, QString* errorText);
  // The file's bytes; std::nullopt with errorText set when the content
  // cannot be written.
  virtual std::optional<QByteArray> WriteFile(QString* errorText);

 private:
  friend class DocTemplate;
  void setTemplate(DocTemplate* docTemplate) { m_template = docTemplate; }
  void registerCommands();

  QString m_title;
  QString m_pathName;
  bool m_modified = false;
  bool m_closing = false;
  DocTemplate* m_template = nullptr;
  std::vector<View*> m_views;
};

}  // namespace platform
