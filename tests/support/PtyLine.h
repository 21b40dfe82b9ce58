#pragma once
#include <QString>
#include <QtGlobal>

namespace testsupport {
// The output baud rate set on the terminal (a pseudo-terminal keeps what
// the port opened on it asked for); 0 when it cannot be read.
qint32 ptyLineRate(int fd);
// The line as a port set it, in the form of a mode text ("14400, e, 7, 2");
// " raw" follows when bytes pass unchanged both ways (no line editing,
// echo, signals, flow control or character translation). Empty when the
// settings cannot be read.
QString ptyLineMode(int fd);
// The same for the kernel's terminal structure (struct termios2) at bytes.
QString lineModeOf(const void* kernelTermios);
}  // namespace testsupport
