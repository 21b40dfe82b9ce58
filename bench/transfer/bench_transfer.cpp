// Whole transfers through the QTV engine, the real worker thread and the
// fake controller on a pseudo-terminal: the 1000-register receive and an
// 8 x 49 parameter send. Beside each, its floor: the same commands posted
// as one plain job to the same worker, without the engine.
//
// Counters: commands per second, and "ours ns/cmd": CPU time of our own
// threads (UI thread with the engine, worker) per command, measured as
// process CPU time minus the fake controller's thread CPU time.

#include "BenchSupport.h"
#include "link/ComThread.h"
#include "link/TransferLine.h"
#include "support/FakeController.h"
#include "transfer/ChainTables.h"
#include "transfer/FamilyEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using transferbench::processCpuNs;
using transferbench::SilentDialogs;

using namespace comlink;
using namespace transfer;
using testsupport::FakeController;
using testsupport::FakeFamily;

// The worker's replies go to the engine, as the main frame passes them.
class EngineWindow : public QObject, public JobReplyReceiver, public FamilySteps {
 public:
  // Null during port opening and floor runs; each engine run points it at the bench's engine
  // before starting.
  FamilyEngine* engine = nullptr;
  QEventLoop loop;
  unsigned char status = 0;
  // The status is stored first, so measure sees that of the last reply. JobInFlight is asked only
  // after OnJobResult, because the engine may post its next job inside that call; the loop then
  // goes on. Without an engine a single reply ends the wait.
  void OnJobReply(unsigned char s, const JobReply& reply) override {
    status = s;
    if (engine) {
      engine->OnJobResult(reply, s, *this);
      if (!engine->JobInFlight()) loop.quit();
    } else {
      loop.quit();
    }
  }
  void OnPortOpened(bool) override { loop.quit(); }
};

class WorkerPoster final : public JobPoster {
 public:
  // Keeps references only, so the worker and the window must outlive the poster.
  WorkerPoster(CComThread& worker, EngineWindow& window) : m_worker(worker), m_window(window) {}
  bool IsLinkUsable() const override { return true; }
  bool LastTransactionTimedOut() const override { return false; }
  bool Post(const JobRequest& request) override {
    // The request arrives as a const reference, so the worker is given a copy of its own. The
    // reply target is the window, which hands the result back to the engine and so closes the
    // circle.
    return TransferLine(m_worker).PostJob(ReplyTarget(&m_window), std::make_unique<JobRequest>(request));
  }
  void SetBlockSend(bool on) override { TransferLine(m_worker).SetBlockSend(on); }
  bool TransferRuns() const override { return m_worker.TransferRuns(); }
  void CutLongAnswer() override { m_worker.CutLongAnswer(); }
  bool ShowsMotion() const override { return false; }
  void CancelJobInFlight() override { m_worker.CancelTransferRequests(); }
  void SetReadUntilLf(bool on, qsizetype bytes) override { TransferLine(m_worker).SetReadUntilLf(on, bytes); }
  void SetProgramWriteOpen(bool open) override { m_worker.SetProgramWriteOpen(open); }

 private:
  CComThread& m_worker;
  EngineWindow& m_window;
};

struct Quiet final : StatusDisplay, SourceLookup, HandOver, ExecutionNotice, ProgramPicker {
  ViewSource view;
  int opened = 0;
  void BeginProgress(unsigned, int) override {}
  void EndProgress() override {}
  // The kind is ignored: whatever is asked for, the engine gets the values that Bench's
  // constructor prepared.
  std::optional<ViewSource> ActiveView(DataKind) override { return view; }
  void OpenReceived(DataKind, const QStringList&, const QString&) override { ++opened; }
  bool IsExecutionWaiting() const override { return false; }
  bool IsRunSend() const override { return false; }
  bool NotifyExecutionView(const QString&) override { return false; }
  void EndExecution() override {}
  void SetProgramName(const QString&) override {}
  std::optional<QStringList> PickNames(unsigned, int) override { return std::nullopt; }
  std::optional<QString> AskProgramName(const QString& proposed) override { return proposed; }
};

// The fake controller on a pseudo-terminal with an open worker.
struct Bench {
  // The member order matters: poster refers to worker and window, and services to poster, quiet
  // and busy, so each stands after what it uses.
  FakeController fake{FakeFamily::Qtv};
  CComThread worker;
  EngineWindow window;
  WorkerPoster poster{worker, window};
  Quiet quiet;
  std::atomic<bool> busy{false};
  EngineServices services{poster, quiet, quiet, quiet, quiet, quiet, busy};
  FamilyEngine engine{QtvProfile()};
  SilentDialogs dialogs;

