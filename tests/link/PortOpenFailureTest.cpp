// A serial port that does not open says why, in the user's language: the
// system's refusal (missing device, no permission, held by another program,
// not a terminal) becomes a reason the user can act on; a refused permission
// names the group that may use the device and that a new login is needed.
// The real worker opens real device files; permission checks pass for the
// superuser, so as root the refused open runs as the user "nobody".

#include "LinkTestSupport.h"

#include "PortOpenError.h"
#include "SerialTransport.h"
#include "support/SlowDriverClose.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linktest {
namespace {

using comlink::detail::DeviceAccess;
using comlink::detail::LineRefusedText;
using comlink::detail::OpenFailureText;

QString reasonText(unsigned id) { return platform::LoadResString(id); }

// The interface language the other tests expect, back when the test ends.
class LanguageKept {
 public:
  LanguageKept() : m_language(platform::StringTable::instance().language()) {}
  ~LanguageKept() { platform::StringTable::instance().setLanguage(m_language); }
  LanguageKept(const LanguageKept&) = delete;
  LanguageKept& operator=(const LanguageKept&) = delete;

 private:
  int m_language;
};

// The refusal of a device: which reason each system error gives, and for a
// refused permission, when the group is named and when a new login is all
// that is missing.
TEST(PortOpenFailureText, EachRefusalGetsItsReason) {
  const LanguageKept language;
  DeviceAccess dialout;
  dialout.known = true;
  dialout.groupMayUse = true;
  dialout.group = QStringLiteral("dialout");
  dialout.user = QStringLiteral("anna");
  DeviceAccess listed = dialout;
  listed.inGroupListed = true;
  DeviceAccess owner = dialout;
  owner.ownedByUser = true;
  DeviceAccess groupWithoutRights = dialout;
  groupWithoutRights.groupMayUse = false;
  DeviceAccess inGroup = dialout;
  inGroup.inGroupNow = true;
  DeviceAccess unknownUser = dialout;
  unknownUser.user.clear();

  for (const int current : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
    platform::StringTable::instance().setLanguage(current);
    const struct {
      const char* name;
      int error;
      DeviceAccess access;
      QString reason;
    } cases[] = {
        {"not in the device's group", EACCES, dialout, reasonText(text::kPortNeedsGroup).arg("dialout", "anna")},
        {"the same refused as an operation", EPERM, dialout, reasonText(text::kPortNeedsGroup).arg("dialout", "anna")},
        {"user not known by name", EACCES, unknownUser, reasonText(text::kPortNeedsGroup).arg("dialout", "$USER")},
        {"added to the group, not logged in since", EACCES, listed, reasonText(text::kPortNeedsNewLogin).arg("dialout")},
        {"the user's own device", EACCES, owner, reasonText(text::kPortNoPermission)},
        {"a group without rights", EACCES, groupWithoutRights, reasonText(text::kPortNoPermission)},
        {"in the group and refused all the same", EACCES, inGroup, reasonText(text::kPortNoPermission)},
        {"the device not examined", EACCES, DeviceAccess{}, reasonText(text::kPortNoPermission)},
        {"no such file", ENOENT, {}, reasonText(text::kPortNoSuchDevice)},
        {"no such device", ENODEV, {}, reasonText(text::kPortNoSuchDevice)},
        {"no device behind the file", ENXIO, {}, reasonText(text::kPortNoSuchDevice)},
        {"a file in the path", ENOTDIR, {}, reasonText(text::kPortNoSuchDevice)},
        {"no hardware", EIO, {}, reasonText(text::kPortNotResponding)},
        {"exclusive elsewhere", EBUSY, {}, reasonText(text::kPortInUse)},
        {"locked elsewhere", EWOULDBLOCK, {}, reasonText(text::kPortInUse)},
        {"no terminal", ENOTTY, {}, reasonText(text::kPortNotATerminal)},
        {"a folder", EISDIR, {}, reasonText(text::kPortNotATerminal)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (current == platform::LANG_GERMAN ? " (German)" : " (English)"));
      EXPECT_FALSE(c.reason.isEmpty());
      EXPECT_EQ(OpenFailureText(c.error, c.access), c.reason);
    }
    // The group case names group and user, and what to do.
    const QString join = OpenFailureText(EACCES, dialout);
    EXPECT_TRUE(join.contains("dialout") && join.contains("usermod -aG dialout anna")) << join.toStdString();
    EXPECT_TRUE(OpenFailureText(EACCES, listed).contains("dialout"));
    // Anything else: the system's own words and number.
    const QString other = OpenFailureText(EMFILE, {});
    EXPECT_TRUE(other.startsWith(reasonText(text::kPortOpenRefused).section("%1", 0, 0))) << other.toStdString();
    EXPECT_TRUE(other.contains(QString::number(EMFILE))) << other.toStdString();
    EXPECT_EQ(LineRefusedText(EINVAL, "14400, m, 5, 1.5"), reasonText(text::kPortLineRefused).arg("14400, m, 5, 1.5"));
    EXPECT_EQ(LineRefusedText(EIO, "9600, n, 8, 1"), reasonText(text::kPortNotResponding));
  }
  // Each language its own words.
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  const QString english = OpenFailureText(EACCES, dialout);
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  EXPECT_NE(OpenFailureText(EACCES, dialout), english);
}

// The process runs as the user "nobody" while it lives (the superuser
// only: its permission checks pass otherwise), every thread alike.
class RunningAsNobody {
 public:
  RunningAsNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody && ::seteuid(nobody->pw_uid) == 0) m_active = true;
  }
  ~RunningAsNobody() {
    if (m_active && ::seteuid(0) != 0) std::abort();  // the suite cannot go on as someone else
  }
  RunningAsNobody(const RunningAsNobody&) = delete;
  RunningAsNobody& operator=(const RunningAsNobody&) = delete;
  bool Active() const { return m_active; }

 private:
  bool m_active = false;
};

