/*
 * Checks widget records in three stages: their default values and copying, the list of draw steps
 * planned from a record and a zoom, and the pixels that painting leaves. The plan tests pass bare
 * records without a document to PlanOf and compare colours, rectangles and points with worked
 * values, so they need no painter. Several of them address steps by index, which makes the order
 * of steps in a plan part of what is tested. The painting tests instead place records in a
 * document, set its zoom, run the real drawing onto a white image and look for pixels that are no
 * longer white.
 */
#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/WidgetDrawing.h"
#include "screendesigner/Widgets.h"
#include "ScreenTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace screendesigner;
using screentest::kExampleRect;
using screentest::place;

// An id of -1 marks a slot as free, and a default-constructed record has it, so a record counts as
// placed only once an id is set. The other defaults are the look a new widget starts with. State 2
// is the enabled one, as the plan tests below show. Kinds 0 and 9 lie just outside the known range
// and have no slots.
TEST(Widgets, DefaultsAreFreeSlots) {
  const CWdgButton button;
  EXPECT_EQ(button.m_nId, -1);
  EXPECT_EQ(button.m_pDoc, nullptr);
  EXPECT_EQ(button.m_nState, 2);
  EXPECT_EQ(button.m_rect, CRect{});
  EXPECT_EQ(button.m_nFontSize, 18u);
  EXPECT_EQ(button.m_strText, QStringLiteral("Btn"));
  EXPECT_EQ(button.m_clrBack, 0xC0C0C0u);
  const CWdgTgButton toggle;
  EXPECT_EQ(toggle.m_bOn, 0);
  EXPECT_EQ(toggle.m_astrText[0], QStringLiteral("Off"));
  EXPECT_EQ(toggle.m_astrText[1], QStringLiteral("On"));
  EXPECT_EQ(toggle.m_aclrBack[0], 0xC0C0C0u);
  EXPECT_EQ(toggle.m_aclrBack[1], 0xC0C0C0u);
  const CWdgLabel label;
  EXPECT_EQ(label.m_strText, QStringLiteral("Label"));
  EXPECT_EQ(label.m_clrBack, 0xFFFFFFu);
  EXPECT_EQ(label.m_clrText, 0u);
  EXPECT_EQ(label.m_nAlign, 0);
  EXPECT_EQ(CWdgEdit().m_strText, QStringLiteral("Edit"));
  EXPECT_EQ(CWdgCombo().m_strText, QStringLiteral("Combo"));
  EXPECT_EQ(CWdgProgress().m_nValue, 25u);
  EXPECT_EQ(CWdgProgress().m_nMax, 100u);
  EXPECT_EQ(CWdgSlider().m_nState, 2);
  EXPECT_EQ(CWdgImage().m_nImage, 0);
  EXPECT_EQ(SlotsOfKind(kKindButton), 32);
  EXPECT_EQ(SlotsOfKind(kKindTgButton), 32);
  EXPECT_EQ(SlotsOfKind(kKindImage), 50);
  EXPECT_EQ(SlotsOfKind(0), 0);
  EXPECT_EQ(SlotsOfKind(9), 0);
}

// Name and index are inverse lookups over the indexes 0 to 5. Index 6 gives an empty name and a
// null icon, and an unknown name gives -1. The match is case-sensitive, so the lower-case spelling
// of a valid name fails.
TEST(Widgets, LedTable) {
  const char* names[] = {"LED_GN_OFF", "LED_GN_ON", "LED_YE_OFF", "LED_YE_ON", "LED_RD_OFF", "LED_RD_ON"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(LedName(i), QLatin1String(names[i]));
    EXPECT_EQ(LedIndex(QLatin1String(names[i])), i);
    EXPECT_EQ(LedIcon(i).size(), QSize(64, 64));
  }
  EXPECT_EQ(LedName(6), QString());
  EXPECT_EQ(LedIndex(QStringLiteral("led_gn_off")), -1);
  EXPECT_TRUE(LedIcon(6).isNull());
  // One shared set.
  EXPECT_EQ(&LedIcon(3), &LedIcon(3));
}

