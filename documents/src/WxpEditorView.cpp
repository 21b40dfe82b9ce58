/*
 * Shows one program in a Scintilla editor below a box of its labels, and carries out the editing,
 * searching, printing and file commands on it. Keys and clicks pass the application-wide event
 * filter first; what the editor then does comes back as notifications that drive indentation,
 * brace matching and the modified flag. Positions are byte offsets, so text is turned into
 * Windows-1252 before it is measured. The editor's markers are the truth about breakpoints and
 * bookmarks, and m_anBookmarks is a snapshot to be refreshed before use. While a program runs,
 * m_run decides which text a save writes.
 */
#include "documents/WxpEditorView.h"

#include "EditorWidgets.h"
#include "WxpEditorRunEditor.h"
#include "documents/RunServices.h"
#include "documents/CodeEditor.h"
#include "documents/ProgramMenus.h"
#include "documents/WxpEditorDoc.h"
#include "documents/WxpEditorMenus.h"
#include "documents/WxpEditorText.h"
#include "documents/WxpProgramFile.h"
#include "platform/AtomicFile.h"
#include "platform/Codec.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "shell/ChildFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <climits>

using namespace documents;
using Sci = QsciScintillaBase;

namespace {

constexpr unsigned IDS_END_OF_FILE = 10045;
constexpr unsigned IDS_OCCURRENCES_REPLACED = 10059;
constexpr unsigned IDS_PRINT_HEADER = 10800;
constexpr unsigned IDS_PRINT_FOOTER = 10801;
constexpr unsigned IDS_NO_CHANGES_DURING_RUN = 10802;
constexpr unsigned IDS_EDIT_CODE = 10803;

constexpr int kSymbolMargin = 1;
constexpr int kLabelListHeight = 205;
constexpr int kCtrlModifier = 2;  // SCMOD_CTRL
// Also handed to BraceHighlight, where it takes the highlight away.
constexpr long kNoPosition = -1;
constexpr int kLinePad = 5;  // header and footer rules keep this distance to the text

CTavriloCommApp* app() { return CTavriloCommApp::instance(); }
// Without an application object the view still works: unscaled here, and with no program running
// below.
double scaleX() { return app() ? app()->m_dScaleX : 1.0; }
bool programRuns() { return app() && app()->m_bExecRunning; }

QIcon labelIcon() {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0, 0, 160));
  painter.setBrush(QColor(255, 220, 0));
  painter.drawEllipse(1, 1, 9, 9);
  return QIcon(pixmap);
}

// Windows-1252 has one byte per character, so a euro sign advances a position by 1, not by the 3
// bytes of UTF-8.
long byteLength(const QString& text) { return long(platform::toCp1252(text).size()); }

}  // namespace

// ---------------------------------------------------------------------------
// Creation

CWXPEditorView::CWXPEditorView() {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the children cover everything
  setFocusPolicy(Qt::StrongFocus);
  auto* labels = new LabelBox(this, [this] { OnLabelDropDown(); });
  labels->setObjectName(QString::number(kLabelBoxId));
  labels->setAccessibleName(QStringLiteral("Labels"));
  // The height is turned into a number of rows: with a font 16 high, 205 / 16 gives 12. The inner
  // limit prevents a division by zero, the outer one keeps at least one row.
  labels->setMaxVisibleItems(std::max(1, kLabelListHeight / std::max(1, labels->fontMetrics().height())));
  // This signal comes from a choice by the user and not from setCurrentIndex, so filling the list
  // in OnLabelDropDown does not move the caret.
  connect(labels, &QComboBox::activated, this, [this](int index) { OnLabelSelChange(index); });
  m_wndLabels = labels;
  m_wndEditor = new CScintillaWnd(this);
  m_wndEditor->Create(QStringLiteral("Title"), this, kEditorId);
  m_wndEditor->setObjectName(QString::number(kEditorId));
  // Printing reads from this pointer. PrintTo points it at a hidden copy for a selection and back
  // again afterwards.
  m_pPrintSource = m_wndEditor;
  m_wndEditor->m_pDirect->setAccessibleName(QStringLiteral("Program"));
  ConnectEditor();
  // The filter sees the events of every widget in the application, which is why eventFilter asks
  // IsOwnWidget before it acts.
  qApp->installEventFilter(this);
  RegisterCommands();
  RegisterRunCommands();
}

// For messages with plain numbers. Messages that carry text call SendScintilla directly, to reach
// its overload for character pointers.
long CWXPEditorView::SendEditor(unsigned int message, unsigned long wParam, long lParam) const {
  return m_wndEditor->m_pDirect->SendScintilla(message, wParam, lParam);
}

void CWXPEditorView::ConnectEditor() {
  Sci* editor = m_wndEditor->m_pDirect;
  // Undoing back to the saved text reaches the save point again, so the document then counts as
  // unmodified without a save.
  connect(editor, &Sci::SCN_SAVEPOINTREACHED, this, [this] { SetModified(false); });
  connect(editor, &Sci::SCN_SAVEPOINTLEFT, this, [this] { SetModified(true); });
  connect(editor, &Sci::SCN_MODIFYATTEMPTRO, this, [this] { OnModifyAttemptReadOnly(); });
  connect(editor, &Sci::SCN_CHARADDED, this, [this](int character) { OnCharAdded(character); });
  connect(editor, &Sci::SCN_UPDATEUI, this, [this](int) { OnUpdateUi(); });
  connect(editor, &Sci::SCN_MARGINCLICK, this,
          [this](int position, int modifiers, int margin) { OnMarginClick(position, modifiers, margin); });
}

