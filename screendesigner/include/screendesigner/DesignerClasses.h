#pragma once
// The document and view classes of the operator-screen template (110).

#include "screendesigner/HMIDesigner.h"
#include "shell/ShellHooks.h"

namespace screendesigner {

// The classes of template 110; empty factories for every other template.
shell::TemplateClasses ScreenDesignerClassesFor(unsigned templateId);

}  // namespace screendesigner
