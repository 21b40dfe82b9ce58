#pragma once
// The string table: every user-visible text by numeric id, in German (1031)
// and English (2057). The texts live in tab-separated files under
// resources/strings/ (one per subsystem), compiled into the program as Qt
// resources under ":/strings/" and loaded on first use.
//
// File format, one text per line: id <TAB> German <TAB> English. Lines that
// are empty or start with "#" are skipped. In the texts the escapes n, r, t
// and a second backslash after a backslash stand for line feed, carriage
// return, tab and backslash. A text may be
// empty in one language (the platform then shows an empty text).

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <unordered_map>
#include <vector>

namespace platform {

inline constexpr int LANG_GERMAN = 1031;
inline constexpr int LANG_ENGLISH = 2057;

class StringTable : public QObject {
  Q_OBJECT
 public:
  static StringTable& instance();

  // Text of an id in the current language; empty when there is none.
  QString text(unsigned id) const;
  QString text(unsigned id, int language) const;
  bool contains(unsigned id) const;

  int language() const { return m_language; }
  // Switches the language of every later lookup and tells listeners, which
  // rebuild their menus and texts.
  void setLanguage(int language);

  // Adds the texts of one table file; returns the ids that were already
  // present (a clash between two files is a build fault, found by a test).
  QList<unsigned> addTable(const QByteArray& utf8Tsv);
  // Loads every table file under ":/strings/" (done once by instance()).
  void loadResourceTables();

 Q_SIGNALS:
  void languageChanged(int language);

 private:
  StringTable() = default;
  // The texts as they stand in the table files, turned into strings when
  // asked for: the start asks for a few hundred of some thousand.
  struct Texts {
    QByteArrayView german;
    QByteArrayView english;
  };
  std::vector<QByteArray> m_tables;  // the bytes the views point into
  std::unordered_map<unsigned, Texts> m_texts;
  int m_language = LANG_GERMAN;
};

// The text of a string id in the current interface language, or an empty
// string when no text has that id.
QString LoadResString(unsigned id);

}  // namespace platform
