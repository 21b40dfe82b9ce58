#include "ProgramHooks.h"
#include "panels/PanelClasses.h"
#include "shell/TavriloCommApp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Qt ends a program it cannot show with a hint to reinstall it; the usual
// cause is a start outside a desktop session, so say that instead.
bool hasDisplay() {
  return variable("QT_QPA_PLATFORM") || variable("DISPLAY") || variable("WAYLAND_DISPLAY");
}

// A Wayland session without an X server: Qt would try X11 first and give up.
void preferWaylandWithoutX() {
  if (!variable("QT_QPA_PLATFORM") && !variable("DISPLAY") && variable("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "wayland");
}

// While the application object opens the display, Qt's warnings are held
// back: they are shown once the display is open, and replaced by one clear
// message when it cannot be opened (a display that does not answer, a
// Wayland session without the platform plugin).
QtMessageHandler g_qtHandler = nullptr;
bool g_bOpeningDisplay = false;
std::vector<std::tuple<QtMsgType, QString>> g_heldMessages;
QString g_strDisplay;

// The display as the environment names it, before the program picks a
// platform itself.
QString displayNamed() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = variable(name))
      return QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromLocal8Bit(value));
  }
  return {};
}

[[noreturn]] void displayNotOpened() {
  std::fprintf(stderr,
               "Kalvorin could not open the display (%s): the display server does not answer or "
               "refuses the connection.\nKalvorin is a desktop program and needs a graphical session "
               "(an X11 display, or a Wayland display with Qt's Wayland platform plugin, Debian "
               "package qt6-wayland).\n",
               qPrintable(g_strDisplay));
  std::_Exit(1);
}

void holdWhileOpeningDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!g_bOpeningDisplay) {
    g_qtHandler(type, context, message);
    return;
  }
  if (type == QtFatalMsg) displayNotOpened();
  g_heldMessages.emplace_back(type, message);
}

void displayOpened() {
  g_bOpeningDisplay = false;
  for (const auto& [type, message] : g_heldMessages) g_qtHandler(type, QMessageLogContext(), message);
  g_heldMessages.clear();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!hasDisplay()) {
    std::fputs("Kalvorin is a desktop program and needs a graphical session (an X11 or Wayland "
                "display); none was found (DISPLAY and WAYLAND_DISPLAY are not set).\n",
                stderr);
    return 1;
  }
  g_strDisplay = displayNamed();
  preferWaylandWithoutX();
  g_qtHandler = qInstallMessageHandler(holdWhileOpeningDisplay);
  g_bOpeningDisplay = true;
  QApplication qtApp(argc, argv);
  displayOpened();
  panels::RegisterPanelClasses();
  CTavriloCommApp app(std::make_unique<ProgramHooks>());
  if (!app.InitInstance()) return 0;
  return qtApp.exec();
}
