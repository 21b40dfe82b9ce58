// Device panels: how long a jog release takes to reach the controller as
// the stop's bytes while a poll is on the wire (floor: the same stop posted
// on an idle worker), and the user-interface time of one status-page poll
// (floor: decoding the reply alone).

#include "link/ComThread.h"
#include "panels/AnswerDecoders.h"
#include "panels/WxpFahr.h"
#include "support/FakeController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

using namespace comlink;
using testsupport::FakeController;
using testsupport::FakeFamily;

class Waiter : public QObject, public JobReplyReceiver {
 public:
  QEventLoop loop;
  void OnPortOpened(bool) override { loop.quit(); }
  void OnJobReply(unsigned char, const JobReply&) override {}
};

// The fake controller, the worker on its pseudo-terminal and an axis-module
// panel of module 1 with two axes whose pages are built.
struct Rig {
  FakeController fake{FakeFamily::Wxp};
  CComThread worker;
  Waiter waiter;
  panels::WorkerPoster poster{&worker};
  std::unique_ptr<panels::CWxpFahrMain> view;

  Rig() {
    testsupport::installPanelCommands(fake);
    fake.withDevice([](testsupport::FakeDevice& d) {
      d.moduleAxes = {2};
      d.stageTypes[1] = "00II";
      d.motorTypes[1] = "00KK";
      d.parameters["1.1P3"] = "500";
    });
    const QString pty = fake.startPty();
    worker.start();
    worker.SetControllerType(CONTROLLER_WXP);
    worker.PostOpenPort(ReplyTarget(&waiter), pty, QStringLiteral("115200, n, 8, 1"));
    waiter.loop.exec();
    view = std::make_unique<panels::CWxpFahrMain>(poster);
    view->OnInitialUpdate();
    while (!view->JogPage()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  ~Rig() {
    view.reset();
    worker.Shutdown();
  }
  // Waits, handling replies, until the fake has received the command.
  void waitForCommand(const QByteArray& command, qsizetype from) {
    qsizetype seen = -1;
    for (;;) {
      const qsizetype count = fake.frameCount();
      if (count != seen) {
        seen = count;
        if (fake.commands().indexOf(command, from) >= 0) return;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
  }
};

std::unique_ptr<Rig> g_rig;  // ends before the application object

Rig& rig() {
  if (!g_rig) g_rig = std::make_unique<Rig>();
  return *g_rig;
}

const QStringList kPoll = {"1.1P20R", "1.1P21R", "1.2P20R", "1.2P21R"};

void BM_JogReleaseToStopWhilePolling(benchmark::State& state) {
  Rig& r = rig();
  panels::CWxpFahrFahr* page = r.view->JogPage();
  QWidget* plus = page->findChild<QWidget*>(QStringLiteral("1447"));
  for (auto _ : state) {
    state.PauseTiming();
    // The last stop's run check is over and the jog buttons are enabled again.
    while (page->IsRunning() || !plus->isEnabled()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(plus, &press);
    r.fake.clearRecords();
    r.waitForCommand("1.1L+", 0);
    r.fake.clearRecords();
    const qsizetype from = 0;
    // A poll goes on the wire just before the release.
    r.worker.PostJob(ReplyTarget(&r.waiter), panels::MakeRequest("POLL", kPoll));
    state.ResumeTiming();
    page->EndJog();
    r.waitForCommand("1.1S", from);
  }
}
BENCHMARK(BM_JogReleaseToStopWhilePolling)->Iterations(20)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StopOnAnIdleWorker(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) {
    state.PauseTiming();
    r.fake.clearRecords();
    state.ResumeTiming();
    const qsizetype from = 0;
    r.worker.PostJob(ReplyTarget(&r.waiter), panels::MakeRequest("WXP_FAHR_BTN_FREE", {"1.1S"}));
    r.waitForCommand("1.1S", from);
  }
}
BENCHMARK(BM_StopOnAnIdleWorker)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

QStringList statusReply(bool lit) {
  QStringList reply{"WXP_STATUS_DATA"};
  for (int axis = 1; axis <= 2; ++axis) reply << (lit ? "2147483649" : "0") << "455" << "-50";
  return reply;
}

// The page's own work for one reply: decode, lamps, bars and texts. Every
// second reply changes every lit lamp (the worst case).
void BM_StatusPagePollUi(benchmark::State& state) {
  Rig& r = rig();
  panels::CWxpFahrStatus* page = r.view->StatusPage();
  const QStringList replies[] = {statusReply(true), statusReply(false)};
  int i = 0;
  for (auto _ : state) {
    page->ShowStatusData(replies[i++ % 2]);
    QCoreApplication::sendPostedEvents();
  }
}
BENCHMARK(BM_StatusPagePollUi)->Unit(benchmark::kMicrosecond);

void BM_StatusReplyDecodeOnly(benchmark::State& state) {
  const QList<panels::StatusAxisPlan> plan = panels::StatusPlan(2, "00II", "00KK");
  const QStringList replies[] = {statusReply(true), statusReply(false)};
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(panels::DecodeStatusData(plan, replies[i++ % 2]));
}
BENCHMARK(BM_StatusReplyDecodeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  g_rig.reset();
  benchmark::Shutdown();
  return 0;
}
