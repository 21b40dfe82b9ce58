// Text conversion sits on every command and every file line.
#include "platform/Codec.h"
#include "platform/SplitString.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Cp1252RoundTrip(benchmark::State& state) {
  QByteArray bytes(static_cast<int>(state.range(0)), Qt::Uninitialized);
  // The cast keeps the low eight bits, so the 64 KiB run goes through every byte value 256 times,
  // while the 64-byte run holds only 0 to 63.
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::toCp1252(platform::fromCp1252(bytes)));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Cp1252RoundTrip)->Arg(64)->Arg(64 * 1024);

void BM_SplitLines(benchmark::State& state) {
  QString text;
  // Each line carries its own CRLF, so the text also ends with a separator.
  for (int i = 0; i < state.range(0); ++i) text += QStringLiteral("1P%1R=12345\r\n").arg(i);
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::splitString(text, QStringLiteral("\r\n")));
  }
}
BENCHMARK(BM_SplitLines)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
