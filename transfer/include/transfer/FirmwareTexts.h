/*
 * Names the numeric ids of the firmware texts, so code asks for a string by constant; each value
 * has to agree with its row in the string table, as the compiler sees plain numbers and can't
 * notice a mismatch.
 */
#pragma once
// String ids of the firmware dialog and the firmware downloads
// (resources/strings/transfer_firmware.tsv; 10004, 10005 and 10601 to 10603,
// 10618 to 10621 are the link's).

namespace transfer::firmware {

inline constexpr unsigned IDS_FW_CAPTION = 10600;
inline constexpr unsigned IDS_FW_DELETED = 10601;
inline constexpr unsigned IDS_FW_OK = 10602;
inline constexpr unsigned IDS_FW_ERROR = 10603;
inline constexpr unsigned IDS_FW_PRESS_RESET = 10604;
// Base of a run of eight: button b takes 10605 + (b - 1257), so button 1260 takes 10608. The ids
// up to 10612 have no constants here, yet they are taken.
inline constexpr unsigned IDS_FW_FIRST_BUTTON_TEXT = 10605;  // 10605..10612: buttons 1257..1264
inline constexpr unsigned IDS_FW_LOAD_INDEXER = 10613;
inline constexpr unsigned IDS_FW_LOAD_SYSTEM = 10614;
inline constexpr unsigned IDS_FW_NO_SYSTEM_FILE = 10615;
inline constexpr unsigned IDS_FW_LOAD_BIOS = 10616;
inline constexpr unsigned IDS_FW_DELETE_BIOS_AND_LOAD = 10617;
// Base of a run of four: static s takes 10618 + (s - 1273), so 1275 takes 10620. A fifth stage
// would collide with the id below.
inline constexpr unsigned IDS_FW_STAGE_FIRST = 10618;        // 10618..10621: statics 1273..1276
inline constexpr unsigned IDS_FW_EXISTING_MODULES = 10622;

inline constexpr unsigned IDS_FW_NOT_A_RECORD = 19400;       // %1 line
inline constexpr unsigned IDS_FW_BAD_CHECKSUM = 19401;       // %1 line
inline constexpr unsigned IDS_FW_COUNT_MISMATCH = 19402;     // %1 line
inline constexpr unsigned IDS_FW_OUTSIDE_IMAGE = 19403;      // %1 line, %2 address
inline constexpr unsigned IDS_FW_NO_DATA = 19404;
// Three arguments, filled by position: the size goes first, then the two bounds.
inline constexpr unsigned IDS_FW_FILE_SIZE = 19405;          // %1 size, %2 %3 the bounds
inline constexpr unsigned IDS_FW_BIOS_NOT_AVAILABLE = 19406;
inline constexpr unsigned IDS_FW_BUSY_NO_CLOSE = 19407;
inline constexpr unsigned IDS_FW_DOWNLOAD_COMPLETE = 19408;
inline constexpr unsigned IDS_FW_DOWNLOAD_ERROR = 19409;
inline constexpr unsigned IDS_FW_CANNOT_OPEN = 19410;
inline constexpr unsigned IDS_FW_NO_MODULE = 19411;
inline constexpr unsigned IDS_FW_DATE_CODE_ERROR = 19412;
inline constexpr unsigned IDS_FW_RESET = 19413;
inline constexpr unsigned IDS_FW_COLUMN_MODULE = 19414;
inline constexpr unsigned IDS_FW_COLUMN_VERSION = 19415;
inline constexpr unsigned IDS_FW_ERASE_REFUSED = 19416;
inline constexpr unsigned IDS_FW_CLOSE = 19417;

}  // namespace transfer::firmware
