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

// Status panes of the main frame.
inline constexpr int STATUS_PANE_MESSAGE = 0;
inline constexpr int STATUS_PANE_PROGRESS = 1;
inline constexpr int STATUS_PANE_CANCEL = 2;
inline constexpr int STATUS_PANE_HMI_RECT = 4;
inline constexpr int STATUS_PANE_CONTROLLER = 5;
inline constexpr int STATUS_PANE_CONNECTION = 6;

// Tool bars (their resource ids) and docking bars of the main frame.
inline constexpr unsigned IDR_MAIN_TOOLBAR = 102;
inline constexpr unsigned IDR_ADDRESS_BAR = 140;
inline constexpr unsigned IDR_COMMUNICATION_BAR = 151;
inline constexpr unsigned IDR_MOTION_BAR = 172;
inline constexpr unsigned IDR_WXP_EDITOR_BAR = 216;
inline constexpr int ID_MODULE_BAR = 0xE821;
inline constexpr int ID_HMI_BAR = 0xE822;

// File > New.
inline constexpr int ID_FILE_NEW_PROGRAM = 32771;
inline constexpr int ID_FILE_NEW_PARAMETER = 32773;
inline constexpr int ID_FILE_NEW_REGISTER = 32774;
inline constexpr int ID_FILE_NEW_TEXT_REGISTER = 33098;
inline constexpr int ID_FILE_NEW_MOTION = 32977;
inline constexpr int ID_FILE_NEW_HMI = 33108;

// Transmission.
inline constexpr int ID_SEND_PROGRAM = 32782;
inline constexpr int ID_SEND_PARAMETER = 32783;
inline constexpr int ID_SEND_REGISTER = 32784;
inline constexpr int ID_SEND_REGISTER_FLASH = 33117;
inline constexpr int ID_SEND_TEXT_REGISTER = 33100;
inline constexpr int ID_SEND_TEXT_REGISTER_FLASH = 33122;
inline constexpr int ID_RECEIVE_PROGRAM = 32786;
inline constexpr int ID_RECEIVE_PARAMETER = 32787;
inline constexpr int ID_RECEIVE_REGISTER = 32788;
inline constexpr int ID_RECEIVE_REGISTER_FLASH = 33115;
inline constexpr int ID_RECEIVE_TEXT_REGISTER = 33099;
inline constexpr int ID_RECEIVE_TEXT_REGISTER_FLASH = 33120;
inline constexpr int ID_DELETE_PROGRAM = 32856;
inline constexpr int ID_DELETE_REGISTER = 32857;
inline constexpr int ID_DELETE_REGISTER_FLASH = 33119;
inline constexpr int ID_DELETE_TEXT_REGISTER = 33102;
inline constexpr int ID_DELETE_TEXT_REGISTER_FLASH = 33124;

// Device panels.
inline constexpr int ID_IO_MONITOR = 32792;
inline constexpr int ID_OPERATION = 32793;
inline constexpr int ID_DIRECT_MODE = 32794;
inline constexpr int ID_STATUS_MONITOR = 32898;
inline constexpr int ID_SHOW_POSITION = 32976;

// Controller commands that are also tool-bar buttons.
inline constexpr int ID_SEARCH_CONTROLLER = 32852;
inline constexpr int ID_CONTROLLER_RESET = 32865;

// Run commands of the program editors.
inline constexpr int ID_EXEC_START = 32823;
inline constexpr int ID_EXEC_PAUSE = 32824;
inline constexpr int ID_EXEC_STOP = 32825;
inline constexpr int ID_EXEC_STEP = 32826;
inline constexpr int ID_EXEC_VARIABLES = 32859;

// View, Help and the library's edit commands.
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_VIEW_ADDRESSBAR = 32868;
inline constexpr int ID_VIEW_COMMUNICATIONBAR = 32869;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_HELP = 32871;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
// Find of the program editors (the main tool bar's find button).
inline constexpr int ID_EDIT_FIND = 32876;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// Strings.
inline constexpr unsigned IDS_APP_NAME = 57344;
inline constexpr unsigned IDS_MAINFRAME_TITLE = 102;
inline constexpr unsigned IDS_INTERFACE_TIMEOUT = 10004;
inline constexpr unsigned IDS_INTERFACE_NOT_OPEN = 10005;
inline constexpr unsigned IDS_DELETE_ALL_REGISTERS = 10044;
inline constexpr unsigned IDS_ABOUT_CAPTION = 10105;
inline constexpr unsigned IDS_READY = 57345;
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
// Quitting while a transfer runs: the question (%1 the transfer's name),
// the status text while it ends, the name of a transfer nothing more is
// known of, and what ending such a one leaves.
inline constexpr unsigned IDS_QUIT_DURING_TRANSFER = 19060;
inline constexpr unsigned IDS_ENDING_TRANSFER = 19061;
inline constexpr unsigned IDS_A_TRANSFER = 19062;
inline constexpr unsigned IDS_TRANSFER_ENDED = 19063;
// A job held back for a stop not confirmed at its address: what was not done.
inline constexpr unsigned IDS_HELD_PARAMETERS_NOT_RECEIVED = 19070;
inline constexpr unsigned IDS_HELD_REGISTERS_NOT_RECEIVED = 19071;
inline constexpr unsigned IDS_HELD_VERSION_NOT_READ = 19072;
inline constexpr unsigned IDS_HELD_NOT_SENT = 19073;


// Commands of the Controller and Options menus handled by the main frame.
inline constexpr int ID_SEARCH_CANCEL = 1153;
inline constexpr int ID_INTERFACE_SETTINGS = 32795;
inline constexpr int ID_FIRMWARE_INFO = 33028;
inline constexpr int ID_CURRENT_SETTINGS = 32851;
inline constexpr int ID_RESET_STATUS = 33097;
inline constexpr int ID_AUTORUN = 32912;
inline constexpr int ID_PASSWORD = 32978;
inline constexpr int ID_FIRMWARE_UPDATE = 32909;
inline constexpr int ID_RELAY_SERVER = 32937;
inline constexpr int ID_SAVE_WINDOW_POSITIONS = 33031;
inline constexpr int ID_LOAD_WINDOW_POSITIONS = 33032;
inline constexpr int ID_GET_COMMENT = 33104;

}  // namespace shell
