/*
 * Checks which message fileErrorText gives for a failed read or write, from the path, the kind of
 * access and the system's error number. The parameterised test runs each ReasonCase once per
 * language: the fixture builds the case's place in a temporary folder, and the result must equal
 * the string table's text for the expected id. A second test proves those texts distinct, because
 * two equal texts would let a wrong reason pass the first. The language is state of the one shared
 * StringTable, so the test sets it before the call and the fixture puts German back.
 */
#include "platform/FileErrorText.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using platform::FileAccess;
using platform::fileErrorText;

namespace {

constexpr unsigned kUnreadable = 61707;
constexpr unsigned kDiskFull = 61709;
constexpr unsigned kNoSuchFile = 61710;
constexpr unsigned kNoSuchFolder = 61711;
constexpr unsigned kIsFolder = 61712;
constexpr unsigned kWriteProtected = 61713;
constexpr unsigned kNoPermission = 61714;
constexpr unsigned kReadOnlyMedium = 61715;
constexpr unsigned kTooLarge = 61716;
constexpr unsigned kNameTooLong = 61717;
constexpr unsigned kMediumError = 61718;
constexpr unsigned kUnwritable = 61719;

// Where the path of a case lies.
enum class Place { ExistingFile, NewFile, MissingFolder, Folder, ReadOnlyFile };

struct ReasonCase {
  const char* name;
  Place place;
  FileAccess access;
  int systemError;
  unsigned reason;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReasonCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class FileReason : public testing::TestWithParam<std::tuple<ReasonCase, int>> {
 protected:
  // Runs after a skipped or failed test too, so the next test does not inherit English.
  void TearDown() override { platform::StringTable::instance().setLanguage(platform::LANG_GERMAN); }
  QString pathFor(Place place) {
    const QDir dir(m_dir.path());
    switch (place) {
      case Place::ExistingFile:
      case Place::ReadOnlyFile: {
        const QString path = dir.filePath("prog.apr");
        QFile file(path);
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in
        // a function returning QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("R1S1\r\n");
        file.close();
        // The write permission goes last, because the file could not be opened for writing without
        // it.
        if (place == Place::ReadOnlyFile) QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
        return path;
      }
      case Place::NewFile: return dir.filePath("new.apr");
      // The folder "gone" is not created, so file and parent are both missing: a read reports the
      // file, a write the folder.
      case Place::MissingFolder: return dir.filePath("gone/prog.apr");
      case Place::Folder: return m_dir.path();
    }
    return {};
  }
  QTemporaryDir m_dir;
};

TEST_P(FileReason, IsTheProgramsOwnTextInTheLanguage) {
  const auto& [c, language] = GetParam();
  if (c.place == Place::ReadOnlyFile && geteuid() == 0) GTEST_SKIP() << "file permissions do not stop root";
  platform::StringTable::instance().setLanguage(language);
  const QString path = pathFor(c.place);
  const QString expected = platform::StringTable::instance().text(c.reason, language);
  // Two empty texts would compare equal, so an id without a text has to fail here.
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(fileErrorText(path, c.access, c.systemError), expected);
}

constexpr FileAccess R = FileAccess::Read;
constexpr FileAccess W = FileAccess::Write;

// 17 cases in two languages make 34 tests. EACCES appears with three places and three results: a
// folder gives kIsFolder, a read-only file kWriteProtected, a new file in a writable folder
// kNoPermission.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileReason,
    testing::Combine(
        testing::Values(
            // What the path shows comes first: it holds whatever the failing
            // call left in errno.
            ReasonCase{"ReadMissingFile", Place::NewFile, R, ENOENT, kNoSuchFile},
            ReasonCase{"ReadMissingFolder", Place::MissingFolder, R, 0, kNoSuchFile},
            ReasonCase{"ReadFolder", Place::Folder, R, 0, kIsFolder},
            ReasonCase{"WriteMissingFolder", Place::MissingFolder, W, 0, kNoSuchFolder},
            ReasonCase{"WriteFolder", Place::Folder, W, EACCES, kIsFolder},
            ReasonCase{"WriteProtectedFile", Place::ReadOnlyFile, W, EACCES, kWriteProtected},
            // A path that shows nothing wrong: the system's error number.
            ReasonCase{"DiskFull", Place::ExistingFile, W, ENOSPC, kDiskFull},
            ReasonCase{"QuotaFull", Place::NewFile, W, EDQUOT, kDiskFull},
            ReasonCase{"NoPermission", Place::NewFile, W, EACCES, kNoPermission},
            ReasonCase{"NotPermitted", Place::ExistingFile, R, EPERM, kNoPermission},
            ReasonCase{"ReadOnlyMedium", Place::NewFile, W, EROFS, kReadOnlyMedium},
            ReasonCase{"TooLarge", Place::ExistingFile, W, EFBIG, kTooLarge},
            ReasonCase{"NameTooLong", Place::ExistingFile, W, ENAMETOOLONG, kNameTooLong},
            ReasonCase{"MediumError", Place::ExistingFile, R, EIO, kMediumError},
            // Nothing to go by: cannot be read or written.
            ReasonCase{"ReadUnknown", Place::ExistingFile, R, 0, kUnreadable},
            ReasonCase{"WriteUnknown", Place::ExistingFile, W, 0, kUnwritable},
            ReasonCase{"WriteOtherError", Place::ExistingFile, W, EBUSY, kUnwritable}),
        testing::Values(platform::LANG_GERMAN, platform::LANG_ENGLISH)),
    [](const testing::TestParamInfo<std::tuple<ReasonCase, int>>& info) {
      // Gives names such as DiskFull_German. GoogleTest wants them unique and made of letters,
      // digits and underscores, which also binds the names of the cases.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == platform::LANG_GERMAN ? "_German" : "_English");
    });

// Every reason has its own text in both languages.
TEST(FileReasonTexts, AreDistinctInBothLanguages) {
  for (const int language : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
    // Starts empty for each language, so only texts of the same language are compared.
    QStringList seen;
    for (const unsigned id : {kUnreadable, kDiskFull, kNoSuchFile, kNoSuchFolder, kIsFolder, kWriteProtected,
                              kNoPermission, kReadOnlyMedium, kTooLarge, kNameTooLong, kMediumError, kUnwritable}) {
      const QString text = platform::StringTable::instance().text(id, language);
      EXPECT_FALSE(text.isEmpty()) << id;
      EXPECT_FALSE(seen.contains(text)) << id;
      seen << text;
    }
  }
}

}  // namespace
