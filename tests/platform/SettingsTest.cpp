/*
 * Checks the settings functions against the INI file behind them. Values go in through writeInt,
 * writeString and writeStrings and are read back through the matching readers, through a separate
 * QSettings object or as the bytes of the file. Other tests put text into the file first, as an
 * earlier run or a second instance would leave it. The tests share that one store, so the fixture
 * empties it before and after each of them.
 */
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override { clearStore(); }
  void TearDown() override { clearStore(); }
  static void clearStore() {
    // The QSettings object is a temporary: it ends with this statement, and its destructor brings
    // the cleared state to the file.
    QSettings(QSettings::IniFormat, QSettings::UserScope, kCompanyKey, kApplicationKey).clear();
  }
};

TEST_F(SettingsTest, EmptyStoreGivesTheDefaults) {
  EXPECT_EQ(readInt(settings::StrgType), 2);
  EXPECT_EQ(readString(settings::StrgAddr), "0");
  EXPECT_EQ(readInt(settings::Language), 0);
  EXPECT_EQ(readInt(settings::GetComment), 0);
  EXPECT_EQ(readInt(settings::IsEthernet), 0);
  EXPECT_EQ(readString(settings::ActiveCom), "COM1");
  EXPECT_EQ(readString(settings::ComParameter), "115200, n, 8, 1");
  EXPECT_EQ(readInt(settings::Interval), 250);
  EXPECT_EQ(readInt(settings::WithChkSum), 0);
  EXPECT_EQ(readString(settings::IpAddressStrg), "127.0.0.1");
  EXPECT_EQ(readString(settings::PortStrg), "22222");
  EXPECT_EQ(readString(settings::IpAddress), "127.0.0.1");
  EXPECT_EQ(readString(settings::Port), "22222");
  EXPECT_EQ(readString(settings::FontName), "Consolas");
  EXPECT_EQ(readInt(settings::FontSize), 100);
  EXPECT_EQ(readInt(settings::WXPIndent), 1);
  EXPECT_EQ(readString(settings::MCScaleX), "2000");
  EXPECT_EQ(readString(settings::ScaleY), "1000");
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(readString(winPosKey(n)), "");
    EXPECT_EQ(readInt(winPosXKey(n)), 0);
    EXPECT_EQ(readInt(winPosYKey(n)), 0);
  }
  // Reading a default must not store it: after all the reads above, no key counts as stored.
  for (const SettingKey* key : allSettings()) EXPECT_FALSE(isStored(*key)) << key->name;
}

TEST_F(SettingsTest, ReaderMayDocumentItsOwnDefault) {
  EXPECT_EQ(readInt(settings::Language, 1), 1);
  // The stored 0 equals the key's general default but must still be kept, or the next read would
  // give the caller's default of 1.
  writeInt(settings::Language, 0);
  EXPECT_EQ(readInt(settings::Language, 1), 0);
}

TEST_F(SettingsTest, WritesReadBackUnderTheCompanyKey) {
  writeInt(settings::StrgType, 1);
  writeString(settings::IpAddressStrg, "192.0.2.7");
  writeInt(winPosYKey(6), -40);
  EXPECT_EQ(readInt(settings::StrgType), 1);
  EXPECT_EQ(readString(settings::IpAddressStrg), "192.0.2.7");
  EXPECT_EQ(readInt(winPosYKey(6)), -40);
  // The names are spelled out here instead of taken from the constants and keys. A renamed key
  // would still pass the reads above, but it would lose the values users have already stored.
  QSettings raw(QSettings::IniFormat, QSettings::UserScope, "Velnora GmbH", "Kalvorin");
  EXPECT_EQ(raw.value("Settings/IP-Address-STRG").toString(), "192.0.2.7");
  EXPECT_EQ(raw.value("Window/WinPos6_Y").toInt(), -40);
}

TEST_F(SettingsTest, GarbledIntFallsBackToDefault) {
  QSettings(QSettings::IniFormat, QSettings::UserScope, kCompanyKey, kApplicationKey)
      .setValue("Settings/Interval", "fast");
  // A plain conversion of "fast" to a number would give 0, so the reader has to notice the failure
  // to arrive at 250.
  EXPECT_EQ(readInt(settings::Interval), 250);
}

