#pragma once
// Why a file could not be read or written, in the interface language: every
// message that names a failed open, read or save gives its reason through
// this one mapping, never the file device's own (English) error text.

#include <QString>

namespace platform {

enum class FileAccess { Read, Write };

// The reason for path: first what the file system shows about the path (a
// missing file or folder, a folder where a file was meant, a file or folder
// the user may not read or write), then systemError (the errno the failing
// call left, 0 when there is none), then a plain "cannot be read/written".
QString fileErrorText(const QString& path, FileAccess access, int systemError = 0);

}  // namespace platform
