#pragma once
// Classes of document and panel templates registered by the subsystems
// above the transfer layer (the designers, the panels): the program
// registers them once before start-up, and start-up takes them for every
// template whose hooks supply no classes.

#include "shell/ShellHooks.h"

namespace shell {

// Registers (or replaces) the classes of a template.
void RegisterTemplateClasses(unsigned templateId, TemplateClasses classes);
// The registered classes; empty factories when none are registered.
TemplateClasses RegisteredTemplateClasses(unsigned templateId);

}  // namespace shell
