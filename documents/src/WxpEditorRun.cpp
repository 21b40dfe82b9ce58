// CWXPEditorView: running and debugging the program on the controller, the
// values of hovered words, and the frame's closing notice.

#include "EditorWidgets.h"
#include "WxpEditorRunEditor.h"
#include "documents/CodeEditor.h"
#include "documents/ProgramMenus.h"
#include "documents/RunServices.h"
#include "documents/VarWatch.h"
#include "documents/WxpEditorMenus.h"
#include "documents/WxpEditorView.h"
#include "platform/Codec.h"
#include "platform/WindowMessage.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/Commands.h"
#include "shell/ShellIds.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>

using namespace documents;
using Sci = QsciScintillaBase;

CWXPEditorView::~CWXPEditorView() {
  // A program this view runs ends on the controller; the reply finds no window.
  m_run->OnViewClosing();
  // Taken off before the members are destroyed, because eventFilter reads m_run and the label box
  // for events of the whole application.
  qApp->removeEventFilter(this);
  // Either pointer may be null here, when its window was not opened or has gone already; deleting
  // null does nothing.
  delete m_pFindDialog.data();
  delete m_pVarWatch.data();
}

// The order counts: the chain is built on references to the editor adapter and the services, so
// both must exist first. The callbacks read m_run at the time of the call, not now, so they may be
// made before it is set.
void CWXPEditorView::RegisterRunCommands() {
  m_runEditor = std::make_unique<RunEditor>(*this);
  m_runServices = std::make_unique<AppRunServices>(
      [this](const QStringList& job) { PostToWorker(comlink::ReplyTarget(this), job); },
      [this](const QStringList& job) { PostStopToWorker(comlink::ReplyTarget(this), job); },
      [this] { return m_pOwnFrame.data(); }, [this] { m_run->OnTimer(); }, this);
  m_run = std::make_unique<WxpRunChain>(*m_runServices, *m_runEditor);

  Sci* editor = m_wndEditor->m_pDirect;
  connect(editor, &Sci::SCN_DWELLSTART, this, [this](int position, int, int) { OnDwellStart(position); });
  connect(editor, &Sci::SCN_DWELLEND, this, [this](int, int, int) { m_wndEditor->CallTipCancel(); });

  platform::CommandMap& map = Commands();
  documents::RegisterRunCommands(map, *m_run, [this] { OnVariables(); });
  map.on(ID_WXP_SHOW_HEX, [this] { m_run->OnShowHex(); });
  map.onUpdate(ID_WXP_SHOW_HEX, [this](platform::CmdUI& ui) { ui.SetCheck(m_run->m_bShowHex); });
  map.onUpdate(platform::cmd::FileSave, [this](platform::CmdUI& ui) { ui.Enable(m_run->CanSave()); });
}

void CWXPEditorView::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  m_run->OnJobReply(status, reply);
}

void CWXPEditorView::OnExecStop() { m_run->OnExecStop(); }

void CWXPEditorView::OnFrameClosing() { m_run->OnFrameClosing(); }

void CWXPEditorView::OnVariables() {
  // Created on first use and kept. Until then RunEditor::RefreshVarWatch has nothing to refresh
  // and does nothing.
  if (!m_pVarWatch) m_pVarWatch = new CVarWatch(this);
  m_pVarWatch->ShowAtMainWindow();
}

void CWXPEditorView::OnDwellStart(int position) {
  // A negative position means the mouse rests on no character.
  if (position < 0) return;
  const long start = m_wndEditor->WordStartPosition(position, true);
  // Both ends can coincide when the mouse is between words; the empty word is then passed on, and
  // the run chain decides about it.
  const long end = m_wndEditor->WordEndPosition(position, true);
  RequestDwellValue(m_wndEditor->GetTextRange(start, end), position);
}

void CWXPEditorView::RequestDwellValue(const QString& word, long position) {
  m_run->RequestDwellValue(word, position);
}

bool CWXPEditorView::event(QEvent* event) {
  if (event->type() == platform::WindowMessage::eventType()) {
    auto* message = static_cast<platform::WindowMessage*>(event);
    // Window messages with another number fall through to the base class, like all other events.
    if (message->message() == shell::UM_FRAME_CLOSING) {
      OnFrameClosing();
      message->setResult(0);
      return true;
    }
  }
  return platform::View::event(event);
}
