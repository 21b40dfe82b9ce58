#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace platform {

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* errorText) {
  QSaveFile file(path);
  // The bytes sit in the file's buffer until the flush; a flush that fails
  // part-way (disk full, size limit) must not be committed, and commit()
  // alone does not notice it.
  const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
  const bool ok = written && file.commit();
  if (!ok && errorText) *errorText = file.errorString();
  if (!written) file.cancelWriting();
  return ok;
}

}  // namespace platform