void CWXPEditorView::RegisterCommands() {
  platform::CommandMap& map = Commands();
  // These commands need no more than one Scintilla message without arguments, so a table replaces
  // a handler for each.
  const std::pair<int, unsigned int> editorCommands[] = {
      {shell::ID_EDIT_UNDO, Sci::SCI_UNDO}, {shell::ID_EDIT_REDO, Sci::SCI_REDO},
      {shell::ID_EDIT_CUT, Sci::SCI_CUT},   {shell::ID_EDIT_COPY, Sci::SCI_COPY},
      {shell::ID_EDIT_PASTE, Sci::SCI_PASTE}};
  // A lambda cannot capture a structured binding by name before C++20, so the message is copied
  // under its own name.
  for (const auto& [id, message] : editorCommands)
    map.on(id, [this, message = message] { SendEditor(message); });
  map.onUpdate(shell::ID_EDIT_UNDO, [this](platform::CmdUI& ui) { ui.Enable(SendEditor(Sci::SCI_CANUNDO) != 0); });
  map.onUpdate(shell::ID_EDIT_REDO, [this](platform::CmdUI& ui) { ui.Enable(SendEditor(Sci::SCI_CANREDO) != 0); });
  map.onUpdate(shell::ID_EDIT_PASTE, [this](platform::CmdUI& ui) { ui.Enable(SendEditor(Sci::SCI_CANPASTE) != 0); });
  map.on(ID_WXP_SELECT_ALL, [this] { OnSelectAll(); });
  map.on(shell::ID_EDIT_FIND, [this] { OnFind(); });
  map.on(ID_WXP_INDENT, [this] { OnIndent(); });
  map.on(ID_WXP_OUTDENT, [this] { OnOutdent(); });
  map.on(ID_WXP_COMMENT, [this] { OnCommentSelection(); });
  map.on(ID_WXP_UNCOMMENT, [this] { OnUncommentSelection(); });
  map.on(ID_WXP_TOGGLE_BOOKMARK, [this] { OnToggleBookmark(); });
  map.on(ID_WXP_NEXT_BOOKMARK, [this] { OnNextBookmark(); });
  map.on(ID_WXP_PREV_BOOKMARK, [this] { OnPrevBookmark(); });
  map.on(ID_WXP_REMOVE_BOOKMARKS, [this] { OnRemoveBookmarks(); });
  for (int id : {ID_WXP_NEXT_BOOKMARK, ID_WXP_PREV_BOOKMARK, ID_WXP_REMOVE_BOOKMARKS}) {
    map.onUpdate(id, [this](platform::CmdUI& ui) {
      // Markers move with their lines and go with deleted ones, so the list is read anew before
      // the menu state is decided.
      SyncBookmarks();
      ui.Enable(!m_anBookmarks.isEmpty());
    });
  }
  map.on(ID_WXP_FONT, [this] { OnFont(); });
  map.on(ID_WXP_INDENT_GUIDES, [this] { OnIndentGuides(); });
  map.onUpdate(ID_WXP_INDENT_GUIDES, [this](platform::CmdUI& ui) {
    ui.SetCheck(SendEditor(Sci::SCI_GETINDENTATIONGUIDES) != 0);
  });
  map.on(ID_WXP_WHITESPACE, [this] { OnWhitespace(); });
  map.onUpdate(ID_WXP_WHITESPACE, [this](platform::CmdUI& ui) {
    ui.SetCheck(SendEditor(Sci::SCI_GETVIEWWS) != 0);
  });
  map.on(shell::ID_FILE_PRINT, [this] { OnFilePrint(); });
  map.on(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(); });
  map.on(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
  map.on(ID_FB_POSITIONING, [this] { OnFbPositioning(); });
  map.on(ID_FB_HOMING, [this] { OnFbHoming(); });
  map.on(ID_FB_PARAMETER, [this] { OnFbParameter(); });
  map.on(ID_FB_REGISTER, [this] { OnFbRegister(); });
  map.on(ID_FB_INTERPOLATION, [this] { OnFbInterpolation(); });
  map.on(ID_FB_INPUTS, [this] { OnFbInputs(); });
}

// The editor is initialised before the settings and the text reach it. The focus comes last, when
// the view is laid out and ready for typing.
void CWXPEditorView::OnInitialUpdate() {
  platform::View::OnInitialUpdate();
  if (auto* frame = qobject_cast<CChildFrame*>(GetParentFrame())) frame->m_hNotifyWnd = this;
  m_wndEditor->Init();
  // Stays null without an application object; the context menu then works on this view directly,
  // and showEvent notes no frame.
  m_pMainFrame = app() ? app()->GetMainWnd() : nullptr;
  ApplySettings();
  LoadText();
  // Only the width is set, scaled to the screen; the frame keeps its height.
  if (platform::MdiChildFrame* frame = GetParentFrame())
    frame->resize(int(kFrameWidth * scaleX()), frame->height());
  LayoutChildren();
  m_wndEditor->m_pDirect->setFocus();
}

void CWXPEditorView::ApplySettings() {
  using namespace platform::settings;
  // The stored size is in tenths of a point, as OnFont writes it. Bold and italic count only when
  // exactly 1 is stored, while the two settings below take any value but 0 as on.
  m_wndEditor->SetEditorFont(platform::readString(WXPFontName), platform::readInt(WXPFontSize),
                             platform::readInt(WXPFontIsBold) == 1,
                             platform::readInt(WXPFontIsItalic) == 1);
  SendEditor(Sci::SCI_SETINDENTATIONGUIDES, platform::readInt(WXPIndent) != 0 ? Sci::SC_IV_REAL : 0);
  SendEditor(Sci::SCI_SETVIEWWS, platform::readInt(WXPWhitespace) != 0 ? Sci::SCWS_VISIBLEALWAYS : 0);
}

// A received program is the first string of the hand-over list (the
// producer puts the whole text there); the editor starts modified and the
// flag goes, so the next new program starts empty. Otherwise the
// document's file is read with its sections.
void CWXPEditorView::LoadText() {
  if (app() && app()->m_bProgramReceived) {
    // An empty list gives an empty string here, so the editor is then simply cleared.
    const QByteArray text = platform::toCp1252(app()->m_astrTransfer.value(0));
    app()->m_bProgramReceived = false;
    m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
    SetModified(true);
    return;
  }
  QString tail;
  const QString path = GetDocument() ? GetDocument()->GetPathName() : QString();
  // When reading fails no markers are set, and the view still starts as unmodified. Without a
  // document the path is empty.
  if (m_wndEditor->LoadFile(path, tail)) ReadSections(platform::toCp1252(tail));
  // Makes the loaded text the state in which undo clears the modified flag.
  SendEditor(Sci::SCI_SETSAVEPOINT);
  SetModified(false);
}

