#pragma once
// The menus of the shell as data: the main menu and the device panels' menu.
// Menu texts are string-table ids: kMenuTextBase + command id for items,
// the ids below for submenus.

#include "platform/docview/Menus.h"

namespace shell {

inline constexpr unsigned kMenuTextBase = 200000;
// Submenu titles the document menus share.
inline constexpr unsigned kMenuFile = 210001;
inline constexpr unsigned kMenuRecentFile = 210003;
inline constexpr unsigned kMenuView = 210004;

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

// The File menu of every document window: New, Open, Close, Save, Save As,
// Print, Print Preview, Print Setup, the recent files and Exit.
platform::MenuEntry DocumentFileMenu();
// The Edit menu of a document window: Undo and Redo when the view has them,
// Cut, Copy, Paste and Select All, then the view's own items.
platform::MenuEntry DocumentEditMenu(bool undoRedo, std::vector<platform::MenuEntry> ownItems = {});
// The whole menu of a document window: File, Edit, View, Transmission,
// Controller, Windows, Help (the positions the menu pictures expect).
platform::MenuDefinition DocumentMenu(bool undoRedo = false, std::vector<platform::MenuEntry> ownEditItems = {});

}  // namespace shell
