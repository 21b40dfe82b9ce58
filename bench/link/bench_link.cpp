// Back-to-back job commands through the real worker thread against the fake
// controller, on a pseudo-terminal and on loopback TCP; then the same against
// a minimal peer that answers at once, side by side with raw blocking loops
// (termios, socket) against that peer: the link's cost per transaction next
// to the floor, and their ratio, from one run.
//
// Counters: commands per second, and "ours": the share of the wall time
// during which our own threads (worker and UI thread, that is framing,
// waits' bookkeeping, reply delivery, system calls) used the CPU, measured as
// process CPU time minus the fake controller's thread CPU time. The rest is
// waiting for the peer and the kernel's pseudo-terminal or TCP hand-over.

#include "MinimalPeer.h"

#include "link/ComThread.h"
#include "link/Frames.h"
#include "support/FakeController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <algorithm>
#include <map>
#include <string>

namespace {

using namespace comlink;
using testsupport::FakeController;
using testsupport::FakeFamily;

constexpr int kCommandsPerJob = 100;

class Waiter : public QObject, public JobReplyReceiver {
 public:
  QEventLoop loop;
  unsigned char status = 0;
  void OnJobReply(unsigned char s, const JobReply&) override {
    status = s;
    loop.quit();
  }
  void OnPortOpened(bool) override { loop.quit(); }
};

qint64 processCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 wallNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void runJobs(benchmark::State& state, FakeController& fake, CComThread& worker, Waiter& waiter) {
  QStringList commands;
  for (int i = 0; i < kCommandsPerJob; ++i) commands << QStringLiteral("1P%1R").arg(i % 49 + 1);
  qint64 ours = 0;
  qint64 wall = 0;
  for (auto _ : state) {
    auto request = std::make_unique<JobRequest>(QStringList{"BENCH"} + commands);
    const qint64 cpu0 = processCpuNs();
    const qint64 fake0 = fake.threadCpuNanoseconds();
    const qint64 wall0 = wallNs();
    worker.PostJob(ReplyTarget(&waiter), std::move(request));
    waiter.loop.exec();
    wall += wallNs() - wall0;
    ours += (processCpuNs() - cpu0) - (fake.threadCpuNanoseconds() - fake0);
    if (waiter.status != JOB_STATUS_ACK) state.SkipWithError("job failed");
  }
  state.counters["commands/s"] =
      benchmark::Counter(double(state.iterations()) * kCommandsPerJob, benchmark::Counter::kIsRate);
  state.counters["ours"] = wall > 0 ? double(ours) / double(wall) : 0.0;
}

void BM_JobOverPty(benchmark::State& state) {
  FakeController fake(FakeFamily::Qtv);
  const QString pty = fake.startPty();
  CComThread worker;
  Waiter waiter;
  worker.start();
  worker.SetControllerType(CONTROLLER_QTV);
  worker.PostOpenPort(ReplyTarget(&waiter), pty, QStringLiteral("115200, n, 8, 1"));
  waiter.loop.exec();
  runJobs(state, fake, worker, waiter);
  worker.Shutdown();
}
BENCHMARK(BM_JobOverPty)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JobOverTcp(benchmark::State& state) {
  FakeController fake(FakeFamily::Qtv);
  const quint16 port = fake.startTcp();
  CComThread worker;
  Waiter waiter;
  bool connected = false;
  QObject::connect(&worker, &CComThread::controllerConnected, &waiter, [&](ConnectResult r) {
    connected = r.connected;
    waiter.loop.quit();
  });
  worker.start();
  worker.SetLinkKind(LINK_CONTROLLER_TCP);
  worker.ConnectController(QStringLiteral("127.0.0.1"), QString::number(port));
  waiter.loop.exec();
  if (!connected) state.SkipWithError("no connection");
  runJobs(state, fake, worker, waiter);
  worker.Shutdown();
}
BENCHMARK(BM_JobOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Against the minimal peer ----

using linkbench::MinimalPeer;

// Microseconds per transaction of each minimal-peer benchmark, for the table
// printed after the run: the best of its repetitions, so that a load spike on
// a shared machine does not decide the ratio.
std::map<std::string, double>& perTransaction() {
  static std::map<std::string, double> results;
  return results;
}

const QByteArray kMinimalCommand = "1P1R";

void report(benchmark::State& state, const char* name, qint64 wallNs, qint64 transactions) {
  const double us = transactions > 0 ? double(wallNs) / 1000.0 / double(transactions) : 0.0;
  state.counters["us/transaction"] = us;
  auto [entry, added] = perTransaction().try_emplace(name, us);
  if (!added && us > 0) entry->second = std::min(entry->second, us);
}

void runMinimalJobs(benchmark::State& state, const char* name, CComThread& worker, Waiter& waiter) {
  QStringList commands;
  for (int i = 0; i < kCommandsPerJob; ++i) commands << QString::fromLatin1(kMinimalCommand);
  qint64 wall = 0;
  for (auto _ : state) {
    auto request = std::make_unique<JobRequest>(QStringList{"BENCH"} + commands);
    const qint64 wall0 = wallNs();
    worker.PostJob(ReplyTarget(&waiter), std::move(request));
    waiter.loop.exec();
    wall += wallNs() - wall0;
    if (waiter.status != JOB_STATUS_ACK) state.SkipWithError("job failed");
  }
  report(state, name, wall, qint64(state.iterations()) * kCommandsPerJob);
}

template <class Loop>
void runRawLoop(benchmark::State& state, const char* name, Loop& loop) {
  const QByteArray frame = BuildCommandFrame({}, kMinimalCommand, false, FrameEnd::Etx);
  qint64 wall = 0;
  for (auto _ : state) {
    const qint64 wall0 = wallNs();
    for (int i = 0; i < kCommandsPerJob; ++i)
      if (!loop.Transact(frame)) state.SkipWithError("no answer");
    wall += wallNs() - wall0;
  }
  report(state, name, wall, qint64(state.iterations()) * kCommandsPerJob);
}

void BM_MinimalPty_Kalvorin(benchmark::State& state) {
  MinimalPeer peer;
  const QString pty = peer.StartPty();
  CComThread worker;
  Waiter waiter;
  worker.start();
  worker.SetControllerType(CONTROLLER_QTV);
  worker.PostOpenPort(ReplyTarget(&waiter), pty, QStringLiteral("115200, n, 8, 1"));
  waiter.loop.exec();
  runMinimalJobs(state, "pty kalvorin", worker, waiter);
  worker.Shutdown();
}
BENCHMARK(BM_MinimalPty_Kalvorin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200)->Repetitions(3);

void BM_MinimalPty_RawTermios(benchmark::State& state) {
  MinimalPeer peer;
  linkbench::RawTermiosLoop loop(peer.StartPty());
  runRawLoop(state, "pty raw", loop);
}
BENCHMARK(BM_MinimalPty_RawTermios)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200)->Repetitions(3);

void BM_MinimalTcp_Kalvorin(benchmark::State& state) {
  MinimalPeer peer;
  const quint16 port = peer.StartTcp();
  CComThread worker;
  Waiter waiter;
  bool connected = false;
  QObject::connect(&worker, &CComThread::controllerConnected, &waiter, [&](ConnectResult r) {
    connected = r.connected;
    waiter.loop.quit();
  });
  worker.start();
  worker.SetLinkKind(LINK_CONTROLLER_TCP);
  worker.ConnectController(QStringLiteral("127.0.0.1"), QString::number(port));
  waiter.loop.exec();
  if (!connected) state.SkipWithError("no connection");
  runMinimalJobs(state, "tcp kalvorin", worker, waiter);
  worker.Shutdown();
}
BENCHMARK(BM_MinimalTcp_Kalvorin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200)->Repetitions(3);

void BM_MinimalTcp_RawSocket(benchmark::State& state) {
  MinimalPeer peer;
  linkbench::RawSocketLoop loop(peer.StartTcp());
  runRawLoop(state, "tcp raw", loop);
}
BENCHMARK(BM_MinimalTcp_RawSocket)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200)->Repetitions(3);

void printRatios() {
  const auto& r = perTransaction();
  std::printf("\nMinimal peer, microseconds per transaction (this run, best of 3):\n");
  std::printf("  %-6s %10s %10s %7s\n", "link", "Kalvorin", "raw loop", "ratio");
  for (const char* road : {"pty", "tcp"}) {
    const std::string ours = std::string(road) + " kalvorin";
    const std::string raw = std::string(road) + " raw";
    if (!r.count(ours) || !r.count(raw) || r.at(raw) <= 0) continue;
    std::printf("  %-6s %10.2f %10.2f %7.2f\n", road, r.at(ours), r.at(raw), r.at(ours) / r.at(raw));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatios();
  return 0;
}
