// A serial port another program holds is left alone, whoever runs the
// program; a port of ours is ours alone while open and is given back as it
// was found. The real worker against the fake controller's pseudo-terminal.
//
// What the kernel lets a user do differs from what it lets the superuser
// do (an exclusive terminal still opens for the superuser), so the checks
// of what "another program" may do run as a user without privileges: when
// the suite runs as root, in a child that drops to nobody.

#include "LinkTestSupport.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"

#include "SerialLock.h"

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace linktest {
namespace {

constexpr const char* kHolderName = "kv-port-holder";

// A process of another program that lives until the object goes: its
// command name is kHolderName.
class HolderProcess {
 public:
  // Returns once the process has taken its name.
  HolderProcess() {
    int ends[2] = {-1, -1};
    int named[2] = {-1, -1};
    if (::pipe(ends) != 0 || ::pipe(named) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ends[1]);
      ::prctl(PR_SET_NAME, kHolderName);
      ::close(named[1]);
      char byte = 0;
      while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {}
      ::_exit(0);
    }
    ::close(ends[0]);
    ::close(named[1]);
    m_release = ends[1];
    char byte = 0;
    while (::read(named[0], &byte, 1) < 0 && errno == EINTR) {}
    ::close(named[0]);
  }
  ~HolderProcess() { End(); }
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  // Ends the process and waits for it: its id then names no live process.
  void End() {
    if (m_release >= 0) ::close(std::exchange(m_release, -1));
    if (m_pid > 0) ::waitpid(std::exchange(m_pid, 0), nullptr, 0);
  }

 private:
  pid_t m_pid = -1;
  int m_release = -1;
};

// The errno of opening the device as a user without privileges (0 when it
// opened). The superuser tries it in a child that becomes nobody.
int unprivilegedOpenError(const QByteArray& device) {
  if (::geteuid() != 0) {
    const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return -1;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(255);
    const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ::_exit(fd >= 0 ? 0 : errno & 0xFF);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool exclusive(int fd) {
  int flag = 0;
  return ::ioctl(fd, TIOCGEXCL, &flag) == 0 && flag != 0;
}

class SerialOwnership : public SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    ASSERT_TRUE(lockFolder.isValid());
    comlink::detail::SetSerialLockFolder(QFile::encodeName(lockFolder.path()));
    device = QFile::encodeName(ptyPath);
    // Another user may open the terminal, so that only its exclusive mode
    // keeps them out.
    if (::geteuid() == 0) ::chmod(device.constData(), 0666);
  }
  void TearDown() override {
    SerialFixture::TearDown();
    comlink::detail::SetSerialLockFolder({});
  }

  // The lock file another program keeps for the terminal: named after its
  // path below /dev ("LCK..pts_3") or after its file name ("LCK..3").
  void writeLockFile(const QByteArray& contents, bool byFileName = false) {
    const QString name = byFileName ? ptyPath.mid(ptyPath.lastIndexOf('/') + 1) : ptyPath.mid(5).replace('/', '_');
    QFile file(lockFolder.filePath("LCK.." + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }

  // Asks for the port; the reply and why it did not open.
  std::pair<bool, QString> askForPort(const char* modeText = "115200, n, 8, 1") {
    fake.setFamily(FakeFamily::Qtv);
    thread.SetControllerType(CONTROLLER_QTV);
    const qsizetype before = window.portOpened.size();
    thread.PostOpenPort(target(), ptyPath, modeText);
    EXPECT_TRUE(waitFor([&] { return window.portOpened.size() > before; }));
    if (window.portOpened.size() == before) return {false, "no reply"};
    return {window.portOpened.last(), thread.State().m_strOpenError};
  }

  QTemporaryDir lockFolder;
  QByteArray device;
};

struct LockCase {
  const char* name;
  bool binary;  // the id as a binary int, as old programs write it
  bool holderLives;
  bool byFileName = false;  // "LCK..3" for /dev/pts/3
  bool withNames = false;   // "  4711 termprog user", as some terminal programs write it
};

class SerialLockFiles : public SerialOwnership, public testing::WithParamInterface<LockCase> {};

// A lock file naming a live process keeps the port closed, the device not
// even opened (its line untouched), and the user is told which process it
// is; a lock file left by a process that has ended is ignored.
TEST_P(SerialLockFiles, ALiveHolderIsNamedAndAStaleFileIgnored) {
  HolderProcess holder;
  ASSERT_GT(holder.Pid(), 0);
  const pid_t pid = holder.Pid();
  if (!GetParam().holderLives) holder.End();
  QByteArray contents = QByteArray::number(pid).rightJustified(10) + (GetParam().withNames ? " termprog user\n" : "\n");
  if (GetParam().binary) {
    const qint32 id = pid;
    contents = QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
  }
  writeLockFile(contents, GetParam().byFileName);
  const QString lineBefore = fake.lineMode();

  const auto [opened, why] = askForPort();
  if (!GetParam().holderLives) {
    EXPECT_TRUE(opened);
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(runJob("QTV_X", {"S"}).status, JOB_STATUS_ACK);
    return;
  }
  EXPECT_FALSE(opened);
  EXPECT_FALSE(thread.State().m_bOpen);
  EXPECT_EQ(why, text::PortHeldText(pid, kHolderName));
  EXPECT_TRUE(why.contains(QString::number(pid)) && why.contains(kHolderName)) << why.toStdString();
  EXPECT_EQ(fake.lineMode(), lineBefore);
  EXPECT_EQ(unprivilegedOpenError(device), 0);

  holder.End();
  EXPECT_TRUE(askForPort().first);
}

INSTANTIATE_TEST_SUITE_P(
    LockFiles, SerialLockFiles,
    testing::Values(LockCase{"LiveAsText", false, true}, LockCase{"LiveAsBinary", true, true},
                    LockCase{"StaleAsText", false, false}, LockCase{"StaleAsBinary", true, false},
                    LockCase{"LiveWithProgramAndUser", false, true, false, true},
                    LockCase{"LiveByFileName", false, true, true}, LockCase{"StaleByFileName", false, false, true}),
    [](const testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// A lock file of the port this program may not read keeps the port closed,
// and the user is told which file it is. The superuser reads every file:
// the rule is checked for everyone in SerialLineTest.
TEST_F(SerialOwnership, ALockFileThisProgramMayNotReadKeepsThePortClosed) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  writeLockFile(QByteArray::number(::getppid()) + "\n");
  const QString lockFile = lockFolder.filePath("LCK.." + ptyPath.mid(5).replace('/', '_'));
  ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0), 0);
  const QString lineBefore = fake.lineMode();
  const auto [opened, why] = askForPort();
  EXPECT_FALSE(opened);
  EXPECT_EQ(why, text::LockFileUnreadableText(lockFile));
  EXPECT_EQ(fake.lineMode(), lineBefore);
}

// Another program that made the terminal exclusive keeps it so: the port
// is refused (the superuser could open it, and does not) and the flag stays.
TEST_F(SerialOwnership, AnExclusiveFlagSetByAnotherOpenerIsNeverCleared) {
  const int other = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);

  const auto [opened, why] = askForPort();
  EXPECT_FALSE(opened);
  EXPECT_EQ(why, platform::LoadResString(text::kPortInUse));
  EXPECT_TRUE(exclusive(other));
  EXPECT_EQ(unprivilegedOpenError(device), EBUSY);

  ::ioctl(other, TIOCNXCL);
  ::close(other);
  EXPECT_TRUE(askForPort().first);
}

// A port another program has locked with flock is refused, and the
// exclusive mode set on the way is taken back: others still open the
// terminal, and once the program lets go, the port opens.
TEST_F(SerialOwnership, AFailedLockLeavesTheTerminalNonExclusive) {
  const int other = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  const auto [opened, why] = askForPort();
  EXPECT_FALSE(opened);
  EXPECT_EQ(why, platform::LoadResString(text::kPortInUse));
  EXPECT_FALSE(exclusive(other));
  EXPECT_EQ(unprivilegedOpenError(device), 0);

  ::close(other);
  EXPECT_TRUE(askForPort().first);
  EXPECT_EQ(runJob("QTV_X", {"S"}).status, JOB_STATUS_ACK);
}

// While the port is open no other program gets it: a user is refused by
// the terminal, the superuser by the lock. Closing gives the terminal back.
TEST_F(SerialOwnership, PortIsOpenedForThisProgramAlone) {
  ASSERT_TRUE(askForPort().first);
  EXPECT_EQ(unprivilegedOpenError(device), EBUSY);
  if (::geteuid() == 0) {
    const int other = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
  }
  EXPECT_EQ(runJob("QTV_X", {"S"}).status, JOB_STATUS_ACK);

  EXPECT_TRUE(askForPort().first);  // the request toggles: closed
  EXPECT_FALSE(thread.State().m_bOpen);
  EXPECT_EQ(unprivilegedOpenError(device), 0);
}

// Stop bits the line cannot carry are refused before the device is
// touched; 1.5 on five data bits is what a UART makes.
TEST_F(SerialOwnership, StopBitsTheLineCannotCarryAreRefused) {
  const struct {
    const char* mode;
    const char* stopBits;
    int dataBits;
  } refused[] = {{"9600, n, 8, 1.5", "1.5", 8}, {"9600, e, 6, 1.5", "1.5", 6}, {"9600, n, 5, 2", "2", 5}};
  const QString lineBefore = fake.lineMode();
  for (const auto& c : refused) {
    const auto [opened, why] = askForPort(c.mode);
    EXPECT_FALSE(opened) << c.mode;
    EXPECT_EQ(why, text::StopBitsNotCarriedText(c.stopBits, c.dataBits)) << c.mode;
    EXPECT_EQ(fake.lineMode(), lineBefore) << c.mode;
  }
  const auto [opened, why] = askForPort("9600, n, 5, 1.5");
  EXPECT_TRUE(opened);
  EXPECT_TRUE(why.isEmpty());
}

// Output still queued when the port closes (a peer that takes nothing):
// the line gets its own settings back all the same.
TEST_F(SerialOwnership, ClosingWithOutputQueuedGivesTheLineItsOwnSettingsBack) {
  const QString before = fake.lineMode();
  ASSERT_TRUE(askForPort("14400, e, 7, 2").first);
  ASSERT_NE(fake.lineMode(), before);
  ASSERT_GT(fake.stallTerminal(), 0);

  const auto [stillOpen, why] = askForPort();
  EXPECT_TRUE(stillOpen);  // the request toggles: closed
  EXPECT_FALSE(thread.State().m_bOpen);
  EXPECT_EQ(fake.lineMode(), before);
}

}  // namespace
}  // namespace linktest
