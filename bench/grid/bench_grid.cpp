// A full screen of a large grid must draw as fast at row 90 000 as at row 1,
// and inserting or deleting a row must not cost more than moving the rows
// after it.
#include "grid/GridCore.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A grid on a 1200 x 900 pretend window.
class ScreenGrid : public grid::GridCore {
 public:
  explicit ScreenGrid(int rows) : grid::GridCore(rows + 1, 3, 1, 1) {
    SetWindowSize(QSize(1200, 900));
    for (int r = 1; r <= rows; ++r) {
      SetItemText(r, 0, QString::number(r));
      SetItemText(r, 1, QStringLiteral("G1 X%1 Y%2 F2000").arg(r).arg(r * 2));
      SetItemText(r, 2, QStringLiteral("comment of line %1").arg(r));
    }
    SetColumnWidth(0, 80);
    SetColumnWidth(1, 500);
    SetColumnWidth(2, 600);
  }
  bool HasWindow() const override { return true; }
};

void drawScreen(benchmark::State& state, int rows, bool atEnd) {
  ScreenGrid grid(rows);
  if (atEnd) grid.SetScrollPos32(grid::SB_VERT, grid.GetScrollLimit(grid::SB_VERT) - 1000);
  QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    grid.OnDraw(&painter, grid::CRect{0, 0, 1200, 900});
  }
  state.counters["top row"] = grid.GetTopleftNonFixedCell().row;
}

void BM_DrawScreen(benchmark::State& state) { drawScreen(state, static_cast<int>(state.range(0)), true); }
BENCHMARK(BM_DrawScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DrawScreenAtTop(benchmark::State& state) { drawScreen(state, 100000, false); }
BENCHMARK(BM_DrawScreenAtTop)->Unit(benchmark::kMicrosecond);

// One thumb move and the repaint it causes.
void BM_ScrollAndDraw(benchmark::State& state) {
  ScreenGrid grid(static_cast<int>(state.range(0)));
  QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
  const int limit = grid.GetScrollLimit(grid::SB_VERT);
  int pos = 0;
  for (auto _ : state) {
    pos = (pos + 7919 * 20) % limit;
    grid.OnVScroll(grid::SB_THUMBTRACK, pos);
    QPainter painter(&image);
    grid.OnDraw(&painter, grid::CRect{0, 0, 1200, 900});
  }
}
BENCHMARK(BM_ScrollAndDraw)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Geometry alone: which cell lies under a point after a scroll.
void BM_CellFromPoint(benchmark::State& state) {
  ScreenGrid grid(static_cast<int>(state.range(0)));
  const int limit = grid.GetScrollLimit(grid::SB_VERT);
  int pos = 0;
  for (auto _ : state) {
    pos = (pos + 7919) % limit;
    grid.SetScrollPos32(grid::SB_VERT, pos);
    benchmark::DoNotOptimize(grid.GetCellFromPt(QPoint(300, 450)));
  }
}
BENCHMARK(BM_CellFromPoint)->Arg(1000)->Arg(100000);

// Insert a row in the middle, then delete it again (one pair per iteration),
// then draw, as a view does after each.
void BM_InsertDeleteMiddleRow(benchmark::State& state) {
  ScreenGrid grid(static_cast<int>(state.range(0)));
  QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
  const int middle = grid.GetRowCount() / 2;
  grid.SetScrollPos32(grid::SB_VERT, middle * 20);
  for (auto _ : state) {
    grid.InsertRow(QString(), middle);
    grid.DeleteRow(middle);
    QPainter painter(&image);
    grid.OnDraw(&painter, grid::CRect{0, 0, 1200, 900});
  }
}
BENCHMARK(BM_InsertDeleteMiddleRow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_AppendRow(benchmark::State& state) {
  ScreenGrid grid(static_cast<int>(state.range(0)));
  for (auto _ : state) grid.InsertRow(QString());
}
BENCHMARK(BM_AppendRow)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Copying a whole program and pasting it back over itself: linear in the
// cells, whatever the row count.
void BM_CopyPasteAll(benchmark::State& state) {
  ScreenGrid grid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    grid.SetSelectedRange(1, 1, grid.GetRowCount() - 1, 2);
    const std::optional<QString> text = grid.CopyTextFromGrid();
    grid.PasteTextToGrid({1, 1}, *text, false);
  }
}
BENCHMARK(BM_CopyPasteAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Sorting whole rows by a column.
void BM_SortRows(benchmark::State& state) {
  ScreenGrid grid(static_cast<int>(state.range(0)));
  bool ascending = false;
  for (auto _ : state) {
    grid.SortItems(1, ascending);
    ascending = !ascending;
  }
}
BENCHMARK(BM_SortRows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
