// A stop not confirmed, what it costs the line and how soon it goes again,
// through the real worker against the fake controller on a
// pseudo-terminal:
//   - BM_PollsBesideASilentAddress/<time-out ms>: polls at address 1 at a
//     panel's pace (one every 100 ms, the next once the last is answered)
//     for a span, alone and then beside address 2 whose controller is
//     silent and whose stop is not confirmed. Counters: polls per 10 s
//     alone and beside, and their ratio (the share the address in use
//     keeps), and the tries at address 2 in the span.
//   - BM_StopAfterTheLineAnswers/<time-out ms>: the controller at the
//     address in use is silent, its stop not confirmed; it answers again
//     at several moments into a try. Counters: the longest and the mean
//     time from its answering again to the stop on the wire.
//   - BM_StopsAfterARoundOfSeveral/<time-out ms>/<stops>: the same after a
//     round of several stops (`1S`, `2S`; the Operation panel's `1S`..`8S`)
//     on the silent line, answering again at moments after the round's
//     reply and into a later try. Counters: the longest and the mean time
//     from its answering again to the first of the stops on the wire.

#include "link/ComThread.h"
#include "platform/UserDialogs.h"
#include "support/FakeController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

using namespace comlink;
using testsupport::FakeAnswer;
using testsupport::FakeController;
using testsupport::FakeDevice;
using testsupport::FakeFamily;
using testsupport::FakeFault;

constexpr qint64 kPollPaceMs = 100;

class StopWaiter : public QObject, public JobReplyReceiver {
 public:
  QEventLoop loop;
  unsigned char status = 0;
  int replies = 0;
  void OnJobReply(unsigned char s, const JobReply&) override {
    status = s;
    ++replies;
    loop.quit();
  }
  void OnPortOpened(bool) override { loop.quit(); }
};

// Runs the event loop for this long (replies and worker texts are handled).
void spin(qint64 ms) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(ms, 0)), &loop, &QEventLoop::quit);
  loop.exec();
}

// The worker's texts (a stop not confirmed, a command held back) are
// answered without a window: the benchmark has none.
class QuietDialogs final : public platform::UserDialogs {
 public:
  QuietDialogs() { platform::setUserDialogs(this); }
  ~QuietDialogs() override { platform::setUserDialogs(nullptr); }
  QuietDialogs(const QuietDialogs&) = delete;
  QuietDialogs& operator=(const QuietDialogs&) = delete;
  int messageBox(QWidget*, const QString&, const QString&, unsigned) override { return platform::IDOK; }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

struct Bus {
  QuietDialogs dialogs;
  FakeController fake{FakeFamily::Qtv};
  CComThread worker;
  StopWaiter waiter;
  QElapsedTimer clock;
  std::mutex mutex;
  QList<std::pair<QByteArray, qint64>> frames;

  explicit Bus(unsigned timeoutMs) {
    const QString pty = fake.startPty();
    fake.setAddress("1");
    const auto ack = [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
      return FakeAnswer{testsupport::kFakeAck, {}};
    };
    fake.addCommand("[0-9]S", ack);
    fake.addCommand("1P20R", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
      return FakeAnswer{testsupport::kFakeAck, "12345"};
    });
    clock.start();
    fake.watchFrames([this](const QByteArray& address, const QByteArray& command, FakeDevice&) {
      std::lock_guard lock(mutex);
      frames.append({address + ':' + command, clock.elapsed()});
    });
    worker.start();
    worker.SetControllerType(CONTROLLER_QTV);
    worker.SetAddress("1");
    worker.PostOpenPort(ReplyTarget(&waiter), pty, QStringLiteral("115200, n, 8, 1"));
    waiter.loop.exec();
    worker.SetTimeoutMs(timeoutMs);
  }
  ~Bus() { worker.Shutdown(); }

  QList<qint64> timesOf(const QByteArray& frame) {
    std::lock_guard lock(mutex);
    QList<qint64> times;
    for (const auto& [sent, at] : frames)
      if (sent == frame) times << at;
    return times;
  }
  unsigned char run(std::unique_ptr<JobRequest> request, bool stop = false) {
    const int before = waiter.replies;
    if (stop) worker.PostStopJob(ReplyTarget(&waiter), std::move(request));
    else worker.PostJob(ReplyTarget(&waiter), std::move(request));
    while (waiter.replies == before) waiter.loop.exec();
    return waiter.status;
  }
  // Polls address 1 at a panel's pace for spanMs; the answered ones.
  int poll(qint64 spanMs) {
    int answered = 0;
    const qint64 end = clock.elapsed() + spanMs;
    while (clock.elapsed() < end) {
      const qint64 posted = clock.elapsed();
      if (run(MakeJobRequest("POLL", {"1P20R"})) == JOB_STATUS_ACK) ++answered;
      spin(posted + kPollPaceMs - clock.elapsed());
    }
    return answered;
  }
};

