#pragma once
// The motion designer's place in the program: the classes of document
// template 109 (CMotionDoc with CVuvuruZoredad). The program registers them
// once before start-up.

#include "shell/ShellHooks.h"

namespace motiondesigner {

shell::TemplateClasses MotionDesignerClasses();
// Registers template 109's classes with the shell.
void RegisterMotionDesigner();

}  // namespace motiondesigner
