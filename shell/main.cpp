#include "platform/StringTable.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(platform::LoadResString(57344));
  window.showMaximized();
  return app.exec();
}
