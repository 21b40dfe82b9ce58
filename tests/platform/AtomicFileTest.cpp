#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"

#include <QFile>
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
  EXPECT_FALSE(error.isEmpty());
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
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(contents(path), "keep me\r\n");
}
