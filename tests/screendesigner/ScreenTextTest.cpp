/*
 * Checks both directions of the screen text: records to lines and lines to records. Fixed example
 * lines pin the exact format, then randomly filled documents are written and read into a second
 * document, which must match field for field. Tables of odd or damaged lines settle what the
 * parser does where the round trip gives no answer. Slots count from 0 and the text's IDs from 1,
 * and the text's y is the top less 5, so these two offsets run through the expected values.
 */
#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/ScreenText.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using screendesigner::CHMIDesignerDoc;
using screendesigner::CRect;
using screentest::kExampleRect;
using screentest::place;

namespace {

// One widget and its expected text. Build gets an empty document and places the widget; comment
// and line are given without line ends, which the test adds.
struct GoldenLine {
  const char* name;
  std::function<void(CHMIDesignerDoc&)> build;
  const char* comment;
  const char* line;
};

// The first field holds ID, left, y, width and height: {10, 25, 110, 65} becomes 10;20;100;40.
// What follows depends on the kind: font size for the buttons, font size and alignment for label,
// edit field and drop-down, the maximum for progress bar and slider, nothing for the LED.
const GoldenLine kGoldenLines[] = {
    {"button", [](CHMIDesignerDoc& d) { place(d, d.m_aButtons[0], 0, kExampleRect); }, "//Buttons",
     R"(TG=TBC1=10;20;100;40;18|TBT1"Btn"|TBF1"C0C0C0"|TBE1=2)"},
    {"toggle button", [](CHMIDesignerDoc& d) { place(d, d.m_aTgButtons[0], 0, kExampleRect); }, "//Toggle Buttons",
     R"(TG=TCC1=10;20;100;40;18|TCTOFF1"Off"|TCTON1"On"|TCFOFF1"C0C0C0"|TCFON1"C0C0C0"|TCE1=2)"},
    {"label", [](CHMIDesignerDoc& d) { place(d, d.m_aLabels[0], 0, kExampleRect); }, "//Textlabels",
     R"(TG=TLC1=10;20;100;40;18;0|TLT1"Label"|TLFBK1"FFFFFF"|TLFTX1"000000")"},
    {"edit field", [](CHMIDesignerDoc& d) { place(d, d.m_aEdits[0], 0, kExampleRect); }, "//Edit Text",
     R"(TG=TEC1=10;20;100;40;18;0|TET1"Edit"|TEE1=2)"},
    {"drop-down", [](CHMIDesignerDoc& d) { place(d, d.m_aCombos[0], 0, kExampleRect); }, "//Combobox",
     R"(TG=TDC1=10;20;100;40;18;0|TDT1"Combo"|TDE1=2)"},
    {"progress bar", [](CHMIDesignerDoc& d) { place(d, d.m_aProgress[0], 0, kExampleRect); }, "//Progressbars",
     R"(TG=TPC1=10;20;100;40;100|TPP1=25)"},
    {"slider", [](CHMIDesignerDoc& d) { place(d, d.m_aSliders[0], 0, kExampleRect); }, "//Sliders",
     R"(TG=TSC1=10;20;100;40;100|TSE1=2|TSP1=25)"},
    {"LED", [](CHMIDesignerDoc& d) { place(d, d.m_aImages[0], 0, kExampleRect); }, "//LEDs",
     R"(TG=TIC1=10;20;100;40|TIS1"LED_GN_OFF")"},
    // Numbers come from the slot; colours are masked; the alignment is a byte.
    {"slot 5, colour top byte, alignment 2",
     [](CHMIDesignerDoc& d) {
       // Slot 5 is written as ID 6. The rectangle gives x -3, y 0 - 5 = -5, width 7 - (-3) = 10
       // and height 5, so negative positions are written with their sign.
       auto& label = place(d, d.m_aLabels[5], 5, CRect{-3, 0, 7, 5});
       // The leading AB is masked off and 123456 is written.
       label.m_clrBack = 0xAB123456;
       label.m_nAlign = 2;
       label.m_nFontSize = 0;
     },
     "//Textlabels", R"(TG=TLC6=-3;-5;10;5;0;2|TLT6"Label"|TLFBK6"123456"|TLFTX6"000000")"},
    {"drop-down with two items, texts unescaped",
     [](CHMIDesignerDoc& d) {
       // The last slot of the kind, ID 50. The list is split at the semicolon and each item gets a
       // field of its own; quotes and bars inside an item are written as they are.
       auto& combo = place(d, d.m_aCombos[49], 49, kExampleRect);
       combo.m_strText = QStringLiteral("a\"b;c|d");
       combo.m_nState = 1;
     },
     "//Combobox", R"(TG=TDC50=10;20;100;40;18;0|TDT50"a"b"|TDT50"c|d"|TDE50=1)"},
    {"drop-down with an empty list",
     [](CHMIDesignerDoc& d) { place(d, d.m_aCombos[0], 0, kExampleRect).m_strText.clear(); }, "//Combobox",
     R"(TG=TDC1=10;20;100;40;18;0||TDE1=2)"},
    {"toggle on, LED 5, unsigned values as written",
     [](CHMIDesignerDoc& d) {
       // The last toggle button slot, ID 32.
       auto& toggle = place(d, d.m_aTgButtons[31], 31, kExampleRect);
       // The line has no field for this value, so a toggle that is on is written like one that is
       // off.
       toggle.m_bOn = 1;
       // Colours are written in the record's byte order, without a swap, and padded to six digits:
       // 0x010203 gives "010203".
       toggle.m_aclrBack = {0x010203, 0xFFFFFF};
       // The unsigned font size is written as a signed number, so 0xFFFFFFFF appears as -1.
       toggle.m_nFontSize = 0xFFFFFFFF;
     },
     "//Toggle Buttons",
     R"(TG=TCC32=10;20;100;40;-1|TCTOFF32"Off"|TCTON32"On"|TCFOFF32"010203"|TCFON32"FFFFFF"|TCE32=2)"},
};

}  // namespace

