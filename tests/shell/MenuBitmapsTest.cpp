#include "FakeShellHooks.h"

#include "shell/MenuBitmaps.h"
#include "shell/ShellMenus.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace shelltest;

namespace {

// A folder with every picture file: a red background (its top-left pixel)
// around a blue square.
class PictureFolder {
 public:
  PictureFolder() {
    std::set<std::string> files;
    for (int layout = 0; layout <= 8; ++layout) {
      for (const shell::MenuBitmapRow& row : shell::MenuBitmapRows(layout)) files.insert(row.file);
    }
    for (const std::string& file : files) {
      QImage image(16, 16, QImage::Format_RGB32);
      image.fill(Qt::red);
      for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) image.setPixelColor(x, y, Qt::blue);
      }
      image.save(m_dir.filePath(QString::fromStdString(file)), "BMP");
    }
  }
  QString path() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
};

QMenu* submenu(const QMenuBar& bar, int position) { return bar.actions().at(position)->menu(); }

bool hasPicture(const QAction* action) { return action && !action->icon().isNull(); }

int picturesIn(const QMenuBar& bar) {
  int count = 0;
  for (QAction* action : platform::commandActions(&bar)) count += hasPicture(action) ? 1 : 0;
  return count;
}

}  // namespace

TEST(MenuBitmaps, LayoutsHaveTheirRows) {
  EXPECT_EQ(shell::MenuBitmapRows(0).size(), 19u);
  EXPECT_EQ(shell::MenuBitmapRows(1).size(), 19u);
  EXPECT_EQ(shell::MenuBitmapRows(2).size(), 19u + 13u);
  EXPECT_EQ(shell::MenuBitmapRows(3).size(), 19u + 13u + 8u);
  EXPECT_EQ(shell::MenuBitmapRows(7).size(), 19u + 11u);
  EXPECT_TRUE(shell::MenuBitmapRows(9).empty());
  // Help sits at position 6 of the main menu and 5 of the panels' menu.
  EXPECT_EQ(shell::MenuBitmapRows(0).back().submenu, 6);
  EXPECT_EQ(shell::MenuBitmapRows(1).back().submenu, 5);
}

TEST(MenuBitmaps, MainMenuGetsItsPicturesWithTransparentBackground) {
  PictureFolder folder;
  QMenuBar bar;
  platform::buildMenuBar(&bar, shell::MainMenu(), {});
  shell::ApplyMenuBitmaps(&bar, 0, folder.path());

  EXPECT_TRUE(hasPicture(submenu(bar, 0)->actions().at(1)));  // File > Open
  EXPECT_EQ(platform::actionCommandId(submenu(bar, 0)->actions().at(1)), platform::cmd::FileOpen);
  for (int id : {32771, 32773, 32774, 32977, 32782, 32783, 32784, 32786, 32787, 32788, 32865, 32852,
                 57664}) {
    EXPECT_TRUE(hasPicture(platform::findCommandAction(&bar, id))) << id;
  }
  // Transmission positions 4 to 8 are the five panels.
  QMenu* transmission = submenu(bar, 2);
  for (int position = 4; position <= 8; ++position) {
    EXPECT_TRUE(hasPicture(transmission->actions().at(position))) << position;
  }
  EXPECT_FALSE(hasPicture(platform::findCommandAction(&bar, 33098)));  // New > Text Register
  EXPECT_EQ(picturesIn(bar), 19);

  const QImage picture =
      platform::findCommandAction(&bar, 32771)->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
  EXPECT_EQ(picture.pixelColor(8, 8), QColor(Qt::blue));
}

TEST(MenuBitmaps, WithoutTheFolderNothingFails) {
  QMenuBar bar;
  platform::buildMenuBar(&bar, shell::MainMenu(), {});
  shell::ApplyMenuBitmaps(&bar, 0, QStringLiteral("/no/such/folder/Bitmaps"));
  shell::ApplyMenuBitmaps(&bar, 3, QString());
  EXPECT_EQ(picturesIn(bar), 0);
}

TEST(MenuBitmaps, FewerSubmenusGetPicturesUpToTheFirstMissingOne) {
  PictureFolder folder;
  // File, View and Transmission only: the Controller menu of layout 0 is
  // missing, so the controller and help rows are not reached.
  platform::MenuDefinition menu = shell::MainMenu();
  menu.resize(3);
  QMenuBar bar;
  platform::buildMenuBar(&bar, menu, {});
  shell::ApplyMenuBitmaps(&bar, 0, folder.path());
  EXPECT_EQ(picturesIn(bar), 16);

  // The panels' menu has Help at 5: with the main menu's layout the Help row
  // finds no submenu 6; everything before it is set.
  QMenuBar panels;
  platform::buildMenuBar(&panels, shell::PanelMenu(), {});
  shell::ApplyMenuBitmaps(&panels, 0, folder.path());
  EXPECT_EQ(picturesIn(panels), 18);
  shell::ApplyMenuBitmaps(&panels, 1, folder.path());
  EXPECT_EQ(picturesIn(panels), 19);
}

TEST(MenuBitmaps, MissingFilesAndItemsSkipOnlyTheirRows) {
  PictureFolder folder;
  QFile::remove(QDir(folder.path()).filePath("open.bmp"));
  QMenuBar bar;
  platform::MenuDefinition menu = shell::MainMenu();
  platform::buildMenuBar(&bar, menu, {});
  shell::ApplyMenuBitmaps(&bar, 0, folder.path());
  EXPECT_FALSE(hasPicture(submenu(bar, 0)->actions().at(1)));
  EXPECT_EQ(picturesIn(bar), 18);
}

TEST_F(ShellTest, MainMenuKeepsItsPicturesUntilTheLanguageChanges) {
  log.realFrame = true;
  app = makeApp(log);
  ASSERT_TRUE(app->InitInstance());
  auto* frame = qobject_cast<CMainFrame*>(app->GetMainWnd());
  ASSERT_NE(frame, nullptr);
  // The program's pictures lie beside the test program.
  ASSERT_FALSE(shell::MenuBitmapFolder().isEmpty());
  frame->SetMainMenuBitmaps(0);
  EXPECT_EQ(picturesIn(*frame->menuBar()), 19);
  frame->RebuildMenuBar();  // as when a document's menu goes again
  EXPECT_EQ(picturesIn(*frame->menuBar()), 19);
  app->OnLanguageEnglish();
  EXPECT_EQ(picturesIn(*frame->menuBar()), 0);
  frame->RebuildMenuBar();
  EXPECT_EQ(picturesIn(*frame->menuBar()), 0);
}

