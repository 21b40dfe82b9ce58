#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes a whole file so that readers see either the old or the new content:
// the bytes go to a temporary file beside the target, which replaces it only
// once everything is on disk. On failure the old file is untouched and
// errorText (if given) says why.
bool saveFileAtomically(const QString& path, const QByteArray& bytes,
                        QString* errorText = nullptr);

}  // namespace platform
