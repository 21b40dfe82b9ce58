// The property grid's list of one widget and its write-back, without any
// widget: groups and their order per kind, the values shown, the ID list,
// colours, refused texts and numbers.

#include "screendesigner/PropertyModel.h"
#include "screendesigner/ScreenText.h"
#include "ScreenTestSupport.h"

#include "platform/StringTable.h"

#include <gtest/gtest.h>

using namespace screendesigner;
using screentest::place;

namespace {

// The string table is one instance for the whole test program, so a language set here would stay
// for later tests. English is needed because the expected group names and option texts are
// English; German is put back because tests elsewhere check German messages without setting a
// language first.
class PropertyModelTest : public testing::Test {
 protected:
  void SetUp() override { platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH); }
  void TearDown() override { platform::StringTable::instance().setLanguage(platform::LANG_GERMAN); }

  // Number of properties per group, in the grid's own order, so that one comparison with a list
  // checks both the group sizes and their sequence.
  static std::vector<std::size_t> counts(const GridProperties& grid) {
    std::vector<std::size_t> n;
    for (const GridGroup& g : grid) n.push_back(g.properties.size());
    return n;
  }
  static QStringList groupNames(const GridProperties& grid) {
    QStringList names;
    for (const GridGroup& g : grid) names << g.name;
    return names;
  }
  // Google Test builds a new fixture object for each test, so a test starts with no widget placed.
  CHMIDesignerDoc doc;
};

}  // namespace

// The group order matters as much as the names: the other tests reach values by index, such as
// grid[2].properties[0], and would read another property if a group moved.
TEST_F(PropertyModelTest, GroupsAndCountsPerKind) {
  struct Case {
    int kind;
    QStringList groups;
    std::vector<std::size_t> counts;
  };
  const QString w = QStringLiteral("Widget"), p = QStringLiteral("Position and size"),
                t = QStringLiteral("Text"), c = QStringLiteral("Color"), pr = QStringLiteral("Properties");
  // Slider and progress bar differ by one property in the first group, 3 against 2: the slider has
  // a state to show and the progress bar has none. The same holds for the edit field against the
  // label.
  const Case cases[] = {
      {kKindButton, {w, p, t, c}, {3, 4, 2, 1}},   {kKindTgButton, {w, p, t, c}, {3, 4, 3, 2}},
      {kKindLabel, {w, p, t, c}, {2, 4, 3, 2}},    {kKindEdit, {w, p, t}, {3, 4, 3}},
      {kKindCombo, {w, p, t}, {3, 4, 3}},          {kKindProgress, {w, p, pr}, {2, 4, 2}},
      {kKindSlider, {w, p, pr}, {3, 4, 2}},        {kKindImage, {w, p, pr}, {2, 4, 1}},
  };
  for (const Case& k : cases) {
    // WithRecord hands the record over with its own type, hence the generic lambda. The kinds
    // share one document without clashing, since slot 4 exists once per kind.
    WithRecord(doc, k.kind, 4, [&](auto& r) { place(doc, r, 4, {10, 50, 110, 75}); });
    const GridProperties grid = PropertiesOf(doc, {k.kind, 4});
    EXPECT_EQ(groupNames(grid), k.groups) << k.kind;
    EXPECT_EQ(counts(grid), k.counts) << k.kind;
    EXPECT_EQ(grid[0].properties[0].value, GridKindName(k.kind));
    EXPECT_EQ(grid[0].properties[0].editor, PropertyEditor::ReadOnly);
    // IDs are shown counting from 1, slots count from 0: slot 4 appears as "5".
    EXPECT_EQ(grid[0].properties[1].value, QStringLiteral("5"));
  }
  // A free slot has no properties.
  EXPECT_TRUE(PropertiesOf(doc, {kKindButton, 9}).empty());
  // Kind 0 has a name in the grid but stands for no record, so it yields an empty list just like a
  // free slot.
  EXPECT_TRUE(PropertiesOf(doc, {0, 0}).empty());
}

