/*
 * Fixed numbers by which the designer's controls, commands and texts are known. Control and
 * command ids are int, string ids unsigned, the types the menu entries also use for their command
 * and text ids. Several ids are the start of a run in which neighbouring numbers belong together,
 * so a new id must not be put into a run or directly behind one that may grow.
 */
#pragma once
// Control, command and string ids of the screen designer view, its design
// bar and its size dialog.

namespace screendesigner {

// Controls.
inline constexpr int IDC_HMI_PROPGRID = 2480;
inline constexpr int IDC_HMI_PALETTE = 2481;
inline constexpr int IDC_HMI_SCREEN = 2482;
inline constexpr int IDC_HMI_GENERATE = 2483;
inline constexpr int IDC_HMI_PREVIEW = 2484;
inline constexpr int IDC_HMI_USER_WIDTH = 2485;
inline constexpr int IDC_HMI_USER_LABEL = 2486;
inline constexpr int IDC_HMI_USER_HEIGHT = 2487;
inline constexpr int IDD_HMI_DESIGNER = 236;
inline constexpr int IDD_HMI_USER_SIZE = 256;

// Commands.
inline constexpr int ID_HMI_DELETE = 33109;
inline constexpr int ID_HMI_COPY = 33112;
inline constexpr int ID_HMI_PASTE = 33113;
// The three size commands follow each other in the order of the view's m_nScreenSize: 33127 for 0,
// 33128 for 1 and 33129 for 2.
inline constexpr int ID_HMI_SIZE_800 = 33127;
inline constexpr int ID_HMI_SIZE_1024 = 33128;
inline constexpr int ID_HMI_SIZE_USER = 33129;
// The range holds seven ids, one for each entry of kZoomFactors in the same order: 33134 is 33131
// + 3 and stands for factor 1.0. Both ends and the table have to change together, and 33138 behind
// the range is already taken by the design bar command.
inline constexpr int ID_HMI_ZOOM_FIRST = 33131;  // 25 %
inline constexpr int ID_HMI_ZOOM_LAST = 33137;   // 400 %
inline constexpr int ID_HMI_DESIGN_BAR = 33138;  // shows or hides the design bar

// Palette texts 12079 (pointer) .. 12087.
inline constexpr unsigned IDS_PALETTE_FIRST = 12079;
// Eight kinds take up 12204 to 12211, though only the first has a name here; those numbers are not
// free for other texts.
inline constexpr unsigned IDS_KIND_NAME_FIRST = 12204;  // kinds 1-8 in the property grid
inline constexpr unsigned IDS_SCREEN_FILE_NO_SCREEN = 12203;
// Messages when a kind is full: by WidgetKind 1-8.
inline constexpr unsigned IDS_FULL_BUTTONS = 12142;
// The messages run without a gap from 12142 to 12149, so their order is part of their meaning and
// a new one cannot simply be put between them.
inline constexpr unsigned IDS_FULL_TGBUTTONS = 12143;
inline constexpr unsigned IDS_FULL_LABELS = 12144;
inline constexpr unsigned IDS_FULL_EDITS = 12145;
inline constexpr unsigned IDS_FULL_COMBOS = 12146;
inline constexpr unsigned IDS_FULL_SLIDERS = 12147;
inline constexpr unsigned IDS_FULL_PROGRESS = 12148;
inline constexpr unsigned IDS_FULL_IMAGES = 12149;
inline constexpr unsigned IDS_HMI_GENERATE = 12140;
inline constexpr unsigned IDS_HMI_PREVIEW = 12141;
inline constexpr unsigned IDS_INTERFACE_TIMEOUT = 10004;
inline constexpr unsigned IDS_INTERFACE_NOT_OPEN = 10005;

// Property names, descriptions and groups.
inline constexpr unsigned IDS_PROP_ELEMENT = 12088;
inline constexpr unsigned IDS_PROP_ELEMENT_DESC = 12089;
inline constexpr unsigned IDS_GROUP_POSITION = 12090;
inline constexpr unsigned IDS_GROUP_TEXT = 12091;
inline constexpr unsigned IDS_GROUP_COLOUR = 12092;
inline constexpr unsigned IDS_PROP_LEFT = 12093;
inline constexpr unsigned IDS_PROP_LEFT_DESC = 12094;
inline constexpr unsigned IDS_PROP_TOP = 12095;
inline constexpr unsigned IDS_PROP_TOP_DESC = 12096;
inline constexpr unsigned IDS_PROP_WIDTH = 12097;
inline constexpr unsigned IDS_PROP_WIDTH_DESC = 12098;
inline constexpr unsigned IDS_PROP_HEIGHT = 12099;
inline constexpr unsigned IDS_PROP_HEIGHT_DESC = 12100;
inline constexpr unsigned IDS_PROP_TEXT = 12101;
inline constexpr unsigned IDS_PROP_TEXT_DESC = 12102;
inline constexpr unsigned IDS_PROP_TEXT_ON = 12103;
inline constexpr unsigned IDS_PROP_TEXT_ON_DESC = 12104;
// Its description is not the next number but 12112. Many properties have their description at name
// + 1, such as 12093 and 12094, but that is no rule to calculate with.
inline constexpr unsigned IDS_PROP_COLOUR = 12105;
inline constexpr unsigned IDS_PROP_ID_DESC = 12109;
inline constexpr unsigned IDS_PROP_FONT = 12110;
inline constexpr unsigned IDS_PROP_FONT_DESC = 12111;
inline constexpr unsigned IDS_PROP_COLOUR_DESC = 12112;
inline constexpr unsigned IDS_PROP_COLOUR_ON = 12113;
inline constexpr unsigned IDS_PROP_COLOUR_ON_DESC = 12114;
// Has no description id of its own: 12116, the next number, is already the name of the alignment
// property.
inline constexpr unsigned IDS_PROP_COLOUR_OTHER = 12115;
inline constexpr unsigned IDS_PROP_ALIGN = 12116;
inline constexpr unsigned IDS_PROP_ALIGN_DESC = 12117;
inline constexpr unsigned IDS_GROUP_PROPERTIES = 12118;
inline constexpr unsigned IDS_PROP_MAX = 12119;
inline constexpr unsigned IDS_PROP_MAX_DESC = 12120;
inline constexpr unsigned IDS_PROP_POSITION = 12121;
inline constexpr unsigned IDS_PROP_POSITION_DESC = 12122;
inline constexpr unsigned IDS_PROP_STATUS = 12132;
inline constexpr unsigned IDS_PROP_STATUS_DESC = 12133;
inline constexpr unsigned IDS_PROP_COLOUR_BACK = 12134;
inline constexpr unsigned IDS_PROP_COLOUR_TEXT = 12136;
inline constexpr unsigned IDS_PROP_COLOUR_TEXT_DESC = 12137;
inline constexpr unsigned IDS_PROP_STATE = 12138;
inline constexpr unsigned IDS_PROP_STATE_DESC = 12139;

// Texts of our own.
inline constexpr unsigned IDS_PROPERTY_REFUSED_TEXT = 12192;
inline constexpr unsigned IDS_PROPERTY_NOT_A_NUMBER = 12193;
inline constexpr unsigned IDS_PROPERTY_MISSING = 12194;
inline constexpr unsigned IDS_USER_SIZE_CAPTION = 12195;
inline constexpr unsigned IDS_USER_SIZE_LABEL = 12196;
inline constexpr unsigned IDS_USER_SIZE_REFUSED = 12197;
inline constexpr unsigned IDS_MENU_SIZE = 212198;
inline constexpr unsigned IDS_MENU_ZOOM = 212199;
inline constexpr unsigned IDS_PROPERTY_COLUMN = 12290;
inline constexpr unsigned IDS_VALUE_COLUMN = 12291;
inline constexpr unsigned IDS_CANCEL = 12202;

}  // namespace screendesigner
