/*
 * Turns a tree of menu entries into Qt menus and finds the way back from a built menu to its
 * command ids. Building stores each id in its action as data; the lookups later walk the bar and
 * its submenus and read it from there. The path text of a command takes another route: it searches
 * the definition itself, so it needs no built menu bar.
 */
#include "platform/docview/Menus.h"

#include "platform/StringTable.h"
#include "platform/docview/Commands.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>

namespace platform {
namespace {

QAction* addCommand(QMenu* menu, int commandId, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setObjectName(QString::number(commandId));
  action->setData(commandId);
  return action;
}

void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, const QStringList& recentFiles) {
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::Kind::Command:
        addCommand(menu, entry.commandId, LoadResString(entry.textId));
        break;
      case MenuEntry::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuEntry::Kind::Popup:
        fillMenu(menu->addMenu(LoadResString(entry.textId)), entry.children, recentFiles);
        break;
      case MenuEntry::Kind::RecentFiles:
        // An empty list still gives one disabled entry under the first recent-file id; with files
        // present the entry's own text is not used.
        if (recentFiles.isEmpty()) {
          addCommand(menu, cmd::FileMruFirst, LoadResString(entry.textId))->setEnabled(false);
        }
        for (int n = 0; n < recentFiles.size(); ++n) {
          // The first file shows as "&1 path" under FileMruFirst, the second as "&2 path" under
          // FileMruFirst + 1, so the id less FileMruFirst is the index in the list.
          const QString text =
              QStringLiteral("&%1 %2").arg(n + 1).arg(QDir::toNativeSeparators(recentFiles[n]));
          addCommand(menu, cmd::FileMruFirst + n, text);
        }
        break;
    }
  }
}

void collectActions(const QWidget* menu, QList<QAction*>& out) {
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu()) collectActions(sub, out);
    else if (actionCommandId(action) != 0) out << action;
  }
}

// A menu text as the user reads it: "&&" is a shown "&", a single "&"
// marks the access key; the shortcut after a tab and the "..." that
// announces a dialog are not part of the name.
QString shownMenuText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The increment runs only on an "&" and steps to the character after it: "R&&D" gives "R&D",
    // "&Open" gives "Open", and an "&" at the very end is dropped.
    if (text.at(i) == QLatin1Char('&') && ++i == text.size()) break;
    shown += text.at(i);
  }
  shown = shown.section(QLatin1Char('\t'), 0, 0).trimmed();
  if (shown.endsWith(QLatin1String("..."))) shown.chop(3);
  return shown.trimmed();
}

bool findPath(const std::vector<MenuEntry>& entries, int commandId, QStringList& path) {
  for (const MenuEntry& entry : entries) {
    if (entry.kind == MenuEntry::Kind::Command && entry.commandId == commandId) {
      path << shownMenuText(LoadResString(entry.textId));
      return true;
    }
    if (entry.kind != MenuEntry::Kind::Popup) continue;
    path << shownMenuText(LoadResString(entry.textId));
    if (findPath(entry.children, commandId, path)) return true;
    // On a miss the popup's title comes off again, so the next sibling starts from the same path.
    path.removeLast();
  }
  return false;
}

}  // namespace

QString menuPathText(const MenuDefinition& definition, int commandId) {
  QStringList path;
  if (!findPath(definition, commandId, path)) return {};
  return path.join(QStringLiteral(" > "));
}

MenuEntry menuCommand(int commandId, unsigned textId) {
  return MenuEntry{MenuEntry::Kind::Command, commandId, textId, {}};
}

MenuEntry menuPopup(unsigned textId, std::vector<MenuEntry> children) {
  return MenuEntry{MenuEntry::Kind::Popup, 0, textId, std::move(children)};
}

MenuEntry menuSeparator() { return MenuEntry{MenuEntry::Kind::Separator, 0, 0, {}}; }

MenuEntry menuRecentFiles(unsigned textId) {
  return MenuEntry{MenuEntry::Kind::RecentFiles, 0, textId, {}};
}

// 0 stands for no command: a null action, one that opens a submenu, or one without data such as a
// separator.
int actionCommandId(const QAction* action) {
  return action && !action->menu() ? action->data().toInt() : 0;
}

// Adds to whatever the bar already holds; the bar owns the menus returned.
std::vector<QMenu*> buildMenuBar(QMenuBar* bar, const MenuDefinition& definition,
                                 const QStringList& recentFiles) {
  std::vector<QMenu*> menus;
  for (const MenuEntry& entry : definition) {
    if (entry.kind != MenuEntry::Kind::Popup) continue;  // a bar holds popups only
    QMenu* menu = bar->addMenu(LoadResString(entry.textId));
    fillMenu(menu, entry.children, recentFiles);
    menus.push_back(menu);
  }
  return menus;
}

QList<QAction*> commandActions(const QMenuBar* bar) {
  QList<QAction*> out;
  collectActions(bar, out);
  return out;
}

QAction* findCommandAction(const QMenuBar* bar, int commandId) {
  for (QAction* action : commandActions(bar)) {
    if (actionCommandId(action) == commandId) return action;
  }
  return nullptr;
}

}  // namespace platform
