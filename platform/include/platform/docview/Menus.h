#pragma once
// Menus described as data: each entry carries its command id and the string
// id of its text, so a menu bar can be rebuilt at any time in the current
// language. Every command item's action gets its command id as objectName
// and as data.

#include <QString>

#include <vector>

class QMenu;
class QMenuBar;
class QAction;

namespace platform {

struct MenuEntry {
  enum class Kind { Command, Popup, Separator, RecentFiles };
  Kind kind = Kind::Command;
  int commandId = 0;
  unsigned textId = 0;  // popups and commands; the empty recent-file list's text
  std::vector<MenuEntry> children;
};

// The top-level popups of one menu bar.
using MenuDefinition = std::vector<MenuEntry>;

MenuEntry menuCommand(int commandId, unsigned textId);
MenuEntry menuPopup(unsigned textId, std::vector<MenuEntry> children);
MenuEntry menuSeparator();
// Placeholder for the recent-file list: one item per file (commands
// cmd::FileMruFirst + n), or one disabled item with textId while it is empty.
MenuEntry menuRecentFiles(unsigned textId);

// The command id an action was built for, or 0 for popups and separators.
int actionCommandId(const QAction* action);

// Fills a menu bar; recentFiles lists the paths for the recent-file
// placeholder. Returns the new top-level menus (children of the bar).
std::vector<QMenu*> buildMenuBar(QMenuBar* bar, const MenuDefinition& definition,
                                 const QStringList& recentFiles);

// Every command action of a menu bar, submenus included.
QList<QAction*> commandActions(const QMenuBar* bar);
// The command action with this id, or nullptr.
QAction* findCommandAction(const QMenuBar* bar, int commandId);

// The way to a command as the user reads it in the current language, the
// submenus and the item joined by " > " ("Options > Interface Parameters"):
// without access-key marks, shortcuts and the closing "..."; empty when the
// menu has no such command.
QString menuPathText(const MenuDefinition& definition, int commandId);

}  // namespace platform