TEST(ScreenText, EmptyScreenIsEmptyText) {
  CHMIDesignerDoc doc;
  // Even with comments on, kinds without widgets add no comment line. The tags around a screen
  // come from the file writer and are not part of this text.
  EXPECT_EQ(doc.GenerateScreenText(true), QString());
  EXPECT_EQ(doc.GenerateScreenText(false), QString());
}

TEST(ScreenText, OneGoldenLinePerKindWithAndWithoutComments) {
  for (const GoldenLine& golden : kGoldenLines) {
    // A new document per line, because the comparison is with the complete text.
    CHMIDesignerDoc doc;
    golden.build(doc);
    const QString line = QString::fromUtf8(golden.line) + QStringLiteral("\r\n");
    EXPECT_EQ(doc.GenerateScreenText(false), line) << golden.name;
    EXPECT_EQ(doc.GenerateScreenText(true), QString::fromUtf8(golden.comment) + QStringLiteral("\r\n") + line)
        << golden.name;
  }
}

TEST(ScreenText, CommentOncePerKindInKindOrder) {
  CHMIDesignerDoc doc;
  // Placed against the expected order, so the output can only be right if it follows kinds and
  // slots and not the order of placing.
  place(doc, doc.m_aImages[3], 3, kExampleRect);
  place(doc, doc.m_aButtons[7], 7, kExampleRect);
  place(doc, doc.m_aButtons[2], 2, kExampleRect);
  const QStringList lines = doc.GenerateScreenText(true).split(QStringLiteral("\r\n"));
  // Two comments and three widgets make five lines; the sixth piece is the empty rest after the
  // final line end.
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], QStringLiteral("//Buttons"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("TG=TBC3=")));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("TG=TBC8=")));
  EXPECT_EQ(lines[3], QStringLiteral("//LEDs"));
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("TG=TIC4=")));
  EXPECT_EQ(lines[5], QString());
}

// ---------------------------------------------------------------- parser

namespace {

// A text of up to 12 characters that the format can carry. The bar, the equals sign and line ends
// are left out because the parser would cut or split such a text. Quotes, semicolons and the
// capital letters found in field names are included, as they are the likeliest to confuse it.
QString randomText(std::mt19937& random, bool allowEmpty = true) {
  static const QString kAlphabet = QStringLiteral("abcXYZ 019;\"'/\\<>ONFTXBK") + QChar(0xE4) + QChar(0x20AC) +
                                   QChar(0x4E2D) + QChar(0x09);
  std::uniform_int_distribution<int> length(allowEmpty ? 0 : 1, 12);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(kAlphabet.size()) - 1);
  QString text;
  for (int n = length(random); n > 0; --n) text += kAlphabet[pick(random)];
  return text;
}

// Draws width and height from the same range as the position, so rectangles may be inverted and
// must still come back exactly. Sums stay within 200000 either way, far from the limits of int.
CRect randomRect(std::mt19937& random) {
  std::uniform_int_distribution<int> coordinate(-100000, 100000);
  const int left = coordinate(random);
  const int top = coordinate(random);
  return {left, top, left + coordinate(random), top + coordinate(random)};
}

