#pragma once
// Texts of the run and debug chains (resources/strings/documents_run.tsv,
// and the link's and engines' texts they share).

namespace documents::runtexts {

inline constexpr unsigned IDS_INTERFACE_TIMEOUT = 10004;
inline constexpr unsigned IDS_ERROR_IN_LINE = 10037;
inline constexpr unsigned IDS_ERROR_COMMAND = 10038;
inline constexpr unsigned IDS_PROGRAMMING_ERROR = 10213;
inline constexpr unsigned IDS_COMMAND_REFUSED = 19141;
inline constexpr unsigned IDS_POWER_STAGE_ERROR = 19970;
inline constexpr unsigned IDS_STATUS_UNREADABLE = 19971;
inline constexpr unsigned IDS_ERROR_WITHOUT_LINE = 19972;

}  // namespace documents::runtexts