TEST_F(SettingsTest, TableHasEveryValueOnceAndFindsByName) {
  QStringList seen;
  for (const SettingKey* key : allSettings()) {
    EXPECT_FALSE(seen.contains(key->path())) << key->name;
    seen << key->path();
    // The pointers are compared, not the contents: a lookup must give the very entry of the table,
    // and the winPos functions return references to the same entries.
    EXPECT_EQ(findSetting(key->section, key->name), key);
  }
  EXPECT_EQ(findSetting("Settings", "NoSuchValue"), nullptr);
  EXPECT_EQ(&winPosKey(3), findSetting("Window", "WinPos3"));
  EXPECT_EQ(&winPosXKey(3), findSetting("Window", "WinPos3_X"));
}

namespace {

// QSettings is asked for the file name, as the place of the file depends on the platform.
QString storeFile() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, kCompanyKey, kApplicationKey).fileName();
}

// A file that cannot be opened reads as empty, so a check for a line in it fails with an empty
// message.
QByteArray fileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, and the calling test goes on, though it counts as
// failed.
void writeFileText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

// A time long past: a write that touches the file sets it to now.
const QDateTime kLongAgo = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

// The file has to be open for its time to be set; ReadWrite opens it without cutting its contents.
void ageFile(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
}

// A new QFileInfo is made on each call, since an existing one may answer from its cache.
QDateTime modified(const QString& path) {
  return QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toUTC();
}

struct WriteCase {
  const char* name;
  std::function<void()> write;
  const char* path;   // as a fresh store names it
  QVariant expected;  // as a fresh store reads it
  const char* line;   // as the file holds it
};
// Lets a failure message show the case's name instead of the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

// SettingsTest is a testing::Test already, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SettingsWrite : public SettingsTest, public testing::WithParamInterface<WriteCase> {};

// A write is in the file when it returns: nothing waits for the event loop,
// so a program ended right after it loses nothing.
TEST_P(SettingsWrite, ReachesTheFileBeforeItReturns) {
  const WriteCase& c = GetParam();
  c.write();
  const QSettings fresh(QSettings::IniFormat, QSettings::UserScope, kCompanyKey, kApplicationKey);
  // Both sides are compared as text because an INI file keeps no types: the number 77 comes back
  // as "77".
  EXPECT_EQ(fresh.value(c.path).toString(), c.expected.toString());
  // QSettings objects in one process can see each other's values before these are on disk, so only
  // the bytes of the file prove that the write has arrived.
  EXPECT_TRUE(fileText(storeFile()).contains(c.line)) << fileText(storeFile()).toStdString();
}