// Fills about half the slots of every kind with random records.
void fillRandomly(CHMIDesignerDoc& doc, std::mt19937& random) {
  std::bernoulli_distribution placed(0.5);
  // One digit, since the parser takes just the last digit of a state.
  std::uniform_int_distribution<int> state(0, 9);
  // 24 bits, as the top byte is not written and could not come back.
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  // The full 32-bit range by default, which includes values the text shows as negative numbers.
  std::uniform_int_distribution<std::uint32_t> any32;
  // Drawn as int and narrowed later, because the standard does not allow this distribution for
  // 8-bit types.
  std::uniform_int_distribution<int> byte(0, 255);
  // The six known pictures; the text stores a name, so an index beyond them could not be read
  // back.
  std::uniform_int_distribution<int> led(0, 5);
  // Generic in both parameters because the eight arrays hold different record types. Skipped slots
  // keep their free record, so gaps between IDs are tested too.
  const auto each = [&](auto& records, auto fill) {
    for (size_t slot = 0; slot < records.size(); ++slot) {
      if (!placed(random)) continue;
      auto& widget = place(doc, records[slot], static_cast<int>(slot), randomRect(random));
      fill(widget);
    }
  };
  each(doc.m_aButtons, [&](auto& w) {
    w.m_nState = state(random), w.m_nFontSize = any32(random), w.m_strText = randomText(random),
    w.m_clrBack = colour(random);
  });
  // The on state is not filled because the text does not carry it.
  each(doc.m_aTgButtons, [&](auto& w) {
    w.m_nState = state(random), w.m_nFontSize = any32(random);
    w.m_astrText = {randomText(random), randomText(random)};
    w.m_aclrBack = {colour(random), colour(random)};
  });
  each(doc.m_aLabels, [&](auto& w) {
    w.m_nFontSize = any32(random), w.m_nAlign = static_cast<std::uint8_t>(byte(random));
    w.m_strText = randomText(random), w.m_clrBack = colour(random), w.m_clrText = colour(random);
  });
  each(doc.m_aEdits, [&](auto& w) {
    w.m_nState = state(random), w.m_nFontSize = any32(random);
    w.m_nAlign = static_cast<std::uint8_t>(byte(random)), w.m_strText = randomText(random);
  });
  each(doc.m_aCombos, [&](auto& w) {
    w.m_nState = state(random), w.m_nFontSize = any32(random);
    // Never empty: an empty drop-down list is written without an item and reads back as the
    // default "Combo".
    w.m_nAlign = static_cast<std::uint8_t>(byte(random)), w.m_strText = randomText(random, false);
  });
  // Value and maximum are independent, so values above the maximum occur and must survive
  // unchanged.
  each(doc.m_aProgress, [&](auto& w) { w.m_nValue = any32(random), w.m_nMax = any32(random); });
  each(doc.m_aSliders, [&](auto& w) {
    w.m_nState = state(random), w.m_nValue = any32(random), w.m_nMax = any32(random);
  });
  each(doc.m_aImages, [&](auto& w) { w.m_nImage = static_cast<std::uint8_t>(led(random)); });
}

// Every field the text holds; the owner is the reading document.
template <class Widget>
void expectSame(const Widget& read, const Widget& written, const CHMIDesignerDoc& readDoc, const char* kind,
                size_t slot) {
  SCOPED_TRACE(testing::Message() << kind << " slot " << slot);
  const Widget& expected = written;
  // The owner must be the document that was read into; a pointer to the written one would be a
  // copied record.
  EXPECT_EQ(read.m_pDoc, &readDoc);
  EXPECT_EQ(read.m_nId, expected.m_nId);
  EXPECT_EQ(read.m_rect, expected.m_rect);
  // Each line from here on is compiled just for record types that have the field, so one template
  // serves the eight kinds. A new field needs a line of its own here, or a difference in it would
  // pass unnoticed.
  if constexpr (requires { read.m_nState; }) { EXPECT_EQ(read.m_nState, expected.m_nState); }
  if constexpr (requires { read.m_nFontSize; }) { EXPECT_EQ(read.m_nFontSize, expected.m_nFontSize); }
  if constexpr (requires { read.m_nAlign; }) { EXPECT_EQ(read.m_nAlign, expected.m_nAlign); }
  if constexpr (requires { read.m_strText; }) { EXPECT_EQ(read.m_strText, expected.m_strText); }
  if constexpr (requires { read.m_clrBack; }) { EXPECT_EQ(read.m_clrBack, expected.m_clrBack); }
  if constexpr (requires { read.m_clrText; }) { EXPECT_EQ(read.m_clrText, expected.m_clrText); }
  if constexpr (requires { read.m_astrText; }) { EXPECT_EQ(read.m_astrText, expected.m_astrText); }
  if constexpr (requires { read.m_aclrBack; }) { EXPECT_EQ(read.m_aclrBack, expected.m_aclrBack); }
  // Compared with the default 0 and not with the written record, as the text has no place for it.
  if constexpr (requires { read.m_bOn; }) { EXPECT_EQ(read.m_bOn, 0); }
  if constexpr (requires { read.m_nValue; }) { EXPECT_EQ(read.m_nValue, expected.m_nValue); }
  if constexpr (requires { read.m_nMax; }) { EXPECT_EQ(read.m_nMax, expected.m_nMax); }
  if constexpr (requires { read.m_nImage; }) { EXPECT_EQ(read.m_nImage, expected.m_nImage); }
}

