// The serial line's rules on their own: which stop bits a line carries,
// when a driver has taken a rate, how long queued output needs, how closing
// restores a line whose output does not drain, and how lock files of other
// programs are read.

#include "link/SerialMode.h"
#include "support/PtyLine.h"

#include "link/LinkTexts.h"

#include "SerialLine.h"
#include "SerialLock.h"
#include "SerialTransport.h"

#include "support/WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace comlink;
using namespace std::chrono_literals;

SerialMode modeOf(const char* text) { return ParseSerialMode(QString::fromLatin1(text)).value(); }

TEST(StopBits, ALineCarriesOneAndAHalfOnlyOnFiveDataBitsAndTwoOnlyOnMore) {
  const struct {
    const char* mode;
    bool fits;
  } cases[] = {
      {"9600, n, 5, 1", true},    {"9600, n, 8, 1", true},   {"9600, n, 5, 1.5", true},
      {"9600, n, 6, 1.5", false}, {"9600, e, 7, 1.5", false}, {"9600, n, 8, 1.5", false},
      {"9600, n, 5, 2", false},   {"9600, n, 6, 2", true},    {"9600, o, 8, 2", true},
  };
  for (const auto& c : cases) EXPECT_EQ(StopBitsFit(modeOf(c.mode)), c.fits) << c.mode;
}