// Assignment copies the contents of a record, including its id, but leaves m_pDoc of the target as
// it was. Copying the owner too would leave a pasted widget pointing at the document it came from.
TEST(Widgets, CopyKeepsTheTargetsOwner) {
  CHMIDesignerDoc source;
  CHMIDesignerDoc target;
  CWdgTgButton& placed = place(source, source.m_aTgButtons[3], 3, kExampleRect);
  placed.m_bOn = 1;
  placed.m_astrText = {QStringLiteral("a"), QStringLiteral("b")};
  placed.m_aclrBack = {1, 2};
  CWdgTgButton clipboard;  // no owner
  // The id travels with the copy: the clipboard record now says 3, the slot of the source,
  // whatever slot it is assigned to next.
  clipboard = placed;
  EXPECT_EQ(clipboard.m_pDoc, nullptr);
  EXPECT_EQ(clipboard.m_nId, 3);
  EXPECT_EQ(clipboard.m_bOn, 1);
  EXPECT_EQ(clipboard.m_astrText[1], QStringLiteral("b"));
  EXPECT_EQ(clipboard.m_aclrBack[1], 2u);
  // The owner is set before the copy, because the assignment has to preserve it. The clipboard
  // record has a null owner, so a plain member-by-member copy would clear this pointer.
  target.m_aTgButtons[0].m_pDoc = &target;
  target.m_aTgButtons[0] = clipboard;
  EXPECT_EQ(target.m_aTgButtons[0].m_pDoc, &target);
  EXPECT_EQ(target.m_aTgButtons[0].m_rect, kExampleRect);

  // The same rule is checked for a second record type, with the owner preset on a record that
  // stands outside the document's arrays.
  CWdgImage image;
  image.m_pDoc = &target;
  CWdgImage led = place(source, source.m_aImages[1], 1, kExampleRect);
  led.m_nImage = 4;
  image = led;
  EXPECT_EQ(image.m_pDoc, &target);
  EXPECT_EQ(image.m_nImage, 4);
  EXPECT_EQ(image.m_nId, 1);
}

// ---------------------------------------------------------------- plans

namespace {

// Returns a pointer into the plan itself, or null when no step has that operation. The plan must
// outlive the pointer: a temporary plan is fine within a single expression, while a result used
// later needs a named plan.
const DrawStep* firstOf(const DrawPlan& plan, DrawStep::Op op) {
  for (const DrawStep& step : plan) {
    if (step.op == op) return &step;
  }
  return nullptr;
}

}  // namespace

// The records keep their default id of -1, which alone is enough to make the plan empty. The other
// plan tests therefore set m_nId to 0 first.
TEST(WidgetPlans, FreeRecordsPlanNothing) {
  EXPECT_TRUE(PlanOf(CWdgButton(), 1).empty());
  EXPECT_TRUE(PlanOf(CWdgTgButton(), 1).empty());
  EXPECT_TRUE(PlanOf(CWdgLabel(), 1).empty());
  EXPECT_TRUE(PlanOf(CWdgEdit(), 1).empty());
  EXPECT_TRUE(PlanOf(CWdgCombo(), 1).empty());
  EXPECT_TRUE(PlanOf(CWdgProgress(), 1).empty());
  EXPECT_TRUE(PlanOf(CWdgSlider(), 1).empty());
  EXPECT_TRUE(PlanOf(CWdgImage(), 1).empty());
}

