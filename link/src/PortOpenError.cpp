/*
 * Turns the error number of a failed open into a text for the user. DeviceAccessOf gathers the
 * facts beforehand: the device file's owner, group and mode, and how the effective user stands to
 * that group, both in the running process and in the user database. OpenFailureText then picks the
 * text by error number and looks at those facts only when permission was refused. A lookup that
 * fails leaves a default or a plain number, so a less specific text still comes out.
 */
#include "PortOpenError.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace comlink::detail {
namespace {

// The entry buffers of the user and group databases: the size the system
// suggests, grown while an entry does not fit, within a bound.
constexpr std::size_t kEntryBufferLimit = 1 << 20;

std::size_t suggestedBufferSize(int name) {
  const long size = ::sysconf(name);
  // sysconf gives -1 where the system names no size, so the search then starts at 1024 bytes.
  return size > 0 ? static_cast<std::size_t>(size) : 1024;
}

QString groupName(gid_t gid) {
  std::vector<char> buffer(suggestedBufferSize(_SC_GETGR_R_SIZE_MAX));
  for (;;) {
    group entry{};
    group* found = nullptr;
    const int error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit. From 1024 bytes the buffer doubles up to ten times, to
    // 1048576; an ERANGE at that size falls through to the group's number.
    if (error == ERANGE && buffer.size() < kEntryBufferLimit) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error == 0 && found && found->gr_name) return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
  }
}

struct UserEntry {
  QByteArray name;
  gid_t primaryGroup = 0;
};

UserEntry userEntry(uid_t uid) {
  std::vector<char> buffer(suggestedBufferSize(_SC_GETPW_R_SIZE_MAX));
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < kEntryBufferLimit) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // The entry's strings lie in the local buffer, so the name is copied before the buffer goes.
    if (error == 0 && found && found->pw_name) return {QByteArray(found->pw_name), found->pw_gid};
    return {};
  }
}

// The groups the program runs with (the effective one and the supplementary).
bool runsWithGroup(gid_t gid) {
  // Asked separately because getgroups need not include the effective group.
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  }
  return false;
}

// The groups the user database gives the user: what a new login runs with.
bool listedInGroup(const UserEntry& user, gid_t gid) {
  if (user.name.isEmpty()) return false;
  if (user.primaryGroup == gid) return true;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // When the array is too small, getgrouplist returns -1 and writes the number needed into count,
  // which sizes the second try. On success count is the number of groups filled in.
  if (::getgrouplist(user.name.constData(), user.primaryGroup, groups.data(), &count) < 0) {
    if (count <= 0 || count > 65536) return false;
    groups.resize(static_cast<std::size_t>(count));
    if (::getgrouplist(user.name.constData(), user.primaryGroup, groups.data(), &count) < 0) return false;
  }
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  }
  return false;
}

QString permissionText(const DeviceAccess& access) {
  using platform::LoadResString;
  // Joining the group helps only where the group's rights are the ones that
  // apply: not for the device's owner, not for a group without them.
  if (!access.known || access.ownedByUser || !access.groupMayUse || access.inGroupNow)
    return LoadResString(text::kPortNoPermission);
  // A process gets its groups at login, so a user listed in the group but not yet running with it
  // needs a new login, not another joining.
  if (access.inGroupListed) return LoadResString(text::kPortNeedsNewLogin).arg(access.group);
  const QString user = access.user.isEmpty() ? QStringLiteral("$USER") : access.user;
  return LoadResString(text::kPortNeedsGroup).arg(access.group, user);
}

QString systemText(int error) {
  return platform::LoadResString(text::kPortOpenRefused)
      .arg(QString::fromLocal8Bit(std::strerror(error)))
      .arg(error);
}

}  // namespace

DeviceAccess DeviceAccessOf(const QByteArray& path) {
  DeviceAccess access;
  struct stat info {};
  // stat follows links, so a /dev/serial/by-id name yields the group of the device itself. On
  // failure known stays false and permissionText gives its general text.
  if (::stat(path.constData(), &info) != 0) return access;
  access.known = true;
  const uid_t uid = ::geteuid();
  access.ownedByUser = info.st_uid == uid;
  // Both bits are needed: mode 0660 passes, 0640 does not.
  access.groupMayUse = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  access.group = groupName(info.st_gid);
  access.inGroupNow = runsWithGroup(info.st_gid);
  const UserEntry user = userEntry(uid);
  access.user = QString::fromLocal8Bit(user.name);
  access.inGroupListed = listedInGroup(user, info.st_gid);
  return access;
}

QString OpenFailureText(int error, const DeviceAccess& access) {
  using platform::LoadResString;
  switch (error) {
    case EACCES:
    case EPERM:
      return permissionText(access);
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return LoadResString(text::kPortNoSuchDevice);
    case EIO:
      return LoadResString(text::kPortNotResponding);
    case EBUSY:
    case EWOULDBLOCK:
      return LoadResString(text::kPortInUse);
    case ENOTTY:
    case EISDIR:
      return LoadResString(text::kPortNotATerminal);
    default:
      return systemText(error);
  }
}

QString LineRefusedText(int error, const QString& modeText) {
  // EINVAL is put down to the mode. Other errors carry an empty DeviceAccess, so a refused
  // permission gets the general text without a group.
  if (error == EINVAL) return platform::LoadResString(text::kPortLineRefused).arg(modeText);
  return OpenFailureText(error, DeviceAccess{});
}

}  // namespace comlink::detail
