/*
 * Picks the message for a failed read or write of a file. What the path shows now is asked first,
 * the system's error number second, and a general text for the kind of access is the last resort,
 * so there is a message even when systemError is 0.
 */
#include "platform/FileErrorText.h"

#include "platform/StringTable.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace platform {
namespace {

constexpr unsigned kUnreadable = 61707;
constexpr unsigned kDiskFull = 61709;
constexpr unsigned kNoSuchFile = 61710;
constexpr unsigned kNoSuchFolder = 61711;
constexpr unsigned kIsFolder = 61712;
constexpr unsigned kWriteProtected = 61713;
constexpr unsigned kNoPermission = 61714;
constexpr unsigned kReadOnlyMedium = 61715;
constexpr unsigned kTooLarge = 61716;
constexpr unsigned kNameTooLong = 61717;
constexpr unsigned kMediumError = 61718;
constexpr unsigned kUnwritable = 61719;

// What the path itself shows. A save writes beside the file first, so it
// needs the folder writable as well as an existing file.
std::optional<unsigned> pathReason(const QString& path, FileAccess access) {
  if (path.isEmpty()) return std::nullopt;
  const QFileInfo file(path);
  if (file.isDir()) return kIsFolder;
  if (access == FileAccess::Read) {
    if (!file.exists()) return kNoSuchFile;
    if (!file.isReadable()) return kNoPermission;
    return std::nullopt;
  }
  const QFileInfo folder(file.absolutePath());
  if (!folder.isDir()) return kNoSuchFolder;
  // Tested before the folder, so a read-only file in a read-only folder is reported as
  // write-protected.
  if (file.exists() && !file.isWritable()) return kWriteProtected;
  if (!folder.isWritable()) return kNoPermission;
  return std::nullopt;
}

std::optional<unsigned> systemReason(int systemError, FileAccess access) {
  switch (systemError) {
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EACCES:
    case EPERM: return kNoPermission;
    case EROFS: return kReadOnlyMedium;
    case ENOENT:
    // A write may create the file, so a missing name there points to the folder, not the file.
    case ENOTDIR: return access == FileAccess::Read ? kNoSuchFile : kNoSuchFolder;
    case EISDIR: return kIsFolder;
    case EFBIG: return kTooLarge;
    case ENAMETOOLONG: return kNameTooLong;
    case EIO: return kMediumError;
    default: return std::nullopt;
  }
}

}  // namespace

QString fileErrorText(const QString& path, FileAccess access, int systemError) {
  std::optional<unsigned> reason = pathReason(path, access);
  // The path's answer wins because it is more exact: EACCES on saving over a read-only file gives
  // kWriteProtected, where the number alone would give kNoPermission.
  if (!reason) reason = systemReason(systemError, access);
  if (!reason) reason = access == FileAccess::Read ? kUnreadable : kUnwritable;
  return LoadResString(*reason);
}

}  // namespace platform
