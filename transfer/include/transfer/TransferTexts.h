#pragma once
// String ids of the transfer engines and the program list
// (resources/strings/transfer.tsv; 10004, 10005 and 57345 are the link's and
// the frame's).

namespace transfer {

inline constexpr unsigned IDS_INTERFACE_TIMEOUT = 10004;
inline constexpr unsigned IDS_INTERFACE_NOT_OPEN = 10005;
inline constexpr unsigned IDS_RECEIVING_REGISTERS = 10012;
inline constexpr unsigned IDS_SENDING_REGISTERS = 10013;
inline constexpr unsigned IDS_ALL_REGISTERS_SENT = 10014;
inline constexpr unsigned IDS_ALL_REGISTERS_RECEIVED = 10015;
inline constexpr unsigned IDS_ALL_PARAMETERS_RECEIVED = 10020;
inline constexpr unsigned IDS_ALL_PARAMETERS_SENT = 10021;
inline constexpr unsigned IDS_SENDING_PARAMETERS = 10022;
inline constexpr unsigned IDS_RECEIVING_PARAMETERS = 10023;
inline constexpr unsigned IDS_SENDING_PROGRAMS = 10026;
inline constexpr unsigned IDS_RECEIVING_PROGRAMS = 10027;
inline constexpr unsigned IDS_PARAMETER_SET_MISMATCH = 10057;
inline constexpr unsigned IDS_READY = 57345;

inline constexpr unsigned IDS_RECEIVE_REGISTERS_TITLE = 10407;
inline constexpr unsigned IDS_DELETE_REGISTERS_TITLE = 10408;
inline constexpr unsigned IDS_RECEIVE_PROGRAMS_TITLE = 10410;
inline constexpr unsigned IDS_PROGRAMS_ON_CONTROLLER = 10411;
inline constexpr unsigned IDS_DELETE_PROGRAMS_TITLE = 10412;
inline constexpr unsigned IDS_AUTORUN_TITLE = 10413;
inline constexpr unsigned IDS_CURRENT_AUTORUN = 10414;
inline constexpr unsigned IDS_REGISTERS_ON_CONTROLLER = 10415;
inline constexpr unsigned IDS_TEXT_REGISTERS_ON_CONTROLLER = 10418;
inline constexpr unsigned IDS_CANCEL = 10419;
inline constexpr unsigned IDS_PROGRAM_WORD = 10552;
inline constexpr unsigned IDS_NOT_ON_CONTROLLER = 10553;

inline constexpr unsigned IDS_COMMAND_REFUSED = 19141;          // %1 the command
inline constexpr unsigned IDS_NO_AXES_REPORTED = 19142;
inline constexpr unsigned IDS_REGISTERS_LEFT_OUT = 19143;       // %1 the count
inline constexpr unsigned IDS_REGISTER_LIST_INCOMPLETE = 19144;  // %1 received, %2 asked, %3 why
inline constexpr unsigned IDS_LIST_CUT_OFF = 19145;             // %1 the limit
inline constexpr unsigned IDS_PROGRAM_RUN_UNDER_WAY = 19146;
// A program send while a panel shows an axis moving; a stop that ended a
// write; a stop that waits for a text travelling as one frame (%1 about how
// many seconds); a job of a transfer the line refused.
inline constexpr unsigned IDS_AXIS_MOVING_NO_SEND = 19990;
// The same refusals of a firmware update, and of both while a stop the user
// gave has not been confirmed by the controller.
inline constexpr unsigned IDS_AXIS_MOVING_NO_FIRMWARE = 19980;
inline constexpr unsigned IDS_STOP_UNCONFIRMED_NO_SEND = 19981;
inline constexpr unsigned IDS_STOP_UNCONFIRMED_NO_FIRMWARE = 19982;
// Which stops a refusal waits for: "%1" names axes, address and link.
inline constexpr unsigned IDS_STOP_UNCONFIRMED_WHERE = 19998;
inline constexpr unsigned IDS_STOP_ENDED_WRITE = 19991;
inline constexpr unsigned IDS_STOP_WAITS_FOR_FRAME = 19992;
// The stop has waited well past the seconds that text named: the new
// estimate (%1 s), told once.
inline constexpr unsigned IDS_STOP_WAITS_LONGER = 19967;
// The ZRB/YKD program frame was given up: the line took nothing of it for
// a whole time-out.
inline constexpr unsigned IDS_PROGRAM_SEND_GIVEN_UP = 19994;
// The ZRB/YKD program frame went whole to the line, but its answer did not
// come within the time-out.
inline constexpr unsigned IDS_PROGRAM_SEND_UNANSWERED = 19983;
// That text's answer came afterwards: the controller took it, or refused it.
inline constexpr unsigned IDS_PROGRAM_TAKEN_AFTER_ALL = 19984;
inline constexpr unsigned IDS_PROGRAM_REFUSED_AFTER_ALL = 19985;
// Quitting during a ZRB/YKD program send: the text was answered before the
// end, or its answer had not come.
inline constexpr unsigned IDS_LEFT_PROGRAM_TAKEN = 19986;
inline constexpr unsigned IDS_LEFT_MAY_BE_INCOMPLETE = 19987;
inline constexpr unsigned IDS_TRANSFER_POST_REFUSED = 19993;

// A transfer under way, named for the question quitting asks, and what
// ending it leaves on the controller.
inline constexpr unsigned IDS_TRANSFER_PROGRAM_SEND = 19151;
inline constexpr unsigned IDS_TRANSFER_PROGRAM_RECEIVE = 19152;
inline constexpr unsigned IDS_TRANSFER_PROGRAM_DELETE = 19153;
inline constexpr unsigned IDS_TRANSFER_PARAMETER_SEND = 19154;
inline constexpr unsigned IDS_TRANSFER_PARAMETER_RECEIVE = 19155;
inline constexpr unsigned IDS_TRANSFER_REGISTER_SEND = 19156;
inline constexpr unsigned IDS_TRANSFER_REGISTER_RECEIVE = 19157;
inline constexpr unsigned IDS_TRANSFER_FLASH_SEND = 19158;
inline constexpr unsigned IDS_TRANSFER_FLASH_RECEIVE = 19159;
inline constexpr unsigned IDS_TRANSFER_FLASH_DELETE = 19160;
inline constexpr unsigned IDS_TRANSFER_FIRMWARE = 19161;
inline constexpr unsigned IDS_LEFT_INCOMPLETE = 19162;
inline constexpr unsigned IDS_LEFT_VALUES_IN_PART = 19163;
inline constexpr unsigned IDS_LEFT_UNCHANGED = 19164;
inline constexpr unsigned IDS_LEFT_DELETED_IN_PART = 19165;

}  // namespace transfer