TEST_F(PropertyModelTest, ValuesShown) {
  CWdgTgButton& toggle = place(doc, doc.m_aTgButtons[2], 2, {10, 50, 110, 75});
  // Neither colour reads the same with red and blue exchanged, so a missing swap would show up
  // below.
  toggle.m_aclrBack = {0x112233, 0xA0B0C0};
  toggle.m_nState = 1;
  const GridProperties grid = PropertiesOf(doc, {kKindTgButton, 2});
  EXPECT_EQ(grid[0].properties[2].name, QStringLiteral("Visibility:"));
  EXPECT_EQ(grid[0].properties[2].value, QStringLiteral("[1] Disable"));
  EXPECT_EQ(grid[1].properties[0].value, QStringLiteral("10"));
  EXPECT_EQ(grid[1].properties[1].value, QStringLiteral("45"));  // top - 5
  // Width and height are derived from the edges: 110 - 10 = 100 and 75 - 50 = 25.
  EXPECT_EQ(grid[1].properties[2].value, QStringLiteral("100"));
  EXPECT_EQ(grid[1].properties[3].value, QStringLiteral("25"));
  EXPECT_EQ(grid[2].properties[0].name, QStringLiteral("Text Off"));
  // "Off", "On" and the 18 below were never set here; they are the defaults of a toggle button
  // record.
  EXPECT_EQ(grid[2].properties[0].value, QStringLiteral("Off"));
  EXPECT_EQ(grid[2].properties[1].value, QStringLiteral("On"));
  EXPECT_EQ(grid[2].properties[2].value, QStringLiteral("18"));
  // Colours through SwapRedBlue: the grid holds 0x00BBGGRR.
  EXPECT_EQ(grid[3].properties[0].name, QStringLiteral("Color: Off"));
  EXPECT_EQ(grid[3].properties[0].colour, 0x332211u);
  EXPECT_EQ(grid[3].properties[1].colour, 0xC0B0A0u);
  // A top above the grid step shows signed.
  place(doc, doc.m_aLabels[0], 0, {0, 0, 50, 20});
  // The shown position is top minus 5, so a top of 0 gives -5 and must not be cut to 0.
  EXPECT_EQ(PropertiesOf(doc, {kKindLabel, 0})[1].properties[1].value, QStringLiteral("-5"));
  // The image's LED option and the progress values.
  place(doc, doc.m_aImages[0], 0, {0, 5, 32, 37}).m_nImage = 3;
  EXPECT_EQ(PropertiesOf(doc, {kKindImage, 0})[2].properties[0].value, QStringLiteral("[3] Yellow ON"));
}

TEST_F(PropertyModelTest, IdOptionsAreFreeSlotsAndItsOwn) {
  for (int slot = 0; slot < 32; ++slot) {
    // Fills 30 of the 32 button slots. Slots 1 and 30 stay free and are offered as IDs 2 and 31.
    if (slot != 1 && slot != 30) place(doc, doc.m_aButtons[static_cast<std::size_t>(slot)], slot, {0, 5, 10, 15});
  }
  // Slot 4 is taken, but by the widget being edited, so its own ID 5 must stay in the list or the
  // current value could not be shown. The list is in ascending order.
  EXPECT_EQ(IdOptions(doc, kKindButton, 4), (QStringList{"2", "5", "31"}));
  // With -1 there is no own slot to add; as no label is placed, the 50 label slots are offered in
  // full.
  EXPECT_EQ(IdOptions(doc, kKindLabel, -1).size(), 50);
  EXPECT_EQ(PropertiesOf(doc, {kKindButton, 4})[0].properties[1].options, (QStringList{"2", "5", "31"}));
}

TEST_F(PropertyModelTest, WriteBackKeepsTopAndClampsPosition) {
  place(doc, doc.m_aProgress[0], 0, {10, 50, 110, 75});
  GridProperties grid = PropertiesOf(doc, {kKindProgress, 0});
  grid[2].properties[0].value = QStringLiteral("100");
  grid[2].properties[1].value = QStringLiteral("150");
  // The last argument is the ID of the widget the grid was filled from, here 1 for slot 0. It has
  // to be passed along because the ID row of the grid may already hold a different number.
  const WriteBackResult result = ApplyProperties(doc, grid, 1);
  ASSERT_TRUE(result.ok) << result.refusal.toStdString();
  // The position went out as 45 and has to come back as 45 + 5 = 50. Without the addition, each
  // write-back would move the widget up by one grid step.
  EXPECT_EQ(doc.m_aProgress[0].m_rect, (CRect{10, 50, 110, 75}));
  // The first property is the maximum, 100, and the second the position, 150; the write-back
  // limits the position to the maximum.
  EXPECT_EQ(doc.m_aProgress[0].m_nValue, 100u);
  EXPECT_EQ(PropertiesOf(doc, {kKindProgress, 0})[2].properties[1].value, QStringLiteral("100"));
}

