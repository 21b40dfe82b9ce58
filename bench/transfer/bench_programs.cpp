// A 2000-line program sent and received through the QTV and ZRB/YKD
// engines, the real worker thread and the fake controller's program store on
// a pseudo-terminal. Beside each, its floor: the same wire traffic as one
// plain job to the same worker, without the engine (QTV receive: the same
// "J" reads).
//
// Counters: "chars/s" program characters per second; "ours ms/run" CPU time
// of our own threads (UI thread with the engine, worker) per transfer:
// process CPU time minus the fake controller's thread CPU time.

#include "link/ComThread.h"
#include "link/TransferLine.h"
#include "platform/UserDialogs.h"
#include "support/FakeController.h"
#include "transfer/ProgramBlocks.h"
#include "transfer/Qtv.h"
#include "transfer/Zrb.h"

#include <QEventLoop>
#include <QObject>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace comlink;
using namespace transfer;
using testsupport::FakeController;
using testsupport::FakeFamily;

// The receive benchmarks compare the received line count with this number, and the floors derive
// their commands from it, so a change here carries through to both.
constexpr int kLines = 2000;

// Covers all threads of the process, the fake controller's included, so a difference of two
// readings still has to be reduced by the fake's own share.
qint64 cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Rows differ in content and length: the first is "MA1 X7 Y3", the last "MA2000 X14000 Y6000".
QStringList programRows() {
  QStringList rows;
  for (int k = 1; k <= kLines; ++k) rows << QStringLiteral("MA%1 X%2 Y%3").arg(k).arg(k * 7).arg(k * 3);
  return rows;
}

