#pragma once
// Numbers the shell shares with the other subsystems: controller families,
// command ids, document and panel templates, window messages.

namespace shell {

// Controller families (Settings \ StrgType).
inline constexpr int CONTROLLER_ZRB_YKD = 0;
inline constexpr int CONTROLLER_QTV = 1;
inline constexpr int CONTROLLER_WXP = 2;

// Parameters per axis set of each family.
inline constexpr int kParametersZrbYkd = 45;
inline constexpr int kParametersQtv = 49;
inline constexpr int kParametersWxp = 64;

// Window messages between user-interface windows.
inline constexpr unsigned UM_VARWATCH_REFRESH = 0x416;
inline constexpr unsigned UM_OPEN_WXP_MAIN = 0x41F;
inline constexpr unsigned UM_PANEL_REFRESH = 0x421;
inline constexpr unsigned UM_FRAME_CLOSING = 0x422;

// Document templates, in the order they are registered.
inline constexpr unsigned IDR_WXP_PROGRAM = 103;
inline constexpr unsigned IDR_WXP_PARAMETER = 104;
inline constexpr unsigned IDR_PROGRAM = 105;
inline constexpr unsigned IDR_PARAMETER = 106;
inline constexpr unsigned IDR_REGISTER = 107;
inline constexpr unsigned IDR_TEXT_REGISTER = 108;
inline constexpr unsigned IDR_MOTION = 109;
inline constexpr unsigned IDR_HMI_DESIGNER = 110;

// Panel templates, in the order they are registered.
inline constexpr unsigned IDR_IO_MONITOR = 112;
inline constexpr unsigned IDR_IO_MON_ZRB = 117;
inline constexpr unsigned IDR_DIREKT_BETRIEB = 115;
inline constexpr unsigned IDR_FAHR_BETRIEB = 116;
inline constexpr unsigned IDR_STATUS_ERWEITERT = 118;
inline constexpr unsigned IDR_SHOW_POSITION = 119;
inline constexpr unsigned IDR_WXP_IO = 120;
inline constexpr unsigned IDR_WXP_FAHR_MAIN = 121;
inline constexpr unsigned IDR_WXP_MAIN = 122;
inline constexpr unsigned IDR_WXP_AIO_MAIN = 123;
inline constexpr unsigned IDR_WXP_PWM_MAIN = 125;

// Menus: the main menu and the panels' menu.
inline constexpr unsigned IDR_MAINFRAME = 102;
inline constexpr unsigned IDR_PANEL_MENU = 144;

// Commands of the application object handled here.
inline constexpr int ID_CONTROLLER_ZRB_YKD = 32817;
inline constexpr int ID_CONTROLLER_QTV = 32818;
inline constexpr int ID_CONTROLLER_WXP = 33039;
inline constexpr int ID_LANGUAGE_GERMAN = 32882;
inline constexpr int ID_LANGUAGE_ENGLISH = 32883;

// Bus-address buttons 0-F of the address bar.
inline constexpr int ID_ADDRESS_FIRST = 32800;
inline constexpr int ID_ADDRESS_LAST = 32815;

// Status pane of the controller family (the main frame's pane 5).
inline constexpr int STATUS_PANE_CONTROLLER = 5;

// Strings.
inline constexpr unsigned IDS_APP_NAME = 57344;
inline constexpr unsigned IDS_INTERFACE_NOT_OPEN = 10005;
inline constexpr unsigned IDS_TITLE_IO_MONITOR = 10100;
inline constexpr unsigned IDS_TITLE_DIREKT_BETRIEB = 10101;
inline constexpr unsigned IDS_TITLE_FAHR_BETRIEB = 10102;
inline constexpr unsigned IDS_TITLE_IO_MON_ZRB = 10103;
inline constexpr unsigned IDS_TITLE_STATUS_ERWEITERT = 10104;
inline constexpr unsigned IDS_TITLE_SHOW_POSITION = 10106;
inline constexpr unsigned IDS_EDITOR_MISSING = 19000;
inline constexpr unsigned IDS_EDITOR_MISSING_DETAIL = 19001;
inline constexpr unsigned IDS_WINDOW_NOT_AVAILABLE = 19002;
inline constexpr unsigned IDS_EDITOR_CREATE_FAILED = 19003;

}  // namespace shell
