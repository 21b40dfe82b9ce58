// The designer's surface: a repaint of part of it matches the same part of
// the whole picture, a repaint shows what a fresh drawing shows whether the
// widgets are drawn or copied from what the surface kept, and the selection
// frame lies one pixel outside the tracker rectangle with the handles inside
// it.

#include "screendesigner/HMIDesigner.h"
#include "screendesigner/ScreenSurface.h"
#include "screendesigner/SnapRules.h"
#include "screendesigner/WidgetArrays.h"
#include "screendesigner/WidgetDrawing.h"
#include "ScreenTestSupport.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace screendesigner;
using screentest::place;

TEST(ScreenSurface, PartialRepaintMatchesTheWholePicture) {
  CHMIDesignerDoc doc;
  place(doc, doc.m_aButtons[0], 0, {10, 15, 110, 40}).m_strText = QStringLiteral("Start");
  place(doc, doc.m_aLabels[1], 1, {100, 30, 200, 80});
  place(doc, doc.m_aImages[2], 2, {250, 100, 282, 132});
  place(doc, doc.m_aSliders[3], 3, {50, 150, 300, 175});
  for (float zoom : {1.0f, 1.5f}) {
    doc.m_fZoomX = doc.m_fZoomY = zoom;
    const QImage whole = RenderScreen(doc, QRect(0, 0, 480, 300));
    for (const QRect& part : {QRect(95, 25, 40, 40), QRect(0, 0, 60, 20), QRect(240, 140, 100, 60), QRect(400, 250, 80, 50)}) {
      const QImage piece = RenderScreen(doc, part);
      const QImage expected = whole.copy(part);
      int worst = 0;
      int differing = 0;
      for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
          const QRgb a = piece.pixel(x, y);
          const QRgb b = expected.pixel(x, y);
          const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
          worst = std::max(worst, d);
          differing += d > 0 ? 1 : 0;
        }
      }
      // Gradients may round one colour level apart where a span starts.
      EXPECT_LE(worst, 1) << zoom << " " << part.x() << "," << part.y() << " differing " << differing;
    }
  }
}

TEST(ScreenSurface, SelectionFrameOutsideAndHandlesInside) {
  CHMIDesignerDoc doc;
  doc.m_snap.m_nStyle = platform::RectTracker::resizeInside | platform::RectTracker::dottedLine;
  doc.m_snap.m_nHandleSize = 8;
  doc.m_snap.SetRect({20, 20, 120, 60});
  doc.m_bSelected = true;
  const QImage image = RenderScreen(doc, QRect(0, 0, 200, 100));
  const QRgb handle = qRgb(200, 50, 0);
  EXPECT_EQ(image.pixel(20, 20), handle);
  EXPECT_EQ(image.pixel(119, 59), handle);
  EXPECT_EQ(image.pixel(112, 52), handle);
  EXPECT_NE(image.pixel(111, 51), handle);
  // The dotted outline runs on the row above and the column left of it.
  int black = 0;
  for (int x = 30; x < 110; ++x) black += image.pixel(x, 19) == qRgb(0, 0, 0) ? 1 : 0;
  EXPECT_GT(black, 20);
  EXPECT_LT(black, 80);
  EXPECT_EQ(image.pixel(60, 20), qRgb(255, 255, 255));
  // Without a selection nothing of it is drawn.
  doc.m_bSelected = false;
  EXPECT_EQ(RenderScreen(doc, QRect(0, 0, 200, 100)).pixel(20, 20), qRgb(255, 255, 255));
}

