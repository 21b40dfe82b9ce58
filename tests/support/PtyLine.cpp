// The settings a serial port has made on a pseudo-terminal. Kept apart:
// the kernel's termios2 clashes with the C library's termios.
#include "support/PtyLine.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstring>

namespace testsupport {
namespace {

// CMSPAR changes what PARODD means, so it is tested first: with both set the parity is mark ('m'),
// with CMSPAR alone space ('s').
char parityLetter(tcflag_t cflag) {
  if (!(cflag & PARENB)) return 'n';
  if (cflag & CMSPAR) return (cflag & PARODD) ? 'm' : 's';
  return (cflag & PARODD) ? 'o' : 'e';
}

// CSIZE is a field of several bits, so the masked value is compared whole; CS8 takes the default.
int dataBits(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

// OPOST off disables all output translation, so the single output flags need no test. PARMRK
// counts because it can double a 0xFF byte on input.
bool passesBytesUnchanged(const termios2& line) {
  const bool inputRaw = !(line.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK));
  const bool outputRaw = !(line.c_oflag & OPOST);
  const bool localRaw = !(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  return inputRaw && outputRaw && localRaw && !(line.c_cflag & CRTSCTS);
}

}  // namespace

qint32 ptyLineRate(int fd) {
  struct termios2 settings {};
  // TCGETS2 gives the speed as a plain number, so a rate without a B constant reads back too.
  if (::ioctl(fd, TCGETS2, &settings) != 0) return 0;
  return static_cast<qint32>(settings.c_ospeed);
}

QString ptyLineMode(int fd) {
  struct termios2 line {};
  if (::ioctl(fd, TCGETS2, &line) != 0) return {};
  return lineModeOf(&line);
}

QString lineModeOf(const void* kernelTermios) {
  struct termios2 line {};
  // Copied because the pointer promises no alignment; it must have a whole termios2 behind it.
  std::memcpy(&line, kernelTermios, sizeof line);
  return QStringLiteral("%1, %2, %3, %4%5")
      .arg(line.c_ospeed)
      .arg(QLatin1Char(parityLetter(line.c_cflag)))
      .arg(dataBits(line.c_cflag))
      .arg((line.c_cflag & CSTOPB) ? 2 : 1)
      .arg(passesBytesUnchanged(line) ? QStringLiteral(" raw") : QString());
}

}  // namespace testsupport
