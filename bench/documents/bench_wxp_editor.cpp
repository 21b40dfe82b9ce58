// Opening and saving a 20 000-line WXP program with 1 000 breakpoints and
// 1 000 bookmarks through the editor view, beside the floor: reading and
// atomically writing the same bytes without an editor.
#include "documents/CodeEditor.h"
#include "documents/WxpEditorView.h"
#include "documents/WxpProgramFile.h"
#include "platform/AtomicFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 20000;
constexpr int kMarks = 1000;

QByteArray programFile() {
  QByteArray text;
  for (int i = 0; i < kLines; ++i)
    text += "\tPOS X" + QByteArray::number(i) + " Y" + QByteArray::number(i * 2) + " F2000 // step " +
            QByteArray::number(i) + "\r\n";
  QList<int> breakpoints;
  QList<int> bookmarks;
  for (int i = 0; i < kMarks; ++i) {
    // A mark every 20000 / 1000 = 20 lines: breakpoints on 0, 20 up to 19980, bookmarks one line
    // further on 1, 21 up to 19981, so no line carries both.
    breakpoints.append(i * (kLines / kMarks));
    bookmarks.append(i * (kLines / kMarks) + 1);
  }
  return text + documents::BuildMprTail(breakpoints, bookmarks);
}

// The paths are built from dir, so dir must stay declared first. QTemporaryDir removes the
// directory with both files at the end of the benchmark.
struct Files {
  QTemporaryDir dir;
  QString source = dir.filePath("source.mpr");
  QString target = dir.filePath("target.mpr");
  Files() {
    QFile file(source);
    if (file.open(QIODevice::WriteOnly)) file.write(programFile());
  }
};

// LoadFile has to run first: ReadSections works on what it leaves in tail.
void openIntoView(CWXPEditorView& view, const QString& path) {
  QString tail;
  view.m_wndEditor->LoadFile(path, tail);
  view.ReadSections(tail.toLatin1());
}

void BM_OpenProgram(benchmark::State& state) {
  Files files;
  CWXPEditorView view;
  // One view, initialised once outside the loop, takes every load, so creating the editor is not
  // timed.
  view.m_wndEditor->Init();
  for (auto _ : state) openIntoView(view, files.source);
  // The file is written with 1 000 marks of each kind; these counters let a run be checked against
  // that.
  state.counters["bookmarks"] = double(view.m_anBookmarks.size());
  state.counters["breakpoints"] = double(view.MarkedLines(documents::MARKER_BREAKPOINT).size());
}

void BM_SaveProgram(benchmark::State& state) {
  Files files;
  CWXPEditorView view;
  view.m_wndEditor->Init();
  // Loaded once, untimed. The saves go to a second path, so the source file stays as it was
  // written.
  openIntoView(view, files.source);
  for (auto _ : state) benchmark::DoNotOptimize(view.SaveFile(files.target));
}

// The floor: the same bytes read and written atomically, no editor.
void BM_ReadFileFloor(benchmark::State& state) {
  Files files;
  for (auto _ : state) {
    QFile file(files.source);
    file.open(QIODevice::ReadOnly);
    benchmark::DoNotOptimize(file.readAll());
  }
}

void BM_WriteFileFloor(benchmark::State& state) {
  Files files;
  // Built before the loop, so that only the writing is timed.
  const QByteArray bytes = programFile();
  for (auto _ : state) benchmark::DoNotOptimize(platform::saveFileAtomically(files.target, bytes));
}

BENCHMARK(BM_OpenProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFileFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
