#pragma once
// A window stand-in that records every reply, and fixtures that run the real
// worker thread against the fake controller.

#include "RuleTime.h"
#include "link/ComThread.h"
#include "link/TransferLine.h"
#include "support/FakeController.h"
#include "support/WaitFor.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>

namespace linktest {

using namespace comlink;
using namespace testsupport;

// A dialog control by its control id (its object name).
template <class Widget>
Widget* control(QWidget& dialog, int id) {
  return dialog.findChild<Widget*>(QString::number(id));
}

struct JobResult {
  unsigned char status = 0;
  JobReply reply;
};

class RecordingReceiver : public QObject, public JobReplyReceiver {
 public:
  QList<JobResult> jobs;
  QList<JobResult> longJobs;
  QList<bool> portOpened;
  QList<std::pair<unsigned char, QString>> singles;
  QList<QStringList> interfaceInfos;
  QList<std::pair<bool, QStringList>> searches;
  QList<std::pair<unsigned char, std::optional<QStringList>>> axisInfos;
  QList<unsigned> delays;
  // Run inside OnJobReply, as a window posting the next job of its chain.
  std::function<void(const JobResult&)> onJob;
  // Run inside OnDelayDone, as a chain that waits between its jobs.
  std::function<void(unsigned)> onDelay;

  void OnJobReply(unsigned char status, const JobReply& reply) override {
    jobs.append({status, reply});
    if (onJob) onJob(jobs.last());
  }
  void OnLongJobReply(unsigned char status, const JobReply& reply) override {
    longJobs.append({status, reply});
  }
  void OnPortOpened(bool success) override { portOpened.append(success); }
  void OnSingleCommandReply(unsigned char status, const QString& answer) override {
    singles.append({status, answer});
  }
  void OnInterfaceInfoReply(const QStringList& answers) override { interfaceInfos.append(answers); }
  void OnSearchReply(bool found, const QStringList& result) override {
    searches.append({found, result});
  }
  void OnAxisInfoReply(unsigned char status, const QStringList* items) override {
    axisInfos.append({status, items ? std::optional<QStringList>(*items) : std::nullopt});
  }
  void OnDelayDone(unsigned milliseconds) override {
    delays.append(milliseconds);
    if (onDelay) onDelay(milliseconds);
  }
};

// A firmware dialog stand-in: every call the worker makes, in order, as
// text ("text 1273 Urloader - Ok"), and the last text and mark per control.
class RecordingDialog : public QObject, public FirmwareDialogSink {
 public:
  QStringList events;
  QMap<int, QString> texts;
  QMap<int, FirmwareMark> marks;
  int steps = 0;

  bool has(const QString& event) const { return events.contains(event); }

  void StepProgress() override {
    ++steps;
    events.append("step");
  }
  void SetProgressPos(int position) override { events.append(QString("pos %1").arg(position)); }
  void SetProgressRange(int lower, int upper) override {
    events.append(QString("range %1 %2").arg(lower).arg(upper));
  }
  void SetProgressStep(int step) override { events.append(QString("stepsize %1").arg(step)); }
  void ShowProgress(bool visible) override { events.append(QString("show %1").arg(visible)); }
  void SetControlText(int controlId, const QString& text) override {
    texts[controlId] = text;
    events.append(QString("text %1 %2").arg(controlId).arg(text));
  }
  void SetMark(int textControlId, FirmwareMark mark) override {
    marks[textControlId] = mark;
    static const char* names[] = {"ok", "deleted", "error"};
    events.append(QString("mark %1 %2").arg(textControlId).arg(names[static_cast<int>(mark)]));
  }
  void EnableControl(int controlId, bool enabled) override {
    events.append(QString("enable %1 %2").arg(controlId).arg(enabled));
  }
};

// The link's own waits divided by a whole number for as long as it lives
// (see RuleTime.h); made before the worker starts, gone after it ended.
class RuleTime {
 public:
  explicit RuleTime(int divisor) { comlink::detail::SetRuleTimeDivisor(divisor); }
  ~RuleTime() { comlink::detail::SetRuleTimeDivisor(1); }
  RuleTime(const RuleTime&) = delete;
  RuleTime& operator=(const RuleTime&) = delete;