template <class Records>
void expectSameRecords(const Records& read, const Records& written, const CHMIDesignerDoc& readDoc,
                       const char* kind) {
  for (size_t slot = 0; slot < read.size(); ++slot) {
    // For a free slot the ID is enough: its other fields are not in the text, so there is nothing
    // to compare.
    if (written[slot].m_nId == -1) {
      EXPECT_EQ(read[slot].m_nId, -1) << kind << " slot " << slot;
      continue;
    }
    expectSame(read[slot], written[slot], readDoc, kind, slot);
  }
}

// One call per widget array. A kind added to the document has to be added here and in
// fillRandomly, or the round trip would not cover it.
void expectSameScreen(const CHMIDesignerDoc& read, const CHMIDesignerDoc& written) {
  expectSameRecords(read.m_aButtons, written.m_aButtons, read, "button");
  expectSameRecords(read.m_aTgButtons, written.m_aTgButtons, read, "toggle");
  expectSameRecords(read.m_aLabels, written.m_aLabels, read, "label");
  expectSameRecords(read.m_aEdits, written.m_aEdits, read, "edit");
  expectSameRecords(read.m_aCombos, written.m_aCombos, read, "combo");
  expectSameRecords(read.m_aProgress, written.m_aProgress, read, "progress");
  expectSameRecords(read.m_aSliders, written.m_aSliders, read, "slider");
  expectSameRecords(read.m_aImages, written.m_aImages, read, "image");
}

}  // namespace

TEST(ScreenParser, RandomScreensReadBackFieldForField) {
  // A fixed seed, so a failing round can be repeated with the same library.
  std::mt19937 random(20261212);
  for (int round = 0; round < 40; ++round) {
    CHMIDesignerDoc written;
    fillRandomly(written, random);
    for (const bool withComments : {true, false}) {
      SCOPED_TRACE(testing::Message() << "round " << round << (withComments ? " with" : " without") << " comments");
      // A new reading document for each variant, so nothing left from the first reading can hide a
      // gap in the second.
      CHMIDesignerDoc read;
      EXPECT_TRUE(read.ParseScreenText(written.GenerateScreenText(withComments)));
      expectSameScreen(read, written);
      // Stops at the first bad screen; otherwise one mistake would be reported again for hundreds
      // of slots and the rounds after it.
      ASSERT_FALSE(testing::Test::HasFailure());
    }
  }
}

