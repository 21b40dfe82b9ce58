#pragma once
// String ids of the device panels (resources/strings/panels.tsv).

namespace panels {

inline constexpr unsigned IDS_NO_POWER_STAGE = 10809;    // "No power stage found!"
inline constexpr unsigned IDS_AXES_CLAMPED = 19300;      // "... reports %1 axes; ... first %2."
inline constexpr unsigned IDS_TARGET_NOT_NUMBER = 19301; // "Please enter a number as the target."
inline constexpr unsigned IDS_SPEED_REFUSED = 19302;     // "The controller refused the frequency %1 Hz. ..."
// The link was lost while the panel showed axes moving: "... may still be
// moving: %1." with the axes named "Axis %1", joined by ", ".
inline constexpr unsigned IDS_AXES_MAY_STILL_MOVE = 19303;
inline constexpr unsigned IDS_AXIS_NAMED = 19304;

// Group boxes of the jog page: "Go...", "Frequency", "Existing axes",
// "M0P functions", "Counter value" (five ids in a row).
inline constexpr unsigned IDS_JOG_GROUP_FIRST = 19310;

}  // namespace panels