CWXPEditorDoc* CWXPEditorView::Document() const { return qobject_cast<CWXPEditorDoc*>(GetDocument()); }

void CWXPEditorView::SetModified(bool modified) {
  if (platform::Document* doc = GetDocument()) doc->SetModifiedFlag(modified);
}

// ---------------------------------------------------------------------------
// File

bool CWXPEditorView::SaveFile(const QString& path, QString* errorText) {
  // Edits since the last refresh may have moved bookmarks to other lines, and the file must get
  // the present ones.
  SyncBookmarks();
  const QByteArray tail = BuildMprTail(MarkedLines(MARKER_BREAKPOINT), m_anBookmarks);
  if (m_run->ShowsRunText()) {
    // A run shows the program without its comments (same lines); the file
    // gets the full text the stop puts back, or the comments would be lost.
    if (!platform::saveFileAtomically(path, BuildMprFile(m_run->m_strRunText, tail), errorText)) return false;
    // Reached only after a successful write. A failed one returns first, so the program stays
    // modified and can be saved again.
    SendEditor(Sci::SCI_SETSAVEPOINT);
  } else if (!m_wndEditor->SaveFile(path, tail, errorText)) {
    return false;
  }
  SetModified(false);
  return true;
}

void CWXPEditorView::ReadSections(const QByteArray& tail) {
  if (tail.isEmpty()) return;
  const MprSections sections = ParseMprSections(tail);
  const long lines = m_wndEditor->GetLineCount();
  // Each pair refers to a list inside sections and does not copy it, so sections must live as long
  // as this loop.
  const std::pair<const QList<int>&, int> marks[] = {{sections.breakpoints, MARKER_BREAKPOINT},
                                                     {sections.bookmarks, MARKER_BOOKMARK}};
  for (const auto& [numbers, marker] : marks) {
    for (int line : numbers) {
      // A file may name lines its text does not have; they are skipped. So are lines that carry
      // the marker already, as a second one would be stacked on the first.
      if (line < 0 || line >= lines || (m_wndEditor->MarkerGet(line) >> marker) & 1) continue;
      SendEditor(Sci::SCI_MARKERADD, static_cast<unsigned long>(line), marker);
    }
  }
  SyncBookmarks();
}

void CWXPEditorView::ReplaceTextKeepingMarkers(const QByteArray& text) {
  const QList<int> breakpoints = MarkedLines(MARKER_BREAKPOINT);
  SyncBookmarks();
  // A copy, since every SyncBookmarks rebuilds the member from the markers then in the editor.
  const QList<int> bookmarks = m_anBookmarks;
  m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
  ReadSections(BuildMprTail(breakpoints, bookmarks));
}

QList<int> CWXPEditorView::MarkedLines(int marker) const {
  QList<int> lines;
  for (long line = SendEditor(Sci::SCI_MARKERNEXT, 0, 1L << marker); line >= 0;
       line = SendEditor(Sci::SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), 1L << marker))
    lines.append(int(line));
  return lines;
}

void CWXPEditorView::SyncBookmarks() { m_anBookmarks = MarkedLines(MARKER_BOOKMARK); }

QString CWXPEditorView::GetProgramText() const { return m_wndEditor->GetTextWithoutComments(); }

void CWXPEditorView::AddText(const QByteArray& text) {
  // The insertion alone does not scroll, so the caret is brought into view afterwards.
  m_wndEditor->AddText(text);
  SendEditor(Sci::SCI_SCROLLCARET);
}

// ---------------------------------------------------------------------------
// Editor notifications and typing aids

void CWXPEditorView::OnModifyAttemptReadOnly() {
  platform::userDialogs().messageBox(this, platform::LoadResString(IDS_NO_CHANGES_DURING_RUN),
                                     platform::LoadResString(IDS_EDIT_CODE),
                                     platform::MB_OK | platform::MB_ICONWARNING);
}

// The line end is still part of the result; callers that compare or show the text cut it off
// themselves.
QByteArray CWXPEditorView::LineBytes(long line) const {
  return platform::toCp1252(m_wndEditor->GetLine(line));
}

void CWXPEditorView::OnCharAdded(int character) {
  // The notice comes after the insertion, so the caret is already behind the character, which
  // stands at position - 1.
  const long position = m_wndEditor->GetCurrentPos();
  // Where Enter inserts CR and LF, both are reported. The CR only clears the brace position
  // further down; the indentation waits for the LF, when the new line exists.
  if (character == '\n') {
    IndentNewLine();
    return;
  }
  // A closing curly brace is missing here because it may also have to move its line to the left.
  if (QByteArray("()<>[]{").contains(char(character))) {
    m_nBracePos = position - 1;
    m_bBraceTyped = true;
    return;
  }
  if (character == '}') {
    m_nBracePos = position - 1;
    m_bBraceTyped = true;
    OutdentClosingBrace(position - 1);
    return;
  }
  // Without a position the next OnUpdateUi finds no match and resets m_bBraceTyped, so matching
  // follows the caret again.
  m_nBracePos = kNoPosition;
  if (character == '*') ShowLabelCompletion(position);
}

void CWXPEditorView::IndentNewLine() {
  const long line = m_wndEditor->LineFromPosition(m_wndEditor->GetCurrentPos());
  // The first line has no line above it to take the indentation from.
  if (line <= 0) return;
  // The comment is left out, so a brace at the end of a comment does not indent the next line.
  const QByteArray code = platform::toCp1252(m_wndEditor->GetLineWithoutComment(line - 1));
  const long indent = IndentAfterEnter(m_wndEditor->GetLineIndentation(line - 1), code);
  m_wndEditor->SetLineIndentation(line, indent);
  // Changing the indentation need not take the caret along, so it is set behind the blanks. At
  // indentation 0 it is in the right place already.
  if (indent != 0) m_wndEditor->GotoPos(SendEditor(Sci::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line)));
}

