// The main frame's relay window command.

#include "shell/MainFrame.h"

#include "link/ComThread.h"
#include "link/DlgServer.h"
#include "shell/TavriloCommApp.h"

// A transfer holds the line: the relay's commands could not go out, and the
// window could not turn its relay mode on. The command is refused before
// the window opens, in words, as every command that needs the line is.
void CMainFrame::OnRelayServer() {
  if (!m_pComThread || m_pComThread->RefuseWhileTransferRuns()) return;
  comlink::CDlgServer dialog(*m_pComThread, m_theApp.m_nControllerType, this);
  dialog.exec();
}
