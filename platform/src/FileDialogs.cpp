/*
 * Runs the file choosers so that each starts in a folder used before. A chooser takes its start
 * from StartFolder, shows the dialog through userDialogs() and hands an accepted path to
 * RememberFolder, which stores the folder in the settings for the next call.
 */
#include "platform/FileDialogs.h"

#include "platform/Settings.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace platform {
namespace {

const SettingKey& anyKindKey() { return *lastFolderKey(QStringLiteral("Open")); }

QString existingFolder(const SettingKey* key) {
  if (key == nullptr) return {};
  const QString folder = readString(*key);
  // A stored folder that has since been deleted counts as none, so StartFolder moves on to its
  // next choice.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

}  // namespace

// The extension's own folder comes first, then the one last used for any kind, then the home
// folder.
QString StartFolder(const QString& extension) {
  QString folder = extension.isEmpty() ? QString() : existingFolder(lastFolderKey(extension));
  if (folder.isEmpty()) folder = existingFolder(&anyKindKey());
  return folder.isEmpty() ? QDir::homePath() : folder;
}

void RememberFolder(const QString& extension, const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  const SettingKey* key = extension.isEmpty() ? nullptr : lastFolderKey(extension);
  // The common key is written as well, so a kind without a folder of its own starts where the user
  // last was.
  if (key != nullptr) writeStrings({{key, folder}, {&anyKindKey(), folder}});
  else writeString(anyKindKey(), folder);
}

QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& extension,
                         const QString& filter) {
  const QString path = userDialogs().openFileName(parent, caption, StartFolder(extension), filter);
  // An empty path means nothing was chosen; the remembered folder then stays.
  if (!path.isEmpty()) RememberFolder(extension, path);
  return path;
}

QStringList ChooseFilesToOpen(QWidget* parent, const QString& caption, const QString& extension,
                              const QString& filter) {
  const QStringList paths = userDialogs().openFileNames(parent, caption, StartFolder(extension), filter);
  if (!paths.isEmpty()) RememberFolder(extension, paths.first());
  return paths;
}

QString ChooseFileToSave(QWidget* parent, const QString& caption, const QString& extension,
                         const QString& name, const QString& filter) {
  const QDir folder(StartFolder(extension));
  const QString start = name.isEmpty() ? folder.path() : folder.filePath(name);
  const QString path = userDialogs().saveFileName(parent, caption, start, filter);
  if (!path.isEmpty()) RememberFolder(extension, path);
  return path;
}

}  // namespace platform
