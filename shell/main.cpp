#include "shell/TavriloCommApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication qtApp(argc, argv);
  CTavriloCommApp app;
  if (!app.InitInstance()) return 0;
  return qtApp.exec();
}
