// Start-up as a user meets it: the program started with fresh settings until
// it has shown its main window and gone idle, beside a bare Qt program of a
// main window with an MDI area and menus (bare_main_window.cpp, a program
// of its own linked to Qt Widgets alone), started the same way. Both run as
// child processes under the offscreen platform; the figure is the child's
// processor time (user and system, all threads) until it went idle.
//
// "Idle" is the first 150 ms in which the child used less than 1 ms of
// processor time; the child is then ended. The two programs start in turns
// (see startPair).

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto kQuietWindow = std::chrono::milliseconds(150);
constexpr long long kQuietNs = 1'000'000;
constexpr auto kGiveUpAfter = std::chrono::seconds(20);

// Processor time of every thread of a process in nanoseconds, or -1 once it
// is gone.
long long processorNs(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return -1;
  long long total = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
    long long ns = 0;
    if (stat >> ns) total += ns;
  }
  closedir(dir);
  return total;
}

// Starts argv with fresh settings and returns its processor time in seconds
// until it went idle, or a negative value when it ended or never settled.
double runUntilIdle(const std::vector<std::string>& argv) {
  QTemporaryDir home;
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
  long long before = processorNs(pid);
  double seconds = -1;
  while (before >= 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(kQuietWindow);
    const long long now = processorNs(pid);
    if (now >= 0 && now - before < kQuietNs) {
      seconds = static_cast<double>(before) / 1e9;
      break;
    }
    before = now;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return seconds;
}

// The two programs start in turns, one pair after the other, the order
// changing with every pair: a host that grows slower or faster during the
// run affects both alike. Each pair adds a figure to both queues; a
// benchmark takes its figures from its queue and starts new pairs only when
// it is empty, so both report the same pairs.
struct StartFigures {
  std::deque<double> kalvorin;
  std::deque<double> bare;
};

StartFigures& figures() {
  static StartFigures queues;
  return queues;
}

bool startPair() {
  static bool kalvorinFirst = false;
  kalvorinFirst = !kalvorinFirst;
  double kalvorin = -1;
  double bare = -1;
  if (kalvorinFirst) kalvorin = runUntilIdle({KALVORIN_PROGRAM});
  bare = runUntilIdle({BARE_MAIN_WINDOW_PROGRAM});
  if (!kalvorinFirst) kalvorin = runUntilIdle({KALVORIN_PROGRAM});
  if (kalvorin < 0 || bare < 0) return false;
  figures().kalvorin.push_back(kalvorin);
  figures().bare.push_back(bare);
  return true;
}

void measureStartUp(benchmark::State& state, std::deque<double>& queue) {
  for (auto _ : state) {
    if (queue.empty() && !startPair()) {
      state.SkipWithError("a program ended or never went idle");
      return;
    }
    state.SetIterationTime(queue.front());
    queue.pop_front();
  }
}

void BM_StartUp_Kalvorin(benchmark::State& state) { measureStartUp(state, figures().kalvorin); }
void BM_StartUp_BareMainWindow(benchmark::State& state) { measureStartUp(state, figures().bare); }
BENCHMARK(BM_StartUp_Kalvorin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartUp_BareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
