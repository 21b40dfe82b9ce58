#include "shell/MainHooks.h"

#include "link/ComThread.h"
#include "shell/MainFrame.h"
#include "shell/TavriloCommApp.h"

namespace shell {

MainHooks::MainHooks() = default;

// A worker that has not ended within its wait (which the main frame's end
// gave it already) is left to the end of the process: destroying a running
// thread would abort the program. Shutdown waits no longer than the first
// wait did.
MainHooks::~MainHooks() {
  if (m_thread && !m_thread->Shutdown()) static_cast<void>(m_thread.release());
}

CMainFrame* MainHooks::frame() const { return m_frame; }

comlink::CComThread* MainHooks::StartComThread() {
  if (!m_thread) {
    m_thread = std::make_unique<comlink::CComThread>();
    if (CTavriloCommApp* app = CTavriloCommApp::instance()) {
      m_thread->SetTransferBusyFlag(&app->m_bTransferBusy);
    }
    m_thread->start();
  }
  return m_thread.get();
}

std::unique_ptr<platform::MdiFrame> MainHooks::CreateMainFrame(CTavriloCommApp& app) {
  auto frame = std::make_unique<CMainFrame>(app, m_thread.get());
  if (!frame->OnCreate()) return nullptr;
  m_frame = frame.get();
  return frame;
}

void MainHooks::SetLinkAddress(const QString& address) {
  if (m_thread) m_thread->SetAddress(address.toLatin1());
}

void MainHooks::OnControllerAddress(int commandId) {
  if (m_frame) m_frame->OnControllerAddress(commandId);
}

void MainHooks::SetLinkChecksum() {
  if (m_thread) m_thread->SetChecksum(true);
}

void MainHooks::SetLinkEventChar(char eventChar) {
  if (m_thread) m_thread->SetEventChar(eventChar);
}

void MainHooks::SetLinkControllerType(int controllerType) {
  if (m_thread) m_thread->SetControllerType(controllerType);
}

void MainHooks::SetStatusPaneText(int pane, const QString& text) {
  if (m_frame) m_frame->SetPaneText(pane, text);
}

void MainHooks::ShowFamilyBars(int controllerType) {
  if (m_frame) m_frame->ShowFamilyBars(controllerType);
}

}  // namespace shell