QString groupNameOf(gid_t gid) {
  const group* entry = ::getgrgid(gid);
  return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

class PortOpenFailure : public SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    ASSERT_TRUE(files.isValid());
    device = QFile::encodeName(ptyPath);
    fake.setFamily(FakeFamily::Qtv);
    thread.SetControllerType(CONTROLLER_QTV);
  }

  // Asks the worker for the port; whether it opened and why not.
  std::pair<bool, QString> askForPort(const QString& port) {
    const qsizetype before = window.portOpened.size();
    thread.PostOpenPort(target(), port, "115200, n, 8, 1");
    EXPECT_TRUE(waitFor([&] { return window.portOpened.size() > before; }));
    if (window.portOpened.size() == before) return {false, "no reply"};
    return {window.portOpened.last(), thread.State().m_strOpenError};
  }

  const LanguageKept language;
  QTemporaryDir files;
  QByteArray device;
};

// Real device files the worker is refused, each with its reason; the port
// stays closed and the next port opens.
TEST_F(PortOpenFailure, EachRefusedDeviceSaysWhy) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  const QString regularFile = files.filePath("not-a-port");
  {
    QFile file(regularFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
  }
  // A terminal whose other end was never unlocked answers every open with
  // an I/O error, as a port name without its hardware does.
  const int lockedMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(lockedMaster, 0);
  ASSERT_EQ(::grantpt(lockedMaster), 0);
  const QString lockedTerminal = QString::fromLocal8Bit(::ptsname(lockedMaster));

  const struct {
    const char* name;
    QString port;
    QString reason;
  } cases[] = {
      {"missing device", QStringLiteral("/dev/ttyKALVORIN-none"), reasonText(text::kPortNoSuchDevice)},
      {"missing folder", files.filePath("gone/ttyUSB0"), reasonText(text::kPortNoSuchDevice)},
      {"a folder", files.path(), reasonText(text::kPortNotATerminal)},
      {"a regular file", regularFile, reasonText(text::kPortNotATerminal)},
      {"no hardware behind the name", lockedTerminal, reasonText(text::kPortNotResponding)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [opened, why] = askForPort(c.port);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(thread.State().m_bOpen);
    EXPECT_EQ(why, c.reason);
  }
  ::close(lockedMaster);
  QFile file(regularFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "keep me");

  const auto [opened, why] = askForPort(ptyPath);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(why.isEmpty());
}

// A terminal another program has made its own is refused as in use.
TEST_F(PortOpenFailure, ADeviceInUseSaysSo) {
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  const int other = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);
  const auto [opened, why] = askForPort(ptyPath);
  EXPECT_FALSE(opened);
  EXPECT_EQ(why, QStringLiteral("Ein anderes Programm benutzt die Schnittstelle."));
  ::ioctl(other, TIOCNXCL);
  ::close(other);
}

// A device the user may not open. Belonging to a group that may use it
// (as serial ports belong to "dialout"), the reason names that group and a
// new login; the user's own device closed to its owner gets the plain
// refusal. As root the open runs as "nobody" on a terminal of root's.
TEST_F(PortOpenFailure, ADeviceTheUserMayNotOpenSaysWhatToDo) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  struct stat info {};
  ASSERT_EQ(::stat(device.constData(), &info), 0);
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(device.constData(), 0), 0);
    const auto [opened, why] = askForPort(ptyPath);
    EXPECT_FALSE(opened);
    EXPECT_EQ(why, reasonText(text::kPortNoPermission));
    EXPECT_EQ(why, QStringLiteral("You have no permission to open this port."));
    ::chmod(device.constData(), info.st_mode & 07777);
    return;
  }
  // The terminal given to the serial ports' group (or the terminals'), which
  // may read and write it; neither nobody nor this process is a member.
  const group* serialGroup = ::getgrnam("dialout");
  if (!serialGroup) serialGroup = ::getgrnam("tty");
  if (!serialGroup) GTEST_SKIP() << "the system has neither a group dialout nor tty";
  const gid_t gid = serialGroup->gr_gid;
  gid_t groups[256];
  const int count = ::getgroups(256, groups);
  if (::getegid() == gid || std::find(groups, groups + std::max(count, 0), gid) != groups + std::max(count, 0))
    GTEST_SKIP() << "the test runs with the group itself";
  const QString group = groupNameOf(gid);
  ASSERT_EQ(::chown(device.constData(), 0, gid), 0);
  ASSERT_EQ(::chmod(device.constData(), 0660), 0);
  std::pair<bool, QString> answer;
  {
    RunningAsNobody nobody;
    ASSERT_TRUE(nobody.Active());
    answer = askForPort(ptyPath);
  }
  ::chmod(device.constData(), info.st_mode & 07777);
  ASSERT_EQ(::chown(device.constData(), info.st_uid, info.st_gid), 0);
  EXPECT_FALSE(answer.first);
  EXPECT_EQ(answer.second, reasonText(text::kPortNeedsGroup).arg(group, "nobody"));
  EXPECT_TRUE(answer.second.startsWith("Only members of the group " + group + " may use this port."))
      << answer.second.toStdString();
  EXPECT_TRUE(answer.second.contains("log in again"));
  // The superuser itself opens it.
  EXPECT_TRUE(askForPort(ptyPath).first);
}

