/*
 * Puts together the menu bar and the context menu of the WXP editor. Small builders each return
 * one popup made of command ids, and the two public functions arrange these with the menus that
 * the shell supplies for all documents. Nothing is kept between calls: each call builds its menus
 * anew. What a command does is not decided here, only where it stands.
 */
#include "documents/WxpEditorMenus.h"

#include "documents/ProgramMenus.h"
#include "platform/docview/Commands.h"
#include "shell/ShellIds.h"
#include "shell/ShellMenus.h"

namespace documents {
namespace {

using platform::MenuEntry;
using platform::menuPopup;
using platform::menuSeparator;
using shell::MenuItem;

constexpr unsigned kEdit = 210101;
constexpr unsigned kExecute = 210102;
constexpr unsigned kFunctionBlocks = 210103;
constexpr unsigned kDebug = 210104;

// Undo, Redo | Cut, Copy, Insert, Search | indent and comment items |
// bookmark items: the positions the menu pictures of layout 3 expect.
MenuEntry editMenu() {
  // Counted from 0 with the separators, ID_WXP_INDENT stands at 8 and ID_WXP_TOGGLE_BOOKMARK at
  // 13. An entry put in before them moves both.
  return menuPopup(kEdit, {MenuItem(shell::ID_EDIT_UNDO), MenuItem(shell::ID_EDIT_REDO),
                           menuSeparator(), MenuItem(shell::ID_EDIT_CUT),
                           MenuItem(shell::ID_EDIT_COPY), MenuItem(shell::ID_EDIT_PASTE),
                           MenuItem(shell::ID_EDIT_FIND), menuSeparator(),
                           MenuItem(ID_WXP_INDENT), MenuItem(ID_WXP_OUTDENT),
                           MenuItem(ID_WXP_COMMENT), MenuItem(ID_WXP_UNCOMMENT), menuSeparator(),
                           MenuItem(ID_WXP_TOGGLE_BOOKMARK), MenuItem(ID_WXP_PREV_BOOKMARK),
                           MenuItem(ID_WXP_NEXT_BOOKMARK), MenuItem(ID_WXP_REMOVE_BOOKMARKS)});
}

MenuEntry viewMenu() {
  // The shell's entries come first and the editor's own follow a separator, so changes to the
  // shared view menu show up here without an edit.
  std::vector<MenuEntry> items = shell::ViewMenuItems();
  items.push_back(menuSeparator());
  items.push_back(MenuItem(ID_WXP_FONT));
  items.push_back(MenuItem(ID_WXP_INDENT_GUIDES));
  items.push_back(MenuItem(ID_WXP_WHITESPACE));
  return menuPopup(shell::kMenuView, std::move(items));
}

MenuEntry functionBlocksMenu() {
  return menuPopup(kFunctionBlocks,
                   {MenuItem(ID_FB_POSITIONING), MenuItem(ID_FB_HOMING), MenuItem(ID_FB_PARAMETER),
                    MenuItem(ID_FB_REGISTER), MenuItem(ID_FB_INTERPOLATION), MenuItem(ID_FB_INPUTS)});
}

MenuEntry executeMenu() {
  return menuPopup(kExecute, {MenuItem(shell::ID_EXEC_START), MenuItem(shell::ID_EXEC_PAUSE),
                              MenuItem(shell::ID_EXEC_STOP), MenuItem(shell::ID_EXEC_STEP),
                              menuSeparator(), MenuItem(shell::ID_EXEC_VARIABLES),
                              MenuItem(ID_REMOVE_ALL_BREAKPOINTS),
                              menuPopup(kDebug, {MenuItem(ID_WXP_SHOW_HEX)})});
}

}  // namespace

platform::MenuDefinition WxpEditorMenu() {
  // The order of this list is the order of the menus in the bar.
  return {shell::DocumentFileMenu(),
          editMenu(),
          viewMenu(),
          functionBlocksMenu(),
          shell::TransmissionMenu(),
          shell::ControllerMenu(true),
          executeMenu(),
          shell::WindowsMenu(false),
          shell::HelpMenu()};
}

platform::MenuEntry WxpEditorContextMenu() {
  return menuPopup(0, {MenuItem(ID_WXP_SELECT_ALL), MenuItem(shell::ID_EDIT_FIND), menuSeparator(),
                       MenuItem(shell::ID_EDIT_CUT), MenuItem(shell::ID_EDIT_COPY),
                       MenuItem(shell::ID_EDIT_PASTE), menuSeparator(), functionBlocksMenu()});
}

}  // namespace documents
