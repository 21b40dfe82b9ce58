#include "motiondesigner/MotionDesigner.h"
#include "shell/TavriloCommApp.h"
#include "transfer/EngineHooks.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication qtApp(argc, argv);
  motiondesigner::RegisterMotionDesigner();
  CTavriloCommApp app(std::make_unique<transfer::EngineHooks>());
  if (!app.InitInstance()) return 0;
  return qtApp.exec();
}
