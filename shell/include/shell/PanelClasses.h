#pragma once
// The device panels build on the shell, so the shell cannot name their
// classes: the program registers them here before start-up, and the panel
// templates take the registered classes where the program's hooks give none.

#include "shell/ShellHooks.h"

#include <functional>

class QWidget;

namespace shell {

// Registers (or replaces) the classes of one panel template.
void RegisterPanelClasses(unsigned templateId, TemplateClasses classes);
// The registered classes of a template; empty factories when none are.
TemplateClasses RegisteredPanelClasses(unsigned templateId);

// The controller dialogs of the device panels, by the main frame's command
// id: the password dialog (ID_PASSWORD) and the power-stage sheet
// (ID_CURRENT_SETTINGS, the argument being the reported axis count).
using PanelDialog = std::function<void(QWidget* parent, int argument)>;
void RegisterPanelDialog(int commandId, PanelDialog run);
// Runs the registered dialog modally; false when none is registered.
bool RunPanelDialog(int commandId, QWidget* parent, int argument);

}  // namespace shell
