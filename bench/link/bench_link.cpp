// Back-to-back job commands through the real worker thread against the fake
// controller, on a pseudo-terminal and on loopback TCP.
//
// Counters: commands per second, and "ours": the share of the wall time
// during which our own threads (worker and UI thread, that is framing,
// waits' bookkeeping, reply delivery, system calls) used the CPU, measured as
// process CPU time minus the fake controller's thread CPU time. The rest is
// waiting for the peer and the kernel's pseudo-terminal or TCP hand-over.

#include "link/ComThread.h"
#include "support/FakeController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <benchmark/benchmark.h>

#include <ctime>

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
