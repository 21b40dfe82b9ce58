// Main of every test executable: a QApplication on the offscreen platform (so
// widget tests run without a display) and a settings store in a temporary
// folder that is removed at the end.

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir settingsDir;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
  qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (settingsDir.path() + "/data").toLocal8Bit());

  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
