#pragma once
// The menus of the shell as data: the main menu and the device panels' menu.
// Menu texts are string-table ids: kMenuTextBase + command id for items,
// the ids below for submenus.

#include "platform/docview/Menus.h"

namespace shell {

inline constexpr unsigned kMenuTextBase = 200000;

// The main window's menu (while no document is active).
platform::MenuDefinition MainMenu();
// The menu of the device panels.
platform::MenuDefinition PanelMenu();

// Pieces the document menus share with the main menu.
platform::MenuEntry MenuItem(int commandId);
platform::MenuEntry FileNewMenu();
std::vector<platform::MenuEntry> ViewMenuItems();
platform::MenuEntry TransmissionMenu();
platform::MenuEntry ControllerMenu(bool withFirmwareUpdate);
platform::MenuEntry WindowsMenu(bool withSavePositions);
platform::MenuEntry HelpMenu();

}  // namespace shell
