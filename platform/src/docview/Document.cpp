/*
 * Holds a document's path, title and modified flag and carries them through loading, saving and
 * closing. Every save runs through DoSave(), which settles the target name, and OnSaveDocument(),
 * which writes what WriteFile() returns; loading hands the bytes to ReadFile(). Views belong to
 * their frames, not to the document, but when the last one leaves, the template destroys the
 * document. Code that closes or removes views must therefore expect this object to be gone
 * afterwards.
 */
#include "platform/docview/Document.h"

#include "platform/AtomicFile.h"
#include "platform/FileDialogs.h"
#include "platform/FileErrorText.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/Application.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/View.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform {
namespace {

constexpr unsigned kAskToSave = 61700;
constexpr unsigned kCannotOpen = 61701;
constexpr unsigned kCannotSave = 61702;
constexpr unsigned kSaveAsCaption = 61706;
constexpr unsigned kUnreadable = 61707;

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

QWidget* dialogParent(const DocTemplate* docTemplate) {
  return docTemplate && docTemplate->application() ? docTemplate->application()->GetMainWnd()
                                                   : nullptr;
}

}  // namespace

Document::Document() { registerCommands(); }

Document::~Document() {
  // Views that still point here (a document destroyed with its template)
  // forget it, so their own destruction does not come back.
  for (View* view : m_views) view->m_document = nullptr;
}

void Document::registerCommands() {
  Commands().on(cmd::FileSave, [this] { DoFileSave(); });
  Commands().on(cmd::FileSaveAs, [this] { DoSave(QString()); });
  Commands().on(cmd::FileClose, [this] { OnFileClose(); });
}

void Document::SetTitle(const QString& title) {
  m_title = title;
  Q_EMIT titleChanged(m_title);
}

void Document::SetPathName(const QString& path, bool addToRecentFiles) {
  m_pathName = QFileInfo(path).absoluteFilePath();
  SetTitle(fileNameOf(m_pathName));
  if (addToRecentFiles && m_template && m_template->application()) {
    m_template->application()->AddToRecentFileList(m_pathName);
  }
}

// Only a real change is signalled; setting the same value again is silent.
void Document::SetModifiedFlag(bool modified) {
  if (m_modified == modified) return;
  m_modified = modified;
  Q_EMIT modifiedChanged(m_modified);
}

void Document::AddView(View* view) {
  if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
  // A view has one document at a time. If this was the old document's last view, leaving it may
  // destroy that document.
  if (view->m_document) view->m_document->RemoveView(view);
  m_views.push_back(view);
  view->m_document = this;
}

void Document::RemoveView(View* view) {
  const auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  view->m_document = nullptr;
  // m_closing holds this back while OnCloseDocument() deletes the frames; otherwise the last view
  // would destroy the document in the middle of that loop. Nothing may follow this call, since it
  // destroys the object.
  if (m_views.empty() && !m_closing && m_template) m_template->CloseDocument(this);
}

// A null sender updates every view. OnUpdate() must not add or remove views, because the loop
// walks m_views itself.
void Document::UpdateAllViews(View* sender, int hint) {
  for (View* view : m_views) {
    if (view != sender) view->OnUpdate(sender, hint);
  }
}

bool Document::OnNewDocument() {
  m_pathName.clear();
  SetModifiedFlag(false);
  return true;
}

bool Document::OnOpenDocument(const QString& path) {
  QFile file(path);
  QString error;
  bool ok = file.open(QIODevice::ReadOnly);
  if (!ok) {
    error = fileErrorText(path, FileAccess::Read);
  } else {
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after a read error, so the file's state is checked before
    // ReadFile() sees the bytes.
    ok = file.error() == QFileDevice::NoError && ReadFile(bytes, &error);
    // A read error sets no text, and ReadFile() may fail without giving one.
    if (ok == false && error.isEmpty()) error = LoadResString(kUnreadable);
  }
  if (!ok) {
    AfxMessageBox(LoadResString(kCannotOpen).arg(QFileInfo(path).absoluteFilePath(), error),
                  MB_OK | MB_ICONERROR);
    return false;
  }
  SetModifiedFlag(false);
  return true;
}