// Everything the engines reach, answered at once; replies go to the
// family's engine as the main frame passes them.
class ProgramRig final : public QObject, public JobReplyReceiver, public JobPoster, public StatusDisplay,
                         public SourceLookup, public HandOver, public ExecutionNotice, public ProgramPicker,
                         public platform::UserDialogs {
 public:
  // The order matters: the fake gets its commands before its pseudo-terminal starts, and the
  // worker runs and knows its controller type before it is asked to open the port.
  explicit ProgramRig(FakeFamily family) : m_family(family), fake(family) {
    platform::setUserDialogs(this);
    installTransferCommands(fake);
    installProgramCommands(fake, family);
    const QString pty = fake.startPty();
    worker.start();
    worker.SetControllerType(family == FakeFamily::Qtv ? CONTROLLER_QTV : CONTROLLER_ZRB_YKD);
    worker.PostOpenPort(ReplyTarget(this), pty, QStringLiteral("115200, n, 8, 1"));
    // Blocks until OnPortOpened quits the loop, so no run can post a job before the open has been
    // answered.
    loop.exec();
    qtv.m_family.Attach(&services);
    zrb.m_family.Attach(&services);
  }
  // The worker stops while the fake, the loop and the engines still exist, since members are
  // destroyed only after this body. The dialogs pointer is global and would otherwise keep
  // pointing to a destroyed rig between two benchmarks.
  ~ProgramRig() override {
    worker.Shutdown();
    platform::setUserDialogs(nullptr);
  }

  // ---- reply routing
  void OnPortOpened(bool) override { loop.quit(); }
  // In a plain run the first reply ends the loop. In an engine run the reply goes to the engine,
  // which can answer it by posting its next job through Post.
  void OnJobReply(unsigned char status, const JobReply& reply) override {
    lastStatus = status;
    if (!engineRuns) {
      loop.quit();
      return;
    }
    if (m_family == FakeFamily::Qtv) qtv.OnJobResult(reply, status);
    else zrb.OnJobResult(reply, status);
    // Asked only after the engine has handled the reply: a follow-up job is then already in flight
    // and keeps the loop running. The engine of the other family is never started, so it does not
    // hold the loop open.
    if (!qtv.m_family.JobInFlight() && !zrb.m_family.JobInFlight()) loop.quit();
  }

  // ---- services
  bool IsLinkUsable() const override { return true; }
  bool LastTransactionTimedOut() const override { return false; }
  // The request is copied because the worker takes ownership of its job, while the engine keeps
  // its own.
  bool Post(const JobRequest& request) override {
    return TransferLine(worker).PostJob(ReplyTarget(this), std::make_unique<JobRequest>(request));
  }
  void SetBlockSend(bool on) override { TransferLine(worker).SetBlockSend(on); }
  bool TransferRuns() const override { return worker.TransferRuns(); }
  void CutLongAnswer() override { worker.CutLongAnswer(); }
  bool ShowsMotion() const override { return false; }
  void CancelJobInFlight() override { worker.CancelTransferRequests(); }
  void SetReadUntilLf(bool on, qsizetype bytes) override { TransferLine(worker).SetReadUntilLf(on, bytes); }
  void SetProgramWriteOpen(bool open) override { worker.SetProgramWriteOpen(open); }
  void BeginProgress(unsigned, int) override {}
  void EndProgress() override {}
  // The name is the one storeProgram, PickNames and the floors' commands use; they have to agree
  // for engine and floor to move the same program.
  std::optional<ViewSource> ActiveView(DataKind) override { return ViewSource{rows, 0, QStringLiteral("BENCH")}; }
  // Keeps just the count, overwritten by each transfer, so the check after measure() sees the last
  // one.
  void OpenReceived(DataKind, const QStringList& lines, const QString&) override { receivedLines = lines.size(); }
  bool IsExecutionWaiting() const override { return false; }
  bool IsRunSend() const override { return false; }
  bool NotifyExecutionView(const QString&) override { return false; }
  void EndExecution() override {}
  void SetProgramName(const QString&) override {}
  std::optional<QStringList> PickNames(unsigned, int) override { return QStringList{QStringLiteral("BENCH")}; }
  std::optional<QString> AskProgramName(const QString& proposed) override { return proposed; }
  int messageBox(QWidget*, const QString&, const QString&, unsigned) override { return platform::IDOK; }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

  // ---- runs
  void viaEngine(void (*operation)(ProgramRig&)) {
    // Set before the operation starts, so that its first reply is already routed to the engine.
    // The operation must leave a job in flight, because only a reply ends the loop below.
    engineRuns = true;
    operation(*this);
    loop.exec();
  }
  // Returns at the job's reply, so two calls in a row run strictly one after the other.
  void plainJob(const QStringList& commands) {
    engineRuns = false;
    worker.PostJob(ReplyTarget(this), std::make_unique<JobRequest>(QStringList{QStringLiteral("FLOOR")} + commands));
    loop.exec();
  }
  void clearStore() { fake.withDevice([](testsupport::FakeDevice& d) { d.programs.clear(); }); }
  // Fills the store with the text form of the family. For ZRB/YKD that is the send text without
  // its first ten characters and its last one. The assignment replaces the whole store, leaving
  // BENCH as its sole program.
  void storeProgram() {
    const QByteArray text = m_family == FakeFamily::Qtv ? QtvTextOfRows(rows).toLatin1()
                                                          : ZrbSendText(QString(), rows).mid(10).chopped(1).toLatin1();
    fake.withDevice([&](testsupport::FakeDevice& d) { d.programs = {{"BENCH", text}}; });
  }

  // Runs one transfer per iteration and sums our CPU time: if the process used 9 ms during a run
  // and the fake's thread 4 ms of them, 5 ms are ours. The characters are those of a single run.
  template <class Run>
  void measure(benchmark::State& state, qint64 characters, Run run) {
    qint64 ours = 0;
    for (auto _ : state) {
      const qint64 cpu0 = cpuNow();
      const qint64 fake0 = fake.threadCpuNanoseconds();
      run();
      ours += (cpuNow() - cpu0) - (fake.threadCpuNanoseconds() - fake0);
      if (lastStatus == JOB_STATUS_LINK_ERROR) state.SkipWithError("link error");
    }
    state.counters["chars/s"] =
        benchmark::Counter(double(state.iterations()) * double(characters), benchmark::Counter::kIsRate);
    // Nanoseconds to milliseconds per run: 5,000,000 ns over 2 iterations give 2.5. Without
    // iterations the figure is 0 instead of a division by zero.
    state.counters["ours ms/run"] = state.iterations() ? double(ours) / 1e6 / double(state.iterations()) : 0.0;
  }

  FakeFamily m_family;
  FakeController fake;
  CComThread worker;
  QEventLoop loop;
  std::atomic<bool> busy{false};
  // The rig itself stands for all six services. Declared after busy, which it is given, and before
  // the engines, which receive its address in the constructor, so it outlives them.
  EngineServices services{*this, *this, *this, *this, *this, *this, busy};
  CQtv qtv;
  CZrb zrb;
  QStringList rows = programRows();
  bool engineRuns = false;
  unsigned char lastStatus = 0;
  qsizetype receivedLines = 0;
};

// Measures the text as the engine's own helper builds it, not the bare rows.
qint64 qtvCharacters(const ProgramRig& rig) { return QtvTextOfRows(rig.rows).size(); }
// Each row counts with the full line width, however short it is.
qint64 zrbCharacters(const ProgramRig& rig) { return qint64(rig.rows.size()) * kZrbLineWidth; }

