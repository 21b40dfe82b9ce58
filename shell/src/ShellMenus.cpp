/*
 * Describes the program's menu bars as trees of MenuEntry values, made from command ids and string
 * ids instead of finished texts. Small builders return one popup each, and DocumentMenu(),
 * MainMenu() and PanelMenu() join them into whole bars. The three bars share the view,
 * transmission and help popups; they differ in the File popup, in the flags they pass and in the
 * popups they leave out. Each call builds a new tree.
 */
#include "shell/ShellMenus.h"

#include "platform/docview/Commands.h"
#include "shell/ShellIds.h"

namespace shell {
namespace {

using platform::MenuEntry;
using platform::menuPopup;
using platform::menuSeparator;

// Submenu titles.
constexpr unsigned kFile = kMenuFile;
// These are string table ids of popup titles. The two register titles stand in the Send, Receive
// and Delete popups alike, so a changed text shows in all three.
constexpr unsigned kNew = 210002;
constexpr unsigned kRecentFile = kMenuRecentFile;
constexpr unsigned kView = kMenuView;
constexpr unsigned kTransmission = 210005;
constexpr unsigned kSend = 210006;
constexpr unsigned kRegister = 210007;
constexpr unsigned kTextRegister = 210008;
constexpr unsigned kReceive = 210009;
constexpr unsigned kDelete = 210010;
constexpr unsigned kController = 210011;
constexpr unsigned kOptions = 210012;
constexpr unsigned kControllerType = 210013;
constexpr unsigned kLanguage = 210014;
constexpr unsigned kWindows = 210015;
constexpr unsigned kHelp = 210016;

// A command's menu text sits at a fixed offset from its id: a new command also needs a string with
// the id kMenuTextBase + commandId.
MenuEntry item(int commandId) { return platform::menuCommand(commandId, kMenuTextBase + commandId); }

constexpr unsigned kEdit = 210101;

// The File popup for bars without a document: it has no save or print items, which
// DocumentFileMenu() adds.
MenuEntry fileMenu() {
  return menuPopup(kFile, {FileNewMenu(), item(platform::cmd::FileOpen), item(platform::cmd::FileClose),
                           menuSeparator(), item(platform::cmd::FilePrintSetup), menuSeparator(),
                           platform::menuRecentFiles(kRecentFile), menuSeparator(),
                           item(platform::cmd::AppExit)});
}

}  // namespace

MenuEntry MenuItem(int commandId) { return item(commandId); }

MenuEntry FileNewMenu() {
  return menuPopup(kNew, {item(ID_FILE_NEW_PROGRAM), item(ID_FILE_NEW_PARAMETER),
                          item(ID_FILE_NEW_REGISTER), item(ID_FILE_NEW_TEXT_REGISTER),
                          item(ID_FILE_NEW_MOTION), item(ID_FILE_NEW_HMI)});
}

std::vector<MenuEntry> ViewMenuItems() {
  return {item(ID_VIEW_TOOLBAR), item(ID_VIEW_STATUS_BAR), item(ID_VIEW_ADDRESSBAR),
          item(ID_VIEW_COMMUNICATIONBAR)};
}

// CTavriloCommApp sends the items above the separator to OnTransmission(), and the five below it
// to openPanel(). Both lists of ids stand in registerMenuCommands(), so an item added here has to
// be entered there too.
MenuEntry TransmissionMenu() {
  return menuPopup(
      kTransmission,
      {menuPopup(kSend, {item(ID_SEND_PROGRAM), item(ID_SEND_PARAMETER),
                         menuPopup(kRegister, {item(ID_SEND_REGISTER), item(ID_SEND_REGISTER_FLASH)}),
                         menuPopup(kTextRegister, {item(ID_SEND_TEXT_REGISTER),
                                                   item(ID_SEND_TEXT_REGISTER_FLASH)})}),
       menuPopup(kReceive,
                 {item(ID_RECEIVE_PROGRAM), item(ID_RECEIVE_PARAMETER),
                  menuPopup(kRegister, {item(ID_RECEIVE_REGISTER), item(ID_RECEIVE_REGISTER_FLASH)}),
                  menuPopup(kTextRegister, {item(ID_RECEIVE_TEXT_REGISTER),
                                            item(ID_RECEIVE_TEXT_REGISTER_FLASH)})}),
       menuPopup(kDelete,
                 {item(ID_DELETE_PROGRAM),
                  menuPopup(kRegister, {item(ID_DELETE_REGISTER), item(ID_DELETE_REGISTER_FLASH)}),
                  menuPopup(kTextRegister, {item(ID_DELETE_TEXT_REGISTER),
                                            item(ID_DELETE_TEXT_REGISTER_FLASH)})}),
       menuSeparator(), item(ID_DIRECT_MODE), item(ID_SHOW_POSITION), item(ID_OPERATION),
       item(ID_IO_MONITOR), item(ID_STATUS_MONITOR)});
}

// The panel bar leaves the firmware update out; it is the last item, so the others keep their
// places.
MenuEntry ControllerMenu(bool withFirmwareUpdate) {
  std::vector<MenuEntry> items = {item(ID_AUTORUN),          item(ID_PASSWORD),
                                  item(ID_SEARCH_CONTROLLER), item(ID_CURRENT_SETTINGS),
                                  item(ID_RESET_STATUS),      item(ID_CONTROLLER_RESET),
                                  item(ID_FIRMWARE_INFO)};
  if (withFirmwareUpdate) items.push_back(item(ID_FIRMWARE_UPDATE));
  return menuPopup(kController, std::move(items));
}

namespace {

MenuEntry viewMenu() { return menuPopup(kView, ViewMenuItems()); }

// MainMenu() alone shows this popup. The check marks on its language and controller type items
// come from the update handlers of CTavriloCommApp.
MenuEntry optionsMenu() {
  return menuPopup(
      kOptions,
      {item(ID_INTERFACE_SETTINGS), item(ID_RELAY_SERVER),
       menuPopup(kControllerType,
                 {item(ID_CONTROLLER_ZRB_YKD), item(ID_CONTROLLER_QTV), item(ID_CONTROLLER_WXP)}),
       menuPopup(kLanguage, {item(ID_LANGUAGE_GERMAN), item(ID_LANGUAGE_ENGLISH)}),
       item(ID_GET_COMMENT)});
}

}  // namespace

// Loading positions is offered in each bar, saving only where the flag is set, as PanelMenu()
// does.
MenuEntry WindowsMenu(bool withSavePositions) {
  std::vector<MenuEntry> items = {item(platform::cmd::WindowCascade),
                                  item(platform::cmd::WindowTileHorz),
                                  item(platform::cmd::WindowArrange)};
  if (withSavePositions) items.push_back(item(ID_SAVE_WINDOW_POSITIONS));
  items.push_back(item(ID_LOAD_WINDOW_POSITIONS));
  return menuPopup(kWindows, std::move(items));
}

MenuEntry HelpMenu() { return menuPopup(kHelp, {item(ID_APP_ABOUT), item(ID_HELP)}); }

MenuEntry DocumentFileMenu() {
  using namespace platform::cmd;
  return menuPopup(kFile, {FileNewMenu(), item(FileOpen), item(FileClose), item(FileSave), item(FileSaveAs),
                           menuSeparator(), item(FilePrint), item(FilePrintPreview), item(FilePrintSetup),
                           menuSeparator(), platform::menuRecentFiles(kRecentFile), menuSeparator(),
                           item(AppExit)});
}

// Separators stand only between groups that exist. With undoRedo and two own items the popup has 3
// + 4 + 1 + 2 = 10 entries; with neither it is the four standard items alone.
MenuEntry DocumentEditMenu(bool undoRedo, std::vector<MenuEntry> ownItems) {
  using namespace platform::cmd;
  std::vector<MenuEntry> items;
  if (undoRedo) items = {item(EditUndo), item(EditRedo), menuSeparator()};
  for (const int id : {EditCut, EditCopy, EditPaste, EditSelectAll}) items.push_back(item(id));
  if (!ownItems.empty()) {
    items.push_back(menuSeparator());
    for (MenuEntry& own : ownItems) items.push_back(std::move(own));
  }
  return menuPopup(kEdit, std::move(items));
}

platform::MenuDefinition DocumentMenu(bool undoRedo, std::vector<MenuEntry> ownEditItems) {
  return {DocumentFileMenu(), DocumentEditMenu(undoRedo, std::move(ownEditItems)), viewMenu(),
          TransmissionMenu(), ControllerMenu(true), WindowsMenu(false), HelpMenu()};
}

// CTavriloCommApp looks up the menu paths of the interface settings and the controller types in
// this tree for the link's messages, so those items must stay in it.
platform::MenuDefinition MainMenu() {
  return {fileMenu(),       viewMenu(),          TransmissionMenu(), ControllerMenu(true),
          optionsMenu(),    WindowsMenu(false),  HelpMenu()};
}

platform::MenuDefinition PanelMenu() {
  return {fileMenu(), viewMenu(), TransmissionMenu(), ControllerMenu(false), WindowsMenu(true),
          HelpMenu()};
}

}  // namespace shell
