#pragma once
// Registers the device panels built so far with the shell's panel templates.

namespace panels {

void RegisterPanelClasses();

}  // namespace panels
