// Firmware work:
// - building the 1 MB WXP image from its Intel HEX file, CRC included, beside
//   its floor: QByteArray::fromHex over the same file's text (the hex
//   decoding alone, no records, no checks, no CRC);
// - the WXP block chain through the engine, the real worker thread and the
//   fake controller on a pseudo-terminal, beside its floor: the same block
//   commands posted as one plain job to the same worker.
//
// Counters: bytes or blocks per second, and "ours ns/block": CPU time of our
// own threads per block (process CPU time minus the fake controller's).

#include "BenchSupport.h"
#include "link/ComThread.h"
#include "link/JobReplyReceiver.h"
#include "support/FakeController.h"
#include "transfer/Firmware.h"
#include "transfer/FirmwareSession.h"
#include "transfer/HexFiles.h"
#include "transfer/Wxp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using transferbench::processCpuNs;
using transferbench::SilentDialogs;

using namespace comlink;
using namespace transfer;

QByteArray megabyteFile() {
  QByteArray code(0x100000, Qt::Uninitialized);
  for (qsizetype k = 0; k < code.size(); ++k) code[k] = static_cast<char>(k * 131 + (k >> 9));
  // The start word's place is left to the file's own word.
  return transfertest::wxpFileOf(0x10000, {{0, code.left(0x7CFF8)}, {0x7D000, code.mid(0x7D000, 0x83000)}});
}

void BM_BuildWxpImage1MB(benchmark::State& state) {
  const QByteArray file = megabyteFile();
  for (auto _ : state) {
    const firmware::WxpImage image = firmware::BuildWxpImage(file);
    if (!image.ok()) state.SkipWithError("refused");
    benchmark::DoNotOptimize(image.image.constData());
  }
  state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_BuildWxpImage1MB)->Unit(benchmark::kMillisecond);

void BM_BuildWxpImage1MBFloor(benchmark::State& state) {
  const QByteArray file = megabyteFile();
  for (auto _ : state) {
    const QByteArray bytes = QByteArray::fromHex(file);
    benchmark::DoNotOptimize(bytes.constData());
  }
  state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_BuildWxpImage1MBFloor)->Unit(benchmark::kMillisecond);

// The firmware dialog's part: the replies go to the engine, the controls
// nowhere; the chain ends at the restart wait.
class ChainWindow : public QObject, public JobReplyReceiver, public FirmwareDialogSink {
 public:
  CWxp* engine = nullptr;
  QEventLoop loop;
  unsigned char status = 0;
  bool stuck = false;
  // Waits for the chain's end; a run that hangs is reported, not waited for.
  void run() {
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [this] {
      stuck = true;
      loop.quit();
    });
    deadline.start(60000);
    loop.exec();
  }
  void OnJobReply(unsigned char s, const JobReply& reply) override {
    status = s;
    if (engine) engine->OnFirmwareReply(reply, s);
    else loop.quit();
  }
  void OnDelayDone(unsigned) override { loop.quit(); }
  void OnPortOpened(bool) override { loop.quit(); }
  void StepProgress() override {}
  void SetProgressPos(int) override {}
  void SetProgressRange(int, int) override {}
  void SetProgressStep(int) override {}
  void ShowProgress(bool) override {}
  void SetControlText(int, const QString&) override {}
  void SetMark(int, FirmwareMark) override {}
  void EnableControl(int, bool) override {}
};

class WorkerLink final : public FirmwareLink {
 public:
  WorkerLink(CComThread& worker, ChainWindow& window) : m_worker(worker), m_target(&window) {}
  bool IsLinkUsable() const override { return true; }
  QByteArray Address() const override { return {}; }
  void PostJob(const JobRequest& r) override { m_worker.PostJob(m_target, std::make_unique<JobRequest>(r)); }
  void PostLongJob(const JobRequest& r) override { m_worker.PostLongJob(m_target, std::make_unique<JobRequest>(r)); }
  void PostDelay(unsigned) override { m_worker.PostDelay(m_target, 0); }
  void PostQtvFirmware(std::unique_ptr<QtvFirmwareRecord>) override {}
  void PostEraseIndexer(unsigned) override {}
  void SetTimeoutMs(unsigned) override {}
  void SetAddress(const QByteArray&) override {}
  void SetEventChar(char) override {}

 private:
  CComThread& m_worker;
  ReplyTarget m_target;
};

constexpr int kBlocks = 256;

struct ChainBench {
  testsupport::FakeController fake{testsupport::FakeFamily::Wxp};
  CComThread worker;
  ChainWindow window;
  WorkerLink link{worker, window};
  std::atomic<bool> busy{false};
  FirmwareSession session{link, window, &busy};
  CWxp wxp;
  SilentDialogs dialogs;
  QByteArray file;
  QStringList commands;

  ChainBench() {
    platform::setUserDialogs(&dialogs);
    testsupport::installFirmwareCommands(fake, testsupport::FakeFamily::Wxp);
    const QString pty = fake.startPty();
    worker.start();
    worker.SetControllerType(CONTROLLER_WXP);
    worker.PostOpenPort(ReplyTarget(&window), pty, QStringLiteral("115200, n, 8, 1"));
    window.loop.exec();
    file = transfertest::wxpFileOf(0x10000, {{0x10000, QByteArray(kBlocks * 256, '\x5A')}});
    const firmware::WxpImage image = firmware::BuildWxpImage(file);
    for (quint32 offset = 0x10000; offset < 0x10000 + kBlocks * 256; offset += 256)
      commands << firmware::WxpBlockCommand(image.image, offset);
    // The block of the start word and the CRC, and the reset, as the chain sends them.
    commands << firmware::WxpBlockCommand(image.image, 0x7CF00) << QStringLiteral("CR");
  }
  ~ChainBench() {
    worker.Shutdown();
    platform::setUserDialogs(nullptr);
  }

  template <class Run>
  void measure(benchmark::State& state, Run run) {
    qint64 ours = 0;
    for (auto _ : state) {
      const qint64 cpu0 = processCpuNs();
      const qint64 fake0 = fake.threadCpuNanoseconds();
      run();
      ours += (processCpuNs() - cpu0) - (fake.threadCpuNanoseconds() - fake0);
      if (window.status == JOB_STATUS_LINK_ERROR) state.SkipWithError("link error");
      if (window.stuck) {
        state.SkipWithError("no reply within 60 s");
        break;
      }
    }
    const double blocks = double(state.iterations()) * (kBlocks + 2);  // transactions
    state.counters["blocks/s"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate);
    state.counters["ours ns/block"] = blocks > 0 ? double(ours) / blocks : 0.0;
  }
};

ChainBench& chainBench() {
  static ChainBench bench;
  return bench;
}

void BM_WxpBlockChain(benchmark::State& state) {
  ChainBench& b = chainBench();
  b.measure(state, [&] {
    b.window.engine = &b.wxp;
    b.session.Begin();
    b.wxp.LoadFirmware(b.file, b.session);
    b.window.run();  // until the restart wait
    b.session.End();
  });
}
BENCHMARK(BM_WxpBlockChain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WxpBlockChainFloor(benchmark::State& state) {
  ChainBench& b = chainBench();
  b.measure(state, [&] {
    b.window.engine = nullptr;
    b.worker.PostJob(ReplyTarget(&b.window),
                     std::make_unique<JobRequest>(QStringList{QStringLiteral("PLAIN")} + b.commands));
    b.window.run();
  });
}
BENCHMARK(BM_WxpBlockChainFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