  // The dialogs go in first, so that a message box cannot wait for a user. The pseudo-terminal
  // must be started before the port is opened, as its path is the port name. The loop then runs
  // until OnPortOpened, and only after that is the engine attached.
  Bench() {
    platform::setUserDialogs(&dialogs);
    const QString pty = fake.startPty();
    worker.start();
    worker.SetControllerType(CONTROLLER_QTV);
    worker.PostOpenPort(ReplyTarget(&window), pty, QStringLiteral("115200, n, 8, 1"));
    window.loop.exec();
    engine.Attach(&services);
    QStringList values;
    // 8 * 49 = 392 values, "1" to "392", which make eight sets of 49.
    for (int k = 1; k <= 8 * 49; ++k) values << QString::number(k);
    quiet.view = {values, 49, {}};
  }
  ~Bench() {
    // Members are destroyed in reverse order, window before worker, so the worker is shut down
    // here while its reply target still exists.
    worker.Shutdown();
    // The dialogs object is a member and about to go, so the global pointer to it is cleared.
    platform::setUserDialogs(nullptr);
  }

  template <class Run>
  void measure(benchmark::State& state, int commandsPerRun, Run run) {
    qint64 ours = 0;
    for (auto _ : state) {
      const qint64 cpu0 = processCpuNs();
      const qint64 fake0 = fake.threadCpuNanoseconds();
      run();
      // The fake's thread belongs to this process, so its share is taken out. With 50 ms for the
      // process and 20 ms for the fake, 30 ms are added; over 1000 commands that gives 30 000
      // ns/cmd.
      ours += (processCpuNs() - cpu0) - (fake.threadCpuNanoseconds() - fake0);
      if (window.status == JOB_STATUS_LINK_ERROR) state.SkipWithError("link error");
    }
    const double commands = double(state.iterations()) * commandsPerRun;
    // kIsRate divides the total by the elapsed time, which is wall time because the benchmarks are
    // registered with UseRealTime.
    state.counters["commands/s"] = benchmark::Counter(commands, benchmark::Counter::kIsRate);
    state.counters["ours ns/cmd"] = commands > 0 ? double(ours) / commands : 0.0;
  }

  void plainJob(const QString& name, const QStringList& commands) {
    // With the engine detached, the one reply to this job ends the loop. The job's name travels as
    // the first entry of the list, ahead of the commands.
    window.engine = nullptr;
    worker.PostJob(ReplyTarget(&window), std::make_unique<JobRequest>(QStringList{name} + commands));
    window.loop.exec();
  }
};

void BM_RegisterReceive(benchmark::State& state) {
  Bench bench;
  bench.measure(state, kRegisterCount, [&] {
    bench.window.engine = &bench.engine;
    bench.engine.ReceiveRegisters();
    bench.window.loop.exec();
  });
}
// Wall time is used because the main thread mostly sleeps in its event loop while other threads
// work, so its own CPU time would say little.
BENCHMARK(BM_RegisterReceive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RegisterReceiveFloor(benchmark::State& state) {
  Bench bench;
  // Built before measure starts, so making the list is not counted.
  const QStringList commands = RegisterReadCommands(kRegisterCount);
  bench.measure(state, kRegisterCount, [&] { bench.plainJob(QStringLiteral("FLOOR"), commands); });
}
BENCHMARK(BM_RegisterReceiveFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParameterSend8x49(benchmark::State& state) {
  Bench bench;
  // 392 parameter writes and one closing command make 393; the floor's list has the same sum, with
  // "SA" as its last entry.
  bench.measure(state, 8 * 49 + 1, [&] {
    bench.window.engine = &bench.engine;
    bench.engine.SendParameters();
    bench.window.loop.exec();
  });
}
BENCHMARK(BM_ParameterSend8x49)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParameterSend8x49Floor(benchmark::State& state) {
  Bench bench;
  const QStringList commands = ParameterWriteCommands(bench.quiet.view.values, 49, 49) + QStringList{"SA"};
  bench.measure(state, 8 * 49 + 1, [&] { bench.plainJob(QStringLiteral("FLOOR"), commands); });
}
BENCHMARK(BM_ParameterSend8x49Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before a bench runs its event loop.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
