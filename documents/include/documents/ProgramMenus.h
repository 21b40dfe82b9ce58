#pragma once
// The menus of the program editor: its menu bar and the grid's pop-up menu.
// Item texts are string-table ids (shell::kMenuTextBase + command id).

#include "platform/docview/Menus.h"

namespace documents {

// Commands of the program editor.
inline constexpr int ID_SELECT_ALL_ROWS = 32926;
inline constexpr int ID_DELETE_ROW = 32932;
inline constexpr int ID_INSERT_ROW = 33036;
inline constexpr int ID_VIEW_FONT = 32895;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_REMOVE_ALL_BREAKPOINTS = 33020;

platform::MenuDefinition ProgramMenu();
// The grid's pop-up menu: select all, delete row, insert row.
platform::MenuEntry ProgramContextMenu();

}  // namespace documents