void BM_PollsBesideASilentAddress(benchmark::State& state) {
  const auto timeoutMs = static_cast<unsigned>(state.range(0));
  // Long enough for a few tries at address 2 at their widest spacing.
  const qint64 spanMs = timeoutMs >= 5000 ? 150000 : 40000;
  for (auto _ : state) {
    Bus bus(timeoutMs);
    const int alone = bus.poll(spanMs / 3);
    bus.worker.SetAddress("2");
    bus.run(MakeJobRequest("STOP", {"1S"}), true);
    bus.worker.SetAddress("1");
    const qsizetype triedBefore = bus.timesOf("2:1S").size();
    const int beside = bus.poll(spanMs);
    const double paceAlone = double(alone) * 10000.0 / double(spanMs / 3);
    const double paceBeside = double(beside) * 10000.0 / double(spanMs);
    state.counters["polls_per_10s_alone"] = paceAlone;
    state.counters["polls_per_10s_beside"] = paceBeside;
    state.counters["kept"] = paceAlone > 0 ? paceBeside / paceAlone : 0;
    state.counters["tries_at_2"] = double(bus.timesOf("2:1S").size() - triedBefore);
    std::printf("time-out %u ms: %.1f polls per 10 s alone, %.1f beside the silent address (%.0f %%), %lld tries there in %lld s\n",
                timeoutMs, paceAlone, paceBeside, paceAlone > 0 ? 100.0 * paceBeside / paceAlone : 0.0,
                static_cast<long long>(bus.timesOf("2:1S").size() - triedBefore), static_cast<long long>(spanMs / 1000));
  }
}
BENCHMARK(BM_PollsBesideASilentAddress)->Arg(5000)->Arg(1000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_StopAfterTheLineAnswers(benchmark::State& state) {
  const auto timeoutMs = static_cast<unsigned>(state.range(0));
  const int moments[] = {50, 250, 500, 750, 950};
  for (auto _ : state) {
    qint64 longest = 0;
    qint64 sum = 0;
    for (const int into : moments) {
      Bus bus(1000);
      bus.fake.setStandingFault({FakeFault::NoAnswer});
      bus.run(MakeJobRequest("STOP", {"1S"}), true);
      bus.worker.SetTimeoutMs(timeoutMs);
      while (bus.timesOf("1:1S").size() < 3) spin(10);
      const qint64 tryAt = bus.timesOf("1:1S").last();
      spin(tryAt + into - bus.clock.elapsed());
      const qint64 answersAt = bus.clock.elapsed();
      bus.fake.setStandingFault({});
      qint64 goneAt = -1;
      while (goneAt < 0 && bus.clock.elapsed() < answersAt + 30000) {
        spin(10);
        for (const qint64 at : bus.timesOf("1:1S"))
          if (at >= answersAt) {
            goneAt = at;
            break;
          }
      }
      const qint64 took = goneAt < 0 ? 30000 : goneAt - answersAt;
      std::printf("time-out %u ms: answering again %d ms into a try, the stop went %lld ms later\n", timeoutMs, into,
                  static_cast<long long>(took));
      longest = std::max(longest, took);
      sum += took;
    }
    state.counters["longest_ms"] = double(longest);
    state.counters["mean_ms"] = double(sum) / double(std::size(moments));
  }
}
BENCHMARK(BM_StopAfterTheLineAnswers)->Arg(5000)->Arg(1000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_StopsAfterARoundOfSeveral(benchmark::State& state) {
  const auto timeoutMs = static_cast<unsigned>(state.range(0));
  const auto count = static_cast<int>(state.range(1));
  QStringList stops;
  for (int axis = 1; axis <= count; ++axis) stops << QStringLiteral("%1S").arg(axis);
  // Moments after the round's reply (positive), and into a later try
  // (negative: that many ms after the fifth stop frame since the round).
  const int moments[] = {100, 700, -500};
  for (auto _ : state) {
    qint64 longest = 0;
    qint64 sum = 0;
    for (const int moment : moments) {
      Bus bus(timeoutMs);
      bus.fake.setStandingFault({FakeFault::NoAnswer});
      bus.run(std::make_unique<JobRequest>(QStringList{"STOP"} + stops), true);
      const qint64 roundEnd = bus.clock.elapsed();
      const auto stopFrames = [&bus, &stops](qint64 from) {
        QList<qint64> times;
        for (const QString& stop : stops)
          for (const qint64 at : bus.timesOf("1:" + stop.toLatin1()))
            if (at >= from) times << at;
        std::sort(times.begin(), times.end());
        return times;
      };
      qint64 answerAt = roundEnd + moment;
      if (moment < 0) {
        while (stopFrames(roundEnd).size() < 5 && bus.clock.elapsed() < roundEnd + 60000) spin(10);
        answerAt = stopFrames(roundEnd).value(4, roundEnd) - moment;
      }
      spin(answerAt - bus.clock.elapsed());
      const qint64 answersAt = bus.clock.elapsed();
      bus.fake.setStandingFault({});
      while (stopFrames(answersAt).isEmpty() && bus.clock.elapsed() < answersAt + 30000) spin(10);
      const QList<qint64> after = stopFrames(answersAt);
      const qint64 took = after.isEmpty() ? 30000 : after.first() - answersAt;
      if (moment >= 0)
        std::printf("time-out %u ms, %d stops: answering again %d ms after the round, the first stop went %lld ms later\n",
                    timeoutMs, count, moment, static_cast<long long>(took));
      else
        std::printf("time-out %u ms, %d stops: answering again %d ms into a later try, the first stop went %lld ms later\n",
                    timeoutMs, count, -moment, static_cast<long long>(took));
      longest = std::max(longest, took);
      sum += took;
    }
    state.counters["longest_ms"] = double(longest);
    state.counters["mean_ms"] = double(sum) / double(std::size(moments));
  }
}
BENCHMARK(BM_StopsAfterARoundOfSeveral)
    ->Args({5000, 2})
    ->Args({5000, 8})
    ->Args({1000, 2})
    ->Args({1000, 8})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