// A driver reports the rate its divisor makes; a UART at 16 times 115200
// cannot make 250000 and falls back to 9600.
TEST(LineRate, TakenWhenTheDriverReportsItWithinTwoPercent) {
  const struct {
    qint32 asked;
    qint32 reported;
    bool taken;
  } cases[] = {
      {9600, 9600, true},       {14400, 14400, true},     {921600, 921600, true},
      {250000, 9600, false},    {921600, 9600, false},    {3000000, 0, false},
      {115200, 117647, false},  {115200, 115384, true},   {250000, 245000, true},
      {250000, 244999, false},  {9600, 9792, true},       {9600, 9793, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detail::RateTaken(c.asked, c.reported), c.taken) << c.asked << " " << c.reported;
}

TEST(OutputDrain, QueuedBytesNeedTheirBitsAtTheLinesRate) {
  const struct {
    qint64 queued;
    const char* mode;
    long long milliseconds;
  } cases[] = {
      {1968, "14400, e, 7, 2", 1504},  // 11 bits a byte
      {1000, "9600, n, 5, 1.5", 782},  // 7.5 bits a byte
      {11520, "115200, n, 8, 1", 1000},
      {10, "115200, n, 8, 1", 1},
      {0, "9600, n, 8, 1", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detail::OutputDrainTime(c.queued, modeOf(c.mode)).count(), c.milliseconds) << c.mode;
}

// The driver's queue as a script of counts, each look taking the next (the
// last one repeats).
struct QueueCase {
  const char* name;
  std::vector<int> counts;
  int looks;  // how often closing asks, at least
  bool sent;  // the output went out within the wait
};

class RestoreWithQueuedOutput : public testing::TestWithParam<QueueCase> {};

// The line's own settings come back once the output has drained or when
// it cannot be counted. Output that does not drain within the wait is
// never dropped, and the line keeps the mode it was handed at, so that
// what is still on its way goes out ungarbled.
TEST_P(RestoreWithQueuedOutput, TheLineGetsItsOwnSettingsBackOnceTheOutputHasGone) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const detail::LineSettings own = detail::ReadLineSettings(slave);
  ASSERT_TRUE(own.valid);
  const SerialMode mode = modeOf("14400, e, 7, 2");
  ASSERT_TRUE(detail::ApplyLineMode(slave, own, mode));
  const QString applied = testsupport::ptyLineMode(slave);
  ASSERT_NE(applied, testsupport::lineModeOf(own.raw.data()));

  int looks = 0;
  detail::OutputDrain drain{mode};
  drain.limit = 200ms;
  const std::vector<int> counts = GetParam().counts;
  drain.queuedBytes = [&](int) {
    return counts[std::min<std::size_t>(std::size_t(looks++), counts.size() - 1)];
  };
  // Held output on the master side shows whether closing dropped it.
  ASSERT_EQ(::write(slave, "\x02" "1S\x03", 4), 4);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(detail::RestoreLineSettings(slave, own, drain), GetParam().sent);
  const auto took = std::chrono::steady_clock::now() - start;

  if (GetParam().sent) {
    EXPECT_EQ(testsupport::ptyLineMode(slave), testsupport::lineModeOf(own.raw.data()));
  } else {
    EXPECT_EQ(testsupport::ptyLineMode(slave), applied);
  }
  char held[8] = {};
  EXPECT_EQ(::read(master, held, sizeof held), 4);
  EXPECT_GE(looks, GetParam().looks);
  if (counts.back() > 0) {
    EXPECT_GE(took, drain.limit);
  }
  ::close(slave);
  ::close(master);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, RestoreWithQueuedOutput,
    testing::Values(QueueCase{"Empty", {0}, 1, true}, QueueCase{"DrainsAfterTwoLooks", {40, 12, 0}, 3, true},
                    QueueCase{"NeverDrains", {1968}, 2, false}, QueueCase{"CannotBeCounted", {-1}, 1, true}),
    [](const testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

QByteArray binaryPid(qint32 pid) {
  QByteArray bytes(4, '\0');
  std::memcpy(bytes.data(), &pid, sizeof pid);
  return bytes;
}

TEST(LockFile, NamesTheProcessAsTextOrAsABinaryInt) {
  const struct {
    const char* name;
    QByteArray contents;
    std::optional<pid_t> pid;
  } cases[] = {
      {"ten columns and a newline", "      4711\n", 4711},
      {"bare number", "4711", 4711},
      {"number, program, host", "4711\ntermprog\nbench\n", 4711},
      {"number, program and user on one line", "      4711 termprog root\n", 4711},
      {"number and a tab", "4711\ttermprog\n", 4711},
      {"blanks and CR LF", " 42 \r\n", 42},
      {"binary int", binaryPid(4711), 4711},
      {"binary int of four digits' bytes is text", "1234", 1234},
      {"empty", "", std::nullopt},
      {"zero", "0\n", std::nullopt},
      {"negative", "-5\n", std::nullopt},
      {"binary zero", binaryPid(0), std::nullopt},
      {"binary negative", binaryPid(-7), std::nullopt},
      {"words", "locked by me\n", std::nullopt},
      {"number with words", "4711 termprog\n", 4711},
      {"number run into a word", "4711termprog\n", std::nullopt},
      {"a word before the number", "pid 4711\n", std::nullopt},
      {"too large", "99999999999\n", std::nullopt},
      {"second line only", "\n4711\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::LockFilePid(c.contents), c.pid) << c.name;
}

TEST(LockFile, IsNamedForTheDeviceBelowDevAndForALinkToIt) {
  EXPECT_EQ(detail::LockFileNames("/dev/kalvorin-none/ttyUSB0"),
            QStringList({"LCK..kalvorin-none_ttyUSB0", "LCK..ttyUSB0"}));
  EXPECT_EQ(detail::LockFileNames("/dev/kalvorin-ttyNONE"), QStringList({"LCK..kalvorin-ttyNONE"}));
  EXPECT_EQ(detail::LockFileNames("/nonexistent/ttyFOO"), QStringList({"LCK..ttyFOO"}));

  int master = -1;
  int slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  const QByteArray device(name);
  ASSERT_TRUE(device.startsWith("/dev/pts/"));
  const QString own = "LCK..pts_" + QString::fromLatin1(device.mid(9));
  const QString baseName = "LCK.." + QString::fromLatin1(device.mid(9));
  EXPECT_EQ(detail::LockFileNames(device), QStringList({own, baseName}));
  QTemporaryDir dir;
  const QString link = dir.filePath("ttyLINK");
  ASSERT_TRUE(QFile::link(QString::fromLatin1(device), link));
  EXPECT_EQ(detail::LockFileNames(QFile::encodeName(link)), QStringList({own, baseName, "LCK..ttyLINK"}));
  ::close(slave);
  ::close(master);
}

// Whether the process a lock file names lives, as kill(pid, 0) tells it:
// another user's process, which may not be signalled, lives all the same.
TEST(LockFile, AProcessLivesWhenItMayBeSignalledOrOnlyThePermissionLacks) {
  EXPECT_TRUE(detail::ProcessExists(0, 0));
  EXPECT_TRUE(detail::ProcessExists(-1, EPERM));
  EXPECT_FALSE(detail::ProcessExists(-1, ESRCH));
}

// A lock file this program may not read holds the port (whom it names is
// unknown); a link, which is never followed, or no file holds nothing.
TEST(LockFile, OneThisProgramMayNotReadHoldsThePort) {
  using detail::LockFileOpenFailure;
  const struct {
    int error;
    bool exists;
    LockFileOpenFailure meaning;
  } cases[] = {
      {EACCES, true, LockFileOpenFailure::Unreadable}, {EPERM, true, LockFileOpenFailure::Unreadable},
      {EACCES, false, LockFileOpenFailure::NoLock},    {ENOENT, false, LockFileOpenFailure::NoLock},
      {ELOOP, true, LockFileOpenFailure::NoLock},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detail::LockFileOpenFailureOf(c.error, c.exists), c.meaning) << c.error << " " << c.exists;
}

class LockFolder : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  void write(const QString& name, const QByteArray& contents) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }
  std::optional<detail::PortHolder> holder(const QByteArray& device) {
    return detail::LiveLockHolder(QFile::encodeName(dir.path()), device);
  }
  static QByteArray pidLine(pid_t pid) { return QByteArray::number(pid).rightJustified(10) + "\n"; }

  QTemporaryDir dir;
};

// Lock files are only read: a folder full of them is left as it was.
TEST_F(LockFolder, ALiveHolderIsFoundAndTheFolderLeftAsItWas) {
  EXPECT_FALSE(holder("/dev/ttyKV0").has_value());
  write("LCK..ttyKV0", QByteArray::number(::getpid()) + "\n");
  EXPECT_FALSE(holder("/dev/ttyKV0").has_value()) << "this process writes none";
  write("LCK..ttyKV0", pidLine(::getppid()));
  const auto found = holder("/dev/ttyKV0");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->pid, ::getppid());
  QFile comm(QStringLiteral("/proc/%1/comm").arg(::getppid()));
  ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
  EXPECT_EQ(found->name, QString::fromUtf8(comm.readAll()).trimmed());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"LCK..ttyKV0"}));
}

