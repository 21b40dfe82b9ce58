#pragma once
// String ids of the WXP engine (resources/strings/transfer_wxp.tsv; the
// shared ones are in TransferTexts.h).

namespace transfer {

inline constexpr unsigned IDS_DELETING_PROGRAMS = 10018;
inline constexpr unsigned IDS_DELETING_REGISTERS = 10019;
inline constexpr unsigned IDS_ALL_PROGRAMS_SENT = 10024;
inline constexpr unsigned IDS_ALL_PROGRAMS_RECEIVED = 10025;
inline constexpr unsigned IDS_PROGRAM_NOT_AVAILABLE = 10034;
inline constexpr unsigned IDS_PROGRAM_EXISTS_OVERWRITE = 10035;
inline constexpr unsigned IDS_PROGRAMS_DELETED = 10040;
inline constexpr unsigned IDS_DELETE_PROGRAMS_WARNING = 10041;
inline constexpr unsigned IDS_ALL_REGISTERS_DELETED = 10043;
inline constexpr unsigned IDS_NO_FREE_MEMORY = 10046;
inline constexpr unsigned IDS_DELETE_REGISTERS_WARNING = 10052;
inline constexpr unsigned IDS_PROGRAM_NAK = 10060;

inline constexpr unsigned IDS_WXP_PROGRAMS_SKIPPED = 19180;      // %1 the names
inline constexpr unsigned IDS_WXP_NOT_DELETED = 19181;           // %1 the names
inline constexpr unsigned IDS_WXP_TOO_MANY_MODULES = 19182;      // %1 the limit
inline constexpr unsigned IDS_WXP_TEXT_QUOTE = 19183;            // %1 line number, %2 the line
inline constexpr unsigned IDS_WXP_TEXT_LINES_LEFT_OUT = 19184;   // %1 sent, %2 left out
inline constexpr unsigned IDS_WXP_NOTHING_TO_SEND = 19185;       // %1 the name
inline constexpr unsigned IDS_WXP_FLASH_REFUSED = 19186;         // %1 the name
inline constexpr unsigned IDS_WXP_BLOCK_REFUSED = 19187;         // %1 block, %2 blocks, %3 name
inline constexpr unsigned IDS_WXP_RECEIVE_CUT_OFF = 19188;       // %1 the name, %2 the limit
inline constexpr unsigned IDS_WXP_FILE_UNREADABLE = 61701;       // %1 path, %2 reason

}  // namespace transfer
