/*
 * Gives the run chain a narrow set of editing operations and turns them into Scintilla messages or
 * calls to the view's own helpers. Text crosses the border as Windows-1252 bytes, lines count from
 * 0 and positions are byte offsets. The adapter keeps no state but a reference to the view, which
 * owns it through m_runEditor and so outlives it.
 */
#pragma once
// CWXPEditorView's code editor as the run chain sees it (shared by the
// view's construction and its run functions).

#include "documents/CodeEditor.h"
#include "documents/VarWatch.h"
#include "documents/WxpEditorView.h"
#include "documents/WxpRun.h"
#include "platform/Codec.h"
#include "platform/docview/Document.h"

#include <Qsci/qsciscintillabase.h>

// The code editor as the run chain sees it.
class CWXPEditorView::RunEditor : public documents::WxpRunEditor {
 public:
  explicit RunEditor(CWXPEditorView& view) : m_view(view) {}

  void ConvertLineEndsToCrLf() override { send(QsciScintillaBase::SCI_CONVERTEOLS, QsciScintillaBase::SC_EOL_CRLF); }
  QList<int> MarkedLines(int marker) const override { return m_view.MarkedLines(marker); }
  QByteArray Text() const override {
    return platform::toCp1252(editor()->GetTextRange(0, send(QsciScintillaBase::SCI_GETLENGTH)));
  }
  QByteArray ProgramText() const override { return platform::toCp1252(m_view.GetProgramText()); }
  // The swap is kept out of the undo history: the stop puts the very same
  // text back, so undo after a run still walks the user's own edits.
  void ReplaceText(const QByteArray& text) override {
    // Setting a new text scrolls to the top, so the place the user was looking at is noted first
    // and restored afterwards.
    const long firstVisible = send(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    // Put back at the end, so the swap alone makes the program neither modified nor saved. Markers
    // are not put back here; a caller reads them with MarkedLines before and sets them with
    // AddMarkers after.
    const bool wasModified = m_view.GetDocument() && m_view.GetDocument()->IsModified();
    send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
    // The text ends at the first zero byte. A read-only editor refuses the change, so read-only
    // has to be off at this point.
    editor()->m_pDirect->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.constData());
    send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    send(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstVisible));
    if (platform::Document* doc = m_view.GetDocument()) doc->SetModifiedFlag(wasModified);
  }
  void AddMarkers(const QList<int>& lines, int marker) override {
    const long count = editor()->GetLineCount();
    for (int line : lines) {
      // MarkerGet returns one bit per marker: for marker 3 a mask of 8 shifted by 3 gives 1, so
      // the line has it already. Scintilla would otherwise stack a second one on the same line.
      if (line < 0 || line >= count || (editor()->MarkerGet(line) >> marker) & 1) continue;
      send(QsciScintillaBase::SCI_MARKERADD, static_cast<unsigned long>(line), marker);
    }
    m_view.SyncBookmarks();
  }
  void RemoveMarkers(int marker) override { send(QsciScintillaBase::SCI_MARKERDELETEALL, static_cast<unsigned long>(marker)); }
  void MoveMarker(int line, int marker) override { editor()->ShowMarker(line, true, marker); }
  void SetReadOnly(bool readOnly) override {
    send(QsciScintillaBase::SCI_SETREADONLY, readOnly ? 1 : 0);
    // An open find window must switch between finding and replacing together with the text.
    m_view.OnTextReadOnly(readOnly);
  }
  void CollapseSelection() override {
    // The caret ends at the start of the former selection, whichever way it was drawn.
    send(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(send(QsciScintillaBase::SCI_GETSELECTIONSTART)));
  }
  void SelectStatement(long from, long to, int line) override {
    send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
    editor()->ScrollToLine(line);
  }
  void RefreshVarWatch() override {
    if (m_view.m_pVarWatch) m_view.m_pVarWatch->PostRefresh();
  }
  void ShowCallTip(const QString& text, long position) override { editor()->ShowCallTip(text, position); }

 private:
  documents::CScintillaWnd* editor() const { return m_view.m_wndEditor; }
  long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
    return m_view.SendEditor(message, wParam, lParam);
  }
  CWXPEditorView& m_view;
};