void BM_QtvProgramSend2000(benchmark::State& state) {
  ProgramRig rig(FakeFamily::Qtv);
  rig.measure(state, qtvCharacters(rig), [&] {
    rig.clearStore();
    // The lambda captures nothing, as viaEngine takes a plain function pointer; the rig comes in
    // as its argument.
    rig.viaEngine([](ProgramRig& r) { r.qtv.SendPrograms(); });
  });
}
// Wall-clock time, since this thread largely waits in the loop while the worker and the fake carry
// the transfer; chars/s is based on the same time.
BENCHMARK(BM_QtvProgramSend2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtvProgramSend2000Floor(benchmark::State& state) {
  ProgramRig rig(FakeFamily::Qtv);
  // The blocks are cut once, before measuring, so the floor pays for the traffic but not for
  // preparing it.
  const QtvQueuedProgram program = QtvQueueEntry(QtvTextOfRows(rig.rows), QStringLiteral("BENCH"));
  QStringList commands{QStringLiteral("IFR"), QStringLiteral("QPBENCH S%1").arg(program.text.size())};
  for (int k = 0; k < program.blocks; ++k) commands << QtvBlock(program, k);
  commands << QStringLiteral("IFL");
  rig.measure(state, qtvCharacters(rig), [&] {
    rig.clearStore();
    rig.plainJob(commands);
  });
}
BENCHMARK(BM_QtvProgramSend2000Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtvProgramReceive2000(benchmark::State& state) {
  ProgramRig rig(FakeFamily::Qtv);
  // Stored once for all iterations, as receiving does not clear the store.
  rig.storeProgram();
  rig.measure(state, qtvCharacters(rig), [&] { rig.viaEngine([](ProgramRig& r) { r.qtv.ReceivePrograms(); }); });
  if (rig.receivedLines != kLines) state.SkipWithError("program incomplete");
}
BENCHMARK(BM_QtvProgramReceive2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtvProgramReceive2000Floor(benchmark::State& state) {
  ProgramRig rig(FakeFamily::Qtv);
  rig.storeProgram();
  QStringList commands{QStringLiteral("QPE"), QStringLiteral("QPBENCH R")};
  // 2002 reads, two more than there are rows.
  for (int k = 0; k < kLines + 2; ++k) commands << QStringLiteral("J");
  rig.measure(state, qtvCharacters(rig), [&] { rig.plainJob(commands); });
}
BENCHMARK(BM_QtvProgramReceive2000Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZrbProgramSend2000(benchmark::State& state) {
  ProgramRig rig(FakeFamily::ZrbYkd);
  rig.measure(state, zrbCharacters(rig), [&] {
    rig.clearStore();
    rig.viaEngine([](ProgramRig& r) { r.zrb.SendPrograms(); });
  });
}
BENCHMARK(BM_ZrbProgramSend2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZrbProgramSend2000Floor(benchmark::State& state) {
  ProgramRig rig(FakeFamily::ZrbYkd);
  const QString text = ZrbSendText(QStringLiteral("BENCH"), rig.rows);
  rig.measure(state, zrbCharacters(rig), [&] {
    rig.clearStore();
    // The size announced here is the number of lines, 2000, where the QTV floor announces
    // characters.
    rig.plainJob({QStringLiteral("IFR"), QStringLiteral("QPBENCH S%1").arg(kLines)});
    // Block send is on for the text job alone: the announcing job has been answered before, and it
    // is off again before the next iteration's commands.
    rig.worker.SetBlockSend(true);
    rig.plainJob({text});
    rig.worker.SetBlockSend(false);
  });
}
BENCHMARK(BM_ZrbProgramSend2000Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZrbProgramReceive2000(benchmark::State& state) {
  ProgramRig rig(FakeFamily::ZrbYkd);
  rig.storeProgram();
  rig.measure(state, zrbCharacters(rig), [&] { rig.viaEngine([](ProgramRig& r) { r.zrb.ReceivePrograms(); }); });
  if (rig.receivedLines != kLines) state.SkipWithError("program incomplete");
}
BENCHMARK(BM_ZrbProgramReceive2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZrbProgramReceive2000Floor(benchmark::State& state) {
  ProgramRig rig(FakeFamily::ZrbYkd);
  rig.storeProgram();
  rig.measure(state, zrbCharacters(rig), [&] {
    rig.plainJob({QStringLiteral("QPE"), QStringLiteral("QPBENCH R")});
    // Set between the jobs, so that it is in place for the single "J" that fetches the program,
    // where the QTV floor needs one read after another.
    rig.worker.SetReadUntilLf(true);
    rig.plainJob({QStringLiteral("J")});
  });
}
BENCHMARK(BM_ZrbProgramReceive2000Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
