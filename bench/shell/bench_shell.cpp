// Start-up's check of the editor component: the check as the program makes
// it (the bare Scintilla control with the C-family lexer) beside the full
// code editor that the check used to build.
#include "shell/ShellHooks.h"

#include <QApplication>
#include <Qsci/qsciscintilla.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLexerCpp = 3;

void BM_EditorCheck(benchmark::State& state) {
  shell::ShellHooks hooks;
  for (auto _ : state) benchmark::DoNotOptimize(hooks.EditorComponentAvailable(nullptr));
}
BENCHMARK(BM_EditorCheck)->Unit(benchmark::kMicrosecond);

void BM_FullEditorFloor(benchmark::State& state) {
  for (auto _ : state) {
    QsciScintilla editor;
    editor.SendScintilla(QsciScintillaBase::SCI_SETLEXER, kLexerCpp);
    benchmark::DoNotOptimize(editor.SendScintilla(QsciScintillaBase::SCI_GETLEXER));
  }
}
BENCHMARK(BM_FullEditorFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
