#pragma once
// Lock files of serial ports: programs that take a port write a file
// "LCK..<device>" into the lock folder holding their process id (as text,
// often followed by the program's and the user's names, or by old programs
// as a binary int). A file naming a live process means the port is taken;
// so does one this program may not read, since whom it names cannot be
// known. The link only reads them: it writes no lock file of its own, so
// an open costs no file creation and no sync to disk.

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

// The process id a lock file's contents name: the decimal number that
// begins its first line (blanks before it; after it the end of the line or
// a blank and whatever follows, such as "      4711 termprog user") or, in
// a file of exactly four bytes that are not text, the id as a binary int.
// nullopt when it names none (empty, not a number, zero or negative).
std::optional<pid_t> LockFilePid(const QByteArray& contents);

// The names a lock file of the device has: the path below /dev with '/'
// written '_' ("LCK..ttyUSB0", "LCK..pts_3") and, for a device in a folder
// below /dev, its file name alone as well ("LCK..3"), or the file name of a
// device elsewhere; for the device's real path and, when it differs, the
// path as given (a link such as /dev/serial/by-id/...).
QStringList LockFileNames(const QByteArray& devicePath);

// Whether a signal test of a process (kill(pid, 0), its result and errno)
// says it exists: it does when it may be signalled, and also when only the
// permission is lacking (another user's process).
bool ProcessExists(int killResult, int error);

// What a lock file that could not be opened for reading means, by the
// open's errno and whether the file exists: one this program may not read
// (permission) takes the port; a link (the file is never followed) or one
// that is not there takes nothing.
enum class LockFileOpenFailure { NoLock, Unreadable };
LockFileOpenFailure LockFileOpenFailureOf(int error, bool exists);

// What holds a port by a lock file: a live process, or a lock file this
// program may not read.
struct PortHolder {
  pid_t pid = 0;
  QString name;  // its command name, empty when it cannot be read
  QString unreadableLockFile;  // the lock file's path when it cannot be read (pid 0)
};

// What holds the device by a lock file in the folder; nullopt when no lock
// file is there or every one names a process that has ended (or this
// process itself, which writes none).
std::optional<PortHolder> LiveLockHolder(const QByteArray& folder, const QByteArray& devicePath);

}  // namespace comlink::detail
