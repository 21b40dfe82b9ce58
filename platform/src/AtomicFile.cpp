#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace platform {

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* errorText) {
  QSaveFile file(path);
  const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                  file.commit();
  if (!ok && errorText) *errorText = file.errorString();
  return ok;
}

}  // namespace platform
