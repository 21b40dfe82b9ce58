#include "platform/AtomicFile.h"

#include "platform/StringTable.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

constexpr unsigned kDiskFull = 61709;

// Why a write failed. A short write leaves the file device without an error
// of its own (it reads "Unknown error"): the system's error number says more,
// and a full disk gets a text the user can act on.
QString failureText(const QFileDevice& file, int systemError) {
  if (systemError == ENOSPC || systemError == EDQUOT) return LoadResString(kDiskFull);
  if (file.error() != QFileDevice::NoError || systemError == 0) return file.errorString();
  return QString::fromLocal8Bit(std::strerror(systemError));
}

}  // namespace

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* errorText) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (errorText) *errorText = file.errorString();
    return false;
  }
  errno = 0;
  // The bytes sit in the file's buffer until the flush; a flush that fails
  // part-way (disk full, size limit) must not be committed, and commit()
  // alone does not notice it.
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  int systemError = errno;
  if (written) {
    errno = 0;
    if (file.commit()) return true;
    systemError = errno;
  } else {
    file.cancelWriting();
  }
  if (errorText) *errorText = failureText(file, systemError);
  return false;
}

bool replaceFileAtomically(const QString& path, const QByteArray& bytes) {
  QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
  if (!file.open()) return false;
  if (file.write(bytes) != bytes.size() || !file.flush()) return false;
  // The new file takes the permissions a new file gets, not the temporary
  // file's owner-only ones.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::ReadOther);
  file.close();
  if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
    return false;  // the temporary file goes with `file`
  }
  file.setAutoRemove(false);
  return true;
}

}  // namespace platform
