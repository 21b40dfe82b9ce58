// The designer's menu: the Draw menu sits where the menu pictures of layout 7
// expect it, its tools in three groups.

#include "motiondesigner/MotionDoc.h"
#include "motiondesigner/MotionIds.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

using namespace motiondesigner;

// Compares the menu built by MotionMenu with literal tables, then looks up captions in the string
// table under German and English. A command's caption is stored under 200000 plus its command id,
// while the Import submenu has a text id of its own. The menu tree and its texts are thus checked
// separately, joined only by the ids.
TEST(MotionMenu, DrawMenuHoldsTheToolsInThreeGroups) {
  const platform::MenuDefinition menu = MotionMenu();
  // Fatal on purpose, since menu[2] below would read past the end of a shorter menu.
  ASSERT_EQ(menu.size(), 7u);
  const platform::MenuEntry& draw = menu[2];
  EXPECT_EQ(draw.textId, IDS_MENU_DRAW);
  // A 0 marks a separator, so entries 3 and 7 split the nine tools into groups of three.
  const int expected[] = {ID_DRAW_SELECT, ID_DRAW_ZOOM,        ID_DRAW_MOVE,           0,
                          ID_DRAW_LINE,   ID_DRAW_ARC_CW,      ID_DRAW_ARC_CCW,        0,
                          ID_DRAW_INSERT_LINE, ID_DRAW_INSERT_ARC_CW, ID_DRAW_INSERT_ARC_CCW};
  ASSERT_EQ(draw.children.size(), std::size(expected));
  for (std::size_t i = 0; i < draw.children.size(); ++i) {
    EXPECT_EQ(draw.children[i].commandId, expected[i]) << i;
    // Fails both ways: for a separator among the tools and for a tool where a separator belongs.
    EXPECT_EQ(draw.children[i].kind == platform::MenuEntry::Kind::Separator, expected[i] == 0) << i;
  }
  CMotionDoc doc;
  EXPECT_EQ(doc.GetMenuBitmapLayout(), 7);
}

TEST(MotionMenu, FileMenuHoldsTheImportSubmenuInBothLanguages) {
  const platform::MenuDefinition menu = MotionMenu();
  const platform::MenuEntry* import = nullptr;
  for (const platform::MenuEntry& entry : menu[0].children) {
    if (entry.textId == IDS_MENU_IMPORT) import = &entry;
  }
  // The pointer stays null when no child has the text id, so the test must stop here before using
  // it.
  ASSERT_NE(import, nullptr);
  ASSERT_EQ(import->children.size(), 2u);
  EXPECT_EQ(import->children[0].commandId, ID_IMPORT_HPGL);
  EXPECT_EQ(import->children[1].commandId, ID_IMPORT_DXF);
  const platform::StringTable& table = platform::StringTable::instance();
  for (int language : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
    EXPECT_EQ(table.text(IDS_MENU_IMPORT, language), QStringLiteral("&Import"));
    EXPECT_EQ(table.text(200000 + ID_IMPORT_DXF, language), QStringLiteral("&DXF File"));
  }
}

TEST(MotionMenu, DrawToolTextsInBothLanguages) {
  const platform::StringTable& table = platform::StringTable::instance();
  EXPECT_EQ(table.text(200000 + ID_DRAW_ARC_CW, platform::LANG_GERMAN), QStringLiteral("CW &Bogen zeichnen"));
  EXPECT_EQ(table.text(200000 + ID_DRAW_ARC_CW, platform::LANG_ENGLISH), QStringLiteral("Draw &Arc CW"));
  EXPECT_EQ(table.text(200000 + ID_DRAW_ARC_CCW, platform::LANG_GERMAN), QStringLiteral("&CCW Bogen zeichnen"));
}