// The colours stored in a record supply red, green and blue, while the alpha comes from the kind
// and state. For a button, 0x30 means disabled and 0x8C enabled, and an invisible one is replaced
// by opaque white. Button and toggle text is black in state 2 and grey in the other states tried.
TEST(WidgetPlans, FillAndTextColourByKindAndState) {
  struct Case {
    const char* name;
    std::function<DrawPlan()> plan;
    QRgb fill;
    QRectF fillRect;
    QRgb text;  // 0: no text step
  };
  const auto button = [](int state) {
    CWdgButton w;
    // The stored top byte is 0xFF on purpose: the expected fills 0x30123456 and 0x8C123456 show
    // that it is replaced, not kept or blended.
    w.m_nId = 0, w.m_rect = kExampleRect, w.m_nState = state, w.m_clrBack = 0xFF123456;
    return w;
  };
  // The two backgrounds differ so that the fill reveals which one was picked: entry 0 when off,
  // entry 1 when on.
  const auto toggle = [](int state, bool on) {
    CWdgTgButton w;
    w.m_nId = 0, w.m_rect = kExampleRect, w.m_nState = state, w.m_bOn = on ? 1 : 0;
    w.m_aclrBack = {0x111111, 0x222222};
    return w;
  };
  const QRectF inset(12, 27, 96, 36);  // 2 px in, not scaled
  const QRectF toggleInset2(24, 54, 192, 72);  // 2·z in at zoom 2
  // At zoom 2 the example rectangle becomes (20, 50, 200, 80). The button insets it by a fixed 2,
  // giving (22, 52, 196, 76), while the toggle insets it by 4, giving (24, 54, 192, 72). Label and
  // edit fill their whole rectangle. The label's text colour is forced opaque, from 0x7F010203 to
  // 0xFF010203, and a disabled edit greys its text but keeps its fill alpha.
  const Case cases[] = {
      {"button invisible: opaque white", [&] { return PlanOf(button(0), 1); }, 0xFFFFFFFF, inset, 0xFFD0D0D0},
      {"button disabled", [&] { return PlanOf(button(1), 1); }, 0x30123456, inset, 0xFFD0D0D0},
      {"button enabled", [&] { return PlanOf(button(2), 1); }, 0x8C123456, inset, 0xFF000000},
      {"button other state", [&] { return PlanOf(button(7), 1); }, 0x8C123456, inset, 0xFFD0D0D0},
      {"button at zoom 2: inset unscaled", [&] { return PlanOf(button(2), 2); }, 0x8C123456,
       QRectF(22, 52, 196, 76), 0xFF000000},
      {"toggle invisible: transparent", [&] { return PlanOf(toggle(0, false), 2); }, 0x00111111, toggleInset2,
       0xFFD0D0D0},
      {"toggle disabled on", [&] { return PlanOf(toggle(1, true), 1); }, 0x30222222, QRectF(12, 27, 96, 36),
       0xFFD0D0D0},
      {"toggle enabled", [&] { return PlanOf(toggle(2, false), 1); }, 0x8C111111, QRectF(12, 27, 96, 36),
       0xFF000000},
      {"label", [&] {
         CWdgLabel w;
         w.m_nId = 0, w.m_rect = kExampleRect, w.m_clrBack = 0x00ABCDEF, w.m_clrText = 0x7F010203;
         return PlanOf(w, 1);
       }, 0x8CABCDEF, QRectF(10, 25, 100, 40), 0xFF010203},
      {"edit disabled", [&] {
         CWdgEdit w;
         w.m_nId = 0, w.m_rect = kExampleRect, w.m_nState = 1;
         return PlanOf(w, 1);
       }, 0x8CFFFFFF, QRectF(10, 25, 100, 40), 0xFFD0D0D0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawPlan plan = c.plan();
    ASSERT_FALSE(plan.empty());
    // The background has to be the first step, since later steps are painted over it. The text is
    // searched for by operation because its position differs between kinds.
    EXPECT_EQ(plan[0].op, DrawStep::Op::Fill);
    EXPECT_EQ(plan[0].colour, c.fill);
    EXPECT_EQ(plan[0].rect, c.fillRect);
    const DrawStep* text = firstOf(plan, DrawStep::Op::Text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->colour, c.text);
  }
}

// The plan is background, indicator, text, in that order. At zoom 2 the widget is 160 x 80, so the
// indicator starts a quarter of the way in at 40, is half as wide at 80, and has its top 14 above
// the bottom edge. The text box is the full widget, not the inset one, and the font is 18 * 0.9 *
// 2 = 32.4 pixels.
TEST(WidgetPlans, ToggleIndicatorAndText) {
  CWdgTgButton toggle;
  toggle.m_nId = 0;
  toggle.m_rect = {0, 0, 80, 40};
  for (const bool on : {false, true}) {
    toggle.m_bOn = on ? 1 : 0;
    const DrawPlan plan = PlanOf(toggle, 2);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[1].colour, on ? 0x8C4DBAE3u : 0x8C7F7F7Fu);
    EXPECT_EQ(plan[1].rect, QRectF(40, 80 - 14, 80, 6));
    EXPECT_EQ(plan[2].text, on ? QStringLiteral("On") : QStringLiteral("Off"));
    EXPECT_EQ(plan[2].rect, QRectF(0, 0, 160, 80));
    EXPECT_EQ(plan[2].align, TextAlign::Centre);
    EXPECT_FLOAT_EQ(static_cast<float>(plan[2].fontPixels), 18 * 0.9f * 2);
  }
}