// A program that names the lock of /dev/pts/5 "LCK..5" holds the port too.
TEST_F(LockFolder, TheLockOfADeviceInAFolderBelowDevIsFoundByItsFileNameToo) {
  write("LCK..kvnone5", pidLine(::getppid()));
  const auto found = holder("/dev/kv-folder/kvnone5");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->pid, ::getppid());
}

// The first process there is, owned by the superuser: a user may not
// signal it, and it lives.
TEST_F(LockFolder, AHolderOwnedByAnotherUserIsFound) {
  write("LCK..ttyKV1", pidLine(1));
  const auto found = holder("/dev/ttyKV1");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->pid, 1);
}

// A link in the lock folder is not followed, and what is not a plain file
// is not read (reading a pipe would take its contents, opening one could
// wait for ever): neither holds the port, whatever it names.
TEST_F(LockFolder, ALinkOrAPipeIsNoLockFile) {
  write("named", pidLine(::getppid()));
  ASSERT_TRUE(QFile::link(dir.filePath("named"), dir.filePath("LCK..ttyKV2")));
  EXPECT_FALSE(holder("/dev/ttyKV2").has_value());

  const QByteArray pipePath = QFile::encodeName(dir.filePath("LCK..ttyKV3"));
  ASSERT_EQ(::mkfifo(pipePath.constData(), 0600), 0);
  const int writer = ::open(pipePath.constData(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const QByteArray named = pidLine(::getppid());
  ASSERT_EQ(::write(writer, named.constData(), size_t(named.size())), named.size());
  EXPECT_FALSE(holder("/dev/ttyKV3").has_value());
  char back[32] = {};
  EXPECT_EQ(::read(writer, back, sizeof back), named.size()) << "the pipe's contents were taken";
  ::close(writer);
}

// A lock file the user may not read (the superuser reads every file, so
// this runs as a user; the rule itself is checked above for everyone).
TEST_F(LockFolder, AFileThisProgramMayNotReadHoldsThePortByItsPath) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  write("LCK..ttyKV4", pidLine(::getppid()));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("LCK..ttyKV4")).constData(), 0), 0);
  const auto found = holder("/dev/ttyKV4");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->pid, 0);
  EXPECT_EQ(found->unreadableLockFile, dir.filePath("LCK..ttyKV4"));
}

