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

// The same replacement for files the program makes again whenever they are
// missing or stale (desktop integration, caches): readers still see the old
// or the new content, but the write does not wait for the disk. A crash may
// leave the old file, never a torn one.
bool replaceFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace platform