// Alignment bytes 1 and 2 mean left and right. An unknown byte such as 9 falls back to centre, the
// same as 0.
TEST(WidgetPlans, AlignmentAndFontSize) {
  CWdgLabel label;
  label.m_nId = 0;
  label.m_rect = kExampleRect;
  const std::pair<std::uint8_t, TextAlign> aligns[] = {
      {0, TextAlign::Centre}, {1, TextAlign::Left}, {2, TextAlign::Right}, {9, TextAlign::Centre}};
  for (const auto& [align, expected] : aligns) {
    label.m_nAlign = align;
    EXPECT_EQ(firstOf(PlanOf(label, 1), DrawStep::Op::Text)->align, expected) << int(align);
  }
  // A font size of 0 leaves the text out.
  label.m_nFontSize = 0;
  EXPECT_EQ(firstOf(PlanOf(label, 1), DrawStep::Op::Text), nullptr);
}

// Vertically the text is centred whatever its alignment: 20 + (40 - 10) / 2 = 35. Horizontally,
// centring gives 10 + (100 - 20) / 2 = 50 and right alignment 110 - 20 = 90. A size larger than
// the box is cut to the box first, so the offset becomes zero instead of negative and the start of
// the text stays visible.
TEST(WidgetPlans, PlaceText) {
  const QRectF box(10, 20, 100, 40);
  struct Case {
    const char* name;
    QSizeF size;
    TextAlign align;
    QRectF placed;
  };
  const Case cases[] = {
      {"centre", {20, 10}, TextAlign::Centre, {50, 35, 20, 10}},
      {"left", {20, 10}, TextAlign::Left, {10, 35, 20, 10}},
      {"right", {20, 10}, TextAlign::Right, {90, 35, 20, 10}},
      {"wider than the box starts at its left with its width", {150, 10}, TextAlign::Centre, {10, 35, 100, 10}},
      {"right-aligned too wide", {150, 10}, TextAlign::Right, {10, 35, 100, 10}},
      {"taller than the box starts at its top with its height", {20, 60}, TextAlign::Left, {10, 20, 20, 40}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceText(box, c.size, c.align), c.placed) << c.name;
}

// The text holds the items separated by semicolons, and the plan shows the part before the first
// one, or the whole text when there is none.
TEST(WidgetPlans, DropDownShowsTheFirstItem) {
  CWdgCombo combo;
  combo.m_nId = 0;
  combo.m_rect = {0, 0, 100, 30};
  const std::pair<const char*, const char*> texts[] = {{"one;two;three", "one"}, {"single", "single"}};
  for (const auto& [list, shown] : texts) {
    combo.m_strText = QString::fromUtf8(list);
    EXPECT_EQ(firstOf(PlanOf(combo, 1), DrawStep::Op::Text)->text, QString::fromUtf8(shown));
  }
  const DrawPlan plan = PlanOf(combo, 1);
  const DrawStep* arrow = firstOf(plan, DrawStep::Op::Polygon);
  ASSERT_NE(arrow, nullptr);
  // The arrow is a right-angled triangle with legs of 10, its right angle at (97, 24). The
  // underline shares that corner and is 100 long, the widget's width, but shifted 3 to the left,
  // so it starts at -3, outside the widget.
  EXPECT_EQ(arrow->points, (QPolygonF{QPointF(87, 24), QPointF(97, 24), QPointF(97, 14)}));
  EXPECT_EQ(arrow->colour, 0x8C858585u);
  const DrawStep* line = firstOf(plan, DrawStep::Op::Polyline);
  EXPECT_EQ(line->points, (QPolygonF{QPointF(-3, 24), QPointF(97, 24)}));
  EXPECT_EQ(line->penWidth, 2);
  combo.m_nState = 0;
  EXPECT_EQ(firstOf(PlanOf(combo, 1), DrawStep::Op::Polygon)->colour, 0x40858585u);
}

// The line is an open bracket: down the left side, along the bottom and up the right. At zoom 2
// the widget is 200 x 60, so it runs 6 in from the sides and 12 above the bottom, with uprights 8
// high.
TEST(WidgetPlans, EditUnderline) {
  CWdgEdit edit;
  edit.m_nId = 0;
  edit.m_rect = {0, 0, 100, 30};
  const DrawPlan plan = PlanOf(edit, 2);
  const DrawStep* line = firstOf(plan, DrawStep::Op::Polyline);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->points, (QPolygonF{QPointF(6, 40), QPointF(6, 48), QPointF(194, 48), QPointF(194, 40)}));
  EXPECT_EQ(line->penWidth, 6);
  EXPECT_EQ(line->colour, 0x8CC1C1C1u);
}

