// What a line carries beside the answers never confirms a stop. A command
// cut before its answer came owes no frame only where its answer had
// shown that it began (an STX and a status byte); a stray STX shows
// nothing, and the command's late answer is then never counted as the
// stop's. A line that never falls quiet, sending frames nobody asked for,
// stays out of step: a stop sent again there is not confirmed by them,
// the user learns why once, and once the line is quiet the stop is
// confirmed by its own answer. The real worker against the fake
// controller on each link, the wire read.

#include "LinkTestSupport.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

namespace linktest {
namespace {

using namespace std::chrono_literals;

std::optional<FakeAnswer> ack(const QRegularExpressionMatch&, FakeDevice&) { return FakeAnswer{kFakeAck, {}}; }
std::optional<FakeAnswer> silent(const QRegularExpressionMatch&, FakeDevice&) { return std::nullopt; }

std::string linkName(const LinkCase& link) { return link.name; }

// Each case runs the link's rules at a fixture's pace: every length below
// that stands beside them (the user's time-outs, the controller's delays
// and paces, the bounds sized by them) goes through ms() or span().
class StrayFrames : public LinkFixture {
 protected:
  explicit StrayFrames(int ruleDivisor) : LinkFixture(ruleDivisor) {}

  void SetUp() override {
    LinkFixture::SetUp();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    fake.addCommand("1P20R", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
      return FakeAnswer{kFakeAck, "12345"};
    });
    fake.addCommand("1A[0-9]+", ack);
  }

  std::string allBoxes() const {
    QStringList texts;
    for (const AskedMessage& message : dialogs.messages()) texts << message.text;
    return (texts.join(" | ") + " | wire: " + fake.commands().join(' ')).toStdString();
  }
  qsizetype onWire(const QByteArray& command) const { return fake.commands().count(command); }
  QString where(const LinkCase& link) const {
    return link.road == Road::Pty ? thread.State().m_strPortName : "127.0.0.1:" + thread.State().m_strControllerPort;
  }
  // The move goes, and the stop is pressed while it waits for its answer.
  JobResult stopDuringTheMove() {
    thread.PostJob(target(), MakeJobRequest("MOVE", {"1A5000"}));
    EXPECT_TRUE(waitFor([&] { return onWire("1A5000") == 1; }, 5s));
    thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
    EXPECT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, span(20000)));
    return window.jobs.size() == 2 ? window.jobs[1] : JobResult{};
  }

  // The poll only shows the line in step: on a busy machine it may wait
  // longer than the case's time-out, which is set after it.
  void pollThenTimeout(unsigned timeoutMs) {
    thread.SetTimeoutMs(kPollTimeoutMs);
    ASSERT_EQ(runJob("POLL", {"1P20R"}).reply.value(1), "12345");
    thread.SetTimeoutMs(static_cast<unsigned>(ms(timeoutMs)));
  }

  // The pace of stray frames beside the rules: a flood (every 1 ms) stays
  // one at any pace of theirs.
  static int strayPace(int everyMs) { return static_cast<int>(std::max<qint64>(1, ms(everyMs))); }
  static QByteArray strayAck(const LinkCase& link) {
    return fakeAnswerFrame(link.family, link.road == Road::Pty, {kFakeAck, {}}, false);
  }

  static constexpr unsigned kPollTimeoutMs = 2000;
  ScriptedDialogs dialogs;
};

// ---- A stray STX ----

// The line noise before the move's answer, which comes after the stop has
// gone out: an STX alone, an STX with bytes no answer begins with, and
// (the control) a byte that is no STX.
struct Noise {
  const char* name;
  QByteArray bytes;
};

void PrintTo(const Noise& noise, std::ostream* out) { *out << noise.name; }

const Noise kNoises[] = {{"Stx", "\x02"}, {"StxAndNoStatus", "\x02\x7f\x7f"}, {"NoStx", "\x7f"}};

constexpr unsigned kMoveTimeoutMs = 600;
// Later than the move's wait (cut by the stop, or timed out), within the
// stop's wait for its answer.
constexpr int kMoveAnswerMs = 900;

// The stop follows the move at once, but the test posts it: at half the
// rules' lengths it still goes out long before the move's late answer
// (450 ms) on a busy machine, where a quarter (225 ms) was seen too short.
constexpr int kMoveCaseDivisor = 2;

class StrayStx : public StrayFrames, public testing::WithParamInterface<std::tuple<LinkCase, Noise>> {
 protected:
  StrayStx() : StrayFrames(kMoveCaseDivisor) {}
};

