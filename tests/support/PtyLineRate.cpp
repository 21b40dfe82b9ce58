// The baud rate a serial port has set on a pseudo-terminal. Kept apart:
// the kernel's termios2 clashes with the C library's termios.
#include "support/PtyLineRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace testsupport {

qint32 ptyLineRate(int fd) {
  struct termios2 settings {};
  if (::ioctl(fd, TCGETS2, &settings) != 0) return 0;
  return static_cast<qint32>(settings.c_ospeed);
}

}  // namespace testsupport
