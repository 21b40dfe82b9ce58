#include "motiondesigner/MotionDesigner.h"
#include "panels/PanelClasses.h"
#include "screendesigner/DesignerClasses.h"
#include "shell/TavriloCommApp.h"
#include "transfer/EngineHooks.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt ends a program it cannot show with a hint to reinstall it; the usual
// cause is a start outside a desktop session, so say that instead.
bool hasDisplay() {
  const auto isSet = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

// The program's hooks: the engines' and, above them, the document and panel
// classes of the libraries on top of the shell, asked in turn.
class ProgramHooks final : public transfer::EngineHooks {
 public:
  shell::TemplateClasses ClassesFor(unsigned templateId) override {
    using Provider = shell::TemplateClasses (*)(unsigned);
    static constexpr Provider kProviders[] = {
        &screendesigner::ScreenDesignerClassesFor,
        &motiondesigner::MotionDesignerClassesFor,
    };
    for (const Provider provider : kProviders) {
      if (shell::TemplateClasses classes = provider(templateId); classes.makeDocument) return classes;
    }
    return transfer::EngineHooks::ClassesFor(templateId);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  if (!hasDisplay()) {
    std::fputs("Kalvorin is a desktop program and needs a graphical session (an X11 or Wayland "
                "display); none was found (DISPLAY and WAYLAND_DISPLAY are not set).\n",
                stderr);
    return 1;
  }
  QApplication qtApp(argc, argv);
  panels::RegisterPanelClasses();
  CTavriloCommApp app(std::make_unique<ProgramHooks>());
  if (!app.InitInstance()) return 0;
  return qtApp.exec();
}
