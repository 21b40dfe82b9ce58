// The quit's bound: whatever the line does, the worker sends the last stops
// and closes the port or the socket within it, its owner's wait ends with
// the worker ended, and what it could not learn of the stops is said. The
// real worker against the fake controller, the wire read.

#include "LinkTestSupport.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QElapsedTimer>

#include <algorithm>

namespace linktest {
namespace {

using namespace std::chrono_literals;

// The end's bound from the moment the quit begins (at the rules' pace), and
// room for a loaded machine; the owner waits ten seconds.
constexpr qint64 kEndBoundMs = 8000;
constexpr qint64 kSlackMs = 700;

// What the items of the quit's notice name ("Axis 1, Axis 2 (address 0 on
// /dev/pts/3)"), each subject once, sorted.
QStringList namedSubjects(const QStringList& items) {
  QStringList subjects;
  for (const QString& item : items) subjects << item.left(item.indexOf(QStringLiteral(" ("))).split(QStringLiteral(", "));
  std::sort(subjects.begin(), subjects.end());
  return subjects;
}

// Twelve axes' stops that the controller leaves unanswered, posted just
// before the quit.
QStringList postUnansweredStops(FakeController& fake, CComThread& worker, RecordingReceiver& window) {
  fake.setStandingFault({FakeFault::NoAnswer});
  QStringList axes;
  for (int axis = 1; axis <= 12; ++axis) axes << QStringLiteral("%1S").arg(axis);
  worker.PostStopJob(ReplyTarget(&window), std::make_unique<JobRequest>(QStringList{"STOP"} + axes));
  return axes;
}

// The link's rules run four times as fast here, the bound and the time-outs
// with them; QuitBoundAtItsLength keeps the program's own lengths.
class QuitBound : public LinkFixture, public testing::WithParamInterface<LinkCase> {
 protected:
  explicit QuitBound(int ruleDivisor = 4) : LinkFixture(ruleDivisor) {}

