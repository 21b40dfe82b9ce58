/*
 * Assembles the menu bar of the program editor and the context menu for its rows. The Edit, View
 * and Execute menus are built here, while the others come ready-made from the shell. The functions
 * only return descriptions made of command ids and keep no state; CTavriloCommDoc passes
 * ProgramMenu on as its default menu.
 */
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

constexpr unsigned kView = shell::kMenuView;
constexpr unsigned kEdit = 210101;
constexpr unsigned kExecute = 210102;

MenuEntry editMenu() {
  return menuPopup(kEdit, {MenuItem(shell::ID_EDIT_UNDO), MenuItem(shell::ID_EDIT_REDO),
                           menuSeparator(), MenuItem(shell::ID_EDIT_CUT),
                           MenuItem(shell::ID_EDIT_COPY), MenuItem(shell::ID_EDIT_PASTE),
                           MenuItem(shell::ID_EDIT_FIND), menuSeparator(),
                           MenuItem(platform::cmd::EditSelectAll), MenuItem(ID_DELETE_ROW),
                           MenuItem(ID_INSERT_ROW)});
}

MenuEntry viewMenu() {
  // Works on its own list of the shell's entries, so the font command is added for this editor
  // alone.
  std::vector<MenuEntry> items = shell::ViewMenuItems();
  items.push_back(menuSeparator());
  items.push_back(MenuItem(ID_VIEW_FONT));
  return menuPopup(kView, std::move(items));
}

MenuEntry executeMenu() {
  return menuPopup(kExecute, {MenuItem(shell::ID_EXEC_START), MenuItem(shell::ID_EXEC_PAUSE),
                              MenuItem(shell::ID_EXEC_STOP), MenuItem(shell::ID_EXEC_STEP),
                              menuSeparator(), MenuItem(shell::ID_EXEC_VARIABLES),
                              MenuItem(ID_REMOVE_ALL_BREAKPOINTS)});
}

}  // namespace

// File, Edit, View, Transmission, Controller, Execute, Windows, Help: the
// positions the menu pictures of the editors expect.
platform::MenuDefinition ProgramMenu() {
  // The order is fixed by position: a menu inserted or moved here would shift the ones after it.
  return {shell::DocumentFileMenu(),
          editMenu(),
          viewMenu(),
          shell::TransmissionMenu(),
          shell::ControllerMenu(true),
          executeMenu(),
          shell::WindowsMenu(false),
          shell::HelpMenu()};
}

platform::MenuEntry ProgramContextMenu() {
  // Deleting and inserting rows use the same ids as in the Edit menu, so a handler for an id
  // serves both places.
  return menuPopup(0, {MenuItem(ID_SELECT_ALL_ROWS), MenuItem(ID_DELETE_ROW), MenuItem(ID_INSERT_ROW)});
}

}  // namespace documents
