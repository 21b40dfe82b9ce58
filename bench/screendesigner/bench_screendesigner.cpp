// Repainting the designer's surface while a widget is dragged: a full
// screen of 364 widgets (every slot of every kind) at zoom 1 and 4, the
// tracker moving one pixel per frame; the first paint of the whole surface
// after the screen is opened and after a zoom change, and the same widgets
// drawn straight onto the surface as the lower bound of that first paint;
// beside the floor of the same image filled white with 364 plain rectangles.
#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/ScreenSurface.h"
#include "screendesigner/SnapRules.h"
#include "screendesigner/WidgetArrays.h"
#include "screendesigner/WidgetDrawing.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace screendesigner;

// Every slot of every kind on a 800 x 480 screen, 40 x 20 pixels each.
std::unique_ptr<CHMIDesignerDoc> fullScreen() {
  auto doc = std::make_unique<CHMIDesignerDoc>();
  int n = 0;
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    WithKindArray(*doc, kind, [&](auto& records) {
      for (std::size_t slot = 0; slot < records.size(); ++slot, ++n) {
        const int left = (n % 20) * 40;
        const int top = 5 + (n / 20) * 25;
        records[slot].m_pDoc = doc.get();
        records[slot].m_nId = static_cast<int>(slot);
        records[slot].m_rect = {left, top, left + 38, top + 22};
      }
    });
  }
  return doc;
}

QSize surfaceSize(float zoom) { return {static_cast<int>(800 * zoom) + 4, static_cast<int>(480 * zoom) + 4}; }

void BM_DragRepaint(benchmark::State& state) {
  const float zoom = static_cast<float>(state.range(0));
  auto doc = fullScreen();
  doc->m_fZoomX = doc->m_fZoomY = zoom;
  doc->m_bSelected = true;
  CRTSnap& snap = doc->m_snap;
  snap.m_nStyle = platform::RectTracker::resizeInside | platform::RectTracker::dottedLine;
  snap.m_nHandleSize = 8;
  snap.SetRect(DesignToSurface(doc->m_aButtons[0].m_rect, zoom));
  snap.BeginTrack({10, 10}, platform::RectTracker::hitMiddle);
  const QRect whole(QPoint(0, 0), surfaceSize(zoom));
  const bool damagedOnly = state.range(1) != 0;
  // Measured once the surface has been painted: what its first paints cost
  // is measured below.
  for (int i = 0; i < 2; ++i) benchmark::DoNotOptimize(RenderScreen(*doc, whole).constBits());
  int step = 0;
  for (auto _ : state) {
    // As the view repaints: the area the frame left and the one it covers
    // now, or (for comparison) the whole surface.
    const QRect before = snap.m_rect.ToQRect().adjusted(-10, -10, 10, 10);
    snap.TrackTo({10 + step % 200, 10 + step % 100});
    ++step;
    const QRect area = damagedOnly ? before.united(snap.m_rect.ToQRect().adjusted(-10, -10, 10, 10)) : whole;
    const QImage image = RenderScreen(*doc, area, whole.size());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["widgets"] = 364;
}
// Arguments: zoom, damaged area only.
BENCHMARK(BM_DragRepaint)->Args({1, 0})->Args({4, 0})->Args({1, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);

// The first paint of the whole surface: of a screen just opened, or of one
// painted at another zoom before the zoom changed.
void BM_FirstPaint(benchmark::State& state) {
  const float zoom = static_cast<float>(state.range(0));
  const bool afterZoomChange = state.range(1) != 0;
  const QRect whole(QPoint(0, 0), surfaceSize(zoom));
  {
    // The glyphs of the widgets' fonts at this zoom are made once for the
    // whole program, whatever draws them first.
    auto warm = fullScreen();
    warm->m_fZoomX = warm->m_fZoomY = zoom;
    benchmark::DoNotOptimize(RenderScreen(*warm, whole).constBits());
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = fullScreen();
    if (afterZoomChange) {
      // Painted twice at the other zoom, so whatever is kept is kept.
      const float before = zoom == 1 ? 4.0f : 1.0f;
      doc->m_fZoomX = doc->m_fZoomY = before;
      const QRect beforeWhole(QPoint(0, 0), surfaceSize(before));
      for (int i = 0; i < 2; ++i) benchmark::DoNotOptimize(RenderScreen(*doc, beforeWhole).constBits());
    }
    doc->m_fZoomX = doc->m_fZoomY = zoom;
    state.ResumeTiming();
    const QImage image = RenderScreen(*doc, whole);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["widgets"] = 364;
}
// Arguments: zoom, after a zoom change (else after opening).
BENCHMARK(BM_FirstPaint)->Args({1, 0})->Args({4, 0})->Args({1, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);

// The widgets drawn straight onto a white surface, nothing kept: what a
// first paint cannot undercut.
void BM_DirectPaint(benchmark::State& state) {
  const float zoom = static_cast<float>(state.range(0));
  auto doc = fullScreen();
  doc->m_fZoomX = doc->m_fZoomY = zoom;
  const QRect whole(QPoint(0, 0), surfaceSize(zoom));
  for (auto _ : state) {
    QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(whole);
    painter.fillRect(whole, Qt::white);
    DrawScreen(*doc, painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["widgets"] = 364;
}
BENCHMARK(BM_DirectPaint)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_PlainRectanglesFloor(benchmark::State& state) {
  const float zoom = static_cast<float>(state.range(0));
  auto doc = fullScreen();
  const QSize size = surfaceSize(zoom);
  for (auto _ : state) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
      WithKindArray(*doc, kind, [&](const auto& records) {
        for (const auto& record : records) {
          painter.fillRect(DesignToSurface(record.m_rect, zoom).toQRect(), QColor(0xC0, 0xC0, 0xC0));
        }
      });
    }
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PlainRectanglesFloor)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
