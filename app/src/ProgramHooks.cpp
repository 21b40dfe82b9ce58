/*
 * Finds the classes for a template id by asking the screen designer, then the motion designer; the
 * first answer with a makeDocument wins, and the engine hooks answer for the rest.
 */
#include "app/ProgramHooks.h"

#include "motiondesigner/MotionDesigner.h"
#include "screendesigner/DesignerClasses.h"

namespace program {

shell::TemplateClasses ProgramHooks::ClassesFor(unsigned templateId) {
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

}  // namespace program
