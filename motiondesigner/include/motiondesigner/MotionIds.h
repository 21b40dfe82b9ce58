/*
 * Gathers the bare numbers by which the designer's menu, tool bar, two dialogs, timers and string
 * table refer to one another; there is no logic here. Two blocks of text ids run parallel to
 * blocks of control ids, so renumbering one side means renumbering the other. Commands, controls
 * and timers are int, while text ids are unsigned.
 */
#pragma once
// Ids of the motion designer: commands, controls of its form, timers and
// string-table texts.

namespace motiondesigner {

// Tools and commands (menu "Draw", motion tool bar 172).
inline constexpr int ID_DRAW_SELECT = 32982;
// Command ids stand in no fixed distance to the tool numbers below: ID_DRAW_LINE is 32981 for tool
// 6, ID_DRAW_ARC_CW 32990 for tool 7. A tool therefore has to be looked up, not computed from its
// command.
inline constexpr int ID_DRAW_ZOOM = 33002;
inline constexpr int ID_DRAW_MOVE = 33007;
inline constexpr int ID_DRAW_INSERT_LINE = 32987;
inline constexpr int ID_DRAW_INSERT_ARC_CW = 32993;
inline constexpr int ID_DRAW_INSERT_ARC_CCW = 32995;
inline constexpr int ID_DRAW_LINE = 32981;
inline constexpr int ID_DRAW_ARC_CW = 32990;
inline constexpr int ID_DRAW_ARC_CCW = 32991;
inline constexpr int ID_DRAW_DELETE = 32979;
inline constexpr int ID_VIEW_MOTION_TOOLBAR = 33017;
// This command's number lies in the gap between the control blocks 1367..1382 and 1385..1400, so a
// new control numbered 1384 would collide with it.
inline constexpr int ID_IMPORT_HPGL = 1384;
inline constexpr int ID_IMPORT_DXF = 33023;

// Continues the numbering of TOOL_SELECT, TOOL_ZOOM and TOOL_MOVE (0 to 2) in PlotArea.h; the two
// sets must stay disjoint.
inline constexpr int TOOL_INSERT_LINE = 3;
inline constexpr int TOOL_INSERT_ARC_CW = 4;
inline constexpr int TOOL_INSERT_ARC_CCW = 5;
inline constexpr int TOOL_LINE = 6;
// 7 and 8 equal KIND_ARC_CW and KIND_ARC_CCW in PathEdit.h, whereas the insert tools 4 and 5 lie 3
// below the kind of the same direction.
inline constexpr int TOOL_ARC_CW = 7;
inline constexpr int TOOL_ARC_CCW = 8;

// Controls of the designer's form (dialog 168).
inline constexpr int IDC_GENERATE = 1367;
inline constexpr int IDC_CLEAR = 1368;
inline constexpr int IDC_DIV_LABEL = 1369;
inline constexpr int IDC_SET = 1370;
inline constexpr int IDC_CLOSE = 1371;
inline constexpr int IDC_CENTER = 1372;
inline constexpr int IDC_DIVIDER = 1373;
inline constexpr int IDC_AXIS_X = 1374;
inline constexpr int IDC_AXIS_Y = 1375;
inline constexpr int IDC_AXIS_X_LABEL = 1376;
inline constexpr int IDC_AXIS_Y_LABEL = 1377;
inline constexpr int IDC_COUNT = 1378;
inline constexpr int IDC_CURSOR = 1379;
inline constexpr int IDC_INFO_START = 1380;
inline constexpr int IDC_INFO_END = 1381;
inline constexpr int IDC_INFO_CENTRE = 1382;

// Edge-scrolling timers: up, down, left, right.
inline constexpr int ID_TIMER_SCROLL_UP = 40;
inline constexpr int ID_TIMER_SCROLL_DOWN = 41;
inline constexpr int ID_TIMER_SCROLL_LEFT = 42;
inline constexpr int ID_TIMER_SCROLL_RIGHT = 43;

// Texts.
inline constexpr unsigned IDS_INTERFACE_TIMEOUT = 10004;
inline constexpr unsigned IDS_NEEDS_TWO_AXES = 10650;
// Text = control + 9284, so IDC_SET (1370) has 10654. The run must stop at 1372, since 1373 would
// give 10657, the X axis label.
inline constexpr unsigned IDS_GENERATE = 10651;  // ... 10656: captions of 1367..1372
inline constexpr unsigned IDS_AXIS_X_LABEL = 10657;
inline constexpr unsigned IDS_AXIS_Y_LABEL = 10658;
inline constexpr unsigned IDS_OBJECT_COUNT = 10682;
inline constexpr unsigned IDS_INFO_START = 10683;  // the info lines' labels, of one width
inline constexpr unsigned IDS_INFO_END = 10684;
inline constexpr unsigned IDS_INFO_CENTRE = 10685;
inline constexpr unsigned IDS_CANNOT_OPEN_HPGL = 10686;
inline constexpr unsigned IDS_CANNOT_OPEN_DXF = 10687;
inline constexpr unsigned IDS_MCF_BAD_CLASS = 10690;
inline constexpr unsigned IDS_MCF_BAD_SCHEMA = 10691;
inline constexpr unsigned IDS_MCF_BAD_RECORD = 10692;
inline constexpr unsigned IDS_MCF_BAD_COUNT = 10693;
inline constexpr unsigned IDS_MCF_TRUNCATED = 10694;
inline constexpr unsigned IDS_DIVIDER_INVALID = 10695;
inline constexpr unsigned IDS_AXIS_WITHOUT_MODULE = 10696;
inline constexpr unsigned IDS_MCF_TOO_MANY = 10697;
inline constexpr unsigned IDS_MENU_DRAW = 210109;
inline constexpr unsigned IDS_MENU_IMPORT = 210110;
// The segment parameter dialog (174).
inline constexpr int IDD_MOTION_PARAMETER = 174;
// The edit fields form two runs, 1385..1387 and 1395..1400, with the picture, labels and groups
// between them.
inline constexpr int IDC_PAR_RADIUS = 1385;
inline constexpr int IDC_PAR_START_ANGLE = 1386;
inline constexpr int IDC_PAR_SWEEP = 1387;
inline constexpr int IDC_PAR_PICTURE = 1388;
inline constexpr int IDC_PAR_RADIUS_LABEL = 1389;
inline constexpr int IDC_PAR_START_LABEL = 1390;
inline constexpr int IDC_PAR_SWEEP_LABEL = 1391;
inline constexpr int IDC_PAR_START_GROUP = 1392;
inline constexpr int IDC_PAR_END_GROUP = 1393;
inline constexpr int IDC_PAR_CENTRE_LABEL = 1394;
inline constexpr int IDC_PAR_CENTRE_X = 1395;
inline constexpr int IDC_PAR_CENTRE_Y = 1396;
inline constexpr int IDC_PAR_START_X = 1397;
inline constexpr int IDC_PAR_START_Y = 1398;
inline constexpr int IDC_PAR_END_X = 1399;
inline constexpr int IDC_PAR_END_Y = 1400;
// The order differs from the DRAWOBJ types: 10668 + type fits the arcs (2 and 3), but a line (1)
// would give 10669 instead of 10672.
inline constexpr unsigned IDS_PAR_CAPTION_CW = 10670;
inline constexpr unsigned IDS_PAR_CAPTION_CCW = 10671;
inline constexpr unsigned IDS_PAR_CAPTION_LINE = 10672;
// Same scheme with 9284: IDC_PAR_START_GROUP (1392) has 10676.
inline constexpr unsigned IDS_PAR_RADIUS = 10673;  // ... 10678: texts of 1389..1394
inline constexpr unsigned IDS_PAR_CANCEL = 63102;  // the shared "Cancel"
inline constexpr unsigned IDS_PAR_RADIUS_REFUSED = 10698;
inline constexpr unsigned IDS_IMPORT_LEFT_OUT = 10699;
inline constexpr unsigned IDS_IMPORT_TRUNCATED = 10679;
inline constexpr unsigned IDS_IMPORT_NOTHING = 10688;
inline constexpr unsigned IDS_IMPORT_BINARY_DXF = 10689;
inline constexpr unsigned IDS_IMPORT_HPGL_CAPTION = 10680;
inline constexpr unsigned IDS_IMPORT_DXF_CAPTION = 10681;

}  // namespace motiondesigner
