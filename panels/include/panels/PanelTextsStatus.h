#pragma once
// String ids of the controller panels and dialogs of the QTV and ZRB/YKD
// families (resources/strings/panels_status.tsv) that are the system's own.

namespace panels {

// "The text holds control characters; it is not sent."
inline constexpr unsigned IDS_CONTROL_CHARACTERS = 19330;
// Passwords: "Please enter a password." and "A password may not contain
// blanks or control characters."
inline constexpr unsigned IDS_PASSWORD_EMPTY = 19331;
inline constexpr unsigned IDS_PASSWORD_CHARACTERS = 19332;
// The group box of the currents on the power-stage page ("Current setting").
inline constexpr unsigned IDS_CURRENT_SETTING = 19333;
// "The power-stage values could not be written; nothing was stored."
inline constexpr unsigned IDS_STAGE_WRITE_FAILED = 19334;
// "A program name may not contain blanks or control characters."
inline constexpr unsigned IDS_PROGRAM_NAME_CHARACTERS = 19335;
// Direct mode: the line went out, but its answer was not waited for
// because a stop went out first ("Sent; the answer was not waited for: a
// stop command went out first."); the line did not go out at all, the stop
// going first ("Not sent: a stop command went out first.").
inline constexpr unsigned IDS_ANSWER_GAVE_WAY_TO_STOP = 19336;
inline constexpr unsigned IDS_COMMAND_GAVE_WAY_TO_STOP = 19386;
inline constexpr unsigned IDS_COMMAND_HELD_FOR_STOP = 19337;

}  // namespace panels