// The rate is read back once the line is set: a driver that cannot make
// the rate asked reports the one its divisor makes (a 16550 asked for
// 250000 falls back to 9600), and the port is refused with both named, its
// line given back as it was. A pseudo-terminal takes every rate, so the
// driver's answer is put in.
TEST(RateReadBack, ARateTheDriverDidNotTakeRefusesTheOpen) {
  int master = -1;
  int slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  const QString lineBefore = testsupport::ptyLineMode(slave);
  detail::SerialTransport port;
  port.readLineRate = [](int) { return 9600; };
  EXPECT_FALSE(port.Open(QString::fromLatin1(name), "250000, n, 8, 1"));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.OpenError(), text::RateNotTakenText(250000, 9600));
  EXPECT_EQ(testsupport::ptyLineMode(slave), lineBefore);

  port.readLineRate = detail::LineRate;
  EXPECT_TRUE(port.Open(QString::fromLatin1(name), "250000, n, 8, 1"));
  EXPECT_EQ(testsupport::ptyLineMode(slave), "250000, n, 8, 1 raw");
  port.Close();
  ::close(slave);
  ::close(master);
}

// The program's end has a bound that no wait inside a write may run past:
// on a line that takes nothing (nobody reads the terminal), a frame's
// write, the end mark a frame given up then owes, and an answer's read
// all end by the end's bound, long before their own stall time or
// deadline; the mark stays owed.
TEST(EndBound, EveryWaitOnTheDeviceEndsByIt) {
  int master = -1;
  int slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  detail::SerialTransport port;
  ASSERT_TRUE(port.Open(QString::fromLatin1(name), "115200, n, 8, 1"));
  const std::atomic<bool> abort{false};
  // Filled until the device takes no more.
  EXPECT_FALSE(port.Write(QByteArray(1024 * 1024, 'F'), QDeadlineTimer(300), abort));

  constexpr int kStallMs = 5000;
  port.SetEndBy(QDeadlineTimer(400));
  QElapsedTimer clock;
  clock.start();
  qsizetype handed = 0;
  EXPECT_EQ(port.WriteTaken(QByteArray("\x02" "1S\x03"), kStallMs, abort, nullptr, &handed), detail::WriteEnd::Aborted);
  EXPECT_EQ(handed, 0);
  EXPECT_GE(clock.elapsed(), 350);
  port.AbandonFrame(QByteArray("\x03"), kStallMs, abort);
  EXPECT_FALSE(port.PayOwedEnd(kStallMs, abort));
  EXPECT_TRUE(port.OwesEnd());
  QByteArray received;
  detail::ReadRules rules;
  rules.limit = 100;
  rules.complete = [](const QByteArray&) { return false; };
  EXPECT_EQ(port.ReadUntil(received, QDeadlineTimer(kStallMs), rules, abort), detail::ReadEnd::Aborted);
  EXPECT_LT(clock.elapsed(), 1500);
  port.Close();
  ::close(slave);
  ::close(master);
}

// The last close of a port whose device still holds output: it waits for
// the queue until its bound, and no longer. A device that has sent
// everything is closed at once on the closing thread, its line given back;
// one that still holds output keeps its mode and nothing is dropped, and
// its descriptor is let go on a thread of its own, since a driver's close
// waits until the output has gone (a pseudo-terminal neither counts its
// queue nor waits, so both are put in).
struct LastCloseCase {
  const char* name;
  int queued;  // what the driver counts, at every look
  bool sent;
};
void PrintTo(const LastCloseCase& c, std::ostream* os) { *os << c.name; }

class LastClose : public testing::TestWithParam<LastCloseCase> {};