bool Document::OnSaveDocument(const QString& path) {
  QString error;
  // The contents are complete before the file is touched: if WriteFile() fails, the file on disk
  // stays as it was.
  const std::optional<QByteArray> bytes = WriteFile(&error);
  if (!bytes || !saveFileAtomically(path, *bytes, &error)) {
    AfxMessageBox(LoadResString(kCannotSave).arg(QFileInfo(path).absoluteFilePath(), error),
                  MB_OK | MB_ICONERROR);
    return false;
  }
  SetModifiedFlag(false);
  return true;
}

void Document::OnCloseDocument() {
  m_closing = true;
  // Deleting a frame deletes its view, which detaches itself from here.
  const std::vector<View*> views = m_views;
  // Walks the copy, because each deletion takes an entry out of m_views.
  for (View* view : views) delete view->GetParentFrame();
  m_closing = false;
  // With a template this destroys the document; without one it lives on with no views.
  if (m_template) m_template->CloseDocument(this);
}

// True means the document may close. Yes counts only if the save succeeds, so cancelling the file
// dialog keeps it open too; No drops the changes.
bool Document::SaveModified() {
  if (!IsModified()) return true;
  const QString name = m_pathName.isEmpty() ? m_title : fileNameOf(m_pathName);
  switch (AfxMessageBox(LoadResString(kAskToSave).arg(name), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return DoFileSave();
    case IDNO: return true;
    default: return false;
  }
}

// With views in two frames, closing the first asks nothing; closing the second asks to save.
bool Document::CanCloseFrame(MdiChildFrame* frame) {
  for (View* view : m_views) {
    if (view->GetParentFrame() != frame) return true;  // another frame stays open
  }
  return SaveModified();
}

MenuDefinition Document::GetDefaultMenu() { return {}; }

bool Document::DoFileSave() {
  if (m_pathName.isEmpty()) return DoSave(QString());
  return DoSave(m_pathName);
}

// An empty path asks the user for a name; a cancelled dialog returns false with nothing written.
bool Document::DoSave(const QString& path) {
  QString target = path;
  if (target.isEmpty()) {
    const QString filter = m_template ? m_template->GetDocString(DocTemplate::filterName) : QString();
    const QString ext = m_template ? m_template->GetDocString(DocTemplate::filterExt) : QString();
    target = userDialogs().saveFileName(dialogParent(m_template), LoadResString(kSaveAsCaption),
                                        ProposedSavePath(), filter);
    if (target.isEmpty()) return false;
    // With the extension ".txt", "report" becomes "report.txt", while "report.dat" keeps its own
    // suffix.
    if (QFileInfo(target).suffix().isEmpty() && !ext.isEmpty()) target += ext;
  }
  if (!OnSaveDocument(target)) return false;
  RememberFolder(target);
  // SetPathName() also updates the recent files. An unchanged path needs only that part, without a
  // new title signal.
  if (target != m_pathName) SetPathName(target);
  else if (m_template && m_template->application()) m_template->application()->AddToRecentFileList(m_pathName);
  return true;
}

// An untitled document "Doc1" with the extension ".txt" is proposed as "Doc1.txt" in the start
// folder.
QString Document::ProposedSavePath() const {
  if (!m_pathName.isEmpty()) return m_pathName;
  const QString ext = m_template ? m_template->GetDocString(DocTemplate::filterExt) : QString();
  return QDir(StartFolder(ext)).filePath(m_title + ext);
}

void Document::RememberFolder(const QString& path) const {
  // Unqualified, the name would find this member, which hides the free function.
  platform::RememberFolder(m_template ? m_template->GetDocString(DocTemplate::filterExt) : QString(), path);
}

// This can destroy the document while its own command is running, which works because
// CommandMap::execute() runs a copy of the handler.
void Document::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

bool Document::ReadFile(const QByteArray& bytes, QString* errorText) {
  (void)bytes;
  (void)errorText;
  return true;
}

std::optional<QByteArray> Document::WriteFile(QString* errorText) {
  (void)errorText;
  // Empty but present: OnSaveDocument() takes it as success and writes an empty file. Failure
  // would be std::nullopt.
  return QByteArray();
}

}  // namespace platform
