#pragma once
// Per-user file types: a MIME type for each document extension and a desktop
// entry that opens such files, under the user's data folder. This takes the
// place of the per-user file classes of other platforms.

#include <QString>

#include <chrono>
#include <vector>

namespace platform {
class DocTemplate;
}

namespace shell {

// XDG_DATA_HOME, or ~/.local/share when it is not set.
QString UserDataHome();

// The MIME type name of a document extension (".apr" -> application/x-kalvorin-apr).
QString MimeTypeOf(const QString& extension);

// Writes the MIME package and the desktop entry for the templates that have
// an extension, and when a file changed (and refreshCaches is set) has the
// desktop's caches rebuilt. False when a file could not be written; callers
// ignore it.
bool RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>& templates,
                            const QString& dataHome, const QString& executable,
                            bool refreshCaches = false);

// The same with the caches rebuilt, done once the program has run for the
// delay: the files and the desktop's caches (two tools that run for tens of
// milliseconds beside the program) are nothing the first window needs. What
// it needs of the templates is taken at once; a program that ends sooner
// registers at its next start.
void RegisterShellFileTypesLater(const std::vector<const platform::DocTemplate*>& templates,
                                 const QString& dataHome, const QString& executable,
                                 std::chrono::milliseconds delay);

}  // namespace shell
