// The reference program of the start-up benchmark: a bare Qt main window.

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

// The reference: a main window with an MDI area, a menu bar of five menus,
// a tool bar and a status bar.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QMdiArea(&window));
  const char* menus[] = {"&File", "&Edit", "&View", "&Windows", "&Help"};
  for (const char* title : menus) {
    QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
    for (int i = 1; i <= 8; ++i) menu->addAction(QStringLiteral("Item %1").arg(i));
  }
  QToolBar* tools = window.addToolBar(QStringLiteral("Tools"));
  for (int i = 1; i <= 8; ++i) tools->addAction(QStringLiteral("T%1").arg(i));
  window.statusBar()->showMessage(QStringLiteral("Ready"));
  // Shown as the program shows its main window: a window of another size
  // would paint, and fault in, a backing store of another size.
  window.showMaximized();
  return app.exec();
}