  void SetUp() override {
    LinkFixture::SetUp();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    fake.addCommand("[0-9]+S", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
      return FakeAnswer{kFakeAck, {}};
    });
  }
  ScriptedDialogs dialogs;
};

// A controller that answers no stop, and more stops than the quit's time
// has room for (each waits up to a second for its answer): the sends end
// before the bound, the port or socket closes within it, the worker ends,
// every frame that went is a whole stop frame of its own, and every stop
// is named as one the quit's time ran out for.
TEST_P(QuitBound, StopsThatOutlastItEndAtItAndAreNamed) {
  startLink(GetParam(), QStringLiteral("115200, n, 8, 1"), 1000);
  if (HasFatalFailure()) return;
  settledState();
  fake.clearRecords();
  const QStringList axes = postUnansweredStops(fake, thread, window);
  QStringList subjects;
  for (int axis = 1; axis <= 12; ++axis) subjects << text::StopAxisSubjectText(QString::number(axis));
  std::sort(subjects.begin(), subjects.end());
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_LT(clock.elapsed(), ms(kEndBoundMs) + kSlackMs);
  EXPECT_FALSE(thread.isRunning());
  EXPECT_TRUE(thread.QuitRanOutOfTime());
  EXPECT_EQ(namedSubjects(thread.StopsLeftAtQuit()), subjects) << thread.StopsLeftAtQuit().join('|').toStdString();
  ASSERT_FALSE(fake.frames().isEmpty());
  for (const QByteArray& frame : fake.frames()) EXPECT_EQ(frame.count('\x02'), 1) << frame.toStdString();
  for (const QByteArray& command : fake.commands())
    EXPECT_TRUE(axes.contains(QString::fromLatin1(command))) << command.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Links, QuitBound, testing::Values(kQtvPty, kQtvTcp),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The bound at the program's own lengths: eight seconds from the quit,
// within the ten its owner waits.
class QuitBoundAtItsLength : public QuitBound {
 protected:
  QuitBoundAtItsLength() : QuitBound(1) {}
};

// The worker is waited for once: a later Shutdown (its owner's, after the
// main frame's) waits no longer than the first one's wait and does not cut
// the last stops short; the worker still ends within its bound, its time
// spent on them.
TEST_F(QuitBoundAtItsLength, TheWorkerIsWaitedForOnce) {
  startLink(kQtvPty, QStringLiteral("115200, n, 8, 1"), 1000);
  if (HasFatalFailure()) return;
  settledState();
  postUnansweredStops(fake, thread, window);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(thread.Shutdown(200ms));
  EXPECT_FALSE(thread.Shutdown(10s));
  EXPECT_LT(clock.elapsed(), 1500);
  EXPECT_TRUE(waitFor([&] { return !thread.isRunning(); }, 20s));
  EXPECT_LT(clock.elapsed(), kEndBoundMs + kSlackMs);
  EXPECT_GE(clock.elapsed(), kEndBoundMs - 1000 - 100);
  EXPECT_TRUE(thread.QuitRanOutOfTime());
}

// The worker's destructor ends it as Shutdown does, within the same bound:
// destroyed while its last stops outlast the quit's time, it returns in
// time, and what went out are whole stop frames.
TEST_F(QuitBound, TheDestructorEndsTheWorkerWithinTheBound) {
  auto worker = std::make_unique<CComThread>();
  worker->start();
  worker->SetTimeoutMs(static_cast<unsigned>(ms(1000)));
  worker->SetControllerType(CONTROLLER_QTV);
  fake.setFamily(FakeFamily::Qtv);
  const QString path = fake.startPty();
  ASSERT_FALSE(path.isEmpty());
  RecordingReceiver own;
  worker->PostOpenPort(ReplyTarget(&own), path, "115200, n, 8, 1");
  ASSERT_TRUE(waitFor([&] { return !own.portOpened.isEmpty(); }));
  ASSERT_TRUE(own.portOpened.last());
  const QStringList axes = postUnansweredStops(fake, *worker, own);
  QElapsedTimer clock;
  clock.start();
  worker.reset();
  EXPECT_LT(clock.elapsed(), ms(kEndBoundMs) + kSlackMs);
  ASSERT_FALSE(fake.frames().isEmpty());
  for (const QByteArray& frame : fake.frames()) EXPECT_EQ(frame.count('\x02'), 1) << frame.toStdString();
  for (const QByteArray& command : fake.commands())
    EXPECT_TRUE(axes.contains(QString::fromLatin1(command))) << command.toStdString();
}

// The stops the quit is to send, asked for before it: those posted and not
// handed to the line yet, one item per address, at the address in use.
TEST_F(QuitBound, TheStopsOwedAtQuitAreThosePostedAndThoseNotConfirmed) {
  startLink(kQtvPty, QStringLiteral("115200, n, 8, 1"), 1000);
  if (HasFatalFailure()) return;
  const LinkState state = settledState();
  EXPECT_TRUE(thread.StopsOwedAtQuit().isEmpty());
  // Held back while the controller takes program text: posted, not sent.
  thread.SetProgramWriteOpen(true);
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  settledState();
  const QStringList owed = thread.StopsOwedAtQuit();
  EXPECT_EQ(owed, QStringList({text::StopLeftAtQuitItemText(text::StopAxisSubjectText("1") + ", " +
                                                                 text::StopAxisSubjectText("2"),
                                                             QString::fromLatin1(state.m_strAddress),
                                                             state.m_strPortName)}));
  // The quit sends them, answered: nothing is left.
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_TRUE(fake.commands().contains("1S"));
  EXPECT_TRUE(fake.commands().contains("2S"));
  EXPECT_TRUE(thread.StopsLeftAtQuit().isEmpty()) << thread.StopsLeftAtQuit().join('|').toStdString();
  EXPECT_FALSE(thread.QuitRanOutOfTime());
}

}  // namespace
}  // namespace linktest