TEST(ScreenParser, FieldsAndEdgeCases) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void(const CHMIDesignerDoc&)> check;
  };
  // Short lines, some incomplete, each checking one rule. Fields not mentioned in a line keep the
  // record's defaults, which several checks rely on. For the alignment, 258 is 0x102, and its low
  // 8 bits give 2.
  const Case cases[] = {
      {"two-digit state reads its last digit", "TG=TBC1=0;0;1;1;18|TBE1=12",
       [](const CHMIDesignerDoc& d) { EXPECT_EQ(d.m_aButtons[0].m_nState, 2); }},
      {"state that is no digit reads 0", "TG=TSC1=0;0;1;1;9|TSE1=x",
       [](const CHMIDesignerDoc& d) { EXPECT_EQ(d.m_aSliders[0].m_nState, 0); }},
      {"unknown LED name leaves the index", "TG=TIC2=0;0;1;1|TIS2\"LED_BLUE\"\r\nTG=TIC3=0;0;1;1|TIS3\"LED_RD_ON\"",
       [](const CHMIDesignerDoc& d) {
         // An unknown name is no error: the widget is still placed and shows the default picture
         // 0.
         EXPECT_EQ(d.m_aImages[1].m_nImage, 0);
         EXPECT_EQ(d.m_aImages[2].m_nImage, 5);
       }},
      {"text field first sets its own slot", "TBT3\"hello\"",
       [](const CHMIDesignerDoc& d) {
         EXPECT_EQ(d.m_aButtons[2].m_strText, QStringLiteral("hello"));
         // The text is stored, but without geometry the slot stays free and the widget is not
         // placed.
         EXPECT_EQ(d.m_aButtons[2].m_nId, -1);
       }},
      {"later fields use the first field's slot", "TG=TBC1=0;0;1;1;18|TBT7\"seven\"",
       [](const CHMIDesignerDoc& d) {
         // The first field of a line fixes the slot for the fields after it, so the 7 is ignored
         // and slot 6 keeps its default text.
         EXPECT_EQ(d.m_aButtons[0].m_strText, QStringLiteral("seven"));
         EXPECT_EQ(d.m_aButtons[6].m_strText, QStringLiteral("Btn"));
       }},
      {"too few geometry values leave the record free, font 0", "TG=TBC1=1;2;3|TBT1\"x\"",
       [](const CHMIDesignerDoc& d) {
         EXPECT_EQ(d.m_aButtons[0].m_nId, -1);
         // Three of the five values are there, so the record is not placed. The font size is
         // nevertheless changed, to 0 instead of the default 18.
         EXPECT_EQ(d.m_aButtons[0].m_nFontSize, 0u);
       }},
      {"y plus grid step gives the top", "TG=TEC4=7;-5;10;20;12;1",
       [](const CHMIDesignerDoc& d) {
         // The top is -5 + 5 = 0, and the other edges follow from the sizes: right 7 + 10 = 17,
         // bottom 0 + 20 = 20.
         EXPECT_EQ(d.m_aEdits[3].m_rect, (CRect{7, 0, 17, 20}));
         EXPECT_EQ(d.m_aEdits[3].m_nFontSize, 12u);
         EXPECT_EQ(d.m_aEdits[3].m_nAlign, 1);
         EXPECT_EQ(d.m_aEdits[3].m_pDoc, &d);
       }},
      {"alignment keeps its low 8 bits", "TG=TLC1=0;0;1;1;10;258",
       [](const CHMIDesignerDoc& d) { EXPECT_EQ(d.m_aLabels[0].m_nAlign, 2); }},
      {"empty drop-down list reads back as the default", "TG=TDC1=0;0;1;1;18;0||TDE1=2",
       [](const CHMIDesignerDoc& d) { EXPECT_EQ(d.m_aCombos[0].m_strText, QStringLiteral("Combo")); }},
      {"items before any drop-down geometry are appended", "TDT1\"x\"",
       [](const CHMIDesignerDoc& d) { EXPECT_EQ(d.m_aCombos[0].m_strText, QStringLiteral("Combo;x")); }},
      {"a text with = reads from its first =", "TG=TBC1=0;0;1;1;18|TBT1\"a=b\"",
       [](const CHMIDesignerDoc& d) { EXPECT_EQ(d.m_aButtons[0].m_strText, QStringLiteral("b")); }},
      {"a text with | is cut", "TG=TBC1=0;0;1;1;18|TBT1\"a|b\"",
       [](const CHMIDesignerDoc& d) { EXPECT_EQ(d.m_aButtons[0].m_strText, QStringLiteral("")); }},
      {"on text holding OFF", "TG=TCC1=0;0;1;1;18|TCTOFF1\"OFF\"|TCTON1\"OFF ON\"",
       [](const CHMIDesignerDoc& d) {
         // The field name decides between the two texts. Searching the whole field for OFF would
         // put "OFF ON" into the wrong one.
         EXPECT_EQ(d.m_aTgButtons[0].m_astrText[0], QStringLiteral("OFF"));
         EXPECT_EQ(d.m_aTgButtons[0].m_astrText[1], QStringLiteral("OFF ON"));
       }},
      {"colour reads the hex digits at its start", "TG=TLC1=0;0;1;1;1;0|TLFBK1\"12zz\"|TLFTX1\"abcdef\"",
       [](const CHMIDesignerDoc& d) {
         // Reading stops at the first character that is no hex digit, so "12zz" gives 0x12.
         // Lower-case digits count as well.
         EXPECT_EQ(d.m_aLabels[0].m_clrBack, 0x12u);
         EXPECT_EQ(d.m_aLabels[0].m_clrText, 0xABCDEFu);
       }},
      {"colour without hex digits is 0", "TG=TBC1=0;0;1;1;18|TBF1\"xyz\"",
       [](const CHMIDesignerDoc& d) { EXPECT_EQ(d.m_aButtons[0].m_clrBack, 0u); }},
      {"progress maximum from the last value", "TG=TPC9=0;0;1;1;250|TPP9=300",
       [](const CHMIDesignerDoc& d) {
         EXPECT_EQ(d.m_aProgress[8].m_nMax, 250u);
         // The parser keeps a value above the maximum, 300 of 250; limiting it is done in the
         // property grid's write-back.
         EXPECT_EQ(d.m_aProgress[8].m_nValue, 300u);
       }},
      {"LF-only lines are lines", "TG=TBC1=0;0;1;1;18\nTG=TBC2=0;0;1;1;18",
       [](const CHMIDesignerDoc& d) {
         EXPECT_EQ(d.m_aButtons[0].m_nId, 0);
         EXPECT_EQ(d.m_aButtons[1].m_nId, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHMIDesignerDoc doc;
    // The return value is not looked at, since some lines are meant to place nothing; the records
    // decide.
    doc.ParseScreenText(QString::fromUtf8(c.text));
    c.check(doc);
  }
}

// Slots outside a kind's array (hand-edited or damaged lines) skip the
// field and touch nothing; the address sanitizer run checks the memory.
TEST(ScreenParser, OutOfRangeSlotsAreSkipped) {
  // The IDs lie just outside the valid range, such as 33 for buttons and 0 or 51 for labels, or
  // are missing, negative or too large for 32 bits. With -2147483648, taking off 1 to get the slot
  // would itself overflow.
  const char* const lines[] = {
      "TG=TBC33=0;0;1;1;18|TBT33\"x\"|TBE33=1",
      "TG=TCC33=0;0;1;1;18|TCTON33\"x\"",
      "TG=TLC0=0;0;1;1;18;0|TLT0\"x\"",
      "TG=TLC51=0;0;1;1;18;0",
      "TG=TBC=0;0;1;1;18|TBT\"x\"",
      "TG=TIC-4=0;0;1;1|TIS-4\"LED_RD_ON\"",
      "TG=TSC99999999999=0;0;1;1;5|TSP99999999999=3",
      "TG=TPC-2147483648=0;0;1;1;5",
      "TG=TB=1|TC=1|TL\"x\"|TE=|TD\"|TP=|TS=|TI\"",
      // Slot 40 is fine for labels but not for buttons on the same line.
      "TG=TLC41=0;0;1;1;18;0|TBT41\"x\"|TCE41=1",
  };
  // One document takes all the lines, so a stray write by an earlier line is still there for the
  // checks at the end.
  CHMIDesignerDoc doc;
  for (const char* line : lines) doc.ParseScreenText(QString::fromUtf8(line));
  // Only label 41 from the last line is placed. The button and toggle fields on that line are
  // skipped without spoiling it.
  EXPECT_EQ(doc.GenerateScreenText(false), QStringLiteral("TG=TLC41=0;0;1;1;18;0|TLT41\"Label\"|TLFBK41\"FFFFFF\"|TLFTX41\"000000\"\r\n"));
  // Free slots do not appear in the generated text, so damage to them has to be looked for in the
  // records themselves.
  for (size_t i = 0; i < doc.m_aButtons.size(); ++i) EXPECT_EQ(doc.m_aButtons[i].m_strText, QStringLiteral("Btn"));
  // 2 is the default state; the TCE41=1 above must not have reached any toggle button.
  for (size_t i = 0; i < doc.m_aTgButtons.size(); ++i) EXPECT_EQ(doc.m_aTgButtons[i].m_nState, 2);
}

TEST(ScreenParser, TagAndCommentLinesAreSkipped) {
  CHMIDesignerDoc doc;
  doc.ParseScreenText(QStringLiteral("<VIEW1>\r\n//Buttons\r\n\r\nTG=TBC1=0;0;1;1;18\r\n</VIEW1>"));
  // The fields the line left out come from the record's defaults, so the text written is longer
  // than the text read.
  EXPECT_EQ(doc.GenerateScreenText(false), QStringLiteral("TG=TBC1=0;0;1;1;18|TBT1\"Btn\"|TBF1\"C0C0C0\"|TBE1=2\r\n"));
}
