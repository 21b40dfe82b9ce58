#include "documents/WxpEditorDoc.h"

#include "documents/CodeEditor.h"
#include "documents/WxpEditorMenus.h"
#include "documents/WxpEditorView.h"
#include "documents/WxpProgramFile.h"
#include "documents/WxpRun.h"
#include "platform/Codec.h"
#include "platform/FileErrorText.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/DocTemplate.h"
#include "shell/TavriloCommApp.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr unsigned IDS_SAVE_AS_CONFIRM = 10061;
constexpr unsigned IDS_TAKE_OVER_COMMENTS = 10062;
constexpr unsigned IDS_CANNOT_OPEN = 61701;  // "The file %1 cannot be opened.\n%2"
constexpr unsigned IDS_CANNOT_SAVE = 61702;
constexpr unsigned IDS_SAVE_AS_CAPTION = 61706;
constexpr unsigned IDS_NOT_A_PROGRAM_FILE = 63101;
constexpr const char* kExtension = ".mpr";
// Older program files are far smaller; a larger file is not one of them.
constexpr qint64 kMaxTakeOverFileSize = 64LL * 1024 * 1024;

CTavriloCommApp* app() { return CTavriloCommApp::instance(); }
bool getComment() { return app() && app()->m_bGetComment; }

void tellFailure(unsigned format, const QString& path, const QString& reason) {
  platform::AfxMessageBox(
      platform::LoadResString(format).arg(QFileInfo(path).absoluteFilePath(), reason),
      platform::MB_OK | platform::MB_ICONERROR);
}

}  // namespace

void CWXPEditorDoc::SetTitle(const QString& title) {
  // A handed-over program without a name keeps the default title.
  if (app() && app()->m_bProgramReceived && !app()->m_strProgramName.isEmpty()) {
    platform::Document::SetTitle(app()->m_strProgramName);
    return;
  }
  platform::Document::SetTitle(title);
}

platform::MenuDefinition CWXPEditorDoc::GetDefaultMenu() { return documents::WxpEditorMenu(); }

// The view reads the file itself. A NUL byte would end the text in the
// editor, and the next save would lose everything after it.
bool CWXPEditorDoc::ReadFile(const QByteArray& bytes, QString* errorText) {
  if (!bytes.contains('\0')) return true;
  *errorText = platform::LoadResString(IDS_NOT_A_PROGRAM_FILE);
  return false;
}

CWXPEditorView* CWXPEditorDoc::EditorView() const {
  return qobject_cast<CWXPEditorView*>(GetFirstView());
}

bool CWXPEditorDoc::DoSave(const QString& path) {
  if (!path.isEmpty() || !getComment()) return platform::Document::DoSave(path);
  const platform::DocTemplate* docTemplate = GetDocTemplate();
  const QString filter =
      docTemplate ? docTemplate->GetDocString(platform::DocTemplate::filterName) : QString();
  QString target = platform::userDialogs().saveFileName(
      GetFirstView(), platform::LoadResString(IDS_SAVE_AS_CAPTION), ProposedSavePath(), filter);
  if (target.isEmpty()) return false;
  if (QFileInfo(target).suffix().isEmpty()) target += kExtension;
  m_bSaveAs = true;
  if (!OnSaveDocument(target)) return false;
  RememberFolder(target);
  return true;
}

bool CWXPEditorDoc::OnSaveDocument(const QString& path) {
  CWXPEditorView* view = EditorView();
  if (!view) return false;  // the text lives in the view: there is nothing to write
  // While a run shows the program without comments there is no code to
  // merge old comments into: the full text is written as it is.
  if (getComment() && m_bSaveAs && QFileInfo::exists(path) && !view->Run().ShowsRunText()) {
    const QString text =
        QFileInfo(path).fileName() + platform::LoadResString(IDS_TAKE_OVER_COMMENTS);
    const int answer = platform::userDialogs().messageBox(
        view, text, platform::LoadResString(IDS_SAVE_AS_CONFIRM),
        platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
    if (answer == platform::IDCANCEL) return false;
    if (answer == platform::IDYES && !TakeOverComments(path)) return false;
  }
  QString error;
  if (!view->SaveFile(path, &error)) {
    tellFailure(IDS_CANNOT_SAVE, path, error);
    return false;
  }
  if (getComment()) SetPathName(path);
  return true;
}

bool CWXPEditorDoc::TakeOverComments(const QString& path) {
  QFile file(path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxTakeOverFileSize) {
    bytes = file.readAll();
  }
  if (!file.isOpen() || file.error() != QFileDevice::NoError || file.size() > kMaxTakeOverFileSize) {
    tellFailure(IDS_CANNOT_OPEN, path, platform::fileErrorText(path, platform::FileAccess::Read));
    return false;
  }
  m_bSaveAs = false;
  documents::CScintillaWnd* editor = EditorView()->m_wndEditor;
  QList<QByteArray> code;
  for (long line = 0; line < editor->GetLineCount(); ++line)
    code.append(platform::toCp1252(editor->GetLineWithoutComment(line)));
  const QByteArray merged =
      documents::MergeTakenOverComments(code, documents::CommentsToTakeOver(bytes));
  EditorView()->ReplaceTextKeepingMarkers(merged);
  return true;
}
