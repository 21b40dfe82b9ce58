#include "shell/TavriloCommApp.h"
#include "panels/PanelClasses.h"
#include "transfer/EngineHooks.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication qtApp(argc, argv);
  panels::RegisterPanelClasses();
  CTavriloCommApp app(std::make_unique<transfer::EngineHooks>());
  if (!app.InitInstance()) return 0;
  return qtApp.exec();
}