// The bar is value / max of the zoomed width, 200 here: 25 of 100 gives 50. It is not limited to
// the track, so 300 of 100 gives 600. A max of 0 gives no bar instead of a division by zero, and
// the largest 32-bit values give exactly the full width, which a 32-bit product would spoil by
// overflowing.
TEST(WidgetPlans, BarWidths) {
  struct Case {
    std::uint32_t value;
    std::uint32_t max;
    qreal width;
  };
  const Case cases[] = {{25, 100, 50}, {0, 100, 0}, {300, 100, 600}, {5, 0, 0}, {0xFFFFFFFF, 0xFFFFFFFF, 200}};
  for (const Case& c : cases) {
    CWdgProgress progress;
    progress.m_nId = 0;
    progress.m_rect = {10, 0, 110, 20};
    progress.m_nValue = c.value;
    progress.m_nMax = c.max;
    const DrawPlan plan = PlanOf(progress, 2);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].rect, QRectF(20, 0, 200, 40));
    EXPECT_EQ(plan[0].colour, 0xFF000001u);
    EXPECT_NEAR(plan[1].rect.width(), c.width, 1e-3) << c.value << "/" << c.max;

    CWdgSlider slider;
    slider.m_nId = 0;
    slider.m_rect = progress.m_rect;
    slider.m_nValue = c.value;
    slider.m_nMax = c.max;
    const DrawPlan sliderPlan = PlanOf(slider, 2);
    // A slider plan is track, bar, knob, halo, and the indexes below rely on that order.
    ASSERT_EQ(sliderPlan.size(), 4u);
    // Knob and halo share the thumb's centre, on the middle of the track;
    // the bar ends there, or runs as the progress bar's when the value
    // lies outside the range.
    const QPointF centre = sliderPlan[3].rect.center();
    EXPECT_NEAR(sliderPlan[2].rect.center().x(), centre.x(), 1e-3);
    EXPECT_NEAR(centre.y(), 20, 1e-3);
    // Within the range the bar is measured from the track's left edge at 20 to the thumb's centre,
    // so it differs slightly from value / max of the width, because the thumb stops short of both
    // ends.
    const bool outOfRange = c.max == 0 || c.value > c.max;
    EXPECT_NEAR(sliderPlan[1].rect.width(), outOfRange ? c.width : centre.x() - 20, 1e-3) << c.value << "/" << c.max;
  }
}