TEST_F(PropertyModelTest, IdChangeMovesTheWidget) {
  place(doc, doc.m_aTgButtons[2], 2, {10, 50, 110, 75});
  // Set on the free target slot before the move, to find out whether the move overwrites a field
  // the grid does not carry.
  doc.m_aTgButtons[6].m_bOn = 1;
  GridProperties grid = PropertiesOf(doc, {kKindTgButton, 2});
  // ID 7 means slot 6. The other edits below are made in the same grid, so moving and changing
  // have to work in one write-back.
  grid[0].properties[1].value = QStringLiteral("7");
  grid[2].properties[1].value = QStringLiteral("Running");
  grid[3].properties[1].colour = 0x0000FF;  // red as a COLORREF
  grid[1].properties[2].value = QStringLiteral("60");
  const WriteBackResult result = ApplyProperties(doc, grid, 3);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.newId, 7);
  // The result names the widget by kind and slot, so a caller can follow it to its new place; the
  // old reference now points to a free slot.
  EXPECT_EQ(result.widget, (WidgetRef{kKindTgButton, 6}));
  // An ID of -1 marks a slot as free.
  EXPECT_EQ(doc.m_aTgButtons[2].m_nId, -1);
  const CWdgTgButton& moved = doc.m_aTgButtons[6];
  EXPECT_EQ(moved.m_nId, 6);
  EXPECT_EQ(moved.m_pDoc, &doc);
  // The new width counts from the left edge: 10 + 60 = 70. Top and bottom stay as they were.
  EXPECT_EQ(moved.m_rect, (CRect{10, 50, 70, 75}));
  EXPECT_EQ(moved.m_astrText[1], QStringLiteral("Running"));
  // The grid's 0x0000FF is swapped back on the way in, so the record holds red in its upper byte
  // as 0xFF0000.
  EXPECT_EQ(moved.m_aclrBack[1], 0xFF0000u);
  EXPECT_EQ(moved.m_bOn, 1);  // not shown by the grid: the slot's own
  // The line starts with ID 7, then left 10, top 50 - 5 = 45, width 60, height 25 and font size
  // 18. As the text begins with it, no line for the old slot precedes it.
  EXPECT_TRUE(GenerateScreenText(doc, false).startsWith(QStringLiteral("TG=TCC7=10;45;60;25;18")));
}

TEST_F(PropertyModelTest, LabelOptionsAndStatelessKinds) {
  place(doc, doc.m_aLabels[0], 0, {10, 50, 110, 75});
  GridProperties grid = PropertiesOf(doc, {kKindLabel, 0});
  // Options are written back by the number in the brackets; the word after it is for the reader.
  grid[2].properties[2].value = QStringLiteral("[2] Right");
  // Pure green is the same in both byte orders, so the value compares directly with the record.
  grid[3].properties[1].colour = 0x00FF00;
  ASSERT_TRUE(ApplyProperties(doc, grid, 1).ok);
  EXPECT_EQ(doc.m_aLabels[0].m_nAlign, 2);
  EXPECT_EQ(doc.m_aLabels[0].m_clrText, 0x00FF00u);
  place(doc, doc.m_aImages[0], 0, {0, 5, 32, 37});
  grid = PropertiesOf(doc, {kKindImage, 0});
  grid[2].properties[0].value = QStringLiteral("[5] Red ON");
  ASSERT_TRUE(ApplyProperties(doc, grid, 1).ok);
  EXPECT_EQ(doc.m_aImages[0].m_nImage, 5);
}