// The surface keeps the drawn widgets between repaints: every change of a
// record or of the zoom must show on the next repaint, exactly as a fresh
// drawing of the changed screen shows it.
TEST(ScreenSurface, RepaintShowsEveryChangeSinceTheLastOne) {
  struct Change {
    const char* what;
    void (*apply)(CHMIDesignerDoc&);
  };
  const Change changes[] = {
      {"button text", [](CHMIDesignerDoc& d) { d.m_aButtons[0].m_strText = QStringLiteral("Stop"); }},
      {"label colour", [](CHMIDesignerDoc& d) { d.m_aLabels[1].m_clrBack = 0x00FF00; }},
      {"slider value", [](CHMIDesignerDoc& d) { d.m_aSliders[3].m_nValue = 90; }},
      {"state", [](CHMIDesignerDoc& d) { d.m_aButtons[0].m_nState = kStateDisabled; }},
      {"moved", [](CHMIDesignerDoc& d) { d.m_aImages[2].m_rect = {300, 200, 332, 232}; }},
      {"LED", [](CHMIDesignerDoc& d) { d.m_aImages[2].m_nImage = 5; }},
      {"removed", [](CHMIDesignerDoc& d) { d.m_aLabels[1].m_nId = -1; }},
      {"placed", [](CHMIDesignerDoc& d) { place(d, d.m_aProgress[7], 7, {20, 220, 220, 240}); }},
      {"zoom", [](CHMIDesignerDoc& d) { d.m_fZoomX = d.m_fZoomY = 0.5f; }},
  };
  const QRect whole(0, 0, 480, 300);
  for (const Change& change : changes) {
    auto build = [](CHMIDesignerDoc& doc) {
      place(doc, doc.m_aButtons[0], 0, {10, 15, 110, 40}).m_strText = QStringLiteral("Start");
      place(doc, doc.m_aLabels[1], 1, {100, 30, 200, 80});
      place(doc, doc.m_aImages[2], 2, {250, 100, 282, 132});
      place(doc, doc.m_aSliders[3], 3, {50, 150, 300, 175});
    };
    CHMIDesignerDoc kept;
    build(kept);
    // Painted twice, so that the surface keeps the widgets.
    RenderScreen(kept, whole);
    const QImage before = RenderScreen(kept, whole);
    change.apply(kept);
    const QImage after = RenderScreen(kept, whole);

    CHMIDesignerDoc fresh;
    build(fresh);
    change.apply(fresh);
    EXPECT_NE(after, before) << change.what;
    EXPECT_EQ(after, RenderScreen(fresh, whole)) << change.what;
    // A small repaint after the change is drawn afresh as well.
    const QRect part(95, 25, 40, 40);
    change.apply(kept);
    EXPECT_EQ(RenderScreen(kept, whole).copy(part), RenderScreen(fresh, whole).copy(part)) << change.what;
  }
}

namespace {

// The widgets drawn onto a white picture of the whole surface without a
// clip: what every paint of the whole surface shows.
QImage drawnWhole(const CHMIDesignerDoc& doc, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawScreen(doc, painter);
  return image;
}

// Five widgets of the kind in every state, overlapping, the last reaching
// past the bottom right corner of a 480 x 300 screen.
void placeFive(CHMIDesignerDoc& doc, int kind) {
  WithKindArray(doc, kind, [&](auto& records) {
    for (int i = 0; i < 4; ++i) {
      const CRect rect{20 + i * 70, 10 + i * 40, 140 + i * 70, 50 + i * 40};
      auto& record = place(doc, records[static_cast<std::size_t>(i)], i, rect);
      if constexpr (requires { record.m_nState; }) record.m_nState = i % 3;
    }
    place(doc, records[4], 4, {420, 260, 560, 330});
  });
}

}  // namespace

// The first paint after opening or after a zoom change draws the widgets,
// a later one copies what the surface kept: at every zoom of the View menu
// and for every kind, each shows exactly the widgets as drawn, and a part
// copied shows exactly that part.
TEST(ScreenSurface, DrawnAndKeptPaintsShowTheSamePixelsForEveryKindAndZoom) {
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    CHMIDesignerDoc zoomed;  // painted at each zoom in turn
    placeFive(zoomed, kind);
    for (const float zoom : kZoomFactors) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " zoom " << zoom);
      CHMIDesignerDoc opened;
      placeFive(opened, kind);
      opened.m_fZoomX = opened.m_fZoomY = zoomed.m_fZoomX = zoomed.m_fZoomY = zoom;
      const QSize size(static_cast<int>(480 * zoom) + 4, static_cast<int>(300 * zoom) + 4);
      const QRect whole(QPoint(0, 0), size);
      const QImage drawn = drawnWhole(opened, size);
      for (int paint = 1; paint <= 3; ++paint) {
        EXPECT_EQ(RenderScreen(opened, whole), drawn) << "after opening, paint " << paint;
        EXPECT_EQ(RenderScreen(zoomed, whole), drawn) << "after the zoom changed, paint " << paint;
      }
      const QRect part(size.width() / 5, size.height() / 4, size.width() / 2, size.height() / 3);
      EXPECT_EQ(RenderScreen(opened, part, size), drawn.copy(part));

      // A part painted on its own again and again: drawn, then kept, then copied.
      CHMIDesignerDoc parted;
      placeFive(parted, kind);
      parted.m_fZoomX = parted.m_fZoomY = zoom;
      const QImage first = RenderScreen(parted, part, size);
      for (int paint = 2; paint <= 3; ++paint) {
        EXPECT_EQ(RenderScreen(parted, part, size), first) << "part, paint " << paint;
      }
    }
  }
}