// The thumb lies whole within the slider at the size a click gives it and
// at other sizes and zooms, from the least to the largest position.
TEST(WidgetPlans, SliderThumbLiesWithinTheWidget) {
  struct Case {
    CRect rect;
    float zoom;
  };
  // The 100 x 10 and 16 x 40 sliders are too small for a 24-pixel thumb, so it has to shrink to
  // fit. The last two positions, 150 of 100 and 3 of 0, must still leave the thumb inside, even
  // though the bar itself may overshoot.
  const Case cases[] = {{{55, 25, 155, 50}, 1},  {{55, 25, 155, 50}, 2}, {{55, 25, 155, 50}, 0.5f},
                        {{0, 0, 100, 10}, 1},    {{0, 0, 16, 40}, 1},    {{0, 0, 400, 60}, 1}};
  const std::pair<std::uint32_t, std::uint32_t> positions[] = {{0, 100}, {50, 100}, {100, 100}, {150, 100}, {3, 0}};
  for (const Case& c : cases) {
    for (const auto& [value, max] : positions) {
      CWdgSlider slider;
      slider.m_nId = 0;
      slider.m_rect = c.rect;
      slider.m_nValue = value;
      slider.m_nMax = max;
      const DrawPlan plan = PlanOf(slider, c.zoom);
      ASSERT_EQ(plan.size(), 4u);
      const QRectF widget(c.rect.left * c.zoom, c.rect.top * c.zoom, (c.rect.right - c.rect.left) * c.zoom,
                          (c.rect.bottom - c.rect.top) * c.zoom);
      const QRectF within = widget.adjusted(-1e-3, -1e-3, 1e-3, 1e-3);
      EXPECT_TRUE(within.contains(plan[3].rect)) << c.rect.left << "," << c.rect.top << " x" << c.zoom << " "
                                                 << value << "/" << max;
      EXPECT_TRUE(within.contains(plan[2].rect));
    }
  }
  // At the default size the thumb keeps its full 24·z and moves from the
  // left end to the right end.
  CWdgSlider slider;
  slider.m_nId = 0;
  slider.m_rect = {55, 25, 155, 50};
  slider.m_nValue = 0;
  // The slider is 25 high, so the thumb sits (25 - 24) / 2 = 0.5 below its top. At the far end its
  // left edge is 155 - 24 = 131.
  EXPECT_EQ(PlanOf(slider, 1)[3].rect, QRectF(55, 25.5, 24, 24));
  slider.m_nValue = slider.m_nMax;
  EXPECT_EQ(PlanOf(slider, 1)[3].rect, QRectF(131, 25.5, 24, 24));
}

// The state changes only the alpha of knob and halo, not their colour. In states 0 and 1 both
// share one alpha; when enabled, the knob is opaque and the halo stays translucent.
TEST(WidgetPlans, SliderAlphaByState) {
  CWdgSlider slider;
  slider.m_nId = 0;
  slider.m_rect = {0, 0, 100, 30};
  const std::tuple<int, QRgb, QRgb> cases[] = {
      {0, 0x1033B5E5, 0x1033B5E5}, {1, 0x3033B5E5, 0x3033B5E5}, {2, 0xFF33B5E5, 0x9633B5E5}};
  for (const auto& [state, knob, halo] : cases) {
    slider.m_nState = state;
    const DrawPlan plan = PlanOf(slider, 1);
    EXPECT_EQ(plan[2].colour, knob);
    EXPECT_EQ(plan[3].colour, halo);
    EXPECT_EQ(plan[0].rect, QRectF(0, 6, 100, 18));
  }
}

// Index 5 is the last valid one. The size is asserted before the first step is read, since an
// empty plan has none.
TEST(WidgetPlans, LedIndexOutsideTheTableDrawsNothing) {
  CWdgImage image;
  image.m_nId = 0;
  image.m_rect = kExampleRect;
  image.m_nImage = 5;
  ASSERT_EQ(PlanOf(image, 1).size(), 1u);
  EXPECT_EQ(PlanOf(image, 1)[0].image, 5);
  image.m_nImage = 6;
  EXPECT_TRUE(PlanOf(image, 1).empty());
}

// ---------------------------------------------------------------- painting

namespace {

// The white background is what paintedIn compares against, so the two belong together.
QImage blank(int width = 300, int height = 200) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

// Whether any pixel inside the rectangle differs from white.
bool paintedIn(const QImage& image, const QRect& rect) {
  // QRect's bottom and right are the last row and column inside it, hence the inclusive loops. The
  // rectangle must lie within the image, as pixel() gives no meaningful value outside.
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    }
  }
  return false;
}

}  // namespace

