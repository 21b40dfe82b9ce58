// What a user sees of the program as a whole: its own icon, English menus in
// the English interface, and the About box with the program's icon.
#include "FakeShellHooks.h"

#include "platform/StringTable.h"
#include "platform/docview/Menus.h"
#include "shell/AboutDlg.h"
#include "shell/ShellMenus.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace shelltest;

namespace {

// QIcon has no equality operator, so icons are compared by the pixels they give at one fixed size.
QImage pictureOf(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

// Every text of a menu bar by its position (top-level menus and items),
// without the mnemonic marks.
void collectTexts(const QWidget* menu, const QString& path, std::map<QString, QString>& out) {
  // The index also counts separators, which get a key but no entry, so a key is the item's true
  // position: the second entry of the first menu is "/0/1".
  int index = 0;
  for (const QAction* action : menu->actions()) {
    const QString key = path + QLatin1Char('/') + QString::number(index++);
    if (action->isSeparator()) continue;
    // The part after a tab, where Qt menu texts carry the shortcut, is cut off: "&Open\tCtrl+O" is
    // kept as "Open".
    out[key] = QString(action->text()).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    if (const QMenu* sub = action->menu()) collectTexts(sub, key, out);
  }
}

std::map<QString, QString> menuTexts(const platform::MenuDefinition& definition, int language) {
  // The language is set before the bar is built, so that its texts are made in that language. It
  // stays set on the shared string table after the return.
  platform::StringTable::instance().setLanguage(language);
  QMenuBar bar;
  platform::buildMenuBar(&bar, definition, {});
  std::map<QString, QString> texts;
  collectTexts(&bar, QString(), texts);
  return texts;
}

}  // namespace

TEST_F(ShellTest, TheProgramsOwnIconIsSetOnTheApplicationAndShownInTheAboutBox) {
  app = makeApp(log);
  ASSERT_TRUE(app->InitInstance());
  const QImage own = pictureOf(shell::ProgramIcon());
  // Two null images compare equal, so without this check the comparisons below could pass with no
  // icon at all.
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(pictureOf(QApplication::windowIcon()), own);
  EXPECT_EQ(pictureOf(app->GetMainWnd()->windowIcon()), own);

  CAboutDlg about(app->GetMainWnd());
  const auto* picture = about.findChild<QLabel*>(QStringLiteral("programIcon"));
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->pixmap().isNull());
}

// Each menu is built once per language and its texts are paired by position, since the wording
// differs.
TEST_F(ShellTest, EveryEnglishMenuTextIsEnglish) {
  // Names that read the same in both languages.
  const std::set<QString> names = {
      "Parameter", "Register", "IO-Monitor", "ZRB/YKD", "QTV", "Start", "Pause", "Reset",
      "Statusmonitor", "Motion Creator", "Sorvantix", "Firmware Information", "Text Register",
      "Register (Flash)", "Text Register (Flash)", "HMI Designer", "Recent File"};
  for (const platform::MenuDefinition& definition :
       {shell::MainMenu(), shell::PanelMenu(), shell::DocumentMenu(true, {})}) {
    const std::map<QString, QString> german = menuTexts(definition, platform::LANG_GERMAN);
    const std::map<QString, QString> english = menuTexts(definition, platform::LANG_ENGLISH);
    // The lookup by position below needs both menus to have the same shape; at() throws for a
    // position the German menu lacks.
    ASSERT_EQ(german.size(), english.size());
    for (const auto& [key, text] : english) {
      EXPECT_FALSE(text.isEmpty()) << key.toStdString();
      EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[äöüÄÖÜß]")))) << text.toStdString();
      // German words without umlauts pass the check above. They show up here by being the same in
      // both languages, which only the listed names may be.
      if (text == german.at(key)) {
        EXPECT_TRUE(names.count(text)) << "German text in the English menu: " << text.toStdString();
      }
    }
  }
}
