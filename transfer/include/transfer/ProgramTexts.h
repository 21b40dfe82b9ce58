#pragma once
// String ids of the QTV and ZRB/YKD program transfers
// (resources/strings/transfer_programs.tsv).

namespace transfer {

inline constexpr unsigned IDS_ALL_PROGRAMS_SENT = 10024;
inline constexpr unsigned IDS_ALL_PROGRAMS_RECEIVED = 10025;
inline constexpr unsigned IDS_PROGRAM_NOT_AVAILABLE = 10034;
inline constexpr unsigned IDS_PROGRAM_EXISTS_OVERWRITE = 10035;
inline constexpr unsigned IDS_PROGRAM_NOT_TRANSMITTED = 10036;  // the answer follows
inline constexpr unsigned IDS_PROGRAMS_DELETED = 10040;
inline constexpr unsigned IDS_DELETE_PROGRAMS_WARNING = 10041;
inline constexpr unsigned IDS_NO_FREE_PROGRAM_MEMORY = 10046;

inline constexpr unsigned IDS_PROGRAMS_RESCUED = 19170;        // %1 the names
inline constexpr unsigned IDS_PROGRAMS_NOT_DELETED = 19171;    // %1 the names
inline constexpr unsigned IDS_PROGRAM_DAMAGED = 19172;         // %1 name, %2 characters
inline constexpr unsigned IDS_PROGRAM_TOO_LONG = 19173;        // %1 name, %2 lines
inline constexpr unsigned IDS_PROGRAM_TOO_LONG_TO_RECEIVE = 19174;  // %1 name, %2 lines

}  // namespace transfer