// How long a close may still run, by the closing wait the driver reports;
// and the text that tells the user when to try again, with a bound and
// without one.
TEST(PortStillClosing, TheDriversClosingWaitBoundsIt) {
  using namespace std::chrono_literals;
  const struct {
    const char* what;
    std::optional<unsigned> reported;
    std::optional<std::chrono::milliseconds> wait;
  } cases[] = {
      {"a driver that does not say", std::nullopt, 30000ms},
      {"the usual half minute", 3000u, 30000ms},
      {"five seconds", 500u, 5000ms},
      {"until all is sent", 0u, std::nullopt},
      {"not at all", 65535u, 0ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(detail::ClosingWaitOfDriver(c.reported), c.wait);
  }
  const LanguageKept language;
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  EXPECT_TRUE(text::PortStillClosingText(12).endsWith("at the latest in 12 s. Please try again then."));
  EXPECT_TRUE(text::PortStillClosingText(std::nullopt).endsWith("Please try again later."));
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  EXPECT_TRUE(text::PortStillClosingText(12).endsWith("spätestens in 12 s. Bitte versuchen Sie es dann noch einmal."));
  EXPECT_TRUE(text::PortStillClosingText(std::nullopt).endsWith("Bitte versuchen Sie es später noch einmal."));
}

// The user closes the port while its device still holds output: the close
// goes on beside the worker. Opened again meanwhile, by its name or by a
// link to it, the port is refused there and then, while that close still
// waits, with why and when to try again; the worker stays free. Once the
// close has ended the port opens and carries commands. In English and in
// German.
TEST_F(PortOpenFailure, APortIsNotOpenedWhileItsLastCloseStillRuns) {
  const QString link = files.filePath("ttyLink");
  ASSERT_TRUE(QFile::link(ptyPath, link));
  fake.withDevice([](FakeDevice& d) { d.parameters["1P3"] = "4000"; });
  const struct {
    int language;
    const char* begins;
  } languages[] = {{platform::LANG_ENGLISH, "The port is still being closed: "},
                   {platform::LANG_GERMAN, "Die Schnittstelle wird noch geschlossen: "}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.begins);
    platform::StringTable::instance().setLanguage(language.language);
    ASSERT_TRUE(askForPort(ptyPath).first);
    testsupport::SlowDriverClose driver;
    // The worker's toggle closes the open port.
    const auto [closed, closeError] = askForPort(ptyPath);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(thread.State().m_bOpen);
    ASSERT_TRUE(waitFor([&] { return driver.CloseWaits(); }));
    EXPECT_TRUE(detail::DeviceCloseRuns(ptyPath));
    EXPECT_TRUE(detail::DeviceCloseRuns(link));

    for (const QString& name : {ptyPath, link}) {
      const auto [opened, why] = askForPort(name);
      EXPECT_FALSE(opened) << name.toStdString();
      EXPECT_FALSE(thread.State().m_bOpen);
      EXPECT_TRUE(why.startsWith(QString::fromUtf8(language.begins))) << why.toStdString();
      // When to try again: the driver's closing wait, half a minute when it
      // does not say, is what is left at most.
      bool named = false;
      for (qint64 seconds = 1; seconds <= 30; ++seconds) named = named || why == text::PortStillClosingText(seconds);
      EXPECT_TRUE(named) << why.toStdString();
    }
    // Refused while the close still waits: the open never waited for it.
    EXPECT_TRUE(driver.CloseWaits());
    EXPECT_FALSE(settledState().m_bOpen);

    driver.LetGo();
    ASSERT_TRUE(waitFor([&] { return !detail::DeviceCloseRuns(ptyPath); }));
    const auto [opened, why] = askForPort(link);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(runJob("READ", {"1P3R"}).reply, JobReply({"READ", "4000"}));
    EXPECT_TRUE(askForPort(ptyPath).first);  // closed again
    EXPECT_FALSE(thread.State().m_bOpen);
  }
}

}  // namespace
}  // namespace linktest
