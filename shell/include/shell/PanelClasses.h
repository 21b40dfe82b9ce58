#pragma once
// The device panels build on the shell, so the shell cannot name their
// classes: the program registers them here before start-up, and the panel
// templates take the registered classes where the program's hooks give none.

#include "shell/ShellHooks.h"

namespace shell {

// Registers (or replaces) the classes of one panel template.
void RegisterPanelClasses(unsigned templateId, TemplateClasses classes);
// The registered classes of a template; empty factories when none are.
TemplateClasses RegisteredPanelClasses(unsigned templateId);

}  // namespace shell
