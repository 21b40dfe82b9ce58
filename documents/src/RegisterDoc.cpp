/*
 * Moves a register list between its file, the document and the view's grid. Opening fills the
 * value and comment lists, which the view copies into its grid; saving reads the texts back from
 * that grid. SaveAs flags its save, OnSaveDocument uses the flag to ask about the comments of an
 * existing target, and WriteFile picks up the answer through m_keptComments. The row offset and
 * the flag for received registers are shared through the application object.
 */
#include "documents/RegisterDoc.h"

#include "documents/ParameterFiles.h"
#include "documents/RegisterFiles.h"
#include "documents/RegisterView.h"

#include "platform/FileErrorText.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/Application.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/MdiFrame.h"
#include "shell/TavriloCommApp.h"

#include <QFile>
#include <QFileInfo>

namespace documents {
namespace {

constexpr unsigned kCannotOpen = 61701;     // the layer's "cannot open %1: %2"
constexpr unsigned kSaveAsCaption = 61706;  // the layer's Save As caption
const QString kExtension = QStringLiteral(".are");

CTavriloCommApp* app() { return CTavriloCommApp::instance(); }

}  // namespace

CRegisterDoc::CRegisterDoc() {
  Commands().on(platform::cmd::FileSaveAs, [this] { SaveAs(); });
  Commands().on(platform::cmd::FileSave, [this] {
    if (GetPathName().isEmpty())
      SaveAs();
    else
      DoFileSave();
  });
}

void CRegisterDoc::SetTitle(const QString& title) {
  platform::Document::SetTitle(TitleOfReceived(app() && app()->m_bRegistersReceived, title));
}

// The members change after parsing has succeeded, so a bad file leaves them as they were. A start
// number of 5 is stored as offset 4, and row 1 then shows 1 + 4 = 5; without a start block the
// offset is 0.
bool CRegisterDoc::ReadFile(const QByteArray& bytes, QString* errorText) {
  std::optional<RegisterFileContent> content = ReadRegisterFile(bytes, OpeningPath(), errorText);
  if (!content) return false;
  m_astrValues = std::move(content->values);
  m_astrComments = std::move(content->comments);
  // The offset belongs to the application: every register grid numbers its
  // rows with it from now on.
  if (app()) app()->m_nFirstRegister = content->firstRegister ? *content->firstRegister - 1 : 0;
  return true;
}

bool CRegisterDoc::SaveAs() {
  if (!app() || !app()->m_bGetComment) return DoSave(QString());
  QWidget* parent = app()->GetMainWnd();
  QString target = platform::userDialogs().saveFileName(parent, platform::LoadResString(kSaveAsCaption), ProposedSavePath(),
                                                        QStringLiteral("Register Dateien (*.are)"));
  if (target.isEmpty()) return false;
  // A name typed without a suffix, such as "list", becomes "list.are"; "list.txt" keeps its own.
  if (QFileInfo(target).suffix().isEmpty()) target += kExtension;
  m_bSaveAs = true;
  return DoSave(target);
}

bool CRegisterDoc::OnSaveDocument(const QString& path) {
  m_keptComments.reset();
  if (app() && app()->m_bGetComment && m_bSaveAs && QFileInfo::exists(path)) {
    const QString text = QFileInfo(path).fileName() + platform::LoadResString(IDS_TAKE_OVER_COMMENT);
    const int answer = platform::userDialogs().messageBox(GetFirstView(), text,
                                                          platform::LoadResString(IDS_CONFIRM_SAVE_AS),
                                                          platform::MB_ICONWARNING | platform::MB_YESNOCANCEL);
    // Cancel saves nothing and says so: the document stays modified.
    if (answer == platform::IDCANCEL) return false;
    if (answer == platform::IDYES) {
      // The target's comments must be read now, because the save below replaces that file. If they
      // cannot be read, the save is given up rather than losing them.
      QFile file(path);
      QString error;
      std::optional<RegisterFileContent> old;
      if (file.open(QIODevice::ReadOnly)) {
        old = ReadRegisterFile(file.readAll(), path, &error);
      } else {
        error = platform::fileErrorText(path, platform::FileAccess::Read);
      }
      if (!old) {
        platform::AfxMessageBox(platform::LoadResString(kCannotOpen).arg(QFileInfo(path).absoluteFilePath(), error),
                                platform::MB_OK | platform::MB_ICONERROR);
        return false;
      }
      m_keptComments = old->comments;
    }
    m_bSaveAs = false;
  }
  const bool saved = platform::Document::OnSaveDocument(path);
  m_keptComments.reset();
  return saved;
}

std::optional<QByteArray> CRegisterDoc::WriteFile(QString* errorText) {
  auto* view = qobject_cast<CRegisterView*>(GetFirstView());
  if (!view || !view->m_pGrid) {
    if (errorText) *errorText = platform::LoadResString(filetext::kNoEditor);
    return std::nullopt;
  }
  QByteArray commentPart;
  // Kept comment lines go back as they were read, not rebuilt from the grid. Comments for rows
  // beyond the grid, which ShowComments skips, therefore survive in the file.
  if (m_keptComments) {
    view->ShowComments(CommentsByRow(*m_keptComments));
    commentPart = JoinCommentLines(*m_keptComments);
  } else {
    commentPart = WriteCommentBlocks(view->ColumnTexts(2));
  }
  view->m_pGrid->Refresh();
  // The first register's number is taken from the text of the row header, so it is saved as the
  // grid shows it.
  return WriteRegisterFile(view->ColumnTexts(1), commentPart, view->m_pGrid->GetItemText(1, 0));
}

}  // namespace documents
