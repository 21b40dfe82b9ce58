// Repainting the plot: a path of 10 000 elements in the designer and a
// curve of 30 001 points in the position plot, each beside its floor: the
// same lines drawn straight with QPainter from pixel points computed before
// the loop (no grid, no conversion).
#include "motiondesigner/PlotArea.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace motiondesigner {
namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 700;

// A zig-zag path of lines with every tenth element a quarter arc.
DrawObjList MakePath(int count) {
  DrawObjList path;
  CDoublePoint at{0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    // Even i climbs to y = 3000 and odd i returns to 0, each 4 further in x, so 10 000 elements
    // reach x = 40 000.
    const CDoublePoint next{at.x + 4.0, (i % 2) ? 0.0 : 3000.0};
    auto element = std::make_unique<CDrawObj>(at, next);
    if (i % 10 == 9) {
      element->m_nType = DRAWOBJ_ARC_CCW;
      // These i are odd, so an arc starts at y = 3000. With the centre 50 below, a start angle of
      // 90 degrees falls on the element's start: for i = 9 the centre is (36, 2950) and the start
      // (36, 3000).
      element->m_ptCentre = {at.x, at.y - 50.0};
      element->m_dRadius = 50.0;
      element->m_fStartAngle = 90.0f;
      element->m_fSweep = 90.0f;
    } else {
      element->m_nType = DRAWOBJ_LINE;
    }
    path.push_back(std::move(element));
    at = next;
  }
  return path;
}

QVector<CDoublePoint> MakeCurve(int count) {
  QVector<CDoublePoint> curve;
  curve.reserve(count);
  // Dividing by 3000.0 keeps the fraction, so the x swing widens smoothly from 2000 to 22 000 at i
  // = 30 000, while y stays within 2000 of zero.
  for (int i = 0; i < count; ++i) curve.append({2000.0 * std::cos(i * 0.01) * (1 + i / 3000.0), 2000.0 * std::sin(i * 0.013)});
  return curve;
}

// Paints the whole plot once per iteration.
void PaintLoop(benchmark::State& state, CPlotArea& plot) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Setting up and ending the painter is part of the time here and in FloorLoop alike, so it
    // cancels out when the two are compared.
    QPainter painter(&image);
    plot.Paint(painter);
  }
}

// Draws the floor's lines once per iteration.
template <class Draw>
void FloorLoop(benchmark::State& state, Draw draw) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::black);
    draw(painter);
  }
}

void BM_RepaintPath(benchmark::State& state) {
  const DrawObjList path = MakePath(static_cast<int>(state.range(0)));
  CPlotArea plot;
  plot.m_bCurveMode = false;
  // The plot is given only a pointer, so path is declared first and outlives it.
  plot.m_pObjects = &path;
  plot.m_dStepX = 4000.0;
  plot.m_dStepY = 2000.0;
  plot.Create(0, 0, kWidth, kHeight, nullptr, PlotOwnerKind::MotionDesigner);
  PaintLoop(state, plot);
}
BENCHMARK(BM_RepaintPath)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PathFloor(benchmark::State& state) {
  const DrawObjList path = MakePath(static_cast<int>(state.range(0)));
  CPlotArea plot;
  plot.m_dStepX = 4000.0;
  plot.m_dStepY = 2000.0;
  plot.Create(0, 0, kWidth, kHeight, nullptr, PlotOwnerKind::MotionDesigner);
  QVector<QLine> lines;
  // Only the end points are used, so an arc counts as one straight line. The steps and size above
  // repeat those of BM_RepaintPath and have to change with them.
  for (const auto& element : path) lines.append(QLine(plot.WorldToPixel(element->m_ptStart), plot.WorldToPixel(element->m_ptEnd)));
  FloorLoop(state, [&](QPainter& painter) {
    painter.setPen(QColor(0, 198, 255));
    painter.drawLines(lines);
  });
}
BENCHMARK(BM_PathFloor)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RepaintCurve(benchmark::State& state) {
  CPlotArea plot;
  plot.m_aCurve[0] = MakeCurve(static_cast<int>(state.range(0)));
  // Read with red in the low byte, this is the yellow (255, 255, 0) that BM_CurveFloor draws with.
  plot.m_crCurve[0] = 0x00FFFF;
  plot.Create(0, 0, kWidth, kHeight, nullptr, PlotOwnerKind::PositionPlot);
  PaintLoop(state, plot);
}
BENCHMARK(BM_RepaintCurve)->Arg(30001)->Unit(benchmark::kMillisecond);

void BM_CurveFloor(benchmark::State& state) {
  CPlotArea plot;
  plot.Create(0, 0, kWidth, kHeight, nullptr, PlotOwnerKind::PositionPlot);
  QPolygon polygon;
  for (const CDoublePoint& p : MakeCurve(static_cast<int>(state.range(0)))) polygon.append(plot.WorldToPixel(p));
  FloorLoop(state, [&](QPainter& painter) {
    painter.setPen(QColor(255, 255, 0));
    painter.drawPolyline(polygon);
  });
}
BENCHMARK(BM_CurveFloor)->Arg(30001)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace motiondesigner

int main(int argc, char** argv) {
  // Has to come before QApplication is constructed, which loads the platform plugin; it replaces a
  // value already in the environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Initialize has taken its own flags out of argv, so an argument still left is unknown and ends
  // the run with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