TEST(WidgetPainting, EachKindAtZoomOneAndTwo) {
  const std::function<void(CHMIDesignerDoc&)> kinds[] = {
      [](CHMIDesignerDoc& d) { place(d, d.m_aButtons[0], 0, kExampleRect); },
      [](CHMIDesignerDoc& d) { place(d, d.m_aTgButtons[0], 0, kExampleRect).m_nState = 1; },
      [](CHMIDesignerDoc& d) { place(d, d.m_aLabels[0], 0, kExampleRect).m_clrBack = 0x0000FF; },
      [](CHMIDesignerDoc& d) { place(d, d.m_aEdits[0], 0, kExampleRect); },
      [](CHMIDesignerDoc& d) { place(d, d.m_aCombos[0], 0, kExampleRect); },
      [](CHMIDesignerDoc& d) { place(d, d.m_aProgress[0], 0, kExampleRect); },
      [](CHMIDesignerDoc& d) { place(d, d.m_aSliders[0], 0, kExampleRect); },
      [](CHMIDesignerDoc& d) { place(d, d.m_aImages[0], 0, kExampleRect).m_nImage = 3; },
  };
  int kind = 1;
  for (const auto& build : kinds) {
    for (const float zoom : {1.0f, 2.0f}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " zoom " << zoom);
      CHMIDesignerDoc doc;
      doc.m_fZoomX = doc.m_fZoomY = zoom;
      build(doc);
      QImage image = blank();
      {
        // The inner scope destroys the painter, which finishes painting before the pixels are
        // read.
        QPainter painter(&image);
        DrawScreen(doc, painter);
      }
      const QRect widget(static_cast<int>(10 * zoom), static_cast<int>(25 * zoom), static_cast<int>(100 * zoom),
                         static_cast<int>(40 * zoom));
      EXPECT_TRUE(paintedIn(image, widget));
      // Nothing outside the widget but the drop-down's line, 3·z to its left.
      EXPECT_FALSE(paintedIn(image, QRect(widget.right() + 4, 0, 20, image.height())));
      EXPECT_FALSE(paintedIn(image, QRect(0, widget.bottom() + 4, image.width(), 10)));
    }
    ++kind;
  }
}

// Each record lacks one condition for drawing: the first has an id but no document, the second a
// document but the free id -1.
TEST(WidgetPainting, RecordsWithoutOwnerOrFreeDrawNothing) {
  CHMIDesignerDoc doc;
  CWdgLabel orphan;
  orphan.m_nId = 0;
  orphan.m_rect = kExampleRect;
  CWdgLabel freeSlot;
  freeSlot.m_pDoc = &doc;
  freeSlot.m_rect = kExampleRect;
  QImage image = blank();
  {
    QPainter painter(&image);
    orphan.Draw(painter);
    freeSlot.Draw(painter);
  }
  EXPECT_FALSE(paintedIn(image, image.rect()));
}

// Both texts are cleared because (60, 45) is the exact centre of the widgets, where centred text
// would fall. The button's fill begins at (12, 27), so pixel (11, 26) still shows the label.
TEST(WidgetPainting, ButtonsLieAboveLabelsOfTheSameSlot) {
  CHMIDesignerDoc doc;
  auto& label = place(doc, doc.m_aLabels[0], 0, kExampleRect);
  label.m_clrBack = 0xFF0000;
  label.m_strText.clear();
  auto& button = place(doc, doc.m_aButtons[0], 0, kExampleRect);
  button.m_nState = 0;  // opaque white
  button.m_strText.clear();
  QImage image = blank();
  {
    QPainter painter(&image);
    DrawScreen(doc, painter);
  }
  EXPECT_EQ(image.pixel(60, 45), qRgb(255, 255, 255));  // under the button
  EXPECT_NE(image.pixel(11, 26), qRgb(255, 255, 255));  // the label's edge outside the inset
}

