// The idle retry's tries of a stop not confirmed, at the worker against the
// fake controller on a pseudo-terminal and over loopback TCP, in English
// and German: a try the user's stop cuts short tells nothing and counts for
// nothing, and the user's stop is judged by its own answer; the first try
// after a round of several stops goes without waiting out a settle on a
// line that gave no answer, so that the stop reaches its controller within
// about a second of its answering again. The wire and the texts are read.

#include "LinkTestSupport.h"

#include "StopLine.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QElapsedTimer>

#include <mutex>

namespace linktest {
namespace {

using namespace std::chrono_literals;

std::optional<FakeAnswer> ack(const QRegularExpressionMatch&, FakeDevice&) { return FakeAnswer{kFakeAck, {}}; }

struct TryCase {
  LinkCase link;
  int language;
};

void PrintTo(const TryCase& c, std::ostream* out) {
  *out << c.link.name << (c.language == platform::LANG_GERMAN ? "German" : "English");
}

const TryCase kTryCases[] = {{kQtvPty, platform::LANG_ENGLISH},
                             {kQtvPty, platform::LANG_GERMAN},
                             {kQtvTcp, platform::LANG_ENGLISH},
                             {kQtvTcp, platform::LANG_GERMAN}};

std::string CaseName(const testing::TestParamInfo<TryCase>& info) {
  return std::string(info.param.link.name) + (info.param.language == platform::LANG_GERMAN ? "German" : "English");
}

// The fake answers at address 1; nothing answers at address 2. What is
// checked here is what the tries do and in which order, not how long the
// link waits: the link's rules run four times as fast unless a case says
// otherwise, and the test's own lengths go through ms().
template <class Param>
class StopTries : public LinkFixture, public testing::WithParamInterface<Param> {
 protected:
  explicit StopTries(int ruleDivisor = 4) : LinkFixture(ruleDivisor) {}

  void SetUp() override {
    LinkFixture::SetUp();
    platform::StringTable::instance().setLanguage(Where().language);
    // A user who keeps the hold when asked whether commands go anyway.
    dialogs.answerQuestionsWith(platform::IDNO);
    fake.setAddress("1");
    fake.addCommand("[0-9]S", ack);
    frames.watch(fake, clock);
    clock.start();
  }
  void TearDown() override {
    LinkFixture::TearDown();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  }
  const TryCase& Where() const {
    if constexpr (std::is_same_v<Param, TryCase>) return this->GetParam();
    else return this->GetParam().where;
  }
  void start(unsigned timeoutMs) {
    startLink(Where().link, QStringLiteral("115200, n, 8, 1"), timeoutMs);
    thread.SetAddress("1");
  }

  QString news(text::StopNews what, const QStringList& axes, const QString& address, bool named) const {
    QStringList subjects;
    for (const QString& axis : axes) subjects << text::StopAxisSubjectText(axis);
    return text::StopNewsText(what, subjects, address, linkName, named);
  }
  JobResult stop(const QStringList& axes, std::chrono::milliseconds bound = 30s) {
    const qsizetype before = window.jobs.size();
    thread.PostStopJob(target(), std::make_unique<JobRequest>(QStringList{"STOP"} + axes));
    EXPECT_TRUE(waitFor([&] { return window.jobs.size() > before; }, bound));
    return window.jobs.size() > before ? window.jobs.last() : JobResult{};
  }

  ScriptedDialogs dialogs;
  QElapsedTimer clock;
  TimedFrames frames;
};

// Address 2's stop waits, its controller silent; the idle retry's try there
// waits for its answer when the user stops axis 1 at address 1. The try
// gives way at once and asks nothing more at address 2; the user's stop is
// confirmed by its own answer, told nothing false; address 2's stop is told
// neither "not confirmed" again nor "now confirmed", and the cut try is no
// silent try: the user is asked about address 2 only after as many whole
// tries as without it.
using TheUsersStopCutsATry = StopTries<TryCase>;

TEST_P(TheUsersStopCutsATry, TellsNothingOfTheCutTryAndCountsItNot) {
  start(1000);
  thread.SetAddress("2");
  EXPECT_EQ(stop({"1S"}).status, JOB_STATUS_LINK_ERROR);
  thread.SetAddress("1");
  const QString notConfirmedAt2 = news(text::StopNews::NotConfirmed, {"1"}, "2", false);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(notConfirmedAt2) == 1; })) << dialogs.lastMessage().toStdString();
  // The first try at address 2 asks who answers there; the next one is
  // the one cut, 300 ms into its wait.
  ASSERT_TRUE(waitFor([&] { return frames.timesOf("2:1S").size() >= 3; }, span(40000)));
  const qint64 tryAt = frames.timesOf("2:1S").last();
  ASSERT_TRUE(waitFor([&] { return clock.elapsed() >= tryAt + ms(300); }));
  const qint64 postedAt = clock.elapsed();
  const JobResult usersStop = stop({"1S"});
  EXPECT_EQ(usersStop.status, JOB_STATUS_ACK);
  ASSERT_FALSE(frames.timesOf("1:1S").isEmpty());
  // At once: well before the cut try's own wait would have ended.
  EXPECT_LT(frames.timesOf("1:1S").first() - postedAt, ms(500));
  // Nothing between the cut try's frame and the user's stop. Its answer
  // cannot be told from the one the cut try owes: it goes once more on a
  // line that has settled, and that answer decides before a word is said.
  settledState();
  const QStringList after = frames.from(tryAt);
  EXPECT_EQ(after, QStringList({"2:1S", "1:1S", "1:1S"}));

  // The round and two whole tries showed nothing at address 2: the user is
  // asked with the next whole try after the cut one, not with the cut one.
  const QString question = text::StopsSilentQuestionText({text::StopAxisSubjectText("1")}, "2", linkName,
                                                         detail::kStopTriesSilent);
  EXPECT_EQ(dialogs.boxesSaying(question), 0) << dialogs.lastMessage().toStdString();
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(question) == 1; }, span(40000)));
  EXPECT_EQ(frames.timesOf("2:1S").size(), 4);
  settledState();
  // Address 2's round was told once, before anything else was in play;
  // nothing since says "not confirmed" or "now confirmed" of either stop.
  EXPECT_EQ(dialogs.boxesSaying(notConfirmedAt2), 1);
  for (const QString& address : {QStringLiteral("1"), QStringLiteral("2")}) {
    EXPECT_EQ(dialogs.boxesSaying(news(text::StopNews::NotConfirmed, {"1"}, address, true)), 0) << address.toStdString();
    for (const bool named : {false, true})
      EXPECT_EQ(dialogs.boxesSaying(news(text::StopNews::Confirmed, {"1"}, address, named)), 0) << address.toStdString();
  }
}