// The controller never answers the stop: the move's late ACK is not its
// answer. The user is told it is not confirmed, it is sent again, and the
// quit names it.
TEST_P(StrayStx, TheCutCommandsLateAnswerNeverConfirmsTheStop) {
  const auto& [link, noise] = GetParam();
  startLink(link, QStringLiteral("115200, n, 8, 1"), kMoveTimeoutMs);
  fake.addCommand("[0-9]S", silent);
  fake.faultOnCommand("1A5000", {FakeFault::Prefix, static_cast<int>(ms(kMoveAnswerMs)), noise.bytes});
  const JobResult stop = stopDuringTheMove();
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  ASSERT_EQ(stop.status, JOB_STATUS_LINK_ERROR);
  EXPECT_TRUE(waitFor([&] { return dialogs.boxesSaying("has not confirmed the stop: Axis 1") == 1; }, 5s));
  ASSERT_TRUE(waitFor([&] { return onWire("1S") >= 2; }, span(15000)));
  settledState();
  EXPECT_EQ(dialogs.boxesSaying("now confirmed"), 0) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(thread.HasUnconfirmedStops());
  EXPECT_TRUE(thread.StopsOwedAtQuit().join(' ').contains("Axis 1")) << thread.StopsOwedAtQuit().join('|').toStdString();
  // Answered from now on: the quit's stop does not wait out a silence.
  fake.addCommand("[0-9]S", ack);
}

INSTANTIATE_TEST_SUITE_P(Links, StrayStx, testing::Combine(testing::ValuesIn(kLinks), testing::ValuesIn(kNoises)),
                         [](const testing::TestParamInfo<std::tuple<LinkCase, Noise>>& info) {
                           return linkName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

class BegunAnswer : public StrayFrames, public testing::WithParamInterface<LinkCase> {
 protected:
  BegunAnswer() : StrayFrames(kMoveCaseDivisor) {}
};

// The move's answer had begun (its STX and status) when its wait ended:
// the rest of it is no frame, and the stop's own ACK confirms it in its
// round.
TEST_P(BegunAnswer, AnAnswerCutAfterItsStatusOwesNoFrame) {
  const LinkCase& link = GetParam();
  startLink(link, QStringLiteral("115200, n, 8, 1"), kMoveTimeoutMs);
  fake.addCommand("[0-9]S", ack);
  // Everything after the status byte comes late.
  fake.faultOnCommand("1A5000", {FakeFault::LateTail, static_cast<int>(ms(kMoveAnswerMs)), {}, frameEnd(link).size()});
  EXPECT_EQ(stopDuringTheMove().status, JOB_STATUS_ACK);
  EXPECT_EQ(onWire("1S"), 1);
  EXPECT_FALSE(thread.HasUnconfirmedStops());
}

INSTANTIATE_TEST_SUITE_P(Links, BegunAnswer, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<LinkCase>& info) { return linkName(info.param); });

// ---- A line that babbles ----

// Below the link's time-out, so the line never falls quiet for one.
constexpr unsigned kBabbleTimeoutMs = 500;
const int kPaces[] = {1, 100, 300};

// The rules run at a quarter of their lengths where stray frames come
// often, at half where they come rarely (every 300 ms, or the first late
// in the stop's wait): on a busy machine they must still come several
// times in each of the link's listens, and the first well inside the
// stop's wait (the time-out); at a quarter, frames every 75 ms were seen
// to leave the line quiet there.
int babbleDivisor(int paceMs, int firstAfterMs = 0) { return std::max(paceMs, firstAfterMs) >= 300 ? 2 : 4; }

class Babble : public StrayFrames, public testing::WithParamInterface<std::tuple<LinkCase, int>> {
 protected:
  Babble() : StrayFrames(babbleDivisor(std::get<1>(GetParam()))) {}
};

// The controller answers the poll and then leaves the stop unanswered;
// stray ACK frames come at a steady pace while the stop is sent again.
// None of them confirms it; the user learns once that the line carries
// frames nobody asked for. Once the line is quiet and the controller
// answers, the stop is confirmed.
TEST_P(Babble, StrayAcksNeverConfirmAStopSentAgain) {
  const auto& [link, paceMs] = GetParam();
  // Asked whether commands go there anyway (the stray frames never show
  // the controller), the user keeps the hold.
  dialogs.answerQuestionsWith(platform::IDNO);
  startLink(link, QStringLiteral("115200, n, 8, 1"), kBabbleTimeoutMs);
  fake.addCommand("[0-9]S", silent);
  pollThenTimeout(kBabbleTimeoutMs);
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("has not confirmed the stop: Axis 1") == 1; }, span(10000)));
  const QString unquiet = text::LineUnquietText(where(link));

  fake.babble(strayAck(link), strayPace(paceMs));
  // Sent again twice, each after a settle the line never fell quiet in.
  ASSERT_TRUE(waitFor([&] { return onWire("1S") >= 3 || dialogs.boxesSaying("now confirmed") > 0; }, span(20000)));
  settledState();
  EXPECT_EQ(dialogs.boxesSaying("now confirmed"), 0) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(thread.HasUnconfirmedStops());
  EXPECT_EQ(dialogs.boxesSaying(unquiet), 1) << dialogs.lastMessage().toStdString();

  fake.babble({}, 0);
  fake.addCommand("[0-9]S", ack);
  ASSERT_TRUE(waitFor([&] { return !thread.HasUnconfirmedStops(); }, span(20000)));
  EXPECT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stop sent again: Axis 1") == 1; }));
  EXPECT_EQ(dialogs.boxesSaying(unquiet), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, Babble, testing::Combine(testing::ValuesIn(kLinks), testing::ValuesIn(kPaces)),
                         [](const testing::TestParamInfo<std::tuple<LinkCase, int>>& info) {
                           return linkName(std::get<0>(info.param)) + "Every" +
                                  std::to_string(std::get<1>(info.param)) + "Ms";
                         });