void CWXPEditorView::OutdentClosingBrace(long position) {
  const long line = m_wndEditor->LineFromPosition(position);
  const long indent = m_wndEditor->GetLineIndentation(line);
  // Moves the line only if the brace stands alone in it; in "x = 1; }" the indentation belongs to
  // the statement.
  if (!OutdentsClosingBrace(indent, platform::toCp1252(m_wndEditor->GetLineWithoutComment(line)))) return;
  // An indentation smaller than one step ends at 0 instead of going negative.
  m_wndEditor->SetLineIndentation(line, std::max(0L, indent - kIndentStep));
  // The brace has moved with the blanks before it. As the first character behind them it now
  // stands at the line's indent position, and OnUpdateUi needs that new place.
  m_nBracePos = SendEditor(Sci::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line));
  m_wndEditor->GotoPos(m_nBracePos + 1);
}

void CWXPEditorView::ShowLabelCompletion(long position) {
  // The star is at position - 1 and the character before it at position - 2. For "GN*" with the
  // caret at 3 these are 2 and 1, so a smaller position than 2 has nothing to look at.
  if (position < 2) return;
  const char before = char(m_wndEditor->GetCharAt(position - 2));
  const long wordStart = m_wndEditor->WordStartPosition(position, true);
  const long wordEnd = m_wndEditor->WordEndPosition(position, true);
  // The last character is left out, so the star just typed does not count as an earlier one. A
  // star further left means a label is being closed, not begun, and no list opens.
  const QByteArray word = platform::toCp1252(m_wndEditor->GetTextRange(wordStart, wordEnd - 1));
  if (!OpensLabelCompletion(before, word)) return;
  const QByteArray list = LabelCompletionList(Labels());
  // The entries keep the picture suffix that LabelCompletionList added.
  m_astrAutoComplete = platform::fromCp1252(list).split(' ', Qt::SkipEmptyParts);
  // The 1 is the number of characters already typed: the chosen label replaces the star instead of
  // following it.
  m_wndEditor->AutoCShow(1, list);
}

QList<QByteArray> CWXPEditorView::Labels() const {
  QList<QByteArray> labels;
  const long count = m_wndEditor->GetLineCount();
  for (long line = 0; line < count; ++line) {
    // Looking at one character first saves fetching the text of the many lines that cannot hold a
    // label.
    if (m_wndEditor->GetCharAt(SendEditor(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))) != '*')
      continue;
    QByteArray text = LineBytes(line);
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    // Labels stay in the order of the text and duplicates are kept. A line with a single star adds
    // an empty entry.
    if (const auto label = LabelOfLine(text)) labels.append(*label);
  }
  return labels;
}

void CWXPEditorView::OnUpdateUi() {
  // Right after typing a brace the caret is behind it, so the remembered position is used;
  // otherwise the character at the caret is tried.
  const long position = m_bBraceTyped ? m_nBracePos : m_wndEditor->GetCurrentPos();
  const long match = position < 0 ? kNoPosition : m_wndEditor->BraceMatch(position);
  if (match < 0) {
    // A failed match also ends the special treatment of a typed brace, so the next update looks at
    // the caret.
    m_bBraceTyped = false;
    m_wndEditor->BraceHighlight(kNoPosition, kNoPosition);
    m_wndEditor->SetHighlightGuide(0);
    return;
  }
  m_wndEditor->BraceHighlight(position, match);
  // The guide runs at the smaller of the two columns: for an opening brace in column 12 and its
  // partner in column 4 that is column 4.
  m_wndEditor->SetHighlightGuide(std::min(m_wndEditor->GetColumn(position), m_wndEditor->GetColumn(match)));
}

void CWXPEditorView::OnMarginClick(int position, int modifiers, int margin) {
  if (margin != kSymbolMargin) return;
  // Exactly Ctrl sets or clears a bookmark and a plain click a breakpoint; other combinations do
  // nothing.
  if (modifiers == kCtrlModifier) {
    m_wndEditor->ToggleBookmark(margin, position);
    SyncBookmarks();
    return;
  }
  if (modifiers != 0) return;
  const long line = m_wndEditor->ToggleBreakpoint(margin, position) - 1;
  // The marker is read after the toggle, so the run chain learns the new state, set or cleared.
  if (line >= 0) m_run->OnBreakpointToggled(int(line), (m_wndEditor->MarkerGet(line) >> MARKER_BREAKPOINT) & 1);
}

// ---------------------------------------------------------------------------
// Label box

void CWXPEditorView::OnLabelDropDown() {
  // Drawn at the first opening of the list and then shared by all views.
  static const QIcon icon = labelIcon();
  // The list is rebuilt each time it opens, so edits to the program need not keep it up to date.
  m_wndLabels->clear();
  for (const QByteArray& label : Labels()) m_wndLabels->addItem(icon, platform::fromCp1252(label));
  // The last choice is kept as far as possible: index 4 becomes 2 when three labels remain, and an
  // empty list gives -1, no choice.
  m_wndLabels->setCurrentIndex(std::min(m_nLabelSel, m_wndLabels->count() - 1));
}

