#pragma once
// Why the system refused a serial device, in words the user can act on: a
// port that does not open says whether it is missing, held by another
// program, or closed to this user, and what to do about it.

#include <QByteArray>
#include <QString>

namespace comlink::detail {

// Who may use a device file, as far as it matters to a refused open.
struct DeviceAccess {
  bool known = false;        // the device file could be examined
  bool ownedByUser = false;  // the owner's rights apply to the user, not the group's
  bool groupMayUse = false;  // the device's group may read and write it
  QString group;             // that group's name (its number where it has none)
  bool inGroupNow = false;   // the program runs with that group
  bool inGroupListed = false;  // the user is listed in it (a login since would have it)
  QString user;              // the user's login name; empty where unknown
};

// The device file's owner, group and rights as they concern the user the
// program runs as.
DeviceAccess DeviceAccessOf(const QByteArray& path);

// The reason an open of a serial device failed with the system's error
// number, in the current language. A refused permission names the group
// that may use the device, when joining it would help, and that a new login
// is needed for it.
QString OpenFailureText(int error, const DeviceAccess& access);

// The reason the device's driver refused to set the line for the mode text
// (the error number of that call).
QString LineRefusedText(int error, const QString& modeText);

}  // namespace comlink::detail
