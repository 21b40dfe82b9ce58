#pragma once
// A document template: one kind of document with the classes that make its
// document, view and frame, its menu, and its strings. The strings are one
// string-table text (id = the template's resource id) whose fields are
// separated by line feeds: window title, document name, new-file name,
// filter name, filter extension, file type id, file type name.

#include "platform/docview/Menus.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Application;
class Document;
class MdiChildFrame;
class View;

class DocTemplate {
 public:
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
  };

  using DocumentFactory = std::function<std::unique_ptr<Document>()>;
  // A view, or nullptr when the view cannot be made (the factory tells the
  // user why); nothing opens then.
  using ViewFactory = std::function<View*()>;
  using FrameFactory = std::function<MdiChildFrame*()>;

  DocTemplate(unsigned resourceId, DocumentFactory makeDocument, FrameFactory makeFrame,
              ViewFactory makeView);
  ~DocTemplate();
  DocTemplate(const DocTemplate&) = delete;
  DocTemplate& operator=(const DocTemplate&) = delete;

  unsigned GetResourceId() const { return m_resourceId; }
  // One field of the template's string in the current language.
  QString GetDocString(DocStringIndex index) const;
  // Whether the path's extension is this template's (case-insensitive).
  bool MatchesFile(const QString& path) const;

  void SetMenu(MenuDefinition menu) { m_menu = std::move(menu); }
  const MenuDefinition& GetMenu() const { return m_menu; }
  void SetFactories(DocumentFactory makeDocument, ViewFactory makeView);

  // A new untitled document (empty path) or the document of a file, in a
  // new frame of the main window. nullptr when it could not be made or read.
  Document* OpenDocumentFile(const QString& path);

  std::vector<Document*> GetDocuments() const;
  Application* application() const { return m_app; }

 private:
  friend class Application;
  friend class Document;
  void setApplication(Application* app) { m_app = app; }
  // Called by a document whose last view has gone.
  void CloseDocument(Document* document);
  Document* adopt(std::unique_ptr<Document> document);
  bool createFrame(Document* document);
  QString nextUntitledTitle();

  unsigned m_resourceId;
  DocumentFactory m_makeDocument;
  FrameFactory m_makeFrame;
  ViewFactory m_makeView;
  MenuDefinition m_menu;
  Application* m_app = nullptr;
  std::vector<std::unique_ptr<Document>> m_documents;
  int m_untitledCount = 0;
};

}  // namespace platform
