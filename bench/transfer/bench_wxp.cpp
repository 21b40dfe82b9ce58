// Whole WXP transfers through CWxp, the real worker thread and the fake
// controller on a pseudo-terminal: a 100 000-character program send and the
// 1000-register receive. Beside each, its floor: the same commands posted
// as one plain job to the same worker, without the engine.
//
// Counters: characters (program) or registers per second, and "ours ms":
// CPU time of our own threads (UI thread with the engine, worker) per run,
// measured as process CPU time minus the fake controller's thread CPU time.

#include "link/ComThread.h"
#include "link/TransferLine.h"
#include "platform/UserDialogs.h"
#include "support/FakeController.h"
#include "transfer/Wxp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace comlink;
using namespace transfer;
using testsupport::FakeController;
using testsupport::FakeFamily;

constexpr int kProgramLines = 20000;  // "X=1\r\n": 5 characters each

qint64 cpuNs(clockid_t clock) {
  timespec t{};
  // The seconds are widened to 64 bits before the multiplication: 2 s and 5 ns give 2 000 000 005.
  clock_gettime(clock, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

QString benchProgram() {
  QString program;
  // 20 000 lines of 5 characters are 100 000, so the text grows without being reallocated.
  program.reserve(kProgramLines * 5);
  for (int line = 0; line < kProgramLines; ++line) program += QStringLiteral("X=1\r\n");
  return program;
}

// Message boxes answer their first button; no file is ever chosen.
class NoDialogs final : public platform::UserDialogs {
 public:
  // An immediate answer keeps a modal box from stopping the event loop and with it the run.
  int messageBox(QWidget*, const QString&, const QString&, unsigned) override { return platform::IDOK; }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// The worker's replies go to the engine, as the main frame passes them;
// the loop ends when the engine has nothing in flight any more.
class WxpWindow : public QObject, public JobReplyReceiver {
 public:
  CWxp* engine = nullptr;
  QEventLoop loop;
  unsigned char status = 0;
  void OnJobReply(unsigned char s, const JobReply& reply) override {
    status = s;
    // The engine handles the result before JobInFlight is asked, since it may post the next job
    // from inside this call. While the port is opened and in floor runs there is no engine, and
    // the first reply ends the loop.
    if (engine) engine->OnJobResult(reply, s);
    if (!engine || !engine->JobInFlight()) loop.quit();
  }
  void OnPortOpened(bool) override { loop.quit(); }
};

// One object plays every role the engine needs: six through EngineServices and WxpSources through
// the second argument of Attach. The worker and window pointers start as null and must be set
// before the first Post, which dereferences the worker.
struct Services final : JobPoster, StatusDisplay, SourceLookup, HandOver, ExecutionNotice, ProgramPicker, WxpSources {
  CComThread* worker = nullptr;
  WxpWindow* window = nullptr;
  QString program = benchProgram();
  int opened = 0;
  bool IsLinkUsable() const override { return true; }
  bool LastTransactionTimedOut() const override { return false; }
  bool Post(const JobRequest& request) override {
    // The worker gets its own copy of the request, and its reply comes back through the window.
    return TransferLine(*worker).PostJob(ReplyTarget(window), std::make_unique<JobRequest>(request));
  }
  void SetBlockSend(bool) override {}
  bool TransferRuns() const override { return worker->TransferRuns(); }
  void CutLongAnswer() override { worker->CutLongAnswer(); }
  bool ShowsMotion() const override { return false; }
  void CancelJobInFlight() override {}
  void SetReadUntilLf(bool, qsizetype) override {}
  void SetProgramWriteOpen(bool) override {}
  void BeginProgress(unsigned, int) override {}
  void EndProgress() override {}
  std::optional<QString> AskProgramName(const QString& proposed) override { return proposed; }
  std::optional<ViewSource> ActiveView(DataKind) override { return std::nullopt; }
  // Received data is only counted, so no time for building a document enters the result.
  void OpenReceived(DataKind, const QStringList&, const QString&) override { ++opened; }
  bool IsExecutionWaiting() const override { return false; }
  bool IsRunSend() const override { return false; }
  bool NotifyExecutionView(const QString&) override { return false; }
  void SetProgramName(const QString&) override {}
  std::optional<QStringList> PickNames(unsigned, int) override { return std::nullopt; }
  std::optional<WxpProgramSource> ActiveProgram(bool) override {
    // The name "Bench" must match the one the floor announces and the one looked up on the fake
    // controller after the send.
    return WxpProgramSource{QStringLiteral("Bench"), program, false};
  }
  std::optional<ApmFile> ActiveParameters() override { return std::nullopt; }
  std::optional<RegisterContent> ActiveRegisters(bool) override { return std::nullopt; }
  std::optional<QString> AskName(const QString& proposed, bool) override { return proposed; }
  void EndExecution() override {}
  int ParametersPerSet() const override { return 64; }
  void SetFirstRegister(int) override {}
};

struct WxpBench {
  FakeController fake{FakeFamily::Wxp};
  CComThread worker;
  WxpWindow window;
  Services services;
  std::atomic<bool> busy{false};
  // The same object fills all six interface references; busy is declared before it because it is
  // referred to here as well.
  EngineServices engineServices{services, services, services, services, services, services, busy};
  CWxp engine;
  NoDialogs dialogs;

  // The fake learns its WXP commands before its pseudo-terminal starts, and the services get their
  // pointers before the engine is attached. Controller type and checksum are set before the port
  // is opened. The loop then waits for OnPortOpened, with no engine set yet.
  WxpBench() {
    platform::setUserDialogs(&dialogs);
    testsupport::installWxpCommands(fake);
    services.worker = &worker;
    services.window = &window;
    const QString pty = fake.startPty();
    worker.start();
    worker.SetControllerType(CONTROLLER_WXP);
    worker.SetChecksum(true);
    worker.PostOpenPort(ReplyTarget(&window), pty, QStringLiteral("115200, n, 8, 1"));
    window.loop.exec();
    engine.Attach(&engineServices, &services);
  }
  ~WxpBench() {
    // Shut down while the window still exists: as members go in reverse order, the window would
    // otherwise be destroyed before the worker that replies to it.
    worker.Shutdown();
    platform::setUserDialogs(nullptr);
  }

  // The controller forgets the program, so that every run is announced
  // as new.
  void forgetPrograms() {
    // This runs inside the measured part of both program benchmarks, so its small cost falls on
    // the engine run and on the floor alike.
    fake.withDevice([](testsupport::FakeDevice& device) { device.programs.clear(); });
  }

  template <class Run>
  void measure(benchmark::State& state, const char* unit, double unitsPerRun, Run run) {
    qint64 ours = 0;
    for (auto _ : state) {
      const qint64 cpu0 = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
      const qint64 fake0 = fake.threadCpuNanoseconds();
      run();
      // Both clocks are read in the same order before and after the run, so the two spans match
      // closely. The sum covers all iterations.
      ours += (cpuNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) - (fake.threadCpuNanoseconds() - fake0);
      if (window.status == JOB_STATUS_LINK_ERROR) state.SkipWithError("link error");
    }
    const double runs = double(state.iterations());
    // The unit text is also the counter's name. The total over all runs is divided by wall time:
    // 10 runs of 100 000 characters in 2 s show 500 000 chars/s.
    state.counters[unit] = benchmark::Counter(runs * unitsPerRun, benchmark::Counter::kIsRate);
    // Nanoseconds per run turned into milliseconds: 45 000 000 ns over 3 runs give 15. The test
    // for zero runs avoids a division by zero.
    state.counters["ours ms"] = runs > 0 ? double(ours) / runs / 1e6 : 0.0;
  }

  void runEngine(const std::function<void()>& start) {
    window.engine = &engine;
    start();
    // If the start posted nothing, no reply would come to end the loop, so it is entered only with
    // a job in flight.
    if (engine.JobInFlight()) window.loop.exec();
  }

  void plainJob(const QStringList& commands) {
    // Without an engine the window ends the loop at the first reply, and the whole list is one job
    // with one reply. An engine run sets the pointer again itself.
    window.engine = nullptr;
    worker.PostJob(ReplyTarget(&window), std::make_unique<JobRequest>(QStringList{"FLOOR"} + commands));
    window.loop.exec();
  }
};

void BM_WxpProgramSend100k(benchmark::State& state) {
  WxpBench bench;
  bench.measure(state, "chars/s", bench.services.program.size(), [&] {
    // Must come before each send, or from the second run on the controller would already hold
    // "Bench".
    bench.forgetPrograms();
    bench.runEngine([&] { bench.engine.SendPrograms(true); });
  });
  // Checked after the timed loop, so it costs nothing in the figures. Since the programs are
  // cleared before each run, this looks at the last run only, and it compares lengths, not
  // contents.
  bench.fake.withDevice([&](testsupport::FakeDevice& device) {
    if (device.programs.value("Bench").size() != bench.services.program.size()) {
      state.SkipWithError("the program did not arrive whole");
    }
  });
}
BENCHMARK(BM_WxpProgramSend100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WxpProgramSend100kFloor(benchmark::State& state) {
  WxpBench bench;
  const QString& program = bench.services.program;
  // The announcement carries the full length, 100 000, and must stand ahead of the blocks; "IFR"
  // and "IFL" enclose the whole. The list is built once, outside the timed part, whereas the
  // engine prepares its commands within each run.
  const QStringList commands = QStringList{"IFR", ProgramAnnouncement(QStringLiteral("Bench"), program.size())} +
                               CutProgramBlocks(program) + QStringList{"IFL"};
  bench.measure(state, "chars/s", program.size(), [&] {
    bench.forgetPrograms();
    bench.plainJob(commands);
  });
}
BENCHMARK(BM_WxpProgramSend100kFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WxpRegisterReceive(benchmark::State& state) {
  WxpBench bench;
  // The 1000 is the number of registers one run counts for; the floor uses the same figure, so the
  // two rates compare directly.
  bench.measure(state, "registers/s", 1000, [&] { bench.runEngine([&] { bench.engine.ReceiveRegisters(); }); });
}
BENCHMARK(BM_WxpRegisterReceive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WxpRegisterReceiveFloor(benchmark::State& state) {
  WxpBench bench;
  const QStringList commands = WxpRegisterReadCommands(false);
  bench.measure(state, "registers/s", 1000, [&] { bench.plainJob(commands); });
}
BENCHMARK(BM_WxpRegisterReceiveFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