// Each link once, each language once.
INSTANTIATE_TEST_SUITE_P(Links, TheUsersStopCutsATry,
                         testing::Values(TryCase{kQtvPty, platform::LANG_ENGLISH},
                                         TryCase{kQtvTcp, platform::LANG_GERMAN}),
                         CaseName);

// A round of two stops on a silent line; the controller answers again at
// some moment after it: 100 ms after the round's reply (before the first
// try), or 500 ms into a later try (after the identification was asked and
// went unanswered). Both stops reach it within about a second, at a 3 s
// time-out: the first try does not wait out a settle after a round that
// got no answer at all, and each later try sends first the stop whose
// answers alone the line owes, without a settle. One case runs at the
// link's own lengths, so that the second it promises is the real one.
struct AgainCase {
  TryCase where;
  bool afterTheRound;
  int ruleDivisor;
};

void PrintTo(const AgainCase& c, std::ostream* out) {
  PrintTo(c.where, out);
  *out << (c.afterTheRound ? "AfterTheRound" : "IntoALaterTry");
}

// The first case at the link's own lengths, the others four times as fast.
const AgainCase kAgainCases[] = {{kTryCases[0], true, 1}, {kTryCases[1], false, 4}, {kTryCases[2], false, 4},
                                 {kTryCases[3], true, 4}};

std::string AgainName(const testing::TestParamInfo<AgainCase>& info) {
  return CaseName({info.param.where, info.index}) + (info.param.afterTheRound ? "AfterTheRound" : "IntoALaterTry");
}

class AfterARoundOfSeveralStops : public StopTries<AgainCase> {
 protected:
  AfterARoundOfSeveralStops() : StopTries(GetParam().ruleDivisor) {}
};

TEST_P(AfterARoundOfSeveralStops, TheStopsGoWithinAboutASecondOfTheLineAnswering) {
  start(3000);
  fake.setStandingFault({FakeFault::NoAnswer});
  EXPECT_EQ(stop({"1S", "2S"}).status, JOB_STATUS_LINK_ERROR);
  const qint64 roundEnd = clock.elapsed();
  const auto stopFrames = [&] {
    QList<qint64> times = frames.timesOf("1:1S") + frames.timesOf("1:2S");
    std::sort(times.begin(), times.end());
    return times;
  };
  qint64 from = roundEnd + ms(100);
  if (!GetParam().afterTheRound) {
    // The round's two, the first try's, and two more.
    ASSERT_TRUE(waitFor([&] { return stopFrames().size() >= 5; }, span(30000)));
    from = stopFrames().last() + ms(500);
  }
  ASSERT_TRUE(waitFor([&] { return clock.elapsed() >= from; }, span(5000)));
  const qint64 answersAgainAt = clock.elapsed();
  fake.setStandingFault({});
  const QString confirmed = news(text::StopNews::Confirmed, {"1", "2"}, "1", false);
  const QString confirmedOne = news(text::StopNews::Confirmed, {"1"}, "1", false);
  const QString confirmedTwo = news(text::StopNews::Confirmed, {"2"}, "1", false);
  ASSERT_TRUE(waitFor([&] { return !thread.HasUnconfirmedStops(); }, span(20000)));
  settledState();
  EXPECT_EQ(dialogs.boxesSaying(confirmed) + std::min(dialogs.boxesSaying(confirmedOne), dialogs.boxesSaying(confirmedTwo)), 1)
      << dialogs.lastMessage().toStdString();
  const QList<qint64> sent = stopFrames();
  const auto next = std::find_if(sent.begin(), sent.end(), [&](qint64 at) { return at >= answersAgainAt; });
  ASSERT_NE(next, sent.end());
  EXPECT_LT(*next - answersAgainAt, ms(1500)) << frames.from(roundEnd).join(' ').toStdString();
  EXPECT_EQ(dialogs.boxesSaying(news(text::StopNews::NotConfirmed, {"1", "2"}, "1", false)), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, AfterARoundOfSeveralStops, testing::ValuesIn(kAgainCases), AgainName);

}  // namespace
}  // namespace linktest
