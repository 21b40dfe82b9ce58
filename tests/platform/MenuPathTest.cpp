// The way to a menu command as a text names it: each level as the user
// reads it (no access-key marks, no shortcut, no closing "..."), in the
// language of the moment.

#include "platform/StringTable.h"
#include "platform/docview/Menus.h"

#include <gtest/gtest.h>

namespace {

using platform::menuCommand;
using platform::menuPopup;
using platform::menuSeparator;

// These are the command ids that testMenu() puts into its menus, except kMissing, which is in none
// of them and so must give an empty path.
constexpr int kDeep = 7001;
constexpr int kDialog = 7002;
constexpr int kShortcut = 7003;
constexpr int kMissing = 7999;

// A row holds the id, the German text and the English text, with tabs between them. The tab before
// a shortcut is therefore a backslash and a t in the row, since a real tab would start another
// column.
platform::MenuDefinition testMenu() {
  platform::StringTable::instance().addTable(
      "4100201\t&Datei\t&File\n"
      "4100202\t&Extras && Mehr\t&Tools && More\n"
      "4100203\tS&prache\t&Language\n"
      "4100204\t&Tief\t&Deep\n"
      "4100205\t&Schnittstellenparameter...\t&Interface Parameters...\n"
      "4100206\t&Speichern\\tStrg+S\t&Save\\tCtrl+S\n");
  return {menuPopup(4100201, {menuCommand(kShortcut, 4100206), menuSeparator()}),
          menuPopup(4100202, {menuCommand(kDialog, 4100205),
                              menuPopup(4100203, {menuCommand(kDeep, 4100204)})})};
}

TEST(MenuPathTest, NamesEachLevelAsTheUserReadsIt) {
  const platform::MenuDefinition menu = testMenu();
  // The string table is one shared instance: the language found here is put back after the loop,
  // so that later tests meet it unchanged.
  const int language = platform::StringTable::instance().language();
  struct Case {
    int language;
    int command;
    const char* path;
  };
  // A doubled mark stands for a real ampersand: "&Tools && More" reads "Tools & More", while the
  // single mark goes.
  for (const Case& c : {Case{platform::LANG_ENGLISH, kDialog, "Tools & More > Interface Parameters"},
                        Case{platform::LANG_GERMAN, kDialog, "Extras & Mehr > Schnittstellenparameter"},
                        Case{platform::LANG_ENGLISH, kDeep, "Tools & More > Language > Deep"},
                        Case{platform::LANG_GERMAN, kShortcut, "Datei > Speichern"},
                        Case{platform::LANG_ENGLISH, kMissing, ""}}) {
    platform::StringTable::instance().setLanguage(c.language);
    EXPECT_EQ(platform::menuPathText(menu, c.command), QString::fromUtf8(c.path)) << c.command;
  }
  platform::StringTable::instance().setLanguage(language);
}

}  // namespace
