#pragma once
// How long an answer read until LF (a ZRB/YKD program read back whole) may
// be, and how long the link waits for it. The program receive asks the
// controller for the line count first and passes the size it announces;
// an announcement beyond what the link takes is refused before the
// program is asked for.

#include <QtGlobal>

namespace comlink {

// The most a long answer may hold, its frame included (STX, status, the
// program's head and tail, ETX CR LF): memory a peer can make the link
// take.
inline constexpr qsizetype kLongAnswerCeiling = 4 * 1024 * 1024;
// What the frame around the announced text may take beside it.
inline constexpr qsizetype kLongAnswerFrameRoom = 1024;
// The longest text a requester may announce.
inline constexpr qsizetype kLongAnswerMaxAnnounced = kLongAnswerCeiling - kLongAnswerFrameRoom;
// A wait that restarts with every arrival ends at the latest after this
// many times the time the line needs for the largest answer, plus the
// time-out: room for a UART at the edge of its tolerance or a controller
// that pauses between lines, while a peer that trickles stays bounded.
inline constexpr int kLineTimeAllowance = 2;

}  // namespace comlink
