#include "platform/AtomicFile.h"

#include "platform/FileErrorText.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace platform {

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* errorText) {
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) {
    if (errorText) *errorText = fileErrorText(path, FileAccess::Write, errno);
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
  // A short write leaves the file device without an error of its own: the
  // system's error number tells a full disk from a broken medium.
  if (errorText) *errorText = fileErrorText(path, FileAccess::Write, systemError);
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
