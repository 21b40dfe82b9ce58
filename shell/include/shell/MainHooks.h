#pragma once
// The shell hooks of the program: the real communication worker, the main
// frame with its bars and status bar, and the link settings the application
// object changes. The transfer engines come on top of these (they build on
// the shell).

#include "shell/ShellHooks.h"

#include <QPointer>

#include <memory>

class CMainFrame;

namespace shell {

class MainHooks : public ShellHooks {
 public:
  MainHooks();
  ~MainHooks() override;

  comlink::CComThread* StartComThread() override;
  std::unique_ptr<platform::MdiFrame> CreateMainFrame(CTavriloCommApp& app) override;

  void SetLinkAddress(const QString& address) override;
  void OnControllerAddress(int commandId) override;
  void SetLinkChecksum() override;
  void SetLinkEventChar(char eventChar) override;
  void SetLinkControllerType(int controllerType) override;
  void SetStatusPaneText(int pane, const QString& text) override;
  void ShowFamilyBars(int controllerType) override;

 protected:
  CMainFrame* frame() const;
  comlink::CComThread* worker() const { return m_thread.get(); }

 private:
  // Outlives the main frame, whose end stops it.
  std::unique_ptr<comlink::CComThread> m_thread;
  QPointer<CMainFrame> m_frame;
};

}  // namespace shell
