// The layout grid of the designer: snapping by handle, placement, the
// status text, and the hit order of overlapping widgets.

#include "screendesigner/SnapRules.h"
#include "screendesigner/WidgetArrays.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

using namespace screendesigner;
using screentest::place;

TEST(SnapRules, GridLinesWithFloorRemainders) {
  struct Case {
    int v, up, down, edge;
  };
  for (const Case& c : {Case{12, 15, 10, 15}, Case{10, 15, 10, 15}, Case{0, 5, 0, 0}, Case{1, 5, 0, 5},
                        Case{-3, 0, -5, 0}, Case{-5, 0, -5, 0}, Case{-7, -5, -10, 0}}) {
    EXPECT_EQ(GridUp(c.v, 5), c.up) << c.v;
    EXPECT_EQ(GridDown(c.v, 5), c.down) << c.v;
    EXPECT_EQ(GridEdge(c.v, 5), c.edge) << c.v;
    EXPECT_EQ(GridRemainder(GridDown(c.v, 5), 5), 0) << c.v;
  }
}

TEST(SnapRules, SnapByHandle) {
  struct Case {
    int handle;
    CRect in, out;
  };
  const Case cases[] = {
      // Moving to (12, 7) lands on (15, 10), the size kept.
      {8, {12, 7, 112, 32}, {15, 10, 115, 35}},
      {8, {15, 10, 115, 35}, {15, 10, 115, 35}},
      {8, {0, 20, 100, 45}, {0, 20, 100, 45}},
      {8, {-12, 20, 88, 45}, {0, 20, 100, 45}},
      // Above the screen: the top still lands on a grid line.
      {8, {20, -7, 120, 18}, {20, -5, 120, 20}},
      {4, {20, 10, 120, 40}, {20, 15, 120, 40}},
      {6, {20, 10, 120, 13}, {20, 10, 120, 10}},
      {5, {20, 10, 20, 40}, {20, 10, 20, 40}},
      {5, {20, 10, 23, 40}, {20, 10, 20, 40}},
      {0, {-4, 12, 100, 40}, {0, 15, 100, 40}},
      {1, {0, 12, 104, 40}, {0, 15, 100, 40}},
      {2, {0, 0, 104, 43}, {0, 0, 100, 40}},
      {3, {3, 0, 100, 43}, {5, 0, 100, 40}},
      {7, {0, 0, 100, 40}, {0, 0, 100, 40}},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapRect(c.handle, c.in, 5), c.out) << c.handle << " " << c.in.left;
}

TEST(SnapRules, StatusTextInDesignPixels) {
  // Zoom 2: bottom-right dragged to (240, 90) from (40, 40).
  const CRect dragged = SnapRect(2, {40, 40, 240, 90}, 5);
  EXPECT_EQ(SnapStatusText(dragged, 2.0f, 5), QStringLiteral("L=20, T=15, W=100, H=25"));
  EXPECT_EQ(SnapStatusText({0, 0, 10, 10}, 1.0f, 5), QStringLiteral("L=0, T=-5, W=10, H=10"));
}

TEST(SnapRules, PlacedRect) {
  // A click at (100, 100) with a 4-pixel frame: the start rectangle is
  // (98, 98, 100, 100), the widget 100 x 25 on the next grid lines.
  EXPECT_EQ(PlacedRect({98, 98, 100, 100}, false, 1.0f, 5), (CRect{100, 100, 200, 125}));
  // A click never keeps the start rectangle, even a wide one (scroll bars).
  EXPECT_EQ(PlacedRect({90, 98, 100, 100}, false, 1.0f, 5), (CRect{95, 100, 195, 125}));
  // Dragged: 9 x 9 gives the default size, 10 either way keeps the rectangle.
  EXPECT_EQ(PlacedRect({20, 20, 29, 29}, true, 1.0f, 5), (CRect{25, 25, 125, 50}));
  EXPECT_EQ(PlacedRect({20, 20, 30, 25}, true, 1.0f, 5), (CRect{20, 20, 30, 25}));
  EXPECT_EQ(PlacedRect({40, 40, 240, 90}, true, 2.0f, 5), (CRect{20, 20, 120, 45}));
  // A rubber band dragged up and left is normalised.
  EXPECT_EQ(PlacedRect({60, 60, 20, 20}, true, 1.0f, 5), (CRect{20, 20, 60, 60}));
  // Near the top-left corner the click lands on the first grid line.
  EXPECT_EQ(PlacedRect({-2, -2, 0, 0}, false, 1.0f, 5), (CRect{0, 0, 100, 25}));
}

TEST(SnapRules, ZoomConversions) {
  EXPECT_EQ(DesignToSurface({10, 15, 110, 40}, 1.5f), (CRect{15, 22, 165, 60}));
  EXPECT_EQ(SurfaceToDesign({15, 22, 165, 60}, 1.5f), (CRect{10, 14, 110, 40}));
  EXPECT_EQ(DesignToSurface({10, 15, 110, 40}, 0.25f), (CRect{2, 3, 27, 10}));
}

TEST(SnapRules, HitOrderLowerSlotFirstThenKind) {
  CHMIDesignerDoc doc;
  place(doc, doc.m_aLabels[0], 0, {0, 0, 100, 100});
  place(doc, doc.m_aButtons[1], 1, {50, 50, 150, 150});
  EXPECT_EQ(HitWidget(doc, {60, 60}, 1.0f), (WidgetRef{kKindLabel, 0}));
  place(doc, doc.m_aButtons[3], 3, {200, 200, 300, 300});
  place(doc, doc.m_aLabels[3], 3, {200, 200, 300, 300});
  EXPECT_EQ(HitWidget(doc, {250, 250}, 1.0f), (WidgetRef{kKindButton, 3}));
  // Zoomed: the rectangles are compared on the surface.
  EXPECT_EQ(HitWidget(doc, {500, 500}, 2.0f), (WidgetRef{kKindButton, 3}));
  EXPECT_FALSE(HitWidget(doc, {500, 500}, 1.0f).IsValid());
  // A free record is never hit.
  doc.m_aButtons[3].m_nId = -1;
  EXPECT_EQ(HitWidget(doc, {250, 250}, 1.0f), (WidgetRef{kKindLabel, 3}));
}
