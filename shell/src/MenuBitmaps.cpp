/*
 * Puts pictures beside menu items by walking a table of rows chosen by the menu layout.
 * MenuBitmapRows builds the table from one or two groups of rows, and ApplyMenuBitmaps resolves
 * each row to a submenu and then to an item, by command id or by position, before it sets the
 * icon. Positions count separators too, so a change to the order of a menu needs a matching change
 * in these rows. A row whose file or item is missing leaves its item as it was.
 */
#include "shell/MenuBitmaps.h"

#include "DeferredIcon.h"
#include "platform/docview/Menus.h"

#include <QAction>
#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStandardPaths>

namespace shell {
namespace {

constexpr int kFileMenu = 0;
constexpr int kEditMenu = 1;

// Submenus of the Transmission, Controller and Help menus in each layout.
struct GroupAMenus {
  int transmission;
  int controller;
  int help;
};

// The values are zero-based places in the menu bar. Controller directly follows Transmission in
// each layout, but the distance to Help varies: layout 0 gives 2, 3, 6 and layout 8 gives 3, 4, 5.
GroupAMenus groupAMenus(int layout) {
  switch (layout) {
    case 0: return {2, 3, 6};
    case 1: return {2, 3, 5};
    case 2: return {3, 4, 7};
    case 3: return {4, 5, 8};
    case 8: return {3, 4, 5};
    default: return {3, 4, 6};  // 4, 5, 6, 7
  }
}

MenuBitmapRow byId(const char* file, int submenu, int commandId) {
  return {file, submenu, commandId, 0};
}
// The command id 0 marks the row as positional; itemOf reads the position only then.
MenuBitmapRow byPosition(const char* file, int submenu, int position) {
  return {file, submenu, 0, position};
}

void appendGroupA(std::vector<MenuBitmapRow>& rows, int layout) {
  const GroupAMenus m = groupAMenus(layout);
  rows.push_back(byPosition("open.bmp", kFileMenu, 1));
  rows.push_back(byId("NeuProg.bmp", kFileMenu, 32771));
  rows.push_back(byId("NeuPar.bmp", kFileMenu, 32773));
  rows.push_back(byId("NeuReg.bmp", kFileMenu, 32774));
  rows.push_back(byId("VuvuruZoredad.bmp", kFileMenu, 32977));
  const char* panels[] = {"direktbetrieb.bmp", "Position.bmp", "Fahr.bmp", "IOMon.bmp", "Ampel.bmp"};
  // The five panel items take places 4 to 8 of the Transmission menu.
  for (int i = 0; i < 5; ++i) rows.push_back(byPosition(panels[i], m.transmission, 4 + i));
  rows.push_back(byId("Prog senden.bmp", m.transmission, 32782));
  rows.push_back(byId("Par senden.bmp", m.transmission, 32783));
  rows.push_back(byId("Reg senden.bmp", m.transmission, 32784));
  rows.push_back(byId("Prog empf.bmp", m.transmission, 32786));
  rows.push_back(byId("Par empf.bmp", m.transmission, 32787));
  rows.push_back(byId("Reg empf.bmp", m.transmission, 32788));
  rows.push_back(byId("reset.bmp", m.controller, 32865));
  rows.push_back(byId("Suchen.bmp", m.controller, 32852));
  rows.push_back(byId("help.bmp", m.help, 57664));
}

// The editor menus: save, print, the Edit menu and the run menu; the WXP
// code editor also has its indent, comment and bookmark items.
void appendGroupB(std::vector<MenuBitmapRow>& rows, int layout) {
  rows.push_back(byId("Save.bmp", kFileMenu, 57603));
  rows.push_back(byId("print.bmp", kFileMenu, 57607));
  rows.push_back(byPosition("Undo.bmp", kEditMenu, 0));
  rows.push_back(byPosition("Redo.bmp", kEditMenu, 1));
  const char* edit[] = {"Cut.bmp", "Copy.bmp", "insert.bmp", "SuchenTxt.bmp"};
  for (int i = 0; i < 4; ++i) rows.push_back(byPosition(edit[i], kEditMenu, 3 + i));
  // The run menu stands between Controller and Help: 5 lies between 4 and 7 in layout 2, 6 between
  // 5 and 8 in layout 3.
  const int run = layout == 2 ? 5 : 6;
  const char* runItems[] = {"start.bmp", "pause.bmp", "stop.bmp", "single.bmp"};
  for (int i = 0; i < 4; ++i) rows.push_back(byPosition(runItems[i], run, i));
  rows.push_back(byId("VarWatch.bmp", run, 32859));
  if (layout != 3) return;
  const char* indent[] = {"Einzug_groesser.bmp", "Einzug_kleiner.bmp", "Kommentieren.bmp",
                          "Kommentieren_aufheben.bmp"};
  // These fill places 8 to 11 of the Edit menu and the bookmarks 13 to 16; place 12 between them
  // gets no picture.
  for (int i = 0; i < 4; ++i) rows.push_back(byPosition(indent[i], kEditMenu, 8 + i));
  const char* bookmarks[] = {"bookmark_toggle.bmp", "bookmark_prev.bmp", "bookmark_next.bmp",
                             "bookmark_del.bmp"};
  for (int i = 0; i < 4; ++i) rows.push_back(byPosition(bookmarks[i], kEditMenu, 13 + i));
}

void appendGroupC(std::vector<MenuBitmapRow>& rows) {
  constexpr int kDrawMenu = 2;
  rows.push_back(byId("Save.bmp", kFileMenu, 57603));
  rows.push_back(byId("print.bmp", kFileMenu, 57607));
  const char* items[] = {"Auswahl.bmp",         "Zoom.bmp",          "Verschieben.bmp",
                         "Linie zeichnen.bmp",  "CW zeichnen.bmp",   "CCW zeichnen.bmp",
                         "Linie einfügen.bmp",  "CW einfügen.bmp",   "CCW einfügen.bmp"};
  // Three groups of three, a separator between the groups.
  for (int i = 0; i < 9; ++i) rows.push_back(byPosition(items[i], kDrawMenu, i + i / 3));
}

// Searches depth first and returns the first match. An action that opens a submenu is searched but
// not compared itself, so such an entry can be reached only by position.
QAction* findInMenu(QMenu* menu, int commandId) {
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu()) {
      if (QAction* found = findInMenu(sub, commandId)) return found;
    } else if (platform::actionCommandId(action) == commandId) {
      return action;
    }
  }
  return nullptr;
}