TEST_F(PropertyModelTest, RefusedTextsAndNumbersWriteNothing) {
  place(doc, doc.m_aButtons[0], 0, {10, 50, 110, 75});
  // These characters have a meaning in the screen text: a bar ends a field, an equals sign starts
  // a value and a line end ends the widget's line. A text holding one would not be read back as it
  // was typed.
  for (const char* text : {"a|b", "x=1", "two\nlines", "cr\r"}) {
    EXPECT_TRUE(IsRefusedText(QString::fromLatin1(text)));
    GridProperties grid = PropertiesOf(doc, {kKindButton, 0});
    grid[2].properties[0].value = QString::fromLatin1(text);
    // A valid change next to the refused one. The left edge must still be 10 afterwards, which
    // shows that the grid is written as a whole or not at all.
    grid[1].properties[0].value = QStringLiteral("40");
    const WriteBackResult result = ApplyProperties(doc, grid, 1);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.refusal.contains(QStringLiteral("must not contain"))) << result.refusal.toStdString();
    EXPECT_EQ(doc.m_aButtons[0].m_strText, QStringLiteral("Btn"));
    EXPECT_EQ(doc.m_aButtons[0].m_rect.left, 10);
  }
  // The semicolon is allowed because it separates the items of a drop-down list.
  EXPECT_FALSE(IsRefusedText(QStringLiteral("item 1;item 2")));
  GridProperties grid = PropertiesOf(doc, {kKindButton, 0});
  // The second text property of a button is its font size, so a word is refused there.
  grid[2].properties[1].value = QStringLiteral("big");
  EXPECT_FALSE(ApplyProperties(doc, grid, 1).ok);
  // An ID that is taken is refused.
  place(doc, doc.m_aButtons[5], 5, {0, 5, 10, 15});
  grid = PropertiesOf(doc, {kKindButton, 0});
  // Slot 5 is occupied and has ID 6. Accepting it would overwrite the other button's record.
  grid[0].properties[1].value = QStringLiteral("6");
  EXPECT_FALSE(ApplyProperties(doc, grid, 1).ok);
  EXPECT_EQ(doc.m_aButtons[0].m_nId, 0);
}

TEST(PropertyOptions, NumbersAndNames) {
  EXPECT_EQ(OptionNumber(QStringLiteral("[2] Enable")), 2);
  // A text without a number in brackets gives -1, which cannot be mistaken for an option, as those
  // count from 0.
  EXPECT_EQ(OptionNumber(QStringLiteral("Enable")), -1);
  // "Pointer" is the name of kind 0, yet it does not lead back to a kind, because no widget can be
  // created from it.
  EXPECT_EQ(GridKindOf(QStringLiteral("Pointer")), -1);
  // "Combo Box" is the name used in the code page warning; the grid calls the same kind "Dropdown"
  // and does not accept the other one.
  EXPECT_EQ(GridKindOf(QStringLiteral("Combo Box")), -1);
}

// The kind names in the grid follow the interface language; a grid filled
// in one language still writes back after a switch.
TEST(PropertyOptions, KindNamesInBothLanguages) {
  struct Case {
    int kind;
    const char* german;
    const char* english;
  };
  const Case cases[] = {
      {0, "Zeiger", "Pointer"},
      {kKindButton, "Taster", "Button"},
      {kKindTgButton, "Schalter", "Toggle Button"},
      {kKindLabel, "Beschriftung", "Label"},
      {kKindEdit, "Eingabefeld", "Edit Text"},
      {kKindCombo, "Auswahlliste", "Dropdown"},
      {kKindProgress, "Fortschrittsbalken", "Progressbar"},
      {kKindSlider, "Schieberegler", "Slider"},
      {kKindImage, "Bild", "Image"},
  };
  platform::StringTable& table = platform::StringTable::instance();
  for (const Case& c : cases) {
    for (const int language : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
      table.setLanguage(language);
      const QString name = QString::fromUtf8(language == platform::LANG_GERMAN ? c.german : c.english);
      EXPECT_EQ(GridKindName(c.kind), name);
      // Kind 0 is checked for its name alone, as GridKindOf does not resolve it.
      if (c.kind > 0) {
        EXPECT_EQ(GridKindOf(name), c.kind) << c.english;
      }
    }
  }
  // This test has no fixture to restore the language, so it does so itself.
  table.setLanguage(platform::LANG_GERMAN);
}

// An ID that is not a number is refused before any record is touched.
TEST_F(PropertyModelTest, IdThatIsNoNumberIsRefused) {
  // "1x" begins with a valid number, so the whole text has to be checked and not just its leading
  // digits.
  for (const char* id : {"x", "", "-", "1x"}) {
    // Placed anew in each round, so a record changed by one text could not affect the next.
    place(doc, doc.m_aLabels[0], 0, {10, 50, 110, 75});
    GridProperties grid = PropertiesOf(doc, {kKindLabel, 0});
    grid[0].properties[1].value = QString::fromLatin1(id);
    const WriteBackResult result = ApplyProperties(doc, grid, 1);
    EXPECT_FALSE(result.ok) << id;
    // A refusal has to come with a text, so that the user learns why nothing changed.
    EXPECT_FALSE(result.refusal.isEmpty()) << id;
    EXPECT_EQ(doc.m_aLabels[0].m_nId, 0) << id;
  }
}
