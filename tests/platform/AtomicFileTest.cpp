#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "platform/StringTable.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::saveFileAtomically;

namespace {
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
}  // namespace

TEST(AtomicFile, ReplacesTheWholeFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("prog.apr");
  ASSERT_TRUE(saveFileAtomically(path, "old content that is longer\r\n"));
  ASSERT_TRUE(saveFileAtomically(path, "new\r\n"));
  EXPECT_EQ(contents(path), "new\r\n");
}

TEST(AtomicFile, FailedSaveKeepsTheOldFileAndSaysWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath("prog.apr");
  ASSERT_TRUE(saveFileAtomically(path, "keep me\r\n"));
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  QString error;
  const bool saved = saveFileAtomically(path, "lost?\r\n", &error);
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (saved) GTEST_SKIP() << "running as a user that ignores folder permissions";
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(contents(path), "keep me\r\n");
}

TEST(AtomicFile, MissingFolderFails) {
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(saveFileAtomically(dir.filePath("no/such/folder/x.apr"), "x", &error));
  EXPECT_EQ(error, platform::LoadResString(61711));  // the folder does not exist
}

// A write that the disk cuts short (full, or over the size limit) shows only
// when the buffer is flushed; the old file must stay.
TEST(AtomicFile, WriteCutShortKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("prog.apr");
  ASSERT_TRUE(saveFileAtomically(path, "keep me\r\n"));
  QString error;
  bool saved = true;
  {
    testsupport::FileSizeLimit limit;
    saved = saveFileAtomically(path, QByteArray(100, 'x'), &error);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, platform::LoadResString(61716));  // the file is too large
  EXPECT_EQ(contents(path), "keep me\r\n");
}

// The replacement that does not wait for the disk keeps the same promises:
// the whole new content or the old file, and no temporary file left behind.
namespace {
QStringList entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
}  // namespace

TEST(ReplaceFile, ReplacesTheWholeFileAndLeavesNothingElse) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kalvorin.desktop");
  ASSERT_TRUE(platform::replaceFileAtomically(path, "old content that is longer\n"));
  ASSERT_TRUE(platform::replaceFileAtomically(path, "new\n"));
  EXPECT_EQ(contents(path), "new\n");
  EXPECT_EQ(entries(dir), QStringList{"kalvorin.desktop"});
  EXPECT_TRUE(QFileInfo(path).permissions().testFlag(QFileDevice::ReadOther));
}

TEST(ReplaceFile, FailuresKeepTheOldFileAndLeaveNothingElse) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kalvorin.xml");
  ASSERT_TRUE(platform::replaceFileAtomically(path, "keep me\n"));
  {
    testsupport::FileSizeLimit limit;
    EXPECT_FALSE(platform::replaceFileAtomically(path, QByteArray(100, 'x')));
  }
  EXPECT_FALSE(platform::replaceFileAtomically(dir.filePath("no/such/folder/x.xml"), "x"));
  EXPECT_EQ(contents(path), "keep me\n");
  EXPECT_EQ(entries(dir), QStringList{"kalvorin.xml"});
}

// A full disk needs a small file system of its own: the test runs itself
// again in a private user and mount namespace over a 64 KiB tmpfs. Where
// such namespaces are not allowed, it is skipped.
namespace {
constexpr const char* kFullDiskDir = "KALVORIN_FULL_DISK_DIR";
}

TEST(AtomicFileFullDisk, InsideTheSmallFileSystem) {
  if (!qEnvironmentVariableIsSet(kFullDiskDir)) GTEST_SKIP() << "run by FullDiskSaysSoAndKeepsTheOldFile";
  const QString path = qEnvironmentVariable(kFullDiskDir) + "/prog.apr";
  ASSERT_TRUE(saveFileAtomically(path, "keep me\r\n"));
  QString error;
  EXPECT_FALSE(saveFileAtomically(path, QByteArray(1 << 20, 'x'), &error));
  EXPECT_EQ(error, platform::LoadResString(61709));
  EXPECT_EQ(contents(path), "keep me\r\n");
}

TEST(AtomicFile, FullDiskSaysSoAndKeepsTheOldFile) {
  QTemporaryDir dir;
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kFullDiskDir, dir.path());
  child.setProcessEnvironment(environment);
  const QString script = QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" && exec \"$0\" "
                                        "--gtest_filter=AtomicFileFullDisk.InsideTheSmallFileSystem");
  child.start("unshare", {"-rm", "sh", "-c", script, QCoreApplication::applicationFilePath(), dir.path()});
  if (!child.waitForStarted(60000)) GTEST_SKIP() << "unshare is not available";
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
  if (!output.contains("[ RUN      ]")) GTEST_SKIP() << "no private mount namespace here: " << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