  int divisor() const { return comlink::detail::RuleTimeDivisor(); }
};

// The worker with a recording window; the link's time-out is short so that
// failures end quickly.
//
// A fixture that tests what the link does, not how long it waits, may run
// the link's rules faster by a divisor: every length in the test that stands
// beside them (the user's time-out, a controller's delay, a bound the test
// waits for) then goes through ms(), and the time-outs the fixture sets are
// divided by it already.
class WorkerFixture : public testing::Test {
 protected:
  static constexpr unsigned kShortTimeoutMs = 300;

  explicit WorkerFixture(int ruleDivisor = 1) : rules(ruleDivisor) {}

  // A length the program would use, at the pace the rules run in this test.
  static qint64 ms(qint64 milliseconds) { return comlink::detail::RuleMs(milliseconds); }
  static std::chrono::milliseconds span(qint64 milliseconds) { return std::chrono::milliseconds(ms(milliseconds)); }

  void SetUp() override {
    thread.start();
    thread.SetTimeoutMs(static_cast<unsigned>(ms(kShortTimeoutMs)));
  }
  void TearDown() override { EXPECT_TRUE(thread.Shutdown()); }

  ReplyTarget target() { return ReplyTarget(&window); }

  JobResult runJob(const QString& name, const QStringList& commands,
                   std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    const qsizetype before = window.jobs.size();
    thread.PostJob(target(), std::make_unique<JobRequest>(QStringList{name} + commands));
    EXPECT_TRUE(waitFor([&] { return window.jobs.size() > before; }, deadline)) << "no reply to " << name.toStdString();
    return window.jobs.size() > before ? window.jobs.last() : JobResult{};
  }

  // The mirror once every request posted so far has been handled.
  LinkState settledState() {
    const qsizetype before = window.delays.size();
    thread.PostDelay(target(), 0);
    EXPECT_TRUE(waitFor([&] { return window.delays.size() > before; }));
    return thread.State();
  }

  RuleTime rules;
  FakeController fake;
  CComThread thread;
  RecordingReceiver window;
};

// The worker on a serial line: the fake controller's pseudo-terminal.
class SerialFixture : public WorkerFixture {
 protected:
  explicit SerialFixture(int ruleDivisor = 1) : WorkerFixture(ruleDivisor) {}

  void SetUp() override {
    ptyPath = fake.startPty();
    ASSERT_FALSE(ptyPath.isEmpty());
    WorkerFixture::SetUp();
  }

  void openPort(int controllerType, FakeFamily family) {
    fake.setFamily(family);
    thread.SetControllerType(controllerType);
    const qsizetype before = window.portOpened.size();
    thread.PostOpenPort(target(), ptyPath, "115200, n, 8, 1");
    ASSERT_TRUE(waitFor([&] { return window.portOpened.size() > before; }));
    ASSERT_TRUE(window.portOpened.last());
  }

  QString ptyPath;
};

// Every frame the fake controller takes, as "<address>:<command>", with the
// time it came by the test's clock. The fake calls in from its own thread.
class TimedFrames {
 public:
  void watch(FakeController& fake, const QElapsedTimer& clock) {
    fake.watchFrames([this, &clock](const QByteArray& address, const QByteArray& command, FakeDevice&) {
      std::lock_guard lock(m_mutex);
      m_frames.append({address + ':' + command, clock.elapsed()});
    });
  }
  // When each frame carrying this "<address>:<command>" came, in order.
  QList<qint64> timesOf(const QByteArray& frame) const {
    std::lock_guard lock(m_mutex);
    QList<qint64> times;
    for (const auto& [sent, at] : m_frames)
      if (sent == frame) times << at;
    return times;
  }
  // The frames that came from `from` on, in order.
  QStringList from(qint64 from) const {
    std::lock_guard lock(m_mutex);
    QStringList frames;
    for (const auto& [sent, at] : m_frames)
      if (at >= from) frames << QString::fromLatin1(sent);
    return frames;
  }

