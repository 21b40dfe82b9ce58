#include "SerialLine.h"

// The kernel's own terminal structure carries any rate (the C library's
// does not), and its header cannot be combined with <termios.h>; this file
// uses it alone.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace comlink::detail {
namespace {

static_assert(sizeof(termios2) <= sizeof(LineSettings::raw));

tcflag_t dataBitsFlag(int bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

tcflag_t parityFlags(Parity parity) {
  switch (parity) {
    case Parity::Even: return PARENB;
    case Parity::Odd: return PARENB | PARODD;
    case Parity::Mark: return PARENB | CMSPAR | PARODD;
    case Parity::Space: return PARENB | CMSPAR;
    case Parity::None: break;
  }
  return 0;
}

}  // namespace

LineSettings ReadLineSettings(int fd) {
  LineSettings saved;
  termios2 settings{};
  if (ioctl(fd, TCGETS2, &settings) != 0) return saved;
  std::memcpy(saved.raw.data(), &settings, sizeof settings);
  saved.valid = true;
  return saved;
}

LineSettings LineForMode(const LineSettings& settings, const SerialMode& mode) {
  termios2 line{};
  std::memcpy(&line, settings.raw.data(), sizeof line);
  line.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                            IXANY | INPCK);
  // Parity is not checked on input (INPCK clear): a byte received with a
  // parity or framing error is passed on as it came, like any other; the
  // frame around it decides. IGNPAR would act only with INPCK set.
  line.c_iflag |= IGNPAR;
  line.c_oflag &= ~tcflag_t(OPOST);
  line.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  line.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
  // The rate as a number (any rate the driver can make); no input rate of
  // its own means the input runs at the output rate.
  line.c_cflag |= CREAD | CLOCAL | BOTHER | dataBitsFlag(mode.dataBits) | parityFlags(mode.parity);
  // A UART sends 1.5 stop bits for two on a line of five data bits; the
  // port refuses the combinations a line cannot carry (StopBitsFit).
  if (mode.stopBits != StopBits::One) line.c_cflag |= CSTOPB;
  line.c_ispeed = line.c_ospeed = static_cast<speed_t>(mode.baudRate);
  line.c_cc[VMIN] = 0;
  line.c_cc[VTIME] = 0;
  LineSettings changed = settings;
  std::memcpy(changed.raw.data(), &line, sizeof line);
  return changed;
}

bool ApplyLineMode(int fd, const LineSettings& current, const SerialMode& mode) {
  if (!current.valid) return false;
  termios2 line{};
  std::memcpy(&line, LineForMode(current, mode).raw.data(), sizeof line);
  return ioctl(fd, TCSETS2, &line) == 0;
}

qint32 LineRate(int fd) {
  termios2 settings{};
  if (ioctl(fd, TCGETS2, &settings) != 0) return 0;
  return static_cast<qint32>(settings.c_ospeed);
}

bool RateTaken(qint32 asked, qint32 reported) {
  if (asked <= 0 || reported <= 0) return false;
  const qint64 off = qint64(reported) - qint64(asked);
  return std::abs(off) * 50 <= qint64(asked);
}

std::chrono::milliseconds OutputDrainTime(qint64 queuedBytes, const SerialMode& mode) {
  return std::chrono::milliseconds(std::max<qint64>(LineTimeMs(queuedBytes, mode), 1));
}

int QueuedOutputBytes(int fd) {
  int queued = 0;
  return ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
}

bool RestoreLineSettings(int fd, const LineSettings& saved, const OutputDrain& drain) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + drain.limit;
  int queued = drain.queuedBytes(fd);
  for (; queued > 0; queued = drain.queuedBytes(fd)) {
    const Clock::duration left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(left, OutputDrainTime(queued, drain.mode)));
  }
  if (!saved.valid) return true;
  termios2 settings{};
  std::memcpy(&settings, saved.raw.data(), sizeof settings);
  ioctl(fd, TCSETS2, &settings);
  return true;
}

}  // namespace comlink::detail
