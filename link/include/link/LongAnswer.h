#pragma once
// How long an answer read until LF (a ZRB/YKD program read back whole) may
// be, and how long the link waits for it. The program receive asks the
// controller for the line count first and passes the size it announces;
// an announcement beyond what the link takes is refused before the
// program is asked for.

#include <QtGlobal>

#include <algorithm>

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

// A program line as a program read back carries it: 32 characters without
// a line end, so that the whole program is one line of the link, ended by
// its frame's LF. A line's worth of bytes is the least a controller that
// sends its program delivers at a time.
inline constexpr qsizetype kLongAnswerLineBytes = 32;

// How many of a long answer's bytes must come within one time-out for its
// wait to restart: one program line, or, on a line too slow to carry that
// in half a time-out, what it carries in half a time-out (at least one
// byte); charactersPerSecond 0 when the line's rate is not known. A
// controller that sends its program keeps the wait going, however it
// pauses between lines within the time-out; bytes that trickle in slower
// never form a line and end the wait at its time-out.
constexpr qsizetype LongAnswerRestartBytes(qint64 charactersPerSecond, qint64 timeoutMs) {
  if (charactersPerSecond <= 0) return kLongAnswerLineBytes;
  const qint64 inHalfTimeout = charactersPerSecond * std::max<qint64>(timeoutMs, 0) / 2000;
  return std::clamp<qint64>(inHalfTimeout, 1, kLongAnswerLineBytes);
}

}  // namespace comlink
