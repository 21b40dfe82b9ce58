#pragma once
// Lock files of serial ports: programs that take a port write a file
// "LCK..<device>" into the lock folder holding their process id (as text,
// or by old programs as a binary int). A file naming a live process means
// the port is taken. The link only reads them: it writes no lock file of
// its own, so an open costs no file creation and no sync to disk.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace comlink::detail {

// The folder lock files are looked for in ("/var/lock" unless changed).
QByteArray SerialLockFolder();
// Changes the folder (tests use a folder of their own); empty gives the
// system's folder back.
void SetSerialLockFolder(const QByteArray& folder);

// The process id a lock file's contents name: decimal text (blanks around
// it, the rest of the file after its first line ignored) or, in a file of
// exactly four bytes that are not text, the id as a binary int. nullopt
// when it names none (empty, not a number, zero or negative).
std::optional<pid_t> LockFilePid(const QByteArray& contents);

// The names a lock file of the device has: the path below /dev with '/'
// written '_' ("LCK..ttyUSB0", "LCK..pts_3"), or the file name of a device
// elsewhere; for the device's real path and, when it differs, the path as
// given (a link such as /dev/serial/by-id/...).
QStringList LockFileNames(const QByteArray& devicePath);

// The process that holds a port by a lock file.
struct PortHolder {
  pid_t pid = 0;
  QString name;  // its command name, empty when it cannot be read
};

// The live process a lock file of the device in the folder names; nullopt
// when there is none or every one names a process that has ended (or this
// process itself, which writes none).
std::optional<PortHolder> LiveLockHolder(const QByteArray& folder, const QByteArray& devicePath);

}  // namespace comlink::detail
