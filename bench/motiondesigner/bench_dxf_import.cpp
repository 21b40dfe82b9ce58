// Importing a DXF drawing of 50 000 entities (LINE, ARC and CIRCLE in
// turn, R2000 style with handles and z codes) beside its floor: splitting
// the same text into lines and reading every group code as a number.
#include "motiondesigner/PathImport.h"

#include <QList>

#include <benchmark/benchmark.h>

namespace motiondesigner {
namespace {

// Every group is a pair of lines, the code and then its value, and BM_DxfFloor relies on that when
// it steps by two. The three kinds take turns by i % 3, so 50 000 entities are 16 667 lines, 16
// 667 arcs and 16 666 circles.
QByteArray MakeDxf(int entities) {
  QByteArray text = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (int i = 0; i < entities; ++i) {
    const QByteArray x = QByteArray::number(i * 10.5, 'f', 4);
    // Handles are upper-case hex counted up from 100, so each entity has its own: i = 10 gives
    // 10A.
    const QByteArray handle = QByteArray::number(i + 0x100, 16).toUpper();
    switch (i % 3) {
      case 0:
        text += "  0\r\nLINE\r\n  5\r\n" + handle + "\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbLine\r\n 10\r\n" + x +
                "\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n 11\r\n" + x + "\r\n 21\r\n100.0\r\n 31\r\n0.0\r\n";
        break;
      case 1:
        // The arc runs from 270 to 90 degrees, so its end angle is below its start angle and the
        // sweep of 180 degrees passes through 0.
        text += "  0\r\nARC\r\n  5\r\n" + handle + "\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbCircle\r\n 10\r\n" + x +
                "\r\n 20\r\n50.0\r\n 30\r\n0.0\r\n 40\r\n25.0\r\n100\r\nAcDbArc\r\n 50\r\n270.0\r\n 51\r\n90.0\r\n";
        break;
      default:
        text += "  0\r\nCIRCLE\r\n  5\r\n" + handle + "\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbCircle\r\n 10\r\n" +
                x + "\r\n 20\r\n-50.0\r\n 30\r\n0.0\r\n 40\r\n12.5\r\n";
    }
  }
  text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  return text;
}

void BM_DxfImport(benchmark::State& state) {
  const QByteArray text = MakeDxf(int(state.range(0)));
  for (auto _ : state) {
    ImportedDrawing import = ParseDxf(text, {0, 0});
    benchmark::DoNotOptimize(import.objects.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_DxfImport)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_DxfFloor(benchmark::State& state) {
  const QByteArray text = MakeDxf(int(state.range(0)));
  for (auto _ : state) {
    long long sum = 0;
    const QList<QByteArray> lines = text.split('\n');
    // Even indexes hold the codes. The empty piece that split() leaves after the last line break
    // also has an even index and adds 0.
    for (qsizetype i = 0; i < lines.size(); i += 2) sum += lines[i].trimmed().toInt();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_DxfFloor)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace motiondesigner
