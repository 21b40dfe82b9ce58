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
#include <vector>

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
  void OnSearchReply(bool f, const QStringList&) override {
    found = f;
    loop.quit();
  }
  bool found = false;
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

// ---- The bus search ----
//
// The whole search at its own time-out (250 ms a try) against the fake
// controller on a pseudo-terminal: one that answers at no rate of the list
// (16 addresses x 10 tries, nothing found), and one at bus address 3 and
// 57600 baud (found on the fourth address's sixth rate, 37 tries). The
// counters give the tries the fake saw and the wall time per try: a try
// costs its time-out and nothing else, so 160 tries take 40 s.

void runSearch(benchmark::State& state, const QByteArray& address, qint32 rate, bool expectFound) {
  FakeController fake(FakeFamily::Qtv);
  fake.setAddress(address);
  fake.setLineRate(rate);
  const QString pty = fake.startPty();
  CComThread worker;
  Waiter waiter;
  worker.start();
  worker.SetControllerType(CONTROLLER_QTV);
  worker.PostOpenPort(ReplyTarget(&waiter), pty, QStringLiteral("115200, n, 8, 1"));
  waiter.loop.exec();
  qint64 wall = 0;
  qsizetype tries = 0;
  for (auto _ : state) {
    worker.SetAddress({});
    // Back to the start rate between runs (not timed).
    state.PauseTiming();
    if (worker.State().m_strSettings != QStringLiteral("115200, n, 8, 1")) {
      worker.PostOpenPort(ReplyTarget(&waiter), pty, QString());
      waiter.loop.exec();
      worker.PostOpenPort(ReplyTarget(&waiter), pty, QStringLiteral("115200, n, 8, 1"));
      waiter.loop.exec();
    }
    fake.clearRecords();
    state.ResumeTiming();
    const qint64 wall0 = wallNs();
    worker.PostSearch(ReplyTarget(&waiter));
    waiter.loop.exec();
    wall += wallNs() - wall0;
    tries += fake.frameCount();
    if (waiter.found != expectFound) state.SkipWithError("the search did not end as expected");
  }
  const double runs = double(state.iterations());
  state.counters["tries"] = double(tries) / runs;
  state.counters["s"] = double(wall) / 1e9 / runs;
  state.counters["ms_per_try"] = tries > 0 ? double(wall) / 1e6 / double(tries) : 0;
  worker.Shutdown();
}

void BM_SearchFindsNothing(benchmark::State& state) { runSearch(state, "0", 1200, false); }
BENCHMARK(BM_SearchFindsNothing)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_SearchFindsAddress3At57600(benchmark::State& state) { runSearch(state, "3", 57600, true); }
BENCHMARK(BM_SearchFindsAddress3At57600)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// ---- Against the minimal peer ----
//
// Each iteration runs one job of kCommandsPerJob commands through the worker
// and then as many transactions of the raw loop, each against its own
// minimal peer: both halves see the same load, which on a shared machine
// moves the terminal's latency by a factor of three between runs. Per
// repetition the two sums give the ratio; the table shows the repetition
// with the median ratio.

using linkbench::MinimalPeer;

struct PairResult {
  double oursUs = 0;
  double rawUs = 0;
  double ratio() const { return rawUs > 0 ? oursUs / rawUs : 0; }
};

std::map<std::string, std::vector<PairResult>>& pairResults() {
  static std::map<std::string, std::vector<PairResult>> results;
  return results;
}

const QByteArray kMinimalCommand = "1P1R";

template <class RawLoop>
void runPair(benchmark::State& state, const char* road, CComThread& worker, Waiter& waiter,
             RawLoop& raw) {
  QStringList commands;
  for (int i = 0; i < kCommandsPerJob; ++i) commands << QString::fromLatin1(kMinimalCommand);
  const QByteArray frame = BuildCommandFrame({}, kMinimalCommand, false, FrameEnd::Etx);
  qint64 ours = 0;
  qint64 floor = 0;
  for (auto _ : state) {
    auto request = std::make_unique<JobRequest>(QStringList{"BENCH"} + commands);
    const qint64 start = wallNs();
    worker.PostJob(ReplyTarget(&waiter), std::move(request));
    waiter.loop.exec();
    const qint64 middle = wallNs();
    for (int i = 0; i < kCommandsPerJob; ++i)
      if (!raw.Transact(frame)) state.SkipWithError("no answer to the raw loop");
    floor += wallNs() - middle;
    ours += middle - start;
    if (waiter.status != JOB_STATUS_ACK) state.SkipWithError("job failed");
  }
  const double transactions = double(state.iterations()) * kCommandsPerJob;
  const PairResult result{double(ours) / 1000.0 / transactions, double(floor) / 1000.0 / transactions};
  state.counters["kalvorin_us"] = result.oursUs;
  state.counters["raw_us"] = result.rawUs;
  state.counters["ratio"] = result.ratio();
  pairResults()[road].push_back(result);
}

void BM_MinimalPeerPty(benchmark::State& state) {
  MinimalPeer ourPeer;
  MinimalPeer rawPeer;
  const QString pty = ourPeer.StartPty();
  linkbench::RawTermiosLoop raw(rawPeer.StartPty());
  CComThread worker;
  Waiter waiter;
  worker.start();
  worker.SetControllerType(CONTROLLER_QTV);
  worker.PostOpenPort(ReplyTarget(&waiter), pty, QStringLiteral("115200, n, 8, 1"));
  waiter.loop.exec();
  runPair(state, "pty", worker, waiter, raw);
  worker.Shutdown();
}
BENCHMARK(BM_MinimalPeerPty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200)->Repetitions(5);

void BM_MinimalPeerTcp(benchmark::State& state) {
  MinimalPeer ourPeer;
  MinimalPeer rawPeer;
  const quint16 port = ourPeer.StartTcp();
  linkbench::RawSocketLoop raw(rawPeer.StartTcp());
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
  runPair(state, "tcp", worker, waiter, raw);
  worker.Shutdown();
}
BENCHMARK(BM_MinimalPeerTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200)->Repetitions(5);

void printRatios() {
  std::printf("\nMinimal peer, microseconds per transaction (this run; repetition with the median ratio):\n");
  std::printf("  %-6s %10s %10s %7s\n", "link", "Kalvorin", "raw loop", "ratio");
  for (auto& [road, results] : pairResults()) {
    if (results.empty()) continue;
    std::sort(results.begin(), results.end(),
              [](const PairResult& a, const PairResult& b) { return a.ratio() < b.ratio(); });
    const PairResult& median = results[results.size() / 2];
    std::printf("  %-6s %10.2f %10.2f %7.2f\n", road.c_str(), median.oursUs, median.rawUs, median.ratio());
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
