#pragma once
// Item pictures on menus. Each menu that shows pictures has a layout number
// that says where its submenus sit:
//   0 main menu, 1 panels' menu, 2 grid program editor, 3 WXP code editor,
//   4 parameter editor, 5 WXP parameter editor, 6 register editors,
//   7 motion designer, 8 screen designer.
// The pictures are bitmap files in the "Bitmaps" folder beside the program;
// the colour of a picture's top-left pixel is transparent.

#include <QString>

#include <vector>

class QIcon;
class QMenuBar;

namespace shell {

// One picture: the file, the submenu of the menu bar it goes into, and the
// item in that submenu, by command id (searched in nested submenus too) or
// by position (separators count).
struct MenuBitmapRow {
  const char* file;
  int submenu;
  int commandId;  // 0: use position
  int position;
};

// The rows of a layout, in the order they are applied; empty for an unknown
// layout.
std::vector<MenuBitmapRow> MenuBitmapRows(int layout);

// The folder the pictures are read from: "Bitmaps" beside the program, else
// the installed data folder's "Bitmaps"; empty when neither exists.
QString MenuBitmapFolder();

// Puts the pictures of the layout on the menu bar. A row whose submenu does
// not exist ends the whole operation; a missing or unreadable file or a
// missing item skips its row. Nothing fails.
void ApplyMenuBitmaps(QMenuBar* bar, int layout, const QString& folder);

// The picture of a bitmap file with its top-left colour transparent; null
// when the file does not exist. The file is read when the picture is first
// needed.
QIcon BitmapPicture(const QString& path);

}  // namespace shell