void CWXPEditorView::OnLabelSelChange(int index) {
  m_nLabelSel = index;
  // Back to bytes, both for the comparison with the lines and for the length of the selection
  // below.
  const QByteArray chosen = platform::toCp1252(m_wndLabels->itemText(index));
  // Stays at the end of the text if the label is no longer found.
  long position = SendEditor(Sci::SCI_GETLENGTH);
  const long count = m_wndEditor->GetLineCount();
  for (long line = 0; line < count; ++line) {
    QByteArray text = LineBytes(line);
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    // A line without a label has no value and so equals no choice. Of several equal labels the
    // first in the text is taken, whichever entry was picked.
    if (LabelOfLine(text) == chosen) {
      position = SendEditor(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
      break;
    }
  }
  // A label starts at the beginning of its line, so its own length from there selects exactly the
  // label.
  SendEditor(Sci::SCI_SETSEL, static_cast<unsigned long>(position), position + long(chosen.size()));
  m_wndEditor->m_pDirect->setFocus();
}

// ---------------------------------------------------------------------------
// Line commands

void CWXPEditorView::OnSelectAll() { SendEditor(Sci::SCI_SELECTALL); }

// The component's tab and back-tab indent and outdent lines only when the
// selection runs over more than one.
void CWXPEditorView::IndentLines(unsigned int message) {
  const LineRange lines = SelectedLines();
  if (lines.first != lines.last) SendEditor(message);
}

void CWXPEditorView::OnIndent() { IndentLines(Sci::SCI_TAB); }
void CWXPEditorView::OnOutdent() { IndentLines(Sci::SCI_BACKTAB); }

LineRange CWXPEditorView::SelectedLines() const {
  long start = 0;
  long end = 0;
  m_wndEditor->GetSelection(start, end);
  return CommentedLines(m_wndEditor->LineFromPosition(start), m_wndEditor->LineFromPosition(end));
}

void CWXPEditorView::OnCommentSelection() {
  const LineRange lines = SelectedLines();
  // The group makes the whole command one undo step.
  SendEditor(Sci::SCI_BEGINUNDOACTION);
  for (long line = lines.first; line <= lines.last; ++line) {
    // Asked for inside the loop, because every insertion moves the lines below it. The number of
    // lines does not change, so the range itself stays valid.
    const long lineStart = SendEditor(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // Commenting an empty line yields just the comment sign. Inserting that, rather than replacing
    // the line, leaves the rest of the line untouched.
    const QByteArray commented = CommentedLine({});
    m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(lineStart),
                                          commented.constData());
  }
  SendEditor(Sci::SCI_ENDUNDOACTION);
}

void CWXPEditorView::OnUncommentSelection() {
  const LineRange lines = SelectedLines();
  SendEditor(Sci::SCI_BEGINUNDOACTION);
  for (long line = lines.first; line <= lines.last; ++line) {
    const QByteArray text = LineBytes(line);
    // The two lengths differ by what has to go: 4 and 2 for "//G0", so 2 bytes are deleted. A
    // comment sign behind blanks does not count, and such a line gives 0.
    const long removed = long(text.size() - UncommentedLine(text).size());
    if (removed == 0) continue;
    SendEditor(Sci::SCI_DELETERANGE,
               static_cast<unsigned long>(SendEditor(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))),
               removed);
  }
  SendEditor(Sci::SCI_ENDUNDOACTION);
}

// ---------------------------------------------------------------------------
// Bookmarks

void CWXPEditorView::OnToggleBookmark() {
  // Acts like a click in the symbol margin beside the caret's line.
  m_wndEditor->ToggleBookmark(kSymbolMargin, m_wndEditor->GetCurrentPos());
  SyncBookmarks();
}

void CWXPEditorView::GoToBookmark(bool forward) {
  SyncBookmarks();
  const QList<long> marked(m_anBookmarks.begin(), m_anBookmarks.end());
  const long caretLine = m_wndEditor->LineFromPosition(m_wndEditor->GetCurrentPos());
  // Without another bookmark there is no target and the caret stays; a bookmark on its own line
  // does not count.
  if (const auto target = NextBookmark(marked, caretLine, forward))
    SendEditor(Sci::SCI_GOTOLINE, static_cast<unsigned long>(*target));
}

void CWXPEditorView::OnNextBookmark() { GoToBookmark(true); }
void CWXPEditorView::OnPrevBookmark() { GoToBookmark(false); }

void CWXPEditorView::OnRemoveBookmarks() {
  SendEditor(Sci::SCI_MARKERDELETEALL, MARKER_BOOKMARK);
  SyncBookmarks();
}

// ---------------------------------------------------------------------------
// View settings

void CWXPEditorView::OnFont() {
  QString face;
  int points = 10;
  bool bold = false;
  bool italic = false;
  // The size comes back in whole points, while SetEditorFont takes tenths of a point.
  m_wndEditor->GetEditorFont(face, points, bold, italic);
  QFont current(face, points, bold ? QFont::Bold : QFont::Normal, italic);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, current, this);
  // Cancelling changes neither the editor nor the stored settings.
  if (!ok) return;
  // Keeps half points: 10.5 is stored as 105. Rounding absorbs small errors of the floating-point
  // size.
  const int tenths = qRound(chosen.pointSizeF() * 10);
  const bool chosenBold = chosen.weight() == QFont::Bold;  // a semi-bold face is not bold
  m_wndEditor->SetEditorFont(chosen.family(), tenths, chosenBold, chosen.italic());
  using namespace platform::settings;
  platform::writeString(WXPFontName, chosen.family());
  platform::writeInt(WXPFontSize, tenths);
  platform::writeInt(WXPFontIsBold, chosenBold ? 1 : 0);
  platform::writeInt(WXPFontIsItalic, chosen.italic() ? 1 : 0);
}

void CWXPEditorView::OnIndentGuides() {
  // The editor's own state is turned over, not a copy of it. The stored value is what
  // ApplySettings gives the next view.
  const bool shown = SendEditor(Sci::SCI_GETINDENTATIONGUIDES) == 0;
  SendEditor(Sci::SCI_SETINDENTATIONGUIDES, shown ? Sci::SC_IV_REAL : 0);
  platform::writeInt(platform::settings::WXPIndent, shown ? 1 : 0);
}

