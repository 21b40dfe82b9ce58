// Main of every test executable: a QApplication on the offscreen platform (so
// widget tests run without a display), and everything a test keeps (the
// program's settings, Qt's own file-dialog history, data and cache files) in
// a temporary folder that is removed at the end, never in the user's home.

#include <QApplication>
#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The user's folders of the freedesktop layout, all inside `root`. Set before
// Qt reads any of them: QSettings takes its default folders once, at its
// first use.
void keepUserFoldersIn(const QString& root) {
  const struct {
    const char* variable;
    const char* folder;
  } folders[] = {
      {"XDG_CONFIG_HOME", ""},
      {"XDG_DATA_HOME", "/data"},
      {"XDG_CACHE_HOME", "/cache"},
      {"XDG_STATE_HOME", "/state"},
  };
  for (const auto& f : folders) qputenv(f.variable, (root + QLatin1String(f.folder)).toLocal8Bit());
  // The program's own INI file and every other QSettings (Qt's file dialog
  // keeps its history in one of the native format).
  for (const QSettings::Format format : {QSettings::IniFormat, QSettings::NativeFormat})
    QSettings::setPath(format, QSettings::UserScope, root);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir userFolders;
  keepUserFoldersIn(userFolders.path());

  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
