/*
 * Links the motion document to its file format and its menu. ReadFile and WriteFile pass m_objects
 * through the functions of McfFile, and GetDefaultMenu hands out the menu that MotionMenu builds
 * anew on each call.
 */
#include "motiondesigner/MotionDoc.h"

#include "motiondesigner/McfFile.h"
#include "motiondesigner/MotionIds.h"
#include "shell/ShellIds.h"
#include "shell/ShellMenus.h"

namespace motiondesigner {

bool CMotionDoc::ReadFile(const QByteArray& bytes, QString* errorText) {
  // Parsed into a separate list first: when the bytes are refused, m_objects keeps the elements it
  // had and errorText comes from the reader.
  std::optional<DrawObjList> objects = ReadMotionFile(bytes, errorText);
  if (!objects) return false;
  m_objects = std::move(*objects);
  return true;
}

// Serialising in memory reports no error, so the result always holds a value and the error text
// stays untouched.
std::optional<QByteArray> CMotionDoc::WriteFile(QString* /*errorText*/) {
  return WriteMotionFile(m_objects);
}

platform::MenuDefinition CMotionDoc::GetDefaultMenu() { return MotionMenu(); }

platform::MenuDefinition MotionMenu() {
  using platform::menuPopup;
  using platform::menuSeparator;
  using shell::MenuItem;
  namespace cmd = platform::cmd;
  // A local list, so the tool bar entry can be added after the shell's shared items before it
  // moves into the popup.
  std::vector<platform::MenuEntry> view = shell::ViewMenuItems();
  view.push_back(MenuItem(ID_VIEW_MOTION_TOOLBAR));
  return {
      menuPopup(shell::kMenuFile,
                {shell::FileNewMenu(), MenuItem(cmd::FileOpen), MenuItem(cmd::FileClose),
                 MenuItem(cmd::FileSave), MenuItem(cmd::FileSaveAs), menuSeparator(),
                 menuPopup(IDS_MENU_IMPORT, {MenuItem(ID_IMPORT_HPGL), MenuItem(ID_IMPORT_DXF)}), menuSeparator(),
                 platform::menuRecentFiles(shell::kMenuRecentFile), menuSeparator(),
                 MenuItem(cmd::AppExit)}),
      menuPopup(shell::kMenuView, std::move(view)),
      menuPopup(IDS_MENU_DRAW,
                {MenuItem(ID_DRAW_SELECT), MenuItem(ID_DRAW_ZOOM), MenuItem(ID_DRAW_MOVE),
                 menuSeparator(), MenuItem(ID_DRAW_LINE), MenuItem(ID_DRAW_ARC_CW),
                 MenuItem(ID_DRAW_ARC_CCW), menuSeparator(), MenuItem(ID_DRAW_INSERT_LINE),
                 MenuItem(ID_DRAW_INSERT_ARC_CW), MenuItem(ID_DRAW_INSERT_ARC_CCW)}),
      shell::TransmissionMenu(),
      shell::ControllerMenu(true),
      shell::WindowsMenu(false),
      shell::HelpMenu()};
}

}  // namespace motiondesigner