void CWXPEditorView::OnWhitespace() {
  // Works like the indent guides: state from the editor, result stored for later views.
  const bool shown = SendEditor(Sci::SCI_GETVIEWWS) == 0;
  SendEditor(Sci::SCI_SETVIEWWS, shown ? Sci::SCWS_VISIBLEALWAYS : 0);
  platform::writeInt(platform::settings::WXPWhitespace, shown ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Find and replace

void CWXPEditorView::OnFind() {
  // There is one find window per view; a second request brings the open one to the front and keeps
  // what was entered in it.
  if (m_pFindDialog) {
    m_pFindDialog->raise();
    m_pFindDialog->activateWindow();
    return;
  }
  // Starts with the selected text, and without the replace functions if a program is running.
  // Later changes arrive through OnTextReadOnly.
  m_pFindDialog = new CWXPFindDialog(this, m_wndEditor->GetSelText(), programRuns());
  connect(m_pFindDialog.data(), &CWXPFindDialog::findReplace, this,
          [this](const WxpFindRequest& request) { OnFindReplace(request); });
  m_pFindDialog->show();
  m_pFindDialog->raise();
  m_pFindDialog->activateWindow();
}

bool CWXPEditorView::TextReadOnly() const { return SendEditor(Sci::SCI_GETREADONLY) != 0; }

void CWXPEditorView::OnTextReadOnly(bool readOnly) {
  if (m_pFindDialog && m_pFindDialog->IsFindOnly() != readOnly) m_pFindDialog->SetFindOnly(readOnly);
}

void CWXPEditorView::ShowEndOfFile() {
  // The next search starts at the top. Clearing the last text has the same effect, since any new
  // request then counts as a new search.
  m_nSearchPos = 0;
  m_strLastFind.clear();
  platform::AfxMessageBox(IDS_END_OF_FILE, platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CWXPEditorView::ReplaceSelectionBy(const QString& text) {
  long start = 0;
  long end = 0;
  m_wndEditor->GetSelection(start, end);
  m_wndEditor->SetTarget(start, end);
  m_wndEditor->ReplaceTarget(text);
}

void CWXPEditorView::OnFindReplace(const WxpFindRequest& request) {
  if (request.action == WxpFindRequest::Closing) {
    // Forgetting the window lets the next OnFind build a new one.
    m_pFindDialog = nullptr;
    return;
  }
  if (request.findText.isEmpty()) return;  // would match everywhere
  // A window opened before the run may still have asked: the read-only
  // text would refuse every replacement with a message of its own.
  if (request.action != WxpFindRequest::FindNext && TextReadOnly()) return;
  // A new search text starts at the top, while the same text goes on behind the last match.
  if (request.findText != m_strLastFind) m_nSearchPos = 0;
  m_strLastFind = request.findText;
  if (request.action == WxpFindRequest::ReplaceAll) {
    ReplaceAll(request);
    return;
  }
  if (request.action == WxpFindRequest::Replace) {
    // The match found before, as the user sees it selected; without match
    // case an "A" found for "a" is a match too.
    const Qt::CaseSensitivity sensitivity = request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Nothing is replaced unless the selection is a match. The first press therefore usually just
    // finds one, and the next press replaces it and moves on.
    if (m_wndEditor->GetSelText().compare(request.findText, sensitivity) == 0) {
      long start = 0;
      long end = 0;
      m_wndEditor->GetSelection(start, end);
      ReplaceSelectionBy(request.replaceText);
      // With "a" replaced by "aa" at 10 the search goes on at 12. Starting earlier would find the
      // inserted text again.
      m_nSearchPos = start + byteLength(request.replaceText);  // on behind the replacement
    }
  }
  const long found = m_wndEditor->FindNext(request.findText, m_nSearchPos, request.wholeWord, request.matchCase);
  if (found < 0) {
    ShowEndOfFile();
    return;
  }
  // A match of 3 bytes at 20 makes the next search start at 23, so matches do not overlap.
  m_nSearchPos = found + byteLength(request.findText);
}

// Works forward from m_nSearchPos. After an earlier search for the same text that is behind its
// last match, not at the top, so matches before it stay as they are.
void CWXPEditorView::ReplaceAll(const WxpFindRequest& request) {
  const long findLength = byteLength(request.findText);
  const long replaceLength = byteLength(request.replaceText);
  int count = 0;
  SendEditor(Sci::SCI_BEGINUNDOACTION);
  for (;;) {
    const long found = m_wndEditor->FindNext(request.findText, m_nSearchPos, request.wholeWord, request.matchCase);
    if (found < 0) break;
    // Needed to tell whether the replacement took place: from a length of 100, putting 5 bytes in
    // place of 3 must give 102. The comparison of the text covers replacements of equal length,
    // where the length says nothing.
    const long lengthBefore = SendEditor(Sci::SCI_GETLENGTH);
    m_wndEditor->SetTarget(found, found + findLength);
    m_wndEditor->ReplaceTarget(request.replaceText);
    // A replacement the editor did not take counts for nothing and ends the
    // walk: searching on from the same match would never end.
    if (SendEditor(Sci::SCI_GETLENGTH) != lengthBefore - findLength + replaceLength ||
        m_wndEditor->GetTextRange(found, found + replaceLength) != request.replaceText)
      break;
    m_nSearchPos = found + replaceLength;
    ++count;
  }
  // Both ways out of the loop come here, so the group is always closed and one undo takes back all
  // replacements.
  SendEditor(Sci::SCI_ENDUNDOACTION);
  m_nSearchPos = 0;
  platform::AfxMessageBox(platform::LoadResString(IDS_END_OF_FILE) + QStringLiteral("\r\n") +
                              QString::number(count) + platform::LoadResString(IDS_OCCURRENCES_REPLACED),
                          platform::MB_OK | platform::MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// Printing

long CWXPEditorView::PrintPage(QPainter& painter, const QRect& pageRect, int page, long start, long end,
                               bool draw) {
  // Header and footer are measured in lines of the painter's font and take two lines each: 40
  // units at the top and 40 at the bottom for a height of 20.
  const int h = painter.fontMetrics().height();
  QRect printRect = pageRect;
  const QRect header(pageRect.left(), pageRect.top(), pageRect.width(), 2 * h);
  const QRect footer(pageRect.left(), pageRect.bottom() - 2 * h, pageRect.width(), 2 * h);
  // A measuring run leaves out header and footer but uses the same area for the text, or the page
  // breaks found would not fit the pages drawn.
  if (draw) {
    const QString title = GetDocument() ? GetDocument()->GetTitle() : QString();
    const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    painter.drawText(QRect(header.left(), header.top() + h * 2 / 3, header.width(), h),
                     Qt::AlignLeft | Qt::TextSingleLine,
                     platform::LoadResString(IDS_PRINT_HEADER).arg(title, now));
    painter.drawLine(header.left(), header.bottom() - kLinePad, header.right(), header.bottom() - kLinePad);
    painter.drawText(QRect(footer.left(), pageRect.bottom() - h * 4 / 3, footer.width(), h),
                     Qt::AlignLeft | Qt::TextSingleLine,
                     platform::LoadResString(IDS_PRINT_FOOTER).arg(page));
    painter.drawLine(footer.left(), footer.top() + kLinePad, footer.right(), footer.top() + kLinePad);
  }
  // The text gets what is left between header and footer.
  printRect.setTop(std::max(printRect.top(), header.bottom()));
  printRect.setBottom(std::min(printRect.bottom(), footer.top()));
  // Returns the position of the first character that no longer fitted, which is where the next
  // page starts.
  return m_pPrintSource->m_pDirect->SendScintilla(Sci::SCI_FORMATRANGE, draw ? 1UL : 0UL, &painter,
                                                  printRect, start, end);
}

// Measures pages without drawing until the start of the wanted one is known. From {0}, page 3
// needs two measurements, for example 1800 and 3500, giving {0, 1800, 3500}. False means the text
// has no such page.
bool CWXPEditorView::PaginateTo(QPainter& painter, const QRect& pageRect, int page, long end) {
  if (m_anPageStart.isEmpty()) return false;
  while (m_anPageStart.size() < page) {
    const int known = int(m_anPageStart.size());
    const long start = m_anPageStart.back();
    if (start >= end) return false;
    const long next = PrintPage(painter, pageRect, known, start, end, false);
    // A page that takes up no text would otherwise repeat forever.
    if (next <= start || next >= end) return false;  // the text ends on the last known page
    m_anPageStart.append(next);
  }
  return true;
}

QByteArray CWXPEditorView::PrintedText(bool selectionOnly) const {
  long start = 0;
  long end = SendEditor(Sci::SCI_GETLENGTH);
  // Replaces both limits; otherwise they span the whole text.
  if (selectionOnly) m_wndEditor->GetSelection(start, end);
  return platform::toCp1252(m_wndEditor->GetTextRange(start, end));
}

// The editor lays out whole lines only; a selection is therefore printed
// from a hidden copy holding just its text, styled like the editor.
std::unique_ptr<CScintillaWnd> CWXPEditorView::PrintCopy(const QByteArray& text) const {
  // It has no parent window, so the returned pointer is its sole owner.
  auto copy = std::make_unique<CScintillaWnd>();
  copy->Create(QStringLiteral("Print"), nullptr, 0);
  copy->Init();
  QString face;
  int points = 10;
  bool bold = false;
  bool italic = false;
  m_wndEditor->GetEditorFont(face, points, bold, italic);
  // GetEditorFont gives points, so they are multiplied to the tenths expected here.
  copy->SetEditorFont(face, points * 10, bold, italic);
  copy->m_pDirect->SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
  return copy;
}

int CWXPEditorView::PrintTo(QPrinter& printer, bool selectionOnly, int fromPage, int toPage) {
  const std::unique_ptr<CScintillaWnd> copy = selectionOnly ? PrintCopy(PrintedText(true)) : nullptr;
  // PrintPage reads from here, so the choice must be made before the first page is measured.
  m_pPrintSource = copy ? copy.get() : m_wndEditor;
  const long end = m_pPrintSource->m_pDirect->SendScintilla(Sci::SCI_GETLENGTH);
  QPainter painter(&printer);
  int printed = 0;
  // If printing could not be started the painter is inactive, and the result is 0 pages.
  if (painter.isActive()) {
    const QRect pageRect(0, 0, printer.width() - 1, printer.height() - 1);
    // Page starts depend on the printer's page size and on the text, so each print begins with the
    // first page alone.
    m_anPageStart = {0};
    // A page number of 0 means no limit, as QPrinter gives it when no range was chosen. The first
    // page is raised to 1 in the same way.
    const int last = toPage > 0 ? toPage : INT_MAX;
    for (int page = std::max(1, fromPage); page <= last; ++page) {
      // When printing starts at page 3, the pages before it are only measured. A range beyond the
      // end of the text prints nothing.
      if (page > m_anPageStart.size() && !PaginateTo(painter, pageRect, page, end)) break;
      // Asked for before each page but the first, so no empty sheet follows the last one.
      if (printed > 0) printer.newPage();
      const long pageStart = m_anPageStart[page - 1];
      const long next = PrintPage(painter, pageRect, page, pageStart, end);
      ++printed;
      if (next >= end || next <= pageStart) break;  // the last page
      // Drawing has already found the next start, so PaginateTo need not measure that page again.
      if (page == m_anPageStart.size()) m_anPageStart.append(next);
    }
  }
  m_anPageStart.clear();
  // Must happen before the function returns, because the copy is destroyed then and the pointer
  // would be left dangling.
  m_pPrintSource = m_wndEditor;
  return printed;
}

void CWXPEditorView::OnFilePrint() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  long start = 0;
  long end = 0;
  m_wndEditor->GetSelection(start, end);
  // Printing the selection is offered, and chosen beforehand, only if there is one.
  if (start != end) {
    dialog.setOption(QAbstractPrintDialog::PrintSelection);
    printer.setPrintRange(QPrinter::Selection);
  }
  if (dialog.exec() != QDialog::Accepted) return;
  PrintTo(printer, printer.printRange() == QPrinter::Selection, printer.fromPage(), printer.toPage());
}

void CWXPEditorView::OnFilePrintPreview() {
  QPrintPreviewDialog dialog(this);
  // The preview asks again whenever its settings change. PrintTo starts afresh each time and needs
  // nothing from the run before.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
    PrintTo(*printer, false, printer->fromPage(), printer->toPage());
  });
  dialog.exec();
}

// ---------------------------------------------------------------------------
// Window events

void CWXPEditorView::LayoutChildren() {
  const int boxHeight = m_wndLabels->sizeHint().height();
  m_wndLabels->setGeometry(0, 0, width(), boxHeight);
  // In a window lower than the label box the editor gets height 0, not a negative one.
  m_wndEditor->setGeometry(0, boxHeight, width(), std::max(0, height() - boxHeight));
}

void CWXPEditorView::resizeEvent(QResizeEvent* event) {
  platform::View::resizeEvent(event);
  LayoutChildren();
}

void CWXPEditorView::showEvent(QShowEvent* event) {
  platform::View::showEvent(event);
  // The frame active at this moment is taken as the view's own; the run services ask for it later.
  if (m_pMainFrame) m_pOwnFrame = m_pMainFrame->MDIGetActive();
}

void CWXPEditorView::focusInEvent(QFocusEvent* event) {
  platform::View::focusInEvent(event);
  // The view takes no text itself, so the focus goes on to the editor.
  m_wndEditor->m_pDirect->setFocus();
}

namespace {

// Builds the pop-up menu; its commands go the way of the main window's
// commands (to the active view), or to this view without a main window.
void fillMenu(QMenu& menu, const platform::MenuEntry& entry, platform::MdiFrame* frame,
              platform::CommandTarget& view) {
  // An entry with children becomes a submenu, one without children or command a separator, and the
  // rest become actions.
  for (const platform::MenuEntry& child : entry.children) {
    if (!child.children.empty()) {
      QMenu* sub = menu.addMenu(platform::LoadResString(child.textId));
      fillMenu(*sub, child, frame, view);
    } else if (child.commandId == 0) {
      menu.addSeparator();
    } else {
      const int id = child.commandId;
      QAction* action = menu.addAction(platform::LoadResString(child.textId));
      action->setObjectName(QString::number(id));
      platform::CmdUI ui(id);
      // With a main window the state comes from where the command will later go. Without one, an
      // entry is enabled if this view has a handler for it.
      if (frame) frame->UpdateCmdUI(ui);
      else ui.Enable(view.Commands().handles(id));
      action->setEnabled(ui.enabled());
      // The connection belongs to the menu and ends with it, so the references held by the lambda
      // are not used afterwards.
      QObject::connect(action, &QAction::triggered, &menu, [frame, &view, id] {
        if (frame) frame->ExecuteCommand(id);
        else view.Commands().execute(id);
      });
    }
  }
}

}  // namespace

void CWXPEditorView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setObjectName(QString::number(kContextMenuId));
  fillMenu(menu, WxpEditorContextMenu(), m_pMainFrame, *this);
  // Waits until the menu is closed, which is why the menu can live on the stack.
  menu.exec(event->globalPos());
}

bool CWXPEditorView::IsOwnWidget(const QObject* object) const {
  return IsOwnWidgetOf(this, object);
}

namespace {

enum class EditorKey { None, Find, Comment, Uncomment };

// Ctrl+7 comments, Ctrl+Shift+7 uncomments; Shift+7 gives "/" on German
// keyboards and "&" on English ones, so the shifted key comes as either.
EditorKey editorKeyOf(const QKeyEvent* event) {
  // The keypad flag is removed, so Ctrl+7 works on the number pad as well.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  if (modifiers == Qt::ControlModifier && key == Qt::Key_F) return EditorKey::Find;
  if (modifiers == Qt::ControlModifier && key == Qt::Key_7) return EditorKey::Comment;
  if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
      (key == Qt::Key_7 || key == Qt::Key_Slash || key == Qt::Key_Ampersand))
    return EditorKey::Uncomment;
  return EditorKey::None;
}

}  // namespace

// True means the key is used up and does not reach the editor.
bool CWXPEditorView::HandleKey(QKeyEvent* event) {
  // After a program error every key takes the error line's marker away.
  if (m_run->m_bErrorSeen) m_wndEditor->ShowMarker(0, false, MARKER_ERROR_LINE);
  // Run keys come before the editing keys, so a key both know goes to the run.
  if (HandleRunKey(*this, event)) return true;
  switch (editorKeyOf(event)) {
    case EditorKey::Find: OnFind(); return true;
    case EditorKey::Comment: OnCommentSelection(); return true;
    case EditorKey::Uncomment: OnUncommentSelection(); return true;
    case EditorKey::None: break;
  }
  // These keys move the caret away from a brace just typed, so matching follows the caret again.
  // They are not used up: the editor still has to act on them.
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace: m_bBraceTyped = false; break;
    default: break;
  }
  return false;
}