TEST(WidgetPainting, FullScreenOfAll364Widgets) {
  CHMIDesignerDoc doc;
  int n = 0;
  // The shared counter gives each call the next cell. Cells are 40 x 26 apart but widgets 60 x 40,
  // so neighbours overlap: number 21 is at (40, 26, 100, 66). The order of the place calls
  // therefore decides who gets which cell.
  const auto rectFor = [&n] {
    const int i = n++;
    return CRect{(i % 20) * 40, (i / 20) * 26, (i % 20) * 40 + 60, (i / 20) * 26 + 40};
  };
  for (size_t i = 0; i < 32; ++i) place(doc, doc.m_aButtons[i], static_cast<int>(i), rectFor());
  for (size_t i = 0; i < 32; ++i) place(doc, doc.m_aTgButtons[i], static_cast<int>(i), rectFor()).m_bOn = i % 2;
  // The remainders mix ordinary and edge values: a max of 0, slider values up to 343, and image
  // index 6, which draws nothing.
  for (size_t i = 0; i < 50; ++i) {
    place(doc, doc.m_aLabels[i], static_cast<int>(i), rectFor()).m_nAlign = static_cast<std::uint8_t>(i % 3);
    place(doc, doc.m_aEdits[i], static_cast<int>(i), rectFor()).m_nState = static_cast<int>(i % 3);
    place(doc, doc.m_aCombos[i], static_cast<int>(i), rectFor()).m_strText = QStringLiteral("a;b");
    place(doc, doc.m_aProgress[i], static_cast<int>(i), rectFor()).m_nMax = static_cast<std::uint32_t>(i % 3);
    place(doc, doc.m_aSliders[i], static_cast<int>(i), rectFor()).m_nValue = static_cast<std::uint32_t>(i * 7);
    place(doc, doc.m_aImages[i], static_cast<int>(i), rectFor()).m_nImage = static_cast<std::uint8_t>(i % 7);
  }
  ASSERT_EQ(n, 364);
  for (const float zoom : {0.25f, 1.0f, 4.0f}) {
    doc.m_fZoomX = doc.m_fZoomY = zoom;
    QImage image = blank(static_cast<int>(800 * zoom), static_cast<int>(480 * zoom));
    QPainter painter(&image);
    DrawScreen(doc, painter);
    painter.end();
    EXPECT_TRUE(paintedIn(image, QRect(0, 0, 10, 10)));
  }
}

// Rectangles and numbers a damaged file can hold still paint, quickly.
TEST(WidgetPainting, ExtremeRecordsPaintWithoutFault) {
  CHMIDesignerDoc doc;
  // The width of this rectangle is 2^32 - 1, too large for a 32-bit int, and the inverted one has
  // a negative width and height. Drawing must cope with both.
  const CRect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  const CRect inverted{100, 100, -100, -100};
  for (const CRect& rect : {huge, inverted}) {
    for (size_t i = 0; i < 2; ++i) {
      const int slot = static_cast<int>(i);
      place(doc, doc.m_aButtons[i], slot, rect).m_nFontSize = 0xFFFFFFFF;
      // The flag is a byte and may hold more than 0 or 1. Used directly as an index into the two
      // texts or colours, 0xFF would reach far past their end.
      place(doc, doc.m_aTgButtons[i], slot, rect).m_bOn = 0xFF;
      place(doc, doc.m_aLabels[i], slot, rect).m_nAlign = 0xFF;
      place(doc, doc.m_aEdits[i], slot, rect).m_nFontSize = 1;
      place(doc, doc.m_aCombos[i], slot, rect).m_strText = QString(";;");
      place(doc, doc.m_aProgress[i], slot, rect).m_nValue = 0xFFFFFFFF;
      place(doc, doc.m_aSliders[i], slot, rect).m_nMax = 1;
      place(doc, doc.m_aImages[i], slot, rect).m_nImage = static_cast<std::uint8_t>(5 + i);
    }
    for (const float zoom : {0.25f, 4.0f}) {
      doc.m_fZoomX = doc.m_fZoomY = zoom;
      QImage image = blank(200, 120);
      QPainter painter(&image);
      // There is no expectation on the pixels: the test passes when each drawing returns.
      DrawScreen(doc, painter);
    }
  }
}
