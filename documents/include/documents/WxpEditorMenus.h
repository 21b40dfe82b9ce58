#pragma once
// The menus of the WXP program editor: its menu bar (File, Edit, View,
// Function blocks, Transmission, Controller, Execute, Windows, Help) and its
// context menu. Item texts are string-table ids (shell::kMenuTextBase +
// command id).

#include "platform/docview/Menus.h"

namespace documents {

// Commands of the WXP editor.
inline constexpr int ID_WXP_SELECT_ALL = 32926;
inline constexpr int ID_WXP_INDENT = 33055;
inline constexpr int ID_WXP_OUTDENT = 33056;
inline constexpr int ID_WXP_COMMENT = 33059;
inline constexpr int ID_WXP_UNCOMMENT = 33060;
inline constexpr int ID_WXP_TOGGLE_BOOKMARK = 33075;
inline constexpr int ID_WXP_PREV_BOOKMARK = 33077;
inline constexpr int ID_WXP_NEXT_BOOKMARK = 33078;
inline constexpr int ID_WXP_REMOVE_BOOKMARKS = 33080;
inline constexpr int ID_WXP_FONT = 32895;
inline constexpr int ID_WXP_INDENT_GUIDES = 33049;
inline constexpr int ID_WXP_WHITESPACE = 33051;
inline constexpr int ID_WXP_SHOW_HEX = 33052;
inline constexpr int ID_FB_POSITIONING = 33086;
inline constexpr int ID_FB_HOMING = 33087;
inline constexpr int ID_FB_PARAMETER = 33088;
inline constexpr int ID_FB_REGISTER = 33089;
inline constexpr int ID_FB_INTERPOLATION = 33093;
inline constexpr int ID_FB_INPUTS = 33106;

platform::MenuDefinition WxpEditorMenu();
// Menu 166: Select all, Search, Cut, Copy, Insert and the function blocks.
platform::MenuEntry WxpEditorContextMenu();

}  // namespace documents