bool CWXPEditorView::eventFilter(QObject* watched, QEvent* event) {
  // The type is checked before every cast below, as the filter receives events of all kinds.
  const QEvent::Type type = event->type();
  // While a step is under way a second one cannot be ordered.
  if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride || type == QEvent::KeyRelease) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 && m_run->SwallowsSingleStepKey() &&
      IsOwnWidget(watched))
    return true;
  if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride || type == QEvent::ContextMenu ||
       type == QEvent::MouseButtonPress) &&
      IsOwnWidget(watched)) {
    if (type == QEvent::ShortcutOverride) {
      // The editor's keys win over shortcuts of the windows around it.
      if (editorKeyOf(static_cast<QKeyEvent*>(event)) != EditorKey::None) {
        // Accepting makes Qt deliver the key as an ordinary key press instead of firing a
        // shortcut. The command itself runs when that press arrives in the branch below.
        event->accept();
        return true;
      }
    } else if (type == QEvent::KeyPress) {
      if (HandleKey(static_cast<QKeyEvent*>(event))) return true;
    } else if (type == QEvent::MouseButtonPress) {
      // A click chooses a new place, so the remembered brace is dropped; the click itself still
      // goes on to the widget.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_nBracePos = kNoPosition;
    } else if (watched != m_wndLabels && !m_wndLabels->isAncestorOf(qobject_cast<QWidget*>(watched))) {
      // The condition above leaves out the label box and its children, which keep their own
      // context menu.
      contextMenuEvent(static_cast<QContextMenuEvent*>(event));
      return true;
    }
  }
  return platform::View::eventFilter(watched, event);
}
