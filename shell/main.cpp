/*
 * Starts the Qt application with hooks that look for a template's document classes in the screen
 * designer first, then the motion designer, then the transfer engines, and runs the event loop
 * once the application object has initialised.
 */
#include "motiondesigner/MotionDesigner.h"
#include "screendesigner/DesignerClasses.h"
#include "shell/TavriloCommApp.h"
#include "transfer/EngineHooks.h"

#include <QApplication>

namespace {

// The program's hooks: the engines' and, above them, the designers'
// document classes.
class ProgramHooks final : public transfer::EngineHooks {
 public:
  shell::TemplateClasses ClassesFor(unsigned templateId) override {
    if (shell::TemplateClasses screen = screendesigner::ScreenDesignerClassesFor(templateId); screen.makeDocument) {
      return screen;
    }
    if (shell::TemplateClasses motion = motiondesigner::MotionDesignerClassesFor(templateId); motion.makeDocument) {
      return motion;
    }
    return transfer::EngineHooks::ClassesFor(templateId);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication qtApp(argc, argv);
  CTavriloCommApp app(std::make_unique<ProgramHooks>());
  // A false result ends the program with exit code 0, before the event loop starts.
  if (!app.InitInstance()) return 0;
  return qtApp.exec();
}
