#pragma once
// The document and view classes behind the application's document
// templates, by template id. A template whose classes are not built yet
// gets empty factories (the shell then says the window is not available).

#include "shell/ShellHooks.h"

namespace documents {

shell::TemplateClasses DocumentClassesFor(unsigned templateId);

}  // namespace documents
