#pragma once
#include <QtGlobal>

namespace testsupport {
// The output baud rate set on the terminal (a pseudo-terminal keeps what
// the port opened on it asked for); 0 when it cannot be read.
qint32 ptyLineRate(int fd);
}  // namespace testsupport
