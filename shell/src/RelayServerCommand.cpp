// The main frame's relay window command.

#include "shell/MainFrame.h"

#include "link/DlgServer.h"
#include "shell/TavriloCommApp.h"

void CMainFrame::OnRelayServer() {
  if (!m_pComThread) return;
  comlink::CDlgServer dialog(*m_pComThread, m_theApp.m_nControllerType, this);
  dialog.exec();
}