// Null when the bar is too short or the entry there has no submenu.
QMenu* submenuAt(const QMenuBar* bar, int position) {
  const QList<QAction*> top = bar->actions();
  return position < top.size() ? top[position]->menu() : nullptr;
}

QAction* itemOf(QMenu* menu, const MenuBitmapRow& row) {
  if (row.commandId != 0) return findInMenu(menu, row.commandId);
  const QList<QAction*> items = menu->actions();
  return row.position < items.size() ? items[row.position] : nullptr;
}

}  // namespace

std::vector<MenuBitmapRow> MenuBitmapRows(int layout) {
  std::vector<MenuBitmapRow> rows;
  if (layout < 0 || layout > 8) return rows;
  appendGroupA(rows, layout);
  if (layout == 2 || layout == 3) appendGroupB(rows, layout);
  if (layout == 7) appendGroupC(rows);
  return rows;
}

// A folder beside the program wins over the installed data. With neither present the result is
// empty, and ApplyMenuBitmaps then sets no icons.
QString MenuBitmapFolder() {
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Bitmaps"));
  if (QDir(beside).exists()) return beside;
  return QStandardPaths::locate(QStandardPaths::AppDataLocation, QStringLiteral("Bitmaps"),
                                QStandardPaths::LocateDirectory);
}

void ApplyMenuBitmaps(QMenuBar* bar, int layout, const QString& folder) {
  if (!bar) return;
  const QDir dir(folder);
  for (const MenuBitmapRow& row : MenuBitmapRows(layout)) {
    QMenu* menu = submenuAt(bar, row.submenu);
    // A missing submenu ends the whole pass, so the bar must hold its layout's menus before this
    // call.
    if (!menu) return;
    // An empty folder would make the path relative to the working directory.
    if (folder.isEmpty()) continue;
    const QString path = dir.filePath(QString::fromUtf8(row.file));
    if (!QFileInfo::exists(path)) continue;
    if (QAction* item = itemOf(menu, row)) item->setIcon(BitmapPicture(path));
  }
}

QIcon BitmapPicture(const QString& path) {
  // The file is read when a menu first shows the picture; one that cannot
  // be read leaves the icon empty.
  if (!QFileInfo::exists(path)) return {};
  // The path is captured by value because the function runs after this call has returned.
  return DeferredIcon({{QSize(), QIcon::Off, [path] {
                          const QImage image(path);
                          if (image.isNull()) return QPixmap();
                          QPixmap picture = QPixmap::fromImage(image);
                          // Every pixel with the colour of the top left one becomes transparent,
                          // also inside the picture. The null test above ensures that this pixel
                          // exists.
                          picture.setMask(picture.createMaskFromColor(image.pixelColor(0, 0), Qt::MaskInColor));
                          return picture;
                        }}});
}

}  // namespace shell
