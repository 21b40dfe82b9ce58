#pragma once
// The editor of a WXP program: a label box over the code editor. The view
// sets the editor up from the user's settings, reads the ".mpr" file or
// takes a received program, keeps the document's modified state at the
// editor's save point, and adds the typing aids of the WXP language
// (indentation, brace matching, label completion), the label jump, line
// commenting, indenting, bookmarks, the view settings, the find window and
// printing. The run and debug functions build on it.
//
// The class name is what the shell and the engines look for on the active
// view (metaObject()->className() == "CWXPEditorView"), so it stays in the
// global namespace.

#include "documents/WxpEditorText.h"
#include "documents/WxpFindDlg.h"
#include "documents/WxpRun.h"
#include "link/JobReplyReceiver.h"
#include "platform/docview/View.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class QComboBox;
class QPainter;
class QPrinter;
class CWXPEditorDoc;

namespace documents {
class AppRunServices;
class CScintillaWnd;
class CVarWatch;
}  // namespace documents

namespace platform {
class MdiChildFrame;
class MdiFrame;
}  // namespace platform

class CWXPEditorView : public platform::View, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  static constexpr int kEditorId = 132;
  static constexpr int kLabelBoxId = 999;
  static constexpr int kContextMenuId = 166;
  static constexpr int kFrameWidth = 850;

  CWXPEditorView();
  ~CWXPEditorView() override;

  void OnInitialUpdate() override;

  // --- file (".mpr") -----------------------------------------------------
  // Writes text and sections atomically; the document is not modified after
  // a success. errorText receives the reason of a failure.
  bool SaveFile(const QString& path, QString* errorText = nullptr);
  // Sets the breakpoint and bookmark markers the tail lists (lines outside
  // the text are ignored, a line listed twice is marked once).
  void ReadSections(const QByteArray& tail);
  // Replaces the whole text; the breakpoint and bookmark markers stay on
  // their line numbers (as far as the new text reaches).
  void ReplaceTextKeepingMarkers(const QByteArray& text);
  // The lines carrying a breakpoint or a bookmark marker, ascending.
  QList<int> MarkedLines(int marker) const;

  // --- for the engines and the wizards -------------------------------------
  // The text without "//" comments and trailing blanks, CR LF line ends,
  // as many lines as the editor.
  QString GetProgramText() const;
  // Inserts 8-bit program text at the caret; the caret ends after it.
  void AddText(const QByteArray& text);

  // --- commands ------------------------------------------------------------
  void OnSelectAll();
  void OnIndent();
  void OnOutdent();
  void OnCommentSelection();
  void OnUncommentSelection();
  void OnToggleBookmark();
  void OnNextBookmark();
  void OnPrevBookmark();
  void OnRemoveBookmarks();
  void OnFont();
  void OnIndentGuides();
  void OnWhitespace();
  void OnFind();
  void OnFindReplace(const WxpFindRequest& request);
  void OnFilePrint();
  void OnFilePrintPreview();
  // Function-block wizards: OK inserts their text at the caret.
  void OnFbPositioning();
  void OnFbHoming();
  void OnFbParameter();
  void OnFbRegister();
  void OnFbInterpolation();
  void OnFbInputs();

  // --- running the program on the controller ---------------------------------
  // UM_COMTHREAD_JOB: the run's replies, also "WXP_AUSF_START_PROG_SEND"
  // from the transfer engine.
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  // Stop (also called by the engine when the program-name question is
  // cancelled).
  void OnExecStop();
  // UM_FRAME_CLOSING: a run of this editor stops before the save question.
  void OnFrameClosing();
  void OnVariables();
  // A mouse rest on a word while a program runs asks its value.
  void RequestDwellValue(const QString& word, long position);
  documents::WxpRunChain& Run() { return *m_run; }

  // --- label box -----------------------------------------------------------
  void OnLabelDropDown();
  void OnLabelSelChange(int index);

  // --- printing --------------------------------------------------------------
  // Prints pages from..to (1-based, 0 = to the last) of the text or of the
  // selection; returns the number of pages printed. Page starts count from
  // the start of what is printed.
  int PrintTo(QPrinter& printer, bool selectionOnly, int fromPage = 0, int toPage = 0);
  // The text a print job formats: all of it, or the selected characters.
  QByteArray PrintedText(bool selectionOnly) const;
  // Finds the start of `page` without drawing; false when the text ends
  // before it.
  bool PaginateTo(QPainter& painter, const QRect& pageRect, int page, long end);
  // Prints one page into pageRect; returns the position after its last
  // character. With draw off it only measures.
  long PrintPage(QPainter& painter, const QRect& pageRect, int page, long start, long end,
                 bool draw = true);

  documents::CScintillaWnd* m_wndEditor = nullptr;  // child, id 132
  QComboBox* m_wndLabels = nullptr;                 // child, id 999
  int m_nLabelSel = 0;
  QList<long> m_anPageStart;
  QStringList m_astrAutoComplete;
  QPointer<CWXPFindDialog> m_pFindDialog;
  long m_nSearchPos = 0;
  QString m_strLastFind;
  platform::MdiFrame* m_pMainFrame = nullptr;
  QPointer<platform::MdiChildFrame> m_pOwnFrame;
  QList<int> m_anBookmarks;  // follows the bookmark markers
  long m_nBracePos = -1;
  bool m_bBraceTyped = false;
  unsigned char m_nWizardPage = 0;
  QPointer<documents::CVarWatch> m_pVarWatch;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void RegisterCommands();
  void LayoutChildren();
  void ApplySettings();
  void LoadText();
  void ConnectEditor();
  CWXPEditorDoc* Document() const;
  void SetModified(bool modified);
  bool IsOwnWidget(const QObject* object) const;
  bool HandleKey(QKeyEvent* event);

  void OnCharAdded(int character);
  void OnUpdateUi();
  void OnMarginClick(int position, int modifiers, int margin);
  void OnModifyAttemptReadOnly();
  void IndentNewLine();
  void OutdentClosingBrace(long position);
  void ShowLabelCompletion(long position);
  QList<QByteArray> Labels() const;

  void SyncBookmarks();
  void GoToBookmark(bool forward);
  void IndentLines(unsigned int message);
  documents::LineRange SelectedLines() const;
  long SendEditor(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
  QByteArray LineBytes(long line) const;
  void ReplaceSelectionBy(const QString& text);
  void ShowEndOfFile();
  void ReplaceAll(const WxpFindRequest& request);
  // The text is read-only (a program runs from it): nothing is replaced.
  bool TextReadOnly() const;
  // The run made the text read-only or writable again: the find window
  // offers replacing only while the text can take it.
  void OnTextReadOnly(bool readOnly);
  std::unique_ptr<documents::CScintillaWnd> PrintCopy(const QByteArray& text) const;

  void RegisterRunCommands();
  void OnDwellStart(int position);

  documents::CScintillaWnd* m_pPrintSource = nullptr;  // the editor, or a selection's copy
  // The run and debug chain over the editor (m_strRunText, m_anBreakpoints,
  // m_bHaltShown, m_nErrorLine, m_bErrorSeen, the dwell word and position
  // and m_bShowHex are its members).
  class RunEditor;
  std::unique_ptr<RunEditor> m_runEditor;
  std::unique_ptr<documents::AppRunServices> m_runServices;
  std::unique_ptr<documents::WxpRunChain> m_run;
};