TEST_P(LastClose, WaitsForTheOutputUntilItsBoundAndNoLonger) {
  int master = -1;
  int slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  const QString lineBefore = testsupport::ptyLineMode(slave);
  detail::SerialTransport port;
  ASSERT_TRUE(port.Open(QString::fromLatin1(name), "9600, n, 8, 1"));
  const int queued = GetParam().queued;
  port.queuedOutputBytes = [queued](int) { return queued; };
  // The driver's close, held until the test lets it go, as one that waits
  // for its output does.
  std::mutex mutex;
  std::condition_variable changed;
  bool mayClose = false;
  std::optional<std::thread::id> closedOn;
  bool closed = false;
  port.releaseDevice = [&](int fd) {
    std::unique_lock lock(mutex);
    closedOn = std::this_thread::get_id();
    changed.notify_all();
    changed.wait(lock, [&] { return mayClose; });
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    closed = true;
    changed.notify_all();
  };
  {
    std::lock_guard lock(mutex);
    mayClose = GetParam().sent;
  }
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(port.CloseBy(QDeadlineTimer(300)), GetParam().sent);
  EXPECT_LT(clock.elapsed(), 2000);
  if (!GetParam().sent) {
    EXPECT_GE(clock.elapsed(), 290);
  }
  EXPECT_FALSE(port.IsOpen());
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return closedOn.has_value(); }));
  EXPECT_EQ(*closedOn == std::this_thread::get_id(), GetParam().sent);
  EXPECT_EQ(testsupport::ptyLineMode(slave), GetParam().sent ? lineBefore : QString("9600, n, 8, 1 raw"));
  mayClose = true;
  changed.notify_all();
  ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return closed; }));
  lock.unlock();
  // Let go: the device may be opened again once the close has ended (it
  // is refused while that close still runs).
  EXPECT_TRUE(testsupport::waitFor([&] {
    detail::SerialTransport again;
    const bool opened = again.Open(QString::fromLatin1(name), "9600, n, 8, 1");
    if (opened) again.Close();
    return opened;
  }, 5s));
  ::close(slave);
  ::close(master);
}

INSTANTIATE_TEST_SUITE_P(Queues, LastClose,
                         testing::Values(LastCloseCase{"Sent", 0, true}, LastCloseCase{"StillHeld", 1200, false}),
                         [](const testing::TestParamInfo<LastCloseCase>& info) { return std::string(info.param.name); });

// What the far end of a pseudo-terminal has come to hold, read until
// `expected` bytes came or nothing more comes within the wait.
QByteArray readUpTo(int fd, qsizetype expected, std::chrono::milliseconds quiet) {
  QByteArray got;
  char chunk[4096];
  while (got.size() < expected) {
    pollfd polled{fd, POLLIN, 0};
    if (::poll(&polled, 1, static_cast<int>(quiet.count())) <= 0) break;
    const long n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) got.append(chunk, n);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
  }
  return got;
}

// The last close that reaches its bound with output still in the device
// leaves it there: nothing is flushed, and the far end reads every byte
// handed over, in order, once it reads again. (More than the far end's
// reader takes at once, so that some of it still waits in the device when
// the close comes.)
TEST(LastCloseAtItsBound, DropsNothingTheDeviceHolds) {
  int master = -1;
  int slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ASSERT_EQ(::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK), 0);
  detail::SerialTransport port;
  ASSERT_TRUE(port.Open(QString::fromLatin1(name), "9600, n, 8, 1"));
  // The driver counts output queued at every look, as on a line that has
  // not sent it yet.
  port.queuedOutputBytes = [](int) { return 1200; };
  // The descriptor is kept open until the far end has been read, as a
  // driver's close that waits for its output.
  const auto released = std::make_shared<std::atomic<int>>(-1);
  port.releaseDevice = [released](int fd) { released->store(fd); };
  QByteArray text;
  for (int line = 1; text.size() < 12 * 1024; ++line) text += QByteArray("R" + QByteArray::number(line) + "S1").leftJustified(32, ' ');
  const std::atomic<bool> abort{false};
  ASSERT_TRUE(port.Write(text, QDeadlineTimer(2000), abort));

  EXPECT_FALSE(port.CloseBy(QDeadlineTimer(200)));
  const QByteArray received = readUpTo(master, text.size(), 2s);
  EXPECT_EQ(received.size(), text.size());
  EXPECT_TRUE(received == text) << "the far end read something else";
  ASSERT_TRUE(testsupport::waitFor([&] { return released->load() >= 0; }, 5s));
  ::ioctl(released->load(), TIOCNXCL);
  ::close(released->load());
  ::close(slave);
  ::close(master);
}

}  // namespace
