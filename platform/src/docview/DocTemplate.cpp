/*
 * Owns the open documents of one type and builds the document, view and frame that belong
 * together. OpenDocumentFile() takes ownership of a new document, gives it a window and only then
 * loads or initialises it. Documents leave through CloseDocument(), which destroys them.
 */
#include "platform/docview/DocTemplate.h"

#include "platform/StringTable.h"
#include "platform/docview/Application.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/View.h"

#include <QFileInfo>

#include <algorithm>

namespace platform {

DocTemplate::DocTemplate(unsigned resourceId, DocumentFactory makeDocument, FrameFactory makeFrame,
                         ViewFactory makeView)
    : m_resourceId(resourceId),
      m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)),
      m_makeView(std::move(makeView)) {}

DocTemplate::~DocTemplate() = default;

// Fields are separated by newlines: "a\nb" gives "b" for index 1 and an empty string for index 2.
QString DocTemplate::GetDocString(DocStringIndex index) const {
  const QStringList fields = LoadResString(m_resourceId).split(QLatin1Char('\n'));
  return index < fields.size() ? fields[index] : QString();
}

// For the extension ".txt", "A.TXT" matches, but a path that is just ".txt" does not.
bool DocTemplate::MatchesFile(const QString& path) const {
  const QString ext = GetDocString(filterExt);
  return !ext.isEmpty() && path.endsWith(ext, Qt::CaseInsensitive) &&
         path.size() > ext.size();
}

void DocTemplate::SetFactories(DocumentFactory makeDocument, ViewFactory makeView) {
  m_makeDocument = std::move(makeDocument);
  m_makeView = std::move(makeView);
}

std::vector<Document*> DocTemplate::GetDocuments() const {
  std::vector<Document*> out;
  for (const auto& document : m_documents) out.push_back(document.get());
  return out;
}

Document* DocTemplate::adopt(std::unique_ptr<Document> document) {
  document->setTemplate(this);
  m_documents.push_back(std::move(document));
  return m_documents.back().get();
}

void DocTemplate::CloseDocument(Document* document) {
  const auto it = std::find_if(m_documents.begin(), m_documents.end(),
                               [document](const auto& owned) { return owned.get() == document; });
  if (it == m_documents.end()) return;
  // Moved out first, so that the destructor runs at the end of the function, when the list no
  // longer holds the document.
  std::unique_ptr<Document> closing = std::move(*it);
  m_documents.erase(it);
}

QString DocTemplate::nextUntitledTitle() {
  return GetDocString(docName) + QString::number(++m_untitledCount);
}

// On false no view has been attached, so the caller can drop the document through CloseDocument()
// alone.
bool DocTemplate::createFrame(Document* document) {
  MdiFrame* mainWnd = m_app ? m_app->GetMainWnd() : nullptr;
  if (!mainWnd || !m_makeView) return false;
  View* view = m_makeView();
  if (!view) return false;
  MdiChildFrame* frame = m_makeFrame ? m_makeFrame() : new MdiChildFrame;
  // Must come before SetView(), where the frame asks the view for its document to follow its
  // title.
  document->AddView(view);
  frame->SetView(view);
  mainWnd->AddChild(frame);
  return true;
}

Document* DocTemplate::OpenDocumentFile(const QString& path) {
  Document* document = adopt(m_makeDocument ? m_makeDocument() : std::make_unique<Document>());
  if (!createFrame(document)) {
    CloseDocument(document);
    return nullptr;
  }
  // A new document has its title before OnNewDocument() runs; a loaded one gets it from
  // SetPathName() after success.
  const bool ready = path.isEmpty() ? (document->SetTitle(nextUntitledTitle()),
                                       document->OnNewDocument())
                                    : document->OnOpenDocument(path);
  if (!ready) {
    // The window exists by now: this deletes the frame and then the document, which must not be
    // used afterwards.
    document->OnCloseDocument();
    return nullptr;
  }
  if (!path.isEmpty()) {
    document->SetPathName(path);
    document->RememberFolder(path);
  }
  for (View* view : document->GetViews()) view->OnInitialUpdate();
  if (View* view = document->GetFirstView()) {
    MdiChildFrame* frame = view->GetParentFrame();
    frame->OnUpdateFrameTitle();
    // m_app needs no check here: createFrame() succeeds only with an application and a main
    // window.
    m_app->GetMainWnd()->PlaceNewChild(frame);
    m_app->GetMainWnd()->ActivateChild(frame);
  }
  return document;
}

}  // namespace platform