// A text with commas must stand in quotes, as QSettings reads bare commas as a list. The default
// on a fresh profile must be written too, although reading it would give the same value without
// that.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsWrite,
    testing::Values(
        WriteCase{"Int", [] { writeInt(settings::Interval, 77); }, "Settings/Interval", 77, "Interval=77\n"},
        WriteCase{"NegativeInt", [] { writeInt(winPosYKey(6), -40); }, "Window/WinPos6_Y", -40, "WinPos6_Y=-40\n"},
        WriteCase{"DefaultOnAFreshProfile", [] { writeInt(settings::Language, 0); }, "Settings/Language", 0,
                  "Language=0\n"},
        WriteCase{"StringWithCommas", [] { writeString(settings::ComParameter, "9600, e, 7, 2"); },
                  "Settings/ComParameter", "9600, e, 7, 2", "ComParameter=\"9600, e, 7, 2\"\n"},
        WriteCase{"EmptyString", [] { writeString(settings::StrgAddr, ""); }, "Settings/StrgAddr", "",
                  "StrgAddr=\n"},
        WriteCase{"SeveralStrings",
                  [] {
                    writeStrings({{&recentFileKey(1), "/tmp/a.apr"}, {&recentFileKey(2), "/tmp/b.mpr"}});
                  },
                  "Recent File List/File2", "/tmp/b.mpr", "File2=/tmp/b.mpr\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

struct UnchangedCase {
  const char* name;
  QByteArray stored;  // the file as an earlier run left it
  std::function<void()> write;
};
void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.name; }

class SettingsUnchanged : public SettingsTest, public testing::WithParamInterface<UnchangedCase> {};

// The start writes back the controller type and the language it has just
// read: a value stored already as given leaves the file alone.
TEST_P(SettingsUnchanged, WriteLeavesTheFileAlone) {
  const UnchangedCase& c = GetParam();
  const QString path = storeFile();
  writeFileText(path, c.stored);
  ageFile(path);
  // Makes sure the file system took the old time; otherwise the comparison after the write would
  // say nothing.
  ASSERT_EQ(modified(path), kLongAgo);
  c.write();
  // The time is the sharper check: rewriting the file with the same contents would pass the
  // comparison of the bytes but set a new time.
  EXPECT_EQ(modified(path), kLongAgo);
  EXPECT_EQ(fileText(path), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsUnchanged,
    testing::Values(
        UnchangedCase{"Int", "[Settings]\nStrgType=1\nLanguage=1\n",
                      [] {
                        writeInt(settings::StrgType, 1);
                        writeInt(settings::Language, 1);
                      }},
        UnchangedCase{"IntWrittenTwice", "[Settings]\nInterval=250\n",
                      [] {
                        writeInt(settings::Interval, 250);
                        writeInt(settings::Interval, 250);
                      }},
        UnchangedCase{"String", "[Settings]\nComParameter=\"9600, e, 7, 2\"\n",
                      [] { writeString(settings::ComParameter, "9600, e, 7, 2"); }},
        UnchangedCase{"EmptyString", "[Settings]\nStrgAddr=\n", [] { writeString(settings::StrgAddr, ""); }},
        UnchangedCase{"SeveralStrings", "[Recent%20File%20List]\nFile1=/tmp/a.apr\nFile2=/tmp/b.mpr\n",
                      [] {
                        // The section's name has spaces, which the INI format holds as %20 in the
                        // stored text above.
                        writeStrings({{&recentFileKey(1), "/tmp/a.apr"}, {&recentFileKey(2), "/tmp/b.mpr"}});
                      }}),
    [](const testing::TestParamInfo<UnchangedCase>& info) { return std::string(info.param.name); });

// A changed value is written, and so is one that equals what this run wrote
// before another instance changed it.
TEST_F(SettingsTest, ChangedValueIsWritten) {
  // The file goes from 1 to 2 behind this run's back, then 1 is written again. Comparing with the
  // value last written here would skip that write and leave 2 in place.
  const QString path = storeFile();
  writeInt(settings::StrgType, 1);
  ASSERT_TRUE(fileText(path).contains("StrgType=1\n"));
  writeFileText(path, "[Settings]\nStrgType=2\n");
  ageFile(path);
  writeInt(settings::StrgType, 1);
  EXPECT_NE(modified(path), kLongAgo);
  EXPECT_TRUE(fileText(path).contains("StrgType=1\n")) << fileText(path).toStdString();
  // A number stored in another form is written in the program's own.
  writeFileText(path, "[Settings]\nStrgType=01\n");
  // 01 and 1 are the same number but different texts, so the check for an unchanged value must
  // compare the stored text.
  writeInt(settings::StrgType, 1);
  EXPECT_TRUE(fileText(path).contains("StrgType=1\n")) << fileText(path).toStdString();
}

// Another running instance of the program writes the same file: the next
// read sees its value.
TEST_F(SettingsTest, ValuesAnotherInstanceWroteAreSeenAtOnce) {
  const QString path = storeFile();
  writeInt(settings::Interval, 1);
  ASSERT_EQ(readInt(settings::Interval), 1);
  // Only the one line is exchanged, so the rest of the file stays as the program wrote it.
  QByteArray text = fileText(path);
  ASSERT_TRUE(text.contains("Interval=1\n"));
  text.replace("Interval=1\n", "Interval=4321\n");
  writeFileText(path, text);
  // No call to reload comes between: the read itself must notice the changed file and not answer
  // with the 1 it gave before.
  EXPECT_EQ(readInt(settings::Interval), 4321);
}