// The line begins to babble inside the first stop's own wait: stray ACK
// frames, the first this long after the stop went out, then at a pace.
struct BabbleStart {
  int firstAfterMs;
  int paceMs;
};

const BabbleStart kBabbleStarts[] = {{50, 1}, {50, 100}, {50, 300}, {300, 1}, {150, 100}, {300, 300}};

class BabbleInTheStopsWait : public StrayFrames,
                             public testing::WithParamInterface<std::tuple<LinkCase, BabbleStart>> {
 protected:
  BabbleInTheStopsWait()
      : StrayFrames(babbleDivisor(std::get<1>(GetParam()).paceMs, std::get<1>(GetParam()).firstAfterMs)) {}
};

// The first stray ACK comes where the stop's own answer would: it is not
// taken for it while frames nobody asked for follow. The user reads that
// the stop is not confirmed, learns once that the line carries frames
// nobody asked for, and no later try is confirmed by them; nor do they
// pass for the controller's answers (the stop is never given up on them:
// the user is asked whether commands go there anyway, and keeps the hold).
TEST_P(BabbleInTheStopsWait, AStrayAckNeverConfirmsTheStop) {
  const auto& [link, start] = GetParam();
  dialogs.answerQuestionsWith(platform::IDNO);
  startLink(link, QStringLiteral("115200, n, 8, 1"), kBabbleTimeoutMs);
  fake.addCommand("[0-9]S", silent);
  pollThenTimeout(kBabbleTimeoutMs);
  fake.babbleAfterCommand("1S", strayAck(link), strayPace(start.paceMs),
                          static_cast<int>(ms(start.firstAfterMs)));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, span(10000)));
  EXPECT_NE(window.jobs[1].status, JOB_STATUS_ACK);
  EXPECT_TRUE(waitFor([&] { return dialogs.boxesSaying("has not confirmed the stop: Axis 1") == 1; }, 5s))
      << dialogs.lastMessage().toStdString();
  const QString unquiet = text::LineUnquietText(where(link));
  // Sent again four times while the line babbles, the user asked between.
  ASSERT_TRUE(waitFor([&] { return onWire("1S") >= 5 || dialogs.boxesSaying("now confirmed") > 0; }, span(20000)));
  settledState();
  EXPECT_EQ(dialogs.boxesSaying("now confirmed"), 0) << allBoxes();
  EXPECT_EQ(dialogs.boxesSaying("has not confirmed the stop: Axis 1"), 1) << allBoxes();
  EXPECT_EQ(dialogs.boxesSaying("answers, but it has not confirmed"), 0) << allBoxes();
  EXPECT_TRUE(thread.HasUnconfirmedStops()) << allBoxes();
  EXPECT_EQ(dialogs.boxesSaying(unquiet), 1) << allBoxes();
  fake.babble({}, 0);
}

INSTANTIATE_TEST_SUITE_P(Links, BabbleInTheStopsWait,
                         testing::Combine(testing::ValuesIn(kLinks), testing::ValuesIn(kBabbleStarts)),
                         [](const testing::TestParamInfo<std::tuple<LinkCase, BabbleStart>>& info) {
                           const BabbleStart& start = std::get<1>(info.param);
                           return linkName(std::get<0>(info.param)) + "After" + std::to_string(start.firstAfterMs) +
                                  "MsEvery" + std::to_string(start.paceMs) + "Ms";
                         });

}  // namespace
}  // namespace linktest