 private:
  mutable std::mutex m_mutex;
  QList<std::pair<QByteArray, qint64>> m_frames;
};

// The roads to a controller, and the links every answer rule holds on.
enum class Road { Pty, Tcp };

struct LinkCase {
  const char* name;
  Road road;
  int controllerType;
  FakeFamily family;
};

inline void PrintTo(const LinkCase& link, std::ostream* out) { *out << link.name; }

inline const LinkCase kQtvPty{"QtvPty", Road::Pty, CONTROLLER_QTV, FakeFamily::Qtv};
inline const LinkCase kZrbPty{"ZrbPty", Road::Pty, CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd};
inline const LinkCase kQtvTcp{"QtvTcp", Road::Tcp, CONTROLLER_QTV, FakeFamily::Qtv};
inline const LinkCase kLinks[] = {kQtvPty, kZrbPty, kQtvTcp};

// The end of an answer frame on the link: ETX, and CR LF after it on the
// ZRB/YKD serial line.
inline QByteArray frameEnd(const LinkCase& link) {
  return link.road == Road::Pty && link.family == FakeFamily::ZrbYkd ? QByteArray("\x03\r\n") : QByteArray("\x03");
}

// The worker on the link of a case: the port opened with the mode text, or
// the controller TCP link connected; the fake knows parameter 1P3 as 4000.
class LinkFixture : public WorkerFixture {
 protected:
  explicit LinkFixture(int ruleDivisor = 1) : WorkerFixture(ruleDivisor) {}

  void startLink(const LinkCase& link, const QString& mode = QStringLiteral("115200, n, 8, 1"),
                 unsigned timeoutMs = kShortTimeoutMs) {
    thread.SetTimeoutMs(static_cast<unsigned>(ms(timeoutMs)));
    fake.setFamily(link.family);
    fake.withDevice([](FakeDevice& device) { device.parameters["1P3"] = "4000"; });
    thread.SetControllerType(link.controllerType);
    if (link.road == Road::Pty) {
      const QString path = fake.startPty();
      ASSERT_FALSE(path.isEmpty());
      linkName = path;
      thread.PostOpenPort(target(), path, mode);
      ASSERT_TRUE(waitFor([&] { return !window.portOpened.isEmpty(); }));
      ASSERT_TRUE(window.portOpened.last());
    } else {
      const quint16 port = fake.startTcp();
      ASSERT_NE(port, 0);
      linkName = QStringLiteral("127.0.0.1:") + QString::number(port);
      bool connected = false;
      QObject::connect(&thread, &CComThread::controllerConnected, &window,
                       [&connected](ConnectResult result) { connected = result.connected; });
      thread.SetLinkKind(LINK_CONTROLLER_TCP);
      thread.ConnectController("127.0.0.1", QString::number(port));
      ASSERT_TRUE(waitFor([&] { return connected; }));
    }
  }

  // The link as the user's texts name it: the port, or the host and port.
  QString linkName;
};

// The worker on the controller TCP link to the fake controller's port.
class TcpFixture : public WorkerFixture {
 protected:
  explicit TcpFixture(int ruleDivisor = 1) : WorkerFixture(ruleDivisor) {}

  void SetUp() override {
    port = fake.startTcp();
    ASSERT_NE(port, 0);
    WorkerFixture::SetUp();
    QObject::connect(&thread, &CComThread::controllerConnected, &window,
                     [this](ConnectResult result) { connects.append(result); });
    QObject::connect(&thread, &CComThread::controllerConnectionChanged, &window,
                     [this](bool connected) { connectionChanges.append(connected); });
  }

  void connectController() {
    thread.SetLinkKind(LINK_CONTROLLER_TCP);
    thread.ConnectController("127.0.0.1", QString::number(port));
    ASSERT_TRUE(waitFor([&] { return !connects.isEmpty(); }));
    ASSERT_TRUE(connects.last().connected);
  }

  quint16 port = 0;
  QList<ConnectResult> connects;
  QList<bool> connectionChanges;
};

}  // namespace linktest
