#pragma once
// The terminal settings of an open serial device: a raw, 8-bit clean line
// at any rate, set with one call, and the device's own settings kept to be
// put back when the program lets the device go.

#include "link/SerialMode.h"

#include <array>
#include <chrono>
#include <functional>

namespace comlink::detail {

// The device's settings as the kernel keeps them (struct termios2), kept as
// bytes: its header cannot be included beside <termios.h>.
struct LineSettings {
  std::array<unsigned char, 64> raw{};
  bool valid = false;
};

LineSettings ReadLineSettings(int fd);
// The settings of a line changed to carry the mode: raw bytes in and out
// with the mode's rate and format, no flow control, reads that never wait.
LineSettings LineForMode(const LineSettings& line, const SerialMode& mode);
// Sets the device's line, read as current, for the mode (LineForMode).
// False when the device refuses.
bool ApplyLineMode(int fd, const LineSettings& current, const SerialMode& mode);
// The output rate the driver reports for the line (the rate its divisor
// makes); 0 when it cannot be read.
qint32 LineRate(int fd);
// Whether the driver took the rate it was asked for: it reports the rate it
// makes, which may lie a little off the one asked; within 2 % (what UARTs
// at both ends tolerate together) it is taken.
bool RateTaken(qint32 asked, qint32 reported);

// How long queued output needs on the line in the mode (LineTimeMs), at
// least 1 ms.
std::chrono::milliseconds OutputDrainTime(qint64 queuedBytes, const SerialMode& mode);
// The driver's count of bytes written and not yet sent; -1 when unknown.
int QueuedOutputBytes(int fd);

// How closing waits for queued output before the settings go back.
struct OutputDrain {
  SerialMode mode;  // the line's mode, for the time the bytes need
  std::chrono::milliseconds limit{1000};
  std::function<int(int fd)> queuedBytes = QueuedOutputBytes;
};

// Waits for the queued output to go out, at most drain.limit, then puts the
// saved settings back. Output the device still holds then is never
// dropped, and the settings stay as they are (changing the rate would
// garble the bytes still on their way): returns false then. A queue that
// cannot be counted counts as sent.
bool RestoreLineSettings(int fd, const LineSettings& saved, const OutputDrain& drain);

}  // namespace comlink::detail
