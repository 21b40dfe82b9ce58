#pragma once
// The program's composition of the subsystems: the hooks the application
// object asks, shared by the program and the tests that run it whole.

#include "motiondesigner/MotionDesigner.h"
#include "screendesigner/DesignerClasses.h"
#include "transfer/EngineHooks.h"

// The program's hooks: the engines' and, above them, the document and panel
// classes of the libraries on top of the shell, asked in turn.
class ProgramHooks : public transfer::EngineHooks {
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
