#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace platform;

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override { clearStore(); }
  void TearDown() override { clearStore(); }
  static void clearStore() {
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
  for (const SettingKey* key : allSettings()) EXPECT_FALSE(isStored(*key)) << key->name;
}

TEST_F(SettingsTest, ReaderMayDocumentItsOwnDefault) {
  EXPECT_EQ(readInt(settings::Language, 1), 1);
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
  QSettings raw(QSettings::IniFormat, QSettings::UserScope, "Velnora GmbH", "Kalvorin");
  EXPECT_EQ(raw.value("Settings/IP-Address-STRG").toString(), "192.0.2.7");
  EXPECT_EQ(raw.value("Window/WinPos6_Y").toInt(), -40);
}

TEST_F(SettingsTest, GarbledIntFallsBackToDefault) {
  QSettings(QSettings::IniFormat, QSettings::UserScope, kCompanyKey, kApplicationKey)
      .setValue("Settings/Interval", "fast");
  EXPECT_EQ(readInt(settings::Interval), 250);
}

TEST_F(SettingsTest, TableHasEveryValueOnceAndFindsByName) {
  QStringList seen;
  for (const SettingKey* key : allSettings()) {
    EXPECT_FALSE(seen.contains(key->path())) << key->name;
    seen << key->path();
    EXPECT_EQ(findSetting(key->section, key->name), key);
  }
  EXPECT_EQ(findSetting("Settings", "NoSuchValue"), nullptr);
  EXPECT_EQ(&winPosKey(3), findSetting("Window", "WinPos3"));
  EXPECT_EQ(&winPosXKey(3), findSetting("Window", "WinPos3_X"));
}

// Another running instance of the program writes the same file: a later
// read sees its value, as every read did when each made its own store.
TEST_F(SettingsTest, ValuesAnotherInstanceWroteAreSeenFromTheNextTurnOn) {
  QString path;
  {
    QSettings other(QSettings::IniFormat, QSettings::UserScope, kCompanyKey, kApplicationKey);
    other.setValue("Settings/Interval", 1);
    path = other.fileName();
  }
  QCoreApplication::processEvents();
  ASSERT_EQ(readInt(settings::Interval), 1);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  file.close();
  ASSERT_TRUE(text.contains("Interval=1\n"));
  text.replace("Interval=1\n", "Interval=4321\n");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  file.close();
  // The reads of one turn of the event loop may share what they found.
  QCoreApplication::processEvents();
  EXPECT_EQ(readInt(settings::Interval), 4321);
}

// The writes of one turn of the event loop reach the file together, by the
// next turn at the latest.
TEST_F(SettingsTest, WritesReachTheFileByTheNextTurn) {
  // Named before the writes: making a store writes what others hold.
  const QString path =
      QSettings(QSettings::IniFormat, QSettings::UserScope, kCompanyKey, kApplicationKey).fileName();
  writeString(settings::IpAddressStrg, "192.0.2.9");
  writeInt(settings::Interval, 77);
  QCoreApplication::processEvents();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("192.0.2.9")) << text.toStdString();
  EXPECT_TRUE(text.contains("Interval=77")) << text.toStdString();
}
