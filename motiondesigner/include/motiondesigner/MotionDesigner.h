#pragma once
// The motion designer's place in the program: the classes of document
// template 109 (CMotionDoc with CVuvuruZoredad), which the program's hooks
// hand to start-up.

#include "shell/ShellHooks.h"

namespace motiondesigner {

// The classes of template 109; empty factories for every other template.
shell::TemplateClasses MotionDesignerClassesFor(unsigned templateId);

}  // namespace motiondesigner
