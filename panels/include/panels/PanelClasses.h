#pragma once
// Registers the device panels built so far with the shell's panel templates.

namespace panels {

void RegisterPanelClasses();
// The extended status, direct mode, the I/O monitors, the power-stage sheet
// and the password dialog (called by RegisterPanelClasses).
void RegisterStatusPanels();

}  // namespace panels
