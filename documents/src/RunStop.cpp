// Ending a run from outside its editor: a transfer that is no run, or a
// program send for a run that will not start.

#include "documents/ProgramRun.h"
#include "documents/ProgramView.h"
#include "documents/RunServices.h"
#include "documents/WxpEditorView.h"
#include "documents/WxpRun.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/TavriloCommApp.h"

namespace documents {

void StopRunUnderWay() {
  CTavriloCommApp* app = CTavriloCommApp::instance();
  if (!app) return;
  platform::MdiChildFrame* frame = app->m_pExecFrame;
  platform::View* view = frame && app->m_bExecRunning ? frame->GetActiveView() : nullptr;
  // The editor's own stop: its timer, its exec frame and, for WXP, the
  // full text back; anything less leaves Start disabled everywhere else.
  if (auto* wxp = qobject_cast<CWXPEditorView*>(view)) wxp->Run().OnExecStop();
  else if (auto* program = qobject_cast<CTavriloCommView*>(view)) program->Run().OnExecStop();
  app->m_bExecRunning = false;
}

}  // namespace documents
