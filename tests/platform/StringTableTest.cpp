/*
 * Checks the process-wide string table: texts looked up by id follow the current language, an
 * unknown id gives an empty text, and a language change is signalled to listeners. One test feeds
 * table text straight into addTable(), another reads the table files under :/strings and looks for
 * ids used twice. The tests share the one StringTable instance, so its language has to be put back
 * after each.
 */
#include "platform/StringTable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform;

class StringTableTest : public testing::Test {
 protected:
  void TearDown() override { StringTable::instance().setLanguage(LANG_GERMAN); }
};

TEST_F(StringTableTest, KnownIdInBothLanguages) {
  StringTable& table = StringTable::instance();
  table.setLanguage(LANG_GERMAN);
  EXPECT_EQ(LoadResString(10005), QString::fromUtf8("Schnittstelle nicht geöffnet!"));
  table.setLanguage(LANG_ENGLISH);
  EXPECT_EQ(LoadResString(10005), "Interface is not open");
  EXPECT_EQ(LoadResString(57344), "Kalvorin");
}

TEST_F(StringTableTest, UnknownIdIsEmptyInBothLanguages) {
  for (int language : {LANG_GERMAN, LANG_ENGLISH}) {
    StringTable::instance().setLanguage(language);
    EXPECT_TRUE(LoadResString(4242424).isEmpty());
  }
}

TEST_F(StringTableTest, LanguageSwitchIsAnnounced) {
  StringTable& table = StringTable::instance();
  QList<int> heard;
  auto connection = QObject::connect(&table, &StringTable::languageChanged,
                                     [&](int language) { heard << language; });
  table.setLanguage(LANG_ENGLISH);
  table.setLanguage(LANG_GERMAN);
  // The lambda writes to the local heard by reference, and the table outlives this test, so the
  // connection has to go before heard does.
  QObject::disconnect(connection);
  EXPECT_EQ(heard, (QList<int>{LANG_ENGLISH, LANG_GERMAN}));
  EXPECT_EQ(table.language(), LANG_GERMAN);
}

TEST_F(StringTableTest, TableFileEscapesAndEmptyLanguage) {
  StringTable& table = StringTable::instance();
  const QList<unsigned> clashes = table.addTable(
      "# comment\n"
      "4000001\tZeile 1\\r\\nZeile 2\tTab\\there\r\n"
      "4000002\tnur Deutsch\t\n"
      "\n"
      "4000001\tagain\tagain\n");
  // Only the second 4000001 line clashes. The first entry stays, so the texts checked below are
  // its own and not "again".
  EXPECT_EQ(clashes, QList<unsigned>{4000001});
  EXPECT_EQ(table.text(4000001, LANG_GERMAN), "Zeile 1\r\nZeile 2");
  EXPECT_EQ(table.text(4000001, LANG_ENGLISH), "Tab\there");
  EXPECT_EQ(table.text(4000002, LANG_ENGLISH), "");
}

// Every subsystem has its own table file; an id used in two of them would
// give one of them the wrong text.
TEST_F(StringTableTest, ResourceTablesShareNoId) {
  QMap<unsigned, QString> owner;
  const QDir dir(":/strings");
  const QStringList files = dir.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& name : files) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray& line : file.readAll().split('\n')) {
      // The piece after a final line feed is empty and holds no id, so it is skipped like a
      // comment.
      if (line.isEmpty() || line.startsWith('#')) continue;
      bool ok = false;
      const unsigned id = line.split('\t').first().trimmed().toUInt(&ok);
      ASSERT_TRUE(ok) << name.toStdString() << ": " << line.toStdString();
      EXPECT_FALSE(owner.contains(id)) << id << " in " << name.toStdString() << " and "
                                       << owner.value(id).toStdString();
      owner.insert(id, name);
    }
  }
}
