#pragma once
// The terminal settings of an open serial device: a raw, 8-bit clean line
// at any rate, set with one call, and the device's own settings kept to be
// put back when the program lets the device go.

#include "link/SerialMode.h"

#include <array>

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
// Puts saved settings back once everything written has gone out on the
// line: changing the rate earlier would garble the last bytes sent.
void RestoreLineSettings(int fd, const LineSettings& saved);

}  // namespace comlink::detail
