#pragma once
// The program's own hooks (real worker and main frame) for tests that run
// against the fake controller, without touching the user's desktop files.

#include "link/ComThread.h"
#include "shell/MainFrame.h"
#include "shell/MainHooks.h"
#include "shell/TavriloCommApp.h"

#include <memory>

namespace shelltest {

class ProgramHooks : public shell::MainHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  comlink::CComThread* worker() const { return shell::MainHooks::worker(); }
  // The machine's own ports never reach a test: it lists these.
  QStringList SystemSerialPorts() override { return m_systemPorts; }
  QStringList m_systemPorts;
};

// Starts the program from the stored settings with the given hooks, as its
// main does; its main frame, or null when the start failed.
template <typename Hooks>
CMainFrame* startProgramWith(std::unique_ptr<CTavriloCommApp>& app, std::unique_ptr<Hooks> made,
                             Hooks*& hooks) {
  hooks = made.get();
  app = std::make_unique<CTavriloCommApp>(std::move(made));
  app->SetCommandLine({QStringLiteral("kalvorin")});
  if (!app->InitInstance()) return nullptr;
  return qobject_cast<CMainFrame*>(app->GetMainWnd());
}

// The same with hooks of a test's own kind, made as they come.
template <typename Hooks>
CMainFrame* startProgram(std::unique_ptr<CTavriloCommApp>& app, Hooks*& hooks) {
  return startProgramWith(app, std::make_unique<Hooks>(), hooks);
}

// The same with the program's own hooks, which list the given ports.
inline CMainFrame* startProgram(std::unique_ptr<CTavriloCommApp>& app, ProgramHooks*& hooks,
                                const QStringList& systemPorts = {}) {
  auto programHooks = std::make_unique<ProgramHooks>();
  programHooks->m_systemPorts = systemPorts;
  return startProgramWith(app, std::move(programHooks), hooks);
}

}  // namespace shelltest
