// A stop on a silent or lost line: each axis's stop follows the one before
// within the short stop wait, no wait started before the stop keeps it long,
// and a stop the controller did not confirm goes out again once the link
// answers, the user told both times. The stop line's own rules without the
// worker, then the real worker against the fake controller, the wire read.

#include "LinkTestSupport.h"

#include "StopLine.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace linktest {
namespace {

using namespace std::chrono_literals;
using detail::StopLine;
using detail::UnconfirmedStop;

// ---- The stop line alone, against a scripted wire ----

// A wire whose answers are scripted: each wait for answers takes the next
// batch of frames that "came" meanwhile, read with as many frames written
// as at that moment; a further wait with nothing written since (the
// exchange listening for frames nobody asked for) finds the line quiet. It
// places them and judges the line's step by the link's own rule
// (PlaceAnswers), and keeps what the line owes afterwards as the link
// does. What went out is recorded as "<address>:<command>", a settle as
// "settle".
class ScriptedWire : public detail::StopWire {
 public:
  detail::StopLink Link() const override { return link; }
  bool LinkUp() const override { return up; }
  QByteArray Address() const override { return address; }
  unsigned TimeoutMs() const override { return 0; }  // the wait-outs end at once
  std::optional<size_t> BeginExchange(bool settle, bool& mayGo) override {
    mayGo = up;
    if (settle && outOfStep) {
      wire << "settle";
      outOfStep = false;
    }
    written = 0;
    read.clear();
    waitedSinceWrite = false;
    pending.clear();
    if (!outOfStep) owedOnly.clear();
    owedOnlyBefore = owedOnly;
    owedBefore = !outOfStep ? std::optional<size_t>(0) : !owedOnly.isEmpty() ? owedOnlyCount : owedWhenOutOfStep;
    return owedBefore;
  }
  bool WriteStop(const QByteArray& command, const QByteArray& to, int) override {
    if (takesNoMore) return false;
    wire << to + ':' + command;
    if (written == 0) frame = wire.last();
    oneFrame = written == 0 || (oneFrame && frame == wire.last());
    ++written;
    waitedSinceWrite = false;
    pending << command;
    return true;
  }
  bool OwesOnlyAnswersOf(const QByteArray& command, const QByteArray& to) const override {
    return outOfStep && owedOnly == to + ':' + command;
  }
  // The line has been quiet since its last frame for a whole time-out
  // when `quiet` is set: it is taken as in step ("quiet" on the wire).
  bool SettleIfQuiet() override {
    if (!outOfStep || !quiet) return !outOfStep;
    wire << "quiet";
    outOfStep = false;
    return true;
  }
  void CollectAnswers(std::vector<detail::StopAnswer>& answers, size_t, QDeadlineTimer, bool) override {
    if (duringWait) std::exchange(duringWait, {})();
    if (std::exchange(waitedSinceWrite, true)) return;
    std::vector<detail::StopAnswer> batch;
    if (controller) {
      for (const QByteArray& command : std::exchange(pending, {}))
        if (std::optional<detail::StopAnswer> answer = controller(command)) batch.push_back(*answer);
    } else if (!arrivals.empty()) {
      batch = arrivals.front();
      arrivals.pop_front();
    }
    for (detail::StopAnswer answer : batch) {
      answer.writtenBefore = written;
      answers.push_back(answer);
      read.push_back(answer);
    }
  }
  detail::AnswerPlacement EndExchange(const detail::AnswerKinds& kinds) override {
    detail::ExchangeSeen seen;
    seen.owedBefore = owedBefore;
    seen.written = written;
    for (const detail::StopAnswer& answer : read)
      seen.frames.push_back(
          {answer.writtenBefore, !kinds.couldBeAnswer || kinds.couldBeAnswer(answer), !answer.data.isEmpty()});
    seen.sameFrameEachTime = written > 0 && oneFrame;
    seen.owedWereThatFrames = !owedOnlyBefore.isEmpty() && owedOnlyBefore == frame;
    seen.resendOfOwedFrame = kinds.resend;
    seen.answersCarryNoData = kinds.carryNoData;
    const detail::AnswerPlacement placement = detail::PlaceAnswers(seen);
    using Owes = detail::AnswerPlacement::Owes;
    if (placement.owes != Owes::AsBefore) {
      outOfStep = placement.owes != Owes::Nothing;
      owedOnly = placement.owes == Owes::FrameAnswers ? frame : QByteArray();
      owedOnlyCount = placement.owedFrameAnswers;
      owedWhenOutOfStep = std::nullopt;
    }
    return placement;
  }
  void Tell(const QString& text) override { told << text; }
  void Ask(const QString& question, Answered answered) override {
    asked << question;
    answers.push_back(std::move(answered));
  }
  // The user answers the question asked `index`th.
  void answer(qsizetype index, bool yes, bool mayGoNow = true) {
    answers.at(static_cast<size_t>(index))(*this, yes, mayGoNow);
  }

  detail::StopLink link{LINK_SERIAL, "/dev/ttyA", CONTROLLER_QTV};
  bool up = true;
  QByteArray address = "0";
  bool outOfStep = false;
  bool quiet = false;
  // Runs once, inside the next wait for answers (a stop posted then).
  std::function<void()> duringWait;
  std::optional<size_t> owedWhenOutOfStep = 1;
  bool takesNoMore = false;
  std::deque<std::vector<detail::StopAnswer>> arrivals;
  // When set, a controller that answers each frame at once, in order (its
  // answer, or none); the arrivals are not used then.
  std::function<std::optional<detail::StopAnswer>(const QByteArray& command)> controller;
  QList<QByteArray> wire;
  QStringList told;
  QStringList asked;
  std::vector<Answered> answers;

 private:
  size_t written = 0;
  std::vector<detail::StopAnswer> read;
  bool waitedSinceWrite = false;
  std::optional<size_t> owedBefore;
  QList<QByteArray> pending;
  // As the link keeps it: the one frame whose answers alone are owed.
  QByteArray frame;
  bool oneFrame = true;
  QByteArray owedOnly;
  QByteArray owedOnlyBefore;
  size_t owedOnlyCount = 0;
};

// A posted stop as the worker hands it over (to the address in use).
detail::StopRequest stopOf(const QStringList& commands) {
  detail::StopRequest stop;
  stop.request = std::make_unique<JobRequest>(QStringList{"STOP"} + commands);
  return stop;
}

const detail::StopAnswer kAck{JOB_STATUS_ACK, {}, 0};
const detail::StopAnswer kNak{JOB_STATUS_NAK, {}, 0};
// What a two-wire adapter hands back: the command itself ("1S").
const detail::StopAnswer kEcho{'1', "S", 0};
const detail::StopAnswer kStatusZero{0, {}, 0};
// A poll's answer: no stop's answer carries data.
const detail::StopAnswer kPollAnswer{JOB_STATUS_ACK, "12345", 0};

// Which stops a round leaves confirmed (by index), and what it tells.
struct RoundCase {
  const char* name;
  bool outOfStepBefore;
  // The frames that came during each wait: after 1S, after 2S (the last
  // answer's wait), then one wait per stop sent again.
  std::vector<std::vector<detail::StopAnswer>> arrivals;
  std::vector<bool> confirmed;  // per command of {"1S", "2S"}: an ACK or NAK counted
  QStringList wireAfterRound;   // what was sent again after the round, in order
  QStringList told;             // the texts the user is told, in order
  bool outOfStep;               // something else answered too
};

class StopRoundCases : public ::testing::TestWithParam<RoundCase> {};

TEST_P(StopRoundCases, OnlyAStopsOwnAckConfirmsIt) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  const RoundCase& c = GetParam();
  StopLine line;
  ScriptedWire wire;
  wire.outOfStep = c.outOfStepBefore;
  for (const auto& batch : c.arrivals) wire.arrivals.push_back(batch);
  const detail::StopRound round = line.Run(wire, stopOf({"1S", "2S"}));
  ASSERT_EQ(round.answers.size(), 2u);
  for (size_t k = 0; k < 2; ++k) EXPECT_EQ(round.answers[k].has_value(), c.confirmed[k]) << "axis " << k + 1;
  EXPECT_EQ(wire.wire.mid(0, 2), QList<QByteArray>({"0:1S", "0:2S"}));
  QStringList again;
  for (const QByteArray& sent : wire.wire.mid(2)) again << QString::fromLatin1(sent);
  EXPECT_EQ(again, c.wireAfterRound);
  ASSERT_EQ(wire.told.size(), c.told.size()) << wire.told.join('|').toStdString();
  for (qsizetype k = 0; k < c.told.size(); ++k)
    EXPECT_TRUE(wire.told[k].contains(c.told[k])) << wire.told[k].toStdString();
  EXPECT_EQ(round.outOfStep, c.outOfStep);
}

INSTANTIATE_TEST_SUITE_P(
    StopLineRules, StopRoundCases,
    ::testing::Values(
        RoundCase{"InStepBothAnswered", false, {{kAck}, {kAck}}, {true, true}, {}, {}, false},
        // Axis 1's answer comes late, during axis 2's wait; axis 2's never.
        // Whose it is cannot be told: both are told at once as not
        // confirmed, then each goes again after the line settled, and its
        // own answer counts; the first unanswered ends the try.
        RoundCase{"AxisOneLateAxisTwoNever", false, {{}, {kAck}, {kAck}, {}}, {true, false},
                  {"settle", "0:1S", "0:2S"},
                  {"has not confirmed the stops: Axis 1, Axis 2 may", "now confirmed the stop sent again: Axis 1"},
                  false},
        // Axis 1 answered in its own wait, axis 2 never: placed, nothing
        // goes again.
        RoundCase{"AxisOneInItsWaitAxisTwoNever", false, {{kAck}, {}}, {true, false}, {},
                  {"has not confirmed the stop: Axis 2 may"}, false},
        // The controller missed axis 1's stop and answered axis 2's: that
        // answer is never taken for axis 1's. Those whose answer may have
        // come go once more; the first left unanswered ends that, and the
        // retry plan takes the rest.
        RoundCase{"AxisOneMissedAxisTwoAnswered", false, {{}, {kAck}, {}, {}}, {false, false},
                  {"settle", "0:1S", "0:IVR"},
                  {"has not confirmed the stops: Axis 1, Axis 2 may"}, false},
        RoundCase{"NothingAnswers", false, {{}, {}}, {false, false}, {},
                  {"has not confirmed the stops: Axis 1, Axis 2 may"}, false},
        // Out of step: the earlier command's late answer (a NAK) came
        // first, then both stops' own.
        RoundCase{"OutOfStepEveryAnswerCame", true, {{kNak}, {kAck, kAck}}, {true, true}, {}, {}, false},
        // Out of step, one answer fewer than owed: whose is unknown, so
        // both go again in step, and their own answers confirm them.
        RoundCase{"OutOfStepOneShort", true, {{kAck}, {kAck}, {kAck}, {kAck}}, {true, true},
                  {"settle", "0:1S", "0:2S"},
                  {"has not confirmed the stops: Axis 1, Axis 2", "now confirmed the stops sent again: Axis 1, Axis 2"},
                  false},
        // Out of step, the earlier command's answer carries data: it is
        // that command's, and axis 1's answer in its own wait is axis 1's.
        RoundCase{"OutOfStepThePollsAnswerShowsByItsData", true, {{kPollAnswer, kAck}, {}}, {true, false}, {},
                  {"has not confirmed the stop: Axis 2"}, false},
        // A poll's answer repeated on a line in step is no stop's answer.
        RoundCase{"AnAnswerWithDataConfirmsNoStop", false, {{kPollAnswer}, {}, {}}, {false, false},
                  {"settle", "0:1S", "0:IVR"}, {"has not confirmed the stops: Axis 1, Axis 2"}, true},
        // An echo or a status that is neither ACK nor NAK confirms nothing.
        RoundCase{"AnEchoConfirmsNothing", false, {{kEcho}, {kEcho}, {kEcho}}, {false, false},
                  {"settle", "0:1S", "0:IVR"},
                  {"has not confirmed the stops: Axis 1, Axis 2"}, true},
        RoundCase{"StatusZeroConfirmsNothing", false, {{kStatusZero}, {kStatusZero}, {}}, {false, false},
                  {"settle", "0:1S", "0:IVR"}, {"has not confirmed the stops: Axis 1, Axis 2"}, true},
        // A refusal and a confirmation of one round are told in one text.
        RoundCase{"ARefusal", false, {{kNak}, {kAck}}, {true, true}, {}, {"refused the stop: Axis 1"}, false},
        // Two answers to the first command: which is whose cannot be
        // counted; axis 2 goes again in step.
        RoundCase{"TwoAnswersToOne", false, {{kAck, kAck}, {}, {}}, {true, false}, {"settle", "0:2S", "0:IVR"},
                  {"has not confirmed the stop: Axis 2"}, true}),
    [](const ::testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

// A round that did not get every answer it was owed leaves the line out of
// step for whatever follows; one that did, in step.
TEST(StopLineRules, ARoundShortOfAnAnswerLeavesTheLineOutOfStep) {
  StopLine line;
  ScriptedWire wire;
  wire.arrivals = {{kAck}, {}};
  line.Run(wire, stopOf({"1S", "2S"}));
  EXPECT_TRUE(wire.outOfStep);
  wire.arrivals = {{kAck}, {kAck}};
  wire.outOfStep = false;
  line.Run(wire, stopOf({"3S", "4S"}));
  EXPECT_FALSE(wire.outOfStep);
}

// A stop unconfirmed on one link never goes out on another, nor does
// another link's answer confirm it: the user is told it waits for its own
// link, and it goes out when that link is back.
TEST(StopLineRules, AStopBelongsToItsLink) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  line.Run(wire, stopOf({"1S"}));
  ASSERT_TRUE(line.HasUnconfirmed());
  const detail::StopLink portA = wire.link;
  wire.link = {LINK_SERIAL, "/dev/ttyB", CONTROLLER_QTV};
  wire.wire.clear();
  wire.told.clear();
  line.LinkCameUp(wire);
  EXPECT_TRUE(line.BeforeJob(wire));
  line.Retry(wire);
  EXPECT_TRUE(wire.wire.isEmpty());
  ASSERT_EQ(wire.told.size(), 1);
  EXPECT_TRUE(wire.told[0].contains("The stop of Axis 1 on /dev/ttyA was never confirmed")) << wire.told[0].toStdString();
  EXPECT_FALSE(line.HasUnconfirmedOn(wire.link));

  wire.link = portA;
  wire.told.clear();
  wire.arrivals = {{kAck}};
  line.LinkCameUp(wire);
  // Nothing went out since its frame: all the line owes is its answer.
  EXPECT_EQ(wire.wire, QList<QByteArray>({"0:1S"}));
  EXPECT_FALSE(line.HasUnconfirmed());
  ASSERT_EQ(wire.told.size(), 1);
  EXPECT_TRUE(wire.told[0].contains("now confirmed the stop sent again: Axis 1"));
}

// The controller type changed on the same port: the stop waits for its own
// type (its frame and command are that family's), and the words name the
// type as what must change back.
TEST(StopLineRules, AStopWaitsForItsControllerTypeOnTheSamePort) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  line.Run(wire, stopOf({"1S"}));
  wire.link.controllerType = CONTROLLER_ZRB_YKD;
  wire.wire.clear();
  wire.told.clear();
  line.LinkCameUp(wire);
  line.Retry(wire);
  EXPECT_TRUE(line.BeforeJob(wire));
  EXPECT_TRUE(wire.wire.isEmpty());
  ASSERT_EQ(wire.told.size(), 1);
  EXPECT_EQ(wire.told[0], text::StopsOnOtherTypeText({"Axis 1"}, "/dev/ttyA", "QTV", "QTV"));
  EXPECT_TRUE(wire.told[0].contains("once QTV is set again (QTV) with /dev/ttyA open")) << wire.told[0].toStdString();
  // Set back: the first answer confirms it, and nothing more is told.
  wire.link.controllerType = CONTROLLER_QTV;
  wire.told.clear();
  wire.arrivals = {{kAck}};
  line.LinkCameUp(wire);
  EXPECT_EQ(wire.wire, QList<QByteArray>({"0:1S"}));
  EXPECT_FALSE(line.HasUnconfirmed());
  ASSERT_EQ(wire.told.size(), 1);
  EXPECT_TRUE(wire.told[0].contains("now confirmed the stop sent again: Axis 1"));
}

// A serial port that went away may come back under its name leading to
// another machine: the stops that waited for it go there only on the
// user's word, asked once the port is open again; until the answer,
// nothing goes to that address. Yes sends them and the confirmation names
// where it came from; No drops them, also at the end.
class AfterAPortLoss : public ::testing::TestWithParam<bool> {};

TEST_P(AfterAPortLoss, TheOldStopsGoOnlyOnTheUsersWord) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  const bool yes = GetParam();
  StopLine line;
  ScriptedWire wire;
  line.Run(wire, stopOf({"1S", "2S"}));
  ASSERT_EQ(line.Unconfirmed().size(), 2u);
  wire.up = false;
  wire.told.clear();
  EXPECT_TRUE(line.PortLost(wire));
  ASSERT_EQ(wire.told.size(), 1);
  EXPECT_EQ(wire.told[0], text::StopsPortLostText({"Axis 1", "Axis 2"}, "/dev/ttyA"));
  EXPECT_TRUE(wire.told[0].contains("you are asked before the stops go out")) << wire.told[0].toStdString();

  wire.up = true;
  wire.wire.clear();
  wire.told.clear();
  line.LinkCameUp(wire);
  ASSERT_EQ(wire.asked.size(), 1);
  EXPECT_EQ(wire.asked[0], text::StopsAfterPortLossQuestionText({"Axis 1", "Axis 2"}, "0", "/dev/ttyA"));
  // While the user has not answered: no stop, no command, no retry there.
  EXPECT_FALSE(line.BeforeJob(wire));
  line.Retry(wire);
  EXPECT_FALSE(line.NextRetryInMs(wire.link, wire.address));
  line.LinkCameUp(wire);
  EXPECT_EQ(wire.asked.size(), 1) << "asked twice";
  EXPECT_TRUE(wire.wire.isEmpty());
  EXPECT_TRUE(wire.told.isEmpty());

  wire.arrivals = {{kAck}, {kAck}};
  wire.answer(0, yes);
  if (yes) {
    EXPECT_EQ(wire.wire, QList<QByteArray>({"settle", "0:1S", "0:2S"}));
    ASSERT_EQ(wire.told.size(), 1);
    EXPECT_EQ(wire.told[0], text::StopsConfirmedWhereText({"Axis 1", "Axis 2"}, "0", "/dev/ttyA"));
    EXPECT_TRUE(wire.told[0].contains("The controller at address 0 on /dev/ttyA has now confirmed"));
  } else {
    EXPECT_TRUE(wire.wire.isEmpty());
    EXPECT_TRUE(wire.told.isEmpty());
  }
  EXPECT_FALSE(line.HasUnconfirmed());
  EXPECT_TRUE(line.BeforeJob(wire));
  wire.wire.clear();
  EXPECT_TRUE(line.SendAtEnd(wire, QDeadlineTimer(5000)).isEmpty());
  EXPECT_TRUE(wire.wire.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, AfterAPortLoss, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Yes" : "No"; });

// Yes given while a program write is open: nothing goes inside the write;
// the stop goes on the retry after it. A port that went away and another
// port opened meanwhile: the words say the user is asked once it is back.
TEST(StopLineRules, AYesInsideAWriteWaitsForTheRetry) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  line.Run(wire, stopOf({"1S"}));
  wire.up = false;
  line.PortLost(wire);
  const detail::StopLink portA = wire.link;
  wire.up = true;
  wire.link = {LINK_SERIAL, "/dev/ttyB", CONTROLLER_QTV};
  wire.told.clear();
  line.LinkCameUp(wire);
  ASSERT_EQ(wire.told.size(), 1);
  EXPECT_EQ(wire.told[0], text::StopsPortLostText({"Axis 1"}, "/dev/ttyA"));
  EXPECT_TRUE(wire.asked.isEmpty());

  wire.link = portA;
  line.LinkCameUp(wire);
  ASSERT_EQ(wire.asked.size(), 1);
  wire.wire.clear();
  wire.answer(0, true, false);
  EXPECT_TRUE(wire.wire.isEmpty());
  EXPECT_EQ(line.NextRetryInMs(wire.link, wire.address), 0);
  wire.arrivals = {{kAck}};
  line.Retry(wire);
  EXPECT_EQ(wire.wire, QList<QByteArray>({"0:1S"}));
  EXPECT_FALSE(line.HasUnconfirmed());
}

// An answer given to a question asked before the port went away once more
// does not hold: the port may lead elsewhere again. It is asked again once
// the port is back, and that answer counts. A stop still waiting for the
// word is not sent at the end, and is named there.
TEST(StopLineRules, AnAnswerFromBeforeTheNextLossDoesNotHold) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  line.Run(wire, stopOf({"1S"}));
  for (int loss = 0; loss < 2; ++loss) {
    wire.up = false;
    line.PortLost(wire);
    wire.up = true;
    line.LinkCameUp(wire);
  }
  ASSERT_EQ(wire.asked.size(), 2);
  wire.wire.clear();
  wire.answer(0, true);
  EXPECT_TRUE(wire.wire.isEmpty());
  EXPECT_FALSE(line.BeforeJob(wire));
  wire.arrivals = {{kAck}};
  wire.answer(1, true);
  EXPECT_EQ(wire.wire, QList<QByteArray>({"0:1S"}));
  EXPECT_FALSE(line.HasUnconfirmed());

  // Lost with the question open, the program ends before an answer.
  line.Run(wire, stopOf({"2S"}));
  wire.up = false;
  line.PortLost(wire);
  wire.up = true;
  line.LinkCameUp(wire);
  wire.wire.clear();
  const QStringList left = line.SendAtEnd(wire, QDeadlineTimer(5000));
  EXPECT_TRUE(wire.wire.isEmpty());
  EXPECT_EQ(left, QStringList({text::StopLeftAtQuitItemText("Axis 2", "0", "/dev/ttyA")}));
}

// A job to an address whose stop is not confirmed is held at once: it
// sends nothing, not even the stop, and the user is told once. The retry
// plan alone sends the stop again: unanswered before and nothing gone out
// since, it goes without a settle, and the first answer that comes
// confirms it. Then the job goes.
TEST(StopLineRules, AJobIsHeldAtOnceAndOnlyTheRetrySendsTheStop) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  line.Run(wire, stopOf({"1S"}));
  wire.wire.clear();
  wire.told.clear();
  EXPECT_FALSE(line.BeforeJob(wire));
  EXPECT_FALSE(line.BeforeJob(wire));
  EXPECT_TRUE(wire.wire.isEmpty());
  ASSERT_EQ(wire.told.size(), 1);
  EXPECT_EQ(wire.told[0], text::StopsHoldCommandsText({"Axis 1"}, "0", "/dev/ttyA"));
  EXPECT_EQ(line.NextRetryInMs(wire.link, wire.address), 0);
  // The first try asks the silent controller who it is, once.
  line.Retry(wire);
  EXPECT_EQ(wire.wire, QList<QByteArray>({"0:1S", "0:IVR"}));
  // The next try at the address in use comes about a second after this one.
  const std::optional<qint64> next = line.NextRetryInMs(wire.link, wire.address);
  ASSERT_TRUE(next);
  EXPECT_GT(*next, 0);
  EXPECT_LE(*next, detail::kStopRetryInUseMs);
  // It lets the line settle after the unanswered question and sends the
  // stop alone; the one after it goes without a settle (all the line owes
  // is the stop's own answer), and the first answer confirms it.
  wire.arrivals = {{}, {kAck}};
  ASSERT_TRUE(waitFor([&] {
    line.Retry(wire);
    return !line.HasUnconfirmed();
  }, 5s));
  EXPECT_EQ(wire.wire, QList<QByteArray>({"0:1S", "0:IVR", "settle", "0:1S", "0:1S"}));
  EXPECT_TRUE(line.BeforeJob(wire));
  ASSERT_EQ(wire.told.size(), 2);
  EXPECT_TRUE(wire.told[1].contains("now confirmed the stop sent again: Axis 1"));
}

// ---- A hold ends ----

// One more try of the stops not confirmed, as the retry plan or a link
// that comes up makes it (a job no longer tries a stop itself).
void tryAgain(StopLine& line, detail::StopWire& wire) { line.LinkCameUp(wire); }

// A round of two stops that got no answer: the first try after it lets the
// line settle only where something came since its last frame; a line quiet
// for a whole time-out since is taken as in step at once.
class FirstTryAfterARound : public testing::TestWithParam<bool> {};

TEST_P(FirstTryAfterARound, SettlesOnlyWhereTheLineWasNotQuiet) {
  const bool quiet = GetParam();
  StopLine line;
  ScriptedWire wire;
  line.Run(wire, stopOf({"1S", "2S"}));
  wire.quiet = quiet;
  line.Retry(wire);
  EXPECT_EQ(wire.wire.mid(2), QList<QByteArray>({quiet ? "quiet" : "settle", "0:1S", "0:IVR"}));
}

INSTANTIATE_TEST_SUITE_P(StopLineRules, FirstTryAfterARound, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Quiet" : "NotQuiet"; });

// The user's stop at address 0 cuts a try at the silent address 2: nothing
// more goes at address 2, the cut try counts as no try there, and the
// user's stop, whose answer cannot be told from the one the cut try owes,
// goes once more in step before anything is told: confirmed, nothing is
// said of it.
TEST(StopLineRules, AStopThatCutsATryIsDecidedBeforeAWordAndTheTryCountsNot) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  detail::StopRequest atTwo = stopOf({"1S"});
  atTwo.address = "2";
  atTwo.addressSet = true;
  line.Run(wire, atTwo);
  ASSERT_EQ(wire.told.size(), 1);
  wire.wire.clear();
  // The next try at address 2 is cut by the user's stop.
  wire.duringWait = [&line] {
    line.Queue({}, MakeJobRequest("STOP", {"1S"}), false);
    EXPECT_TRUE(line.CutsAnswerWait());
  };
  tryAgain(line, wire);
  EXPECT_EQ(wire.wire, QList<QByteArray>({"2:1S"}));
  std::optional<detail::StopRequest> usersStop = line.TakeNext();
  ASSERT_TRUE(usersStop);
  wire.arrivals = {{kAck}, {kAck}};
  const detail::StopRound round = line.Run(wire, *usersStop);
  ASSERT_EQ(round.answers.size(), 1u);
  EXPECT_TRUE(round.answers[0] && round.answers[0]->status == JOB_STATUS_ACK);
  EXPECT_EQ(wire.wire, QList<QByteArray>({"2:1S", "0:1S", "settle", "0:1S"}));
  EXPECT_EQ(wire.told.size(), 1) << wire.told.join('|').toStdString();
  // The round and two whole tries at address 2 showed nothing: the user is
  // asked at the second whole try, not at the first.
  tryAgain(line, wire);
  EXPECT_TRUE(wire.asked.isEmpty());
  tryAgain(line, wire);
  EXPECT_EQ(wire.asked.size(), 1);
  EXPECT_EQ(wire.told.size(), 1) << wire.told.join('|').toStdString();
}

// A controller that answers at once, in order: each command's answer as
// the table gives it; IVR (its identification) answered NAK, as a
// controller that does not know it; nothing for the rest. After
// `answersFirst` frames (0: no limit) it falls silent.
struct Answering {
  std::map<QByteArray, std::optional<detail::StopAnswer>> answers;
  int answersFirst = 0;
};

std::function<std::optional<detail::StopAnswer>(const QByteArray&)> controllerOf(Answering model) {
  auto frames = std::make_shared<int>(0);
  return [model = std::move(model), frames](const QByteArray& command) -> std::optional<detail::StopAnswer> {
    if (model.answersFirst > 0 && ++*frames > model.answersFirst) return std::nullopt;
    const auto it = model.answers.find(command);
    if (it != model.answers.end()) return it->second;
    if (command == "IVR") return kNak;
    return std::nullopt;
  };
}

// How a hold ends, and at which try: the round is the first try, each job
// to the address one more (its stops go again before it). `decidedAt` is
// the job whose try ends the hold: given up and told in one text, or (no
// sign of the controller) the user asked whether commands go anyway.
struct HoldEndCase {
  const char* name;
  QStringList stops;
  Answering controller;
  int decidedAt;
  bool givenUp;       // else the user is asked
  QStringList ended;  // the stops the text names
};

void PrintTo(const HoldEndCase& c, std::ostream* os) { *os << c.name; }

class AHoldEnds : public ::testing::TestWithParam<HoldEndCase> {};

TEST_P(AHoldEnds, AtTheTryItsEvidenceDecides) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  const HoldEndCase& c = GetParam();
  StopLine line;
  ScriptedWire wire;
  wire.address = "1";
  wire.controller = controllerOf(c.controller);
  line.Run(wire, stopOf(c.stops));
  const QString givenUp = text::StopsGivenUpText(c.ended, "1", "/dev/ttyA", detail::kStopTriesShown);
  const QString question = text::StopsSilentQuestionText(c.ended, "1", "/dev/ttyA", detail::kStopTriesSilent);
  for (int job = 1; job < c.decidedAt; ++job) {
    tryAgain(line, wire);
    EXPECT_FALSE(line.BeforeJob(wire)) << "try " << job;
    ASSERT_EQ(wire.told.filter(givenUp).size(), 0) << "given up at job " << job;
    ASSERT_EQ(wire.asked.size(), 0) << "asked at job " << job;
  }
  tryAgain(line, wire);
  const bool goes = line.BeforeJob(wire);
  if (c.givenUp) {
    EXPECT_TRUE(goes);
    ASSERT_EQ(wire.told.filter(givenUp).size(), 1) << wire.told.join('|').toStdString();
    EXPECT_TRUE(wire.asked.isEmpty());
    EXPECT_TRUE(givenUp.contains("emergency stop"));
  } else {
    EXPECT_FALSE(goes);
    ASSERT_EQ(wire.asked, QStringList({question})) << wire.told.join('|').toStdString();
    EXPECT_EQ(wire.told.filter("it has not confirmed the stop").size(), 0);
    // Yes: the stops there are given up, and the job goes.
    wire.answer(0, true);
  }
  EXPECT_FALSE(line.HasUnconfirmed());
  wire.wire.clear();
  EXPECT_TRUE(line.BeforeJob(wire));
  line.Retry(wire);
  EXPECT_TRUE(wire.wire.isEmpty()) << "a stop given up went again";
  // They keep their word: the quit names them, and sends none of them.
  QStringList axes;
  for (const QString& subject : c.ended) axes << subject;
  const QStringList named{text::StopLeftAtQuitItemText(axes.join(", "), "1", "/dev/ttyA")};
  EXPECT_EQ(line.ItemsOwedAtEnd(wire.link, wire.address), named);
  EXPECT_EQ(line.SendAtEnd(wire, QDeadlineTimer(5000)), named);
  EXPECT_TRUE(wire.wire.isEmpty());
}

const detail::StopAnswer kAckWithData{JOB_STATUS_ACK, "7", 0};
const detail::StopAnswer kQuestionMark{'?', {}, 0};
// STX ETX: its "status" is the end mark.
const detail::StopAnswer kEmptyFrame{0x03, {}, 0};

INSTANTIATE_TEST_SUITE_P(
    StopLineRules, AHoldEnds,
    ::testing::Values(
        // A lone stop the controller ignores while it answers its
        // identification: the round shows nothing, each later try does.
        HoldEndCase{"ALoneIgnoredStop", {"3S"}, {}, 3, true, {"Axis 3"}},
        // Eight axes' stop to a two-axis controller: the round shows it
        // there; each later try asks who it is, then sends the five left
        // together: all six reach the count at once, told in one text.
        HoldEndCase{"EightStopsToATwoAxisController",
                    {"1S", "2S", "3S", "4S", "5S", "6S", "7S", "8S"},
                    {{{"1S", kAck}, {"2S", kAck}}},
                    2,
                    true,
                    {"Axis 3", "Axis 4", "Axis 5", "Axis 6", "Axis 7", "Axis 8"}},
        // Answered with something that confirms nothing: each try shows the
        // controller (the round, its resend, then the job's try).
        HoldEndCase{"AnsweredWithData", {"1S"}, {{{"1S", kAckWithData}}}, 1, true, {"Axis 1"}},
        HoldEndCase{"AnsweredWithStatusZero", {"1S"}, {{{"1S", kStatusZero}}}, 1, true, {"Axis 1"}},
        HoldEndCase{"AnsweredWithAQuestionMark", {"1S"}, {{{"1S", kQuestionMark}}}, 1, true, {"Axis 1"}},
        HoldEndCase{"AnsweredWithAnEmptyFrame", {"1S"}, {{{"1S", kEmptyFrame}}}, 1, true, {"Axis 1"}},
        // The line's echo shows nothing, of the stop or of the
        // identification: the user is asked.
        HoldEndCase{"OnlyTheLinesEcho", {"1S"}, {{{"1S", kEcho}, {"IVR", detail::StopAnswer{'I', "VR", 0}}}}, 1,
                    false, {"Axis 1"}},
        // Nothing answers at all.
        HoldEndCase{"ASilentController", {"1S"}, {{{"IVR", std::nullopt}}}, 2, false, {"Axis 1"}},
        // Axis 1's stop answered in the round, then silence: that one
        // answer shows the controller in the round only; the three tries
        // after it show nothing, and the user is asked.
        HoldEndCase{"OneAnswerThenSilence", {"1S", "2S"}, {{{"1S", kAck}}, 1}, 3, false, {"Axis 2"}}),
    [](const ::testing::TestParamInfo<HoldEndCase>& info) { return std::string(info.param.name); });

// No to the question keeps the hold; while it is open the controller is
// not asked who it is; the tries are counted afresh, and the user is asked
// again after three more that show nothing. The stop confirmed meanwhile
// ends it, and a late yes then drops nothing.
TEST(StopLineRules, ANoKeepsTheHoldAndTheTriesCountAfresh) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  bool answers = false;
  wire.controller = [&answers](const QByteArray&) -> std::optional<detail::StopAnswer> {
    if (answers) return kAck;
    return std::nullopt;
  };
  line.Run(wire, stopOf({"1S"}));
  tryAgain(line, wire);
  tryAgain(line, wire);
  ASSERT_EQ(wire.asked.size(), 1);
  EXPECT_EQ(wire.asked[0], text::StopsSilentQuestionText({"Axis 1"}, "0", "/dev/ttyA", detail::kStopTriesSilent));
  EXPECT_FALSE(line.BeforeJob(wire));
  wire.wire.clear();
  tryAgain(line, wire);
  EXPECT_EQ(wire.wire, QList<QByteArray>({"0:1S"})) << "asked who it is while the user decides";
  wire.answer(0, false);
  // After a No, twice as many silent tries before the user is asked again.
  const int again = 2 * detail::kStopTriesSilent;
  for (int job = 0; job < again - 1; ++job) tryAgain(line, wire);
  EXPECT_EQ(wire.asked.size(), 1);
  EXPECT_FALSE(line.BeforeJob(wire));
  tryAgain(line, wire);
  ASSERT_EQ(wire.asked.size(), 2);
  EXPECT_EQ(wire.asked[1], text::StopsSilentQuestionText({"Axis 1"}, "0", "/dev/ttyA", again));
  answers = true;
  tryAgain(line, wire);
  EXPECT_TRUE(line.BeforeJob(wire));
  EXPECT_FALSE(line.HasUnconfirmed());
  wire.answer(1, true);
  EXPECT_TRUE(line.ItemsOwedAtEnd(wire.link, wire.address).isEmpty());
}

// A stop given up and posted anew is a new stop: confirmed, the quit no
// longer names it.
TEST(StopLineRules, AStopGivenUpAndConfirmedLaterIsNotNamedAtTheQuit) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  wire.controller = controllerOf({{{"1S", kAckWithData}}});
  line.Run(wire, stopOf({"1S"}));
  tryAgain(line, wire);
  EXPECT_TRUE(line.BeforeJob(wire));
  ASSERT_EQ(line.ItemsOwedAtEnd(wire.link, wire.address).size(), 1);
  wire.controller = controllerOf({{{"1S", kAck}}});
  EXPECT_TRUE(line.Run(wire, stopOf({"1S"})).AllConfirmed());
  EXPECT_TRUE(line.ItemsOwedAtEnd(wire.link, wire.address).isEmpty());
}

// An unconfirmed stop is sent again to its own address only: a command to
// another address neither pays for it nor confirms it, but the idle retry
// reaches it whatever address is in use. A NAK to the resend is a refusal,
// never a confirmation, told in one text with the confirmation beside it.
TEST(StopLineRules, AResendGoesToItsAddressAndANakIsARefusal) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  wire.address = "2";
  line.Run(wire, stopOf({"1S", "2S"}));
  ASSERT_TRUE(line.HasUnconfirmed());
  wire.address = "1";
  wire.wire.clear();
  wire.told.clear();
  EXPECT_TRUE(line.BeforeJob(wire));
  EXPECT_TRUE(wire.wire.isEmpty());
  line.Retry(wire);
  EXPECT_EQ(wire.wire, QList<QByteArray>({"settle", "2:1S", "2:IVR"}));
  // The address not in use is tried again later than the first time.
  const std::optional<qint64> next = line.NextRetryInMs(wire.link, wire.address);
  ASSERT_TRUE(next);
  EXPECT_GT(*next, detail::kStopRetryFirstMs);
  // In use, it is tried about a second after the last try began.
  wire.address = "2";
  const std::optional<qint64> inUse = line.NextRetryInMs(wire.link, wire.address);
  ASSERT_TRUE(inUse);
  EXPECT_LE(*inUse, detail::kStopRetryInUseMs);
  wire.wire.clear();
  wire.arrivals = {{kNak}, {kAck}};
  EXPECT_FALSE(line.BeforeJob(wire));
  EXPECT_TRUE(wire.wire.isEmpty());
  wire.told.clear();
  ASSERT_TRUE(waitFor([&] {
    line.Retry(wire);
    return !line.HasUnconfirmed();
  }, 5s));
  EXPECT_TRUE(line.BeforeJob(wire));
  EXPECT_EQ(wire.wire, QList<QByteArray>({"settle", "2:2S", "2:1S"}));
  EXPECT_FALSE(line.HasUnconfirmed());
  ASSERT_EQ(wire.told.size(), 1);
  EXPECT_EQ(wire.told[0], text::StopsRefusedText({"Axis 2"}) + "\n\n" + text::StopsConfirmedText({"Axis 1"}));
}

// The end: each stop once, to its own address; the first the line does not
// take ends the sends; what did not reach its controller, and the stops of
// other links, are named.
TEST(StopLineRules, AtTheEndEachStopGoesOnceToItsOwnAddress) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  wire.address = "2";
  line.Run(wire, stopOf({"1S"}));  // unconfirmed at address 2
  wire.link = {LINK_SERIAL, "/dev/ttyB", CONTROLLER_QTV};
  line.Run(wire, stopOf({"4S"}));  // unconfirmed on another port
  wire.link = {LINK_SERIAL, "/dev/ttyA", CONTROLLER_QTV};
  wire.address = "1";
  wire.outOfStep = false;
  wire.arrivals = {{kAck}};
  line.Run(wire, stopOf({"3S"}));  // answered
  line.Queue({}, MakeJobRequest("STOP", {"3S", "", "5S"}), false);
  line.Queue({}, MakeJobRequest("STOP", {"3S"}), false);
  wire.wire.clear();
  wire.arrivals = {{kAck}, {}, {kAck}};
  const QStringList left = line.SendAtEnd(wire, QDeadlineTimer(5000));
  EXPECT_EQ(wire.wire, QList<QByteArray>({"1:3S", "1:5S", "2:1S"}));
  EXPECT_EQ(left, QStringList({text::StopLeftAtQuitItemText("Axis 5", "1", "/dev/ttyA"),
                               text::StopLeftAtQuitItemText("Axis 4", "2", "/dev/ttyB")}));
}

// A stop the line did not take (the port was gone), confirmed once the
// port is back, is done with: the quit neither sends nor names it.
TEST(StopLineRules, AStopConfirmedAfterTheLineTookItNotIsNotSentAtTheEnd) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  wire.up = false;
  EXPECT_FALSE(line.PortLost(wire)) << "no stop waited for it yet";
  line.Queue({}, MakeJobRequest("STOP", {"1S"}), false);
  std::optional<detail::StopRequest> stop = line.TakeNext();
  ASSERT_TRUE(stop);
  line.Run(wire, *stop);
  ASSERT_FALSE(wire.told.isEmpty());
  ASSERT_TRUE(wire.told.last().contains("has gone away")) << wire.told.last().toStdString();
  wire.up = true;
  wire.arrivals = {{kAck}};
  line.LinkCameUp(wire);
  ASSERT_EQ(wire.asked.size(), 1);
  wire.answer(0, true);
  ASSERT_FALSE(line.HasUnconfirmed());
  wire.wire.clear();
  EXPECT_TRUE(line.SendAtEnd(wire, QDeadlineTimer(5000)).isEmpty());
  EXPECT_TRUE(wire.wire.isEmpty());
}

TEST(StopLineRules, AtTheEndTheFirstStopTheLineDoesNotTakeEndsTheSends) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  StopLine line;
  ScriptedWire wire;
  for (int stop = 0; stop < 5; ++stop) line.Queue({}, MakeJobRequest("STOP", {"1S", "2S", "3S", "4S"}), false);
  wire.takesNoMore = true;
  const QStringList left = line.SendAtEnd(wire, QDeadlineTimer(5000));
  EXPECT_TRUE(wire.wire.isEmpty());
  // The four axes at the one address and port, in one item.
  EXPECT_EQ(left, QStringList({text::StopLeftAtQuitItemText("Axis 1, Axis 2, Axis 3, Axis 4", "0", "/dev/ttyA")}));
}

// A search try gives way at once, a long answer too; any other wait keeps
// a stop at most the short stop wait, but a transfer's; a stop's own wait
// is never cut.
TEST(StopLineRules, WhichWaitsGiveWayToAStop) {
  StopLine line;
  EXPECT_FALSE(line.CutsAnswerWait());
  EXPECT_FALSE(line.CutsLongAnswer());
  QElapsedTimer queued;
  queued.start();
  line.Queue({}, MakeJobRequest("STOP", {"1S"}), false);
  EXPECT_TRUE(line.CutsLongAnswer());
  if (queued.elapsed() < detail::kStopAnswerWaitMs / 2) {
    EXPECT_FALSE(line.CutsAnswerWait());
  }
  line.SetSearching(true);
  EXPECT_TRUE(line.CutsAnswerWait());
  line.SetSearching(false);
  EXPECT_TRUE(waitFor([&] { return line.CutsAnswerWait(); }, 5s));
  EXPECT_GE(queued.elapsed(), detail::kStopAnswerWaitMs);
  // A transfer's command is answered first: it may have opened a write.
  line.SetTransferRequest(true);
  EXPECT_FALSE(line.CutsAnswerWait());
  EXPECT_TRUE(line.CutsLongAnswer());
  line.SetTransferRequest(false);
  EXPECT_TRUE(line.CutsAnswerWait());
  ASSERT_TRUE(line.TakeNext());
  EXPECT_FALSE(line.CutsAnswerWait());
  EXPECT_FALSE(line.CutsLongAnswer());
}

TEST(StopLineRules, TheAxisIsReadFromTheStopCommand) {
  const std::pair<QByteArray, QString> cases[] = {
      {"1S", "1"}, {"1S ", "1"}, {"8S", "8"}, {"12S", "12"}, {"1.2S", "1.2"}, {"QPE", ""}, {"SWBC", ""}, {"1L+", ""}, {"S", ""},
  };
  for (const auto& [command, axis] : cases) EXPECT_EQ(detail::StoppedAxis(command), axis) << command.constData();
}

// ---- The worker ----

// The stops, the free run and the position read are answered.
void answerMotion(FakeController& fake) {
  const auto ack = [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return FakeAnswer{kFakeAck, {}};
  };
  fake.addCommand("[0-9]S", ack);
  fake.addCommand("1L\\+", ack);
  fake.addCommand("1P20R", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return FakeAnswer{kFakeAck, "0"};
  });
}

// The link's rules run four times as fast here: every length below that
// stands beside them (time-outs, delays, the bounds they set) is paced alike.
class StopOnTheLine : public SerialFixture {
 protected:
  explicit StopOnTheLine(int ruleDivisor = 4) : SerialFixture(ruleDivisor) {}

  void SetUp() override {
    SerialFixture::SetUp();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    openPort(CONTROLLER_QTV, FakeFamily::Qtv);
    answerMotion(fake);
    // A time-out well above the stop's short wait: a stop must not cost it
    // per axis. (Each line left out of step waits for it twice over.)
    thread.SetTimeoutMs(static_cast<unsigned>(ms(3000)));
    fake.watchFrames([this](const QByteArray&, const QByteArray& command, FakeDevice&) {
      std::lock_guard lock(timesMutex);
      frameTimes.append({command, clock.elapsed()});
    });
    clock.start();
  }

  qint64 timeOf(const QByteArray& command) {
    std::lock_guard lock(timesMutex);
    for (const auto& [frame, at] : frameTimes)
      if (frame == command) return at;
    return -1;
  }
  bool onWire(const QByteArray& command) { return timeOf(command) >= 0; }
  qsizetype countOnWire(const QByteArray& command) const { return fake.commands().count(command); }
  // The controller never answers this command.
  void neverAnswer(const QString& command) {
    fake.addCommand(command, [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
      return std::nullopt;
    });
  }

  ScriptedDialogs dialogs;
  QElapsedTimer clock;
  std::mutex timesMutex;
  QList<std::pair<QByteArray, qint64>> frameTimes;
};

// Nothing answers (the controller is busy, or the line is dead at its far
// end): each axis's stop follows the one before within about a second, not
// the link's three; the user learns that none was confirmed.
TEST_F(StopOnTheLine, OnASilentLineEveryAxisStopFollowsWithinTheShortWait) {
  fake.setStandingFault({FakeFault::NoAnswer});
  QStringList axes;
  for (int axis = 1; axis <= 8; ++axis) axes << QStringLiteral("%1S").arg(axis);
  const qint64 postedAt = clock.elapsed();
  thread.PostStopJob(target(), std::make_unique<JobRequest>(QStringList{"STOP"} + axes));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 45s));
  qint64 before = postedAt;
  for (const QString& axis : axes) {
    const qint64 at = timeOf(axis.toLatin1());
    ASSERT_GE(at, 0) << axis.toStdString();
    // The short wait and room for a loaded machine, far from the time-out.
    EXPECT_LT(at - before, ms(2500)) << axis.toStdString();
    before = at;
  }
  EXPECT_LT(timeOf("8S") - postedAt, ms(8 * 1000 + 4000));
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  ASSERT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_TRUE(dialogs.lastMessage().contains("has not confirmed the stops: Axis 1, Axis 2, Axis 3"))
      << dialogs.lastMessage().toStdString();
  // The link's own time-out is what it was.
  EXPECT_EQ(settledState().m_nTimeoutMs, static_cast<unsigned>(ms(3000)));
  // The controller answers again, so that the quit's stops are confirmed at
  // once instead of each waiting on a silent line.
  fake.setStandingFault({});
}

// A command of another job whose answer does not come keeps a stop posted
// meanwhile at most the short stop wait, not its whole time-out.
TEST_F(StopOnTheLine, AnUnansweredCommandKeepsAStopAtMostTheShortWait) {
  fake.faultOnCommand("1P20R", {FakeFault::NoAnswer});
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P20R"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1P20R"); }));
  const qint64 postedAt = clock.elapsed();
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1S"); }, 10s));
  EXPECT_LT(timeOf("1S") - postedAt, ms(2500));
  // The stop went out on a line out of step: its answer may have been the
  // poll's, so it goes once more before it counts as confirmed.
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 30s));
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P20R", "1S", "1S"}));
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(window.jobs[1].reply.value(0), "STOP");
  EXPECT_NE(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
}

// A command that waits for the line to settle after one that was not
// answered keeps a stop posted meanwhile at most the short stop wait: it
// does not go out, the stop does.
TEST_F(StopOnTheLine, ASettleStartedBeforeTheStopKeepsItAtMostTheShortWait) {
  // The settle after an unanswered command lasts up to twice this.
  thread.SetTimeoutMs(static_cast<unsigned>(ms(2000)));
  fake.faultOnCommand("1P20R", {FakeFault::NoAnswer});
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P20R"}));
  thread.PostJob(target(), MakeJobRequest("POLL", {"1P20R"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  const qint64 postedAt = clock.elapsed();
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return onWire("1S"); }, 10s));
  EXPECT_LT(timeOf("1S") - postedAt, ms(2500));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 3; }, 30s));
  EXPECT_EQ(window.jobs[1].reply.value(0), "POLL");
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
  // Sent again in step: on the line out of step its answer could have
  // been the first poll's.
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1P20R", "1S", "1S"}));
  EXPECT_NE(window.jobs[2].status, JOB_STATUS_LINK_ERROR);
}

// The port is reached under a stable name, as a USB adapter is. Axis 1 is
// in free run when the device goes away; the stop finds no port and the
// user learns how to get it back. When a port of that name is open again
// it may lead to the same machine or to another one: the user is asked
// before the old stop goes there, and until the answer nothing goes to
// that address. Yes sends it and its confirmation names the port; No drops
// it, and the other machine never gets it, not even at the end.
struct PortBackCase {
  const char* name;
  bool sameMachine;
  int answer;
};

void PrintTo(const PortBackCase& c, std::ostream* out) { *out << c.name; }

// The worker on a pseudo-terminal reached under a stable name.
// At four times the rules' pace, as StopOnTheLine.
class PortByName : public WorkerFixture {
 protected:
  PortByName() : WorkerFixture(4) {}

  void SetUp() override {
    WorkerFixture::SetUp();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    thread.SetTimeoutMs(static_cast<unsigned>(ms(1000)));
    for (FakeController* machine : {&fake, &other}) answerMotion(*machine);
    ASSERT_TRUE(dir.isValid());
    portName = dir.filePath("ttyUSB-adapter");
    ASSERT_FALSE(fake.startPtyAt(portName).isEmpty());
    thread.SetControllerType(CONTROLLER_QTV);
    openByName();
  }
  void openByName() {
    const qsizetype before = window.portOpened.size();
    thread.PostOpenPort(target(), portName, "115200, n, 8, 1");
    ASSERT_TRUE(waitFor([&] { return window.portOpened.size() > before; }));
    ASSERT_TRUE(window.portOpened.last());
  }

  FakeController other;
  QTemporaryDir dir;
  QString portName;
  ScriptedDialogs dialogs;
};

class APortBackUnderItsName : public PortByName, public testing::WithParamInterface<PortBackCase> {};

TEST_P(APortBackUnderItsName, AsksBeforeTheOldStopGoesThere) {
  const PortBackCase& c = GetParam();
  ASSERT_NE(runJob("JOG", {"1L+"}).status, JOB_STATUS_LINK_ERROR);
  fake.closePty();
  ASSERT_TRUE(waitFor([&] { return !thread.State().m_bOpen; }));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }));
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
  const QString lost = text::StopsPortLostText({"Axis 1"}, portName);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(lost) == 1; })) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(lost.contains("Open the port again")) << lost.toStdString();

  FakeController& machine = c.sameMachine ? fake : other;
  fake.clearRecords();
  ASSERT_FALSE(machine.startPtyAt(portName).isEmpty());
  const QByteArray address = thread.State().m_strAddress;
  const QString question = text::StopsAfterPortLossQuestionText({"Axis 1"}, QString::fromLatin1(address), portName);
  // The user leaves the question open, gives a command meanwhile, and
  // stops Axis 2: the command is held back, as is the old stop; the new
  // stop goes out at once.
  bool posted = false;
  dialogs.answerMessage(c.answer);
  dialogs.leaveBoxesOpen([&] {
    if (dialogs.lastMessage() != question) return true;
    if (!std::exchange(posted, true)) {
      thread.PostJob(target(), MakeJobRequest("POLL", {"1P20R"}));
      thread.PostStopJob(target(), MakeJobRequest("STOP", {"2S"}));
    }
    return window.jobs.size() == 4;
  });
  openByName();
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 4; }, 10s));
  dialogs.leaveBoxesOpen(nullptr);
  ASSERT_EQ(dialogs.boxesSaying(question), 1);
  for (const JobResult& job : window.jobs.mid(2)) {
    // Held for the old stop, or, where the worker had not yet begun it
    // when the new stop came, refused as older than that stop: not sent
    // either way.
    if (job.reply.value(0) == "POLL")
      EXPECT_TRUE(job.reply.m_answerCut == AnswerCut::HeldForStop || job.reply.m_answerCut == AnswerCut::EndedForStop);
    else EXPECT_EQ(job.status, JOB_STATUS_ACK) << "the new stop while the question was open";
  }
  EXPECT_EQ(machine.commands().value(0), "2S");
  if (c.answer == platform::IDYES) {
    ASSERT_TRUE(waitFor([&] { return machine.commands().contains("1S"); }));
    const QString confirmed = text::StopsConfirmedWhereText({"Axis 1"}, QString::fromLatin1(address), portName);
    ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(confirmed) == 1; })) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(confirmed.contains(portName));
  }
  // The user's next command goes, after the stop if it went, and no old
  // stop follows it: neither later nor at the end.
  EXPECT_EQ(runJob("POLL", {"1P20R"}).status, JOB_STATUS_ACK);
  EXPECT_TRUE(thread.Shutdown());
  const QList<QByteArray> expected =
      c.answer == platform::IDYES ? QList<QByteArray>{"2S", "1S", "1P20R"} : QList<QByteArray>{"2S", "1P20R"};
  EXPECT_EQ(machine.commands(), expected);
  EXPECT_TRUE(thread.StopsLeftAtQuit().isEmpty()) << thread.StopsLeftAtQuit().join(", ").toStdString();
}

// A stop already unconfirmed when the device goes away: one box says the
// port is gone, which stop waits for it and how to open it again.
TEST_F(PortByName, AStopWaitingWhenThePortGoesIsToldWithIt) {
  fake.faultOnCommand("1S", {FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("has not confirmed the stop") == 1; }));
  const qsizetype before = dialogs.messages().size();
  fake.closePty();
  const QString lost = text::StopsPortLostText({"Axis 1"}, portName);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(lost) == 1; })) << dialogs.lastMessage().toStdString();
  settledState();
  EXPECT_EQ(dialogs.messages().size(), before + 1) << dialogs.lastMessage().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, APortBackUnderItsName,
                         testing::Values(PortBackCase{"SameMachineYes", true, platform::IDYES},
                                         PortBackCase{"OtherMachineNo", false, platform::IDNO}),
                         [](const testing::TestParamInfo<PortBackCase>& info) { return std::string(info.param.name); });

// A stop confirmed through a resend after the port was lost and opened
// again is forgotten everywhere: the quit neither sends it nor names it,
// whether it went out unanswered before the loss or was posted while the
// port was gone.
struct ConfirmedLaterCase {
  const char* name;
  bool postedWhileLost;
};
void PrintTo(const ConfirmedLaterCase& c, std::ostream* os) { *os << c.name; }

class StopConfirmedLater : public PortByName, public testing::WithParamInterface<ConfirmedLaterCase> {};

TEST_P(StopConfirmedLater, IsNeitherSentNorNamedAtQuit) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(1000)));
  if (!GetParam().postedWhileLost) {
    fake.setStandingFault({FakeFault::NoAnswer});
    thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
    ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
    ASSERT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  }
  fake.closePty();
  ASSERT_TRUE(waitFor([&] { return !thread.State().m_bOpen; }));
  fake.setStandingFault({});
  if (GetParam().postedWhileLost) {
    thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
    ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }));
    EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  }
  EXPECT_FALSE(thread.StopsOwedAtQuit().isEmpty());
  // Back under its name; the user agrees to the stop going there.
  ASSERT_FALSE(fake.startPtyAt(portName).isEmpty());
  openByName();
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stop sent again: Axis 1") == 1; }, 15s))
      << dialogs.lastMessage().toStdString();
  settledState();
  EXPECT_TRUE(thread.StopsOwedAtQuit().isEmpty()) << thread.StopsOwedAtQuit().join('|').toStdString();
  EXPECT_FALSE(thread.HasUnconfirmedStops());
  const qsizetype before = fake.commands().count("1S");
  EXPECT_GE(before, GetParam().postedWhileLost ? 1 : 2);
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_EQ(fake.commands().count("1S"), before);
  EXPECT_TRUE(thread.StopsLeftAtQuit().isEmpty()) << thread.StopsLeftAtQuit().join('|').toStdString();
  EXPECT_FALSE(thread.QuitRanOutOfTime());
}

INSTANTIATE_TEST_SUITE_P(Losses, StopConfirmedLater,
                         testing::Values(ConfirmedLaterCase{"SentUnansweredBeforeTheLoss", false},
                                         ConfirmedLaterCase{"PostedWhileThePortWasGone", true}),
                         [](const testing::TestParamInfo<ConfirmedLaterCase>& info) {
                           return std::string(info.param.name);
                         });

// The worker on the controller's network link to the fake controller, in
// the language given; connects counts the connections made. The link's
// rules run four times as fast, and the time-out given is paced alike.
class StopOnTcp : public testing::Test {
 protected:
  static qint64 ms(qint64 milliseconds) { return comlink::detail::RuleMs(milliseconds); }

  void connectAt(unsigned timeoutMs, int language) {
    platform::StringTable::instance().setLanguage(language);
    answerMotion(fake);
    port = fake.startTcp();
    ASSERT_NE(port, 0);
    thread.start();
    thread.SetTimeoutMs(static_cast<unsigned>(ms(timeoutMs)));
    QObject::connect(&thread, &CComThread::controllerConnected, &window,
                     [this](ConnectResult result) { connects += result.connected ? 1 : 0; });
    thread.SetControllerType(CONTROLLER_QTV);
    thread.SetLinkKind(LINK_CONTROLLER_TCP);
    connectAgain();
  }
  void connectAgain() {
    const int before = connects;
    thread.ConnectController("127.0.0.1", QString::number(port));
    ASSERT_TRUE(waitFor([&] { return connects > before; }));
  }
  void TearDown() override { platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH); }

  // Before the worker and after it: the pace is set while no worker runs.
  RuleTime rules{4};
  FakeController fake;
  CComThread thread;
  RecordingReceiver window;
  ScriptedDialogs dialogs;
  quint16 port = 0;
  int connects = 0;
};

// On the controller's network link: the controller stops answering, the
// stop goes unanswered and the user is told. Once the controller answers
// again, the stop goes out once more (after the next answered command, or
// on the worker's own retry, whichever comes first) and the user learns it
// is confirmed.
TEST_F(StopOnTcp, AStopUnansweredGoesOutAgainOnceTheLinkAnswers) {
  connectAt(1500, platform::LANG_GERMAN);
  if (HasFatalFailure()) return;

  fake.setStandingFault({FakeFault::NoAnswer});
  QElapsedTimer clock;
  clock.start();
  thread.PostStopJob(ReplyTarget(&window), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  EXPECT_LT(clock.elapsed(), ms(2 * 1000 + 2500));
  ASSERT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_TRUE(dialogs.lastMessage().contains("Achse 1, Achse 2 können sich noch bewegen"))
      << dialogs.lastMessage().toStdString();

  fake.setStandingFault({});
  fake.clearRecords();
  // The retry plan sends them again; the poll after it goes.
  ASSERT_TRUE(waitFor([&] { return dialogs.messages().size() == 2; }, 15s));
  EXPECT_TRUE(dialogs.lastMessage().contains("jetzt bestätigt: Achse 1, Achse 2")) << dialogs.lastMessage().toStdString();
  thread.PostJob(ReplyTarget(&window), MakeJobRequest("POLL", {"1P20R"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 10s));
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_ACK);
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_EQ(fake.commands().count("1S"), 1);
  EXPECT_EQ(fake.commands().count("2S"), 1);
}

// Over TCP the peer goes away: the stop cannot be confirmed. The user
// learns that the link to the controller is lost and how to connect again;
// the stop goes out the moment the user connects.
TEST_F(StopOnTcp, AStopOnALostConnectionSaysHowToConnectAndGoesOutOnConnect) {
  connectAt(1000, platform::LANG_ENGLISH);
  if (HasFatalFailure()) return;
  thread.PostJob(ReplyTarget(&window), MakeJobRequest("JOG", {"1L+"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }));

  fake.stop();
  ASSERT_TRUE(waitFor([&] { return !thread.State().m_bConnected; }));
  thread.PostStopJob(ReplyTarget(&window), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 10s));
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
  const QString lost = text::StopsLinkLostText({"Axis 1"}, "127.0.0.1:" + QString::number(port));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(lost) == 1; })) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(lost.contains("Connect again")) << lost.toStdString();

  fake.clearRecords();
  ASSERT_EQ(fake.startTcp(port), port);
  connectAgain();
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stop sent again: Axis 1") == 1; }));
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1S"}));
  EXPECT_TRUE(thread.Shutdown());
}

// A stop whose first command is answered twice in one read: the job's
// reason is that first failure (an answer out of step), not the time-out of
// a later command.
TEST_F(StopOnTheLine, AStopJobTellsItsFirstFailure) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.faultOnCommand("1S", {FakeFault::Trailer, 0, QByteArray("\x02\x06\x03")});
  neverAnswer("2S");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 30s));
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  // The stop line has told the user what the round left unconfirmed (and
  // that something else answered): the requester adds nothing of its own.
  EXPECT_EQ(window.jobs[0].reply.m_answerCut, AnswerCut::StopNotConfirmed);
}

// A stop posted while a search that finds nothing runs goes out well within
// one answer time-out, wherever in the search's tries it is posted: also
// when a panel's poll was posted during the search, before the stop, and
// goes out first on a line where nothing answers it.
TEST_F(StopOnTheLine, AStopDuringASearchGoesOutAtOnceWhereverItComes) {
  thread.SetSearchTimeoutMs(static_cast<unsigned>(ms(250)));
  fake.addCommand("IVR", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return std::nullopt;
  });
  fake.addCommand("IAR", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return std::nullopt;
  });
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const bool withPoll = round % 2 == 1;
    fake.clearRecords();
    {
      std::lock_guard lock(timesMutex);
      frameTimes.clear();
    }
    const qsizetype searches = window.searches.size();
    const qsizetype jobs = window.jobs.size();
    thread.PostSearch(target());
    // Posted at a different point of a try each round.
    qint64 postedAt = -1;
    QTimer::singleShot(span(300 + round * 47), &window, [&] {
      if (withPoll) thread.PostJob(target(), MakeJobRequest("POLL", {"IAR"}));
      postedAt = clock.elapsed();
      thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
    });
    const qsizetype replies = withPoll ? 2 : 1;
    ASSERT_TRUE(waitFor([&] { return window.jobs.size() == jobs + replies && window.searches.size() > searches; }, 20s));
    ASSERT_GE(timeOf("2S"), 0);
    // The short stop wait at most, and room for a loaded machine; the
    // link's time-out is three seconds.
    EXPECT_LT(timeOf("1S") - postedAt, ms(2500));
  }
}

// ---- Only a stop's own answer, on its own link, confirms it ----

// The commands of the frames the fake received, each as "<address>:<command>"
// (QTV frames: STX, address, command, ETX).
QStringList addressedCommands(const FakeController& fake) {
  QStringList sent;
  for (const QByteArray& frame : fake.frames()) {
    if (frame.size() < 3) continue;
    sent << QString::fromLatin1(frame.mid(1, 1) + ':' + frame.mid(2, frame.size() - 3));
  }
  return sent;
}

// The stop goes unanswered on port A; the user opens port B, where another
// controller answers. Nothing of the stop goes to B, the user learns it
// waits for A, and it goes out (and is confirmed) once A is open again.
TEST_F(StopOnTheLine, AStopNotConfirmedOnOnePortNeverGoesToAnother) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("has not confirmed the stops: Axis 1, Axis 2") == 1; }));
  settledState();
  EXPECT_TRUE(thread.HasUnconfirmedStops());

  FakeController other;
  answerMotion(other);
  const QString otherPath = other.startPty();
  ASSERT_FALSE(otherPath.isEmpty());
  thread.PostOpenPort(target(), ptyPath, "115200, n, 8, 1");  // closes A
  thread.PostOpenPort(target(), otherPath, "115200, n, 8, 1");
  ASSERT_TRUE(waitFor([&] { return window.portOpened.size() == 3; }));
  ASSERT_TRUE(window.portOpened.last());
  runJob("POLL", {"1P20R"});
  settledState();
  EXPECT_EQ(other.commands(), QList<QByteArray>({"1P20R"}));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("The stops of Axis 1, Axis 2 on " + ptyPath) == 1; }));
  EXPECT_EQ(dialogs.boxesSaying("now confirmed"), 0);
  // Nothing on B can confirm them: a send or an update to B is not held
  // back for them.
  EXPECT_FALSE(thread.HasUnconfirmedStops());
  EXPECT_TRUE(thread.UnconfirmedStopsHere().isEmpty());

  fake.setStandingFault({});
  fake.clearRecords();
  thread.PostOpenPort(target(), otherPath, "115200, n, 8, 1");  // closes B
  thread.PostOpenPort(target(), ptyPath, "115200, n, 8, 1");
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stops sent again: Axis 1, Axis 2") == 1; }));
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1S", "2S"}));
  EXPECT_EQ(other.commands(), QList<QByteArray>({"1P20R"}));
}

// A poll answered late (after its time-out) is not the stop's answer: the
// stop that the controller never answered is told as not confirmed, and
// nothing calls it confirmed.
TEST_F(StopOnTheLine, ALateAnswerOfAnotherCommandConfirmsNoStop) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(1000)));
  fake.faultOnCommand("1P20R", {FakeFault::Late, static_cast<int>(ms(1800))});
  const JobResult poll = runJob("POLL", {"1P20R"});
  ASSERT_EQ(poll.status, JOB_STATUS_LINK_ERROR);
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 15s));
  EXPECT_EQ(window.jobs[1].status, JOB_STATUS_LINK_ERROR);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("has not confirmed the stop: Axis 1") == 1; }));
  settledState();
  EXPECT_EQ(dialogs.boxesSaying("now confirmed"), 0);
}

// Axis 1's stop is answered late, during axis 2's wait; axis 2's never:
// axis 1 counts as confirmed by its own answer, axis 2 is the one named.
TEST_F(StopOnTheLine, ALateAnswerOfTheAxisBeforeIsNotTheNextAxisAnswer) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(2000)));
  fake.faultOnCommand("1S", {FakeFault::Late, static_cast<int>(ms(1300))});
  neverAnswer("2S");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 30s));
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(window.jobs[0].reply.m_answerStatus, QByteArray("\x06\xff", 2));
  // Whose the late answer was could not be told: each went once more.
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1S", "2S", "1S", "2S"}));
  // Told at the round's end, before anything went again; then the one
  // confirmed by its own answer.
  ASSERT_TRUE(waitFor([&] { return dialogs.messages().size() == 2; }));
  EXPECT_TRUE(dialogs.messages()[0].text.contains("has not confirmed the stops: Axis 1, Axis 2 may"))
      << dialogs.messages()[0].text.toStdString();
  EXPECT_TRUE(dialogs.messages()[1].text.contains("now confirmed the stop sent again: Axis 1"))
      << dialogs.messages()[1].text.toStdString();
}

// A controller that answers every command in 1.5 s, within the link's 5 s:
// its stop is confirmed, nothing is told, nothing is sent again, and the
// polls after it keep their pace (no resend between them).
TEST_F(StopOnTheLine, ASlowControllerThatAnswersIsNeverToldItDidNotConfirm) {
  fake.setAnswerDelay(static_cast<int>(ms(1500)));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_ACK);
  for (int poll = 0; poll < 3; ++poll) runJob("POLL", {"1P20R"}, 10s);
  settledState();
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1S", "2S", "1P20R", "1P20R", "1P20R"}));
}

// The resent stop is refused with NAK: the user learns the refusal (the
// axis may still move), never a confirmation, and it is not sent again.
TEST_F(StopOnTheLine, ARefusedResendIsToldAsARefusal) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  fake.setStandingFault({});
  fake.faultOnCommand("1S", {FakeFault::Nak});
  runJob("POLL", {"1P20R"}, 10s);
  runJob("POLL", {"1P20R"}, 10s);
  settledState();
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("refused the stop: Axis 1") == 1; }));
  EXPECT_EQ(dialogs.boxesSaying("now confirmed"), 0);
  EXPECT_EQ(countOnWire("1S"), 2);
}

// The link answers again: the stop that was not confirmed goes within
// about a second, on the retry plan. A command given before that is
// refused at once and never sent; the next one, once the stop is
// confirmed, goes.
TEST_F(StopOnTheLine, ACommandBeforeTheOldStopIsConfirmedIsRefusedNeverSentLater) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.addCommand("10\\+", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return FakeAnswer{kFakeAck, {}};
  });
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  fake.setStandingFault({});
  fake.clearRecords();
  const JobResult refused = runJob("DIRECT", {"10+"}, 2s);
  EXPECT_EQ(refused.reply.m_answerCut, AnswerCut::HeldForStop);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stop sent again: Axis 1") == 1; }, span(5000)));
  EXPECT_EQ(runJob("DIRECT", {"10+"}).status, JOB_STATUS_ACK);
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"1S", "10+"}));
}

// The controller answers again, but not the stop: the poll is held at
// once, nothing of it sent, and the user is told once; the retry sends the
// stop again, and once it is confirmed the next poll goes.
TEST_F(StopOnTheLine, ACommandIsNotSentWhileTheStopAtItsAddressIsUnconfirmed) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  fake.setStandingFault({});
  fake.faultOnCommand("1S", {FakeFault::NoAnswer});
  fake.clearRecords();
  const JobResult held = runJob("POLL", {"1P20R"});
  EXPECT_EQ(held.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(held.reply.m_answerCut, AnswerCut::HeldForStop);
  EXPECT_FALSE(fake.commands().contains("1P20R"));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("Not sent: the controller") == 1; }));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stop sent again: Axis 1") == 1; }, span(5000)));
  EXPECT_EQ(runJob("POLL", {"1P20R"}).status, JOB_STATUS_ACK);
  EXPECT_EQ(fake.commands().mid(0, 3), QList<QByteArray>({"1S", "IVR", "1S"}));
  EXPECT_EQ(fake.commands().last(), "1P20R");
  EXPECT_EQ(fake.commands().count("1P20R"), 1);
}

// ---- A hold ends, at the worker ----

// A stop the controller answers with anything but ACK or NAK, or not at
// all while it answers its identification: it shows at each try that it
// is there, so the stop is given up and told once; the polls go again, and
// the quit names it without sending it.
struct OddStopAnswerCase {
  const char* name;
  std::optional<FakeAnswer> answer;
};
void PrintTo(const OddStopAnswerCase& c, std::ostream* os) { *os << c.name; }

class AStopNeverConfirmed : public StopOnTheLine, public testing::WithParamInterface<OddStopAnswerCase> {};

TEST_P(AStopNeverConfirmed, IsGivenUpWhereTheControllerShowsItselfInEachTry) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  const std::optional<FakeAnswer> answer = GetParam().answer;
  fake.addCommand("1S", [answer](const QRegularExpressionMatch&, FakeDevice&) { return answer; });
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  const QString address = QString::fromLatin1(thread.State().m_strAddress);
  const QString givenUp = text::StopsGivenUpText({"Axis 1"}, address, ptyPath, detail::kStopTriesShown);
  // A panel polls on: its polls are held at once until the retries have
  // the stop given up.
  EXPECT_EQ(runJob("POLL", {"1P20R"}).reply.m_answerCut, AnswerCut::HeldForStop);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(givenUp) == 1; }, 20s)) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(runJob("POLL", {"1P20R"}).status, JOB_STATUS_ACK);
  EXPECT_EQ(dialogs.boxesSaying("Send them anyway?"), 0);
  // The round, and the fifth try at the latest.
  const qsizetype sent = countOnWire("1S");
  EXPECT_LE(sent, 5);
  EXPECT_EQ(runJob("POLL", {"1P20R"}).status, JOB_STATUS_ACK);
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_EQ(countOnWire("1S"), sent) << "sent again at the quit";
  EXPECT_EQ(thread.StopsLeftAtQuit(), QStringList({text::StopLeftAtQuitItemText("Axis 1", address, ptyPath)}));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AStopNeverConfirmed,
    testing::Values(OddStopAnswerCase{"Ignored", std::nullopt},
                    OddStopAnswerCase{"AckWithData", FakeAnswer{kFakeAck, "7"}},
                    OddStopAnswerCase{"Echo", FakeAnswer{'1', "S"}},
                    OddStopAnswerCase{"StatusZero", FakeAnswer{'\0', {}}},
                    OddStopAnswerCase{"QuestionMark", FakeAnswer{'?', {}}},
                    OddStopAnswerCase{"EmptyFrame", FakeAnswer{kFakeAck, QByteArray("\x02\x03"), true}}),
    [](const testing::TestParamInfo<OddStopAnswerCase>& info) { return std::string(info.param.name); });

// The Operation panel's stop before it knows its axes, to a controller of
// two axes that ignores the stops of the others: those six are given up in
// one text, and the polls go again.
TEST_F(StopOnTheLine, EightStopsToATwoAxisControllerAreGivenUpInOneText) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  neverAnswer("[3-8]S");
  QStringList axes, missing;
  for (int axis = 1; axis <= 8; ++axis) {
    axes << QStringLiteral("%1S").arg(axis);
    if (axis > 2) missing << QStringLiteral("Axis %1").arg(axis);
  }
  thread.PostStopJob(target(), std::make_unique<JobRequest>(QStringList{"STOP"} + axes));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 20s));
  const QString address = QString::fromLatin1(thread.State().m_strAddress);
  const QString givenUp = text::StopsGivenUpText(missing, address, ptyPath, detail::kStopTriesShown);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(givenUp) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(dialogs.boxesSaying("answers, but it has not confirmed"), 1);
  EXPECT_EQ(dialogs.boxesSaying("Send them anyway?"), 0);
  EXPECT_EQ(countOnWire("1S"), 1);
  EXPECT_LE(countOnWire("3S"), 5);
  EXPECT_EQ(countOnWire("8S"), countOnWire("3S")) << "each try decides for all of them";
  EXPECT_EQ(runJob("POLL", {"1P20R"}).status, JOB_STATUS_ACK);
  EXPECT_FALSE(thread.HasUnconfirmedStops());
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_EQ(thread.StopsLeftAtQuit(), QStringList({text::StopLeftAtQuitItemText(missing.join(", "), address, ptyPath)}));
}

// Axis 1's stop is answered, then the controller falls silent: that one
// answer counts for its own try only, so axis 2's stop is not given up;
// after three tries that show nothing the user is asked whether commands
// go there anyway. No holds them, and the stop goes at the quit and is
// named there; yes gives it up, the commands go, and the quit names it.
class OneAnswerThenSilence : public StopOnTheLine, public testing::WithParamInterface<int> {};

TEST_P(OneAnswerThenSilence, IsNotGivenUpTheUserIsAsked) {
  const int answer = GetParam();
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  neverAnswer("2S");
  dialogs.answerMessage(platform::IDOK);  // the round's "not confirmed"
  dialogs.answerMessage(answer);
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  fake.setStandingFault({FakeFault::NoAnswer});
  const QString address = QString::fromLatin1(thread.State().m_strAddress);
  const QString question = text::StopsSilentQuestionText({"Axis 2"}, address, ptyPath, detail::kStopTriesSilent);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(question) == 1; }, 30s)) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(dialogs.boxesSaying("answers, but it has not confirmed"), 0);
  EXPECT_EQ(countOnWire("1S"), 1);
  settledState();
  const JobResult poll = runJob("POLL", {"1P20R"});
  EXPECT_EQ(poll.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(poll.reply.m_answerCut == AnswerCut::HeldForStop, answer == platform::IDNO);
  EXPECT_EQ(thread.HasUnconfirmedStops(), answer == platform::IDNO);
  const qsizetype sent = countOnWire("2S");
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_EQ(countOnWire("2S"), answer == platform::IDNO ? sent + 1 : sent);
  EXPECT_EQ(thread.StopsLeftAtQuit(), QStringList({text::StopLeftAtQuitItemText("Axis 2", address, ptyPath)}));
}

INSTANTIATE_TEST_SUITE_P(Answers, OneAnswerThenSilence, testing::Values(platform::IDYES, platform::IDNO),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == platform::IDYES ? "Yes" : "No");
                         });

// Another controller type set on the open port while a stop is not
// confirmed: the user is told once what must change back (the type, on
// that port); the stop does not go in the other family's frame. Set back,
// the stop goes at once, and its first answer confirms it, though the
// other family's command left the line out of step.
TEST_F(StopOnTheLine, AStopWaitsForItsTypeAndGoesOnceItIsSetBack) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.faultOnCommand("1S", {FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  const QString otherType = text::StopsOnOtherTypeText({"Axis 1"}, ptyPath, "QTV", "QTV");
  thread.SetControllerType(CONTROLLER_ZRB_YKD);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(otherType) == 1; })) << dialogs.lastMessage().toStdString();
  fake.clearRecords();
  runJob("POLL", {"1P20R"});
  thread.SetEventChar('\n');
  runJob("POLL", {"1P20R"});
  EXPECT_FALSE(fake.commands().contains("1S"));
  const qint64 setBackAt = clock.elapsed();
  thread.SetControllerType(CONTROLLER_QTV);
  thread.SetEventChar('\x03');
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stop sent again: Axis 1") == 1; }, 10s))
      << dialogs.lastMessage().toStdString();
  EXPECT_EQ(countOnWire("1S"), 1) << "one stop after the type was set back";
  EXPECT_LT(clock.elapsed() - setBackAt, ms(4000));
  settledState();
  EXPECT_EQ(dialogs.boxesSaying(otherType), 1);
  EXPECT_EQ(dialogs.boxesSaying("went to a QTV controller"), 1);
}

// The port closed while a stop is not confirmed, and opened again as
// another controller type: the stop belongs to the link it went out on
// (the port and the QTV type), so it does not go out in the other family's
// frame. The user is told once, when the port opens, that it waits for its
// own type; the close itself says nothing of it, nor does the same port
// opened again as the same other type. Closed and opened again as QTV,
// the stop goes out at once and its answer confirms it.
TEST_F(StopOnTheLine, AStopStaysWithItsTypeWhenThePortIsOpenedAgainAsAnother) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(1000)));
  fake.faultOnCommand("1S", {FakeFault::NoAnswer});
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 10s));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("has not confirmed the stop: Axis 1") == 1; }));
  const qsizetype boxesBefore = dialogs.messages().size();
  const QString otherType = text::StopsOnOtherTypeText({"Axis 1"}, ptyPath, "QTV", "QTV");

  thread.ClosePort();
  settledState();
  EXPECT_EQ(dialogs.messages().size(), boxesBefore) << dialogs.lastMessage().toStdString();
  fake.clearRecords();
  fake.setFamily(FakeFamily::ZrbYkd);
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(otherType) == 1; })) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(runJob("POLL", {"1P20R"}).status, JOB_STATUS_ACK);
  settledState();
  EXPECT_FALSE(fake.commands().contains("1S")) << fake.commands().join(' ').toStdString();
  EXPECT_EQ(dialogs.boxesSaying("never confirmed"), 1) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(thread.StopsOwedAtQuit(),
            QStringList({text::StopLeftAtQuitItemText("Axis 1", QString::fromLatin1(thread.State().m_strAddress), ptyPath)}));
  // Closed and opened again as the same other type (the interface
  // settings' OK does that): nothing new to tell.
  thread.ClosePort();
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  settledState();
  EXPECT_EQ(dialogs.boxesSaying("never confirmed"), 1) << dialogs.lastMessage().toStdString();
  EXPECT_FALSE(fake.commands().contains("1S")) << fake.commands().join(' ').toStdString();

  thread.ClosePort();
  fake.setFamily(FakeFamily::Qtv);
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("now confirmed the stop sent again: Axis 1") == 1; }, 10s))
      << dialogs.lastMessage().toStdString();
  EXPECT_EQ(countOnWire("1S"), 1);
  settledState();
  EXPECT_EQ(dialogs.boxesSaying("never confirmed"), 1) << dialogs.lastMessage().toStdString();
  EXPECT_FALSE(thread.HasUnconfirmedStops());
}

// A stop not confirmed at a bus address that does not answer costs the
// commands to the address in use nothing: none of them waits for a resend.
TEST_F(StopOnTheLine, AStopAtASilentAddressCostsTheOtherAddressNothing) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.setAddress("1");
  thread.SetAddress("2");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  thread.SetAddress("1");
  fake.clearRecords();
  for (int poll = 0; poll < 5; ++poll) EXPECT_NE(runJob("POLL", {"1P20R"}).status, JOB_STATUS_LINK_ERROR);
  // The idle retry may try address 2 between them, but no poll waits for
  // it first, and every frame goes to its own address.
  QStringList sent = addressedCommands(fake);
  sent.removeAll("2:1S");
  sent.removeAll("2:IVR");
  EXPECT_EQ(sent, QStringList(5, "1:1P20R"));
}

// A stop left unconfirmed, the controller answering again: a job of several
// commands goes back to back on the wire, the stop sent again before it
// (at its own address) or between jobs (at another), never between the
// job's commands. The controller answers slowly, so that the idle retry
// at the other address (due again some four seconds after its first)
// falls due while a job runs.
struct JobAfterStopCase {
  const char* name;
  const char* stopAddress;
};
void PrintTo(const JobAfterStopCase& c, std::ostream* os) { *os << c.name; }

class StopBesideAJob : public StopOnTheLine, public testing::WithParamInterface<JobAfterStopCase> {};

TEST_P(StopBesideAJob, NeverGoesBetweenTheJobsCommands) {
  const JobAfterStopCase& c = GetParam();
  constexpr int kJobs = 3;
  thread.SetTimeoutMs(static_cast<unsigned>(ms(1000)));
  fake.setAddress("1");
  QStringList commands;
  QStringList job;
  for (int parameter = 1; parameter <= 8; ++parameter) {
    commands << QString("1P%1R").arg(parameter);
    job << "1:" + commands.last();
  }
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.SetAddress(c.stopAddress);
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  fake.setStandingFault({});
  fake.setAnswerDelay(static_cast<int>(ms(300)));
  thread.SetAddress("1");
  fake.clearRecords();
  // At its own address a job is held until the retry has the stop
  // confirmed.
  if (QByteArray(c.stopAddress) == "1") {
    ASSERT_TRUE(waitFor([&] { return !thread.HasUnconfirmedStops(); }, 10s));
  }
  for (int round = 0; round < kJobs; ++round) EXPECT_EQ(runJob("READ", commands).status, JOB_STATUS_ACK) << round;
  const QStringList sent = addressedCommands(fake);
  // Every job's commands follow one another; whatever else went out is a
  // stop, before or after a job, or the question who answers there.
  qsizetype at = 0;
  int jobs = 0;
  while (at < sent.size()) {
    if (sent.at(at) == job.first()) {
      EXPECT_EQ(sent.mid(at, job.size()), job) << sent.join(' ').toStdString();
      at += job.size();
      ++jobs;
      continue;
    }
    if (sent.at(at) != QString(c.stopAddress) + ":IVR") {
      EXPECT_EQ(sent.at(at), QString(c.stopAddress) + ":1S") << sent.join(' ').toStdString();
    }
    ++at;
  }
  EXPECT_EQ(jobs, kJobs) << sent.join(' ').toStdString();
  // At its own address the stop went again before the first job.
  if (QByteArray(c.stopAddress) == "1") {
    EXPECT_EQ(sent.value(0), "1:1S");
  }
}

INSTANTIATE_TEST_SUITE_P(Addresses, StopBesideAJob,
                         testing::Values(JobAfterStopCase{"AtTheJobsAddress", "1"},
                                         JobAfterStopCase{"AtAnotherAddress", "2"}),
                         [](const testing::TestParamInfo<JobAfterStopCase>& info) {
                           return std::string(info.param.name);
                         });

// At quit each stop goes to its own address once: the one address 2 never
// confirmed to address 2, and a stop answered already not again; what did
// not reach its controller is named for the quit's notice.
TEST_F(StopOnTheLine, AtQuitEachStopGoesOnceToItsOwnAddress) {
  thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  fake.setAddress("1");
  thread.SetAddress("2");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }, 15s));
  thread.SetAddress("1");
  // The idle retry tries address 2 once on its own, then not for a while.
  ASSERT_TRUE(waitFor([&] { return addressedCommands(fake).count("2:1S") == 2; }, 15s));
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"3S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, 15s));
  ASSERT_EQ(window.jobs[1].status, JOB_STATUS_ACK) << addressedCommands(fake).join(' ').toStdString();
  fake.clearRecords();
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_EQ(addressedCommands(fake), QStringList({"2:1S"}));
  EXPECT_EQ(thread.StopsLeftAtQuit(), QStringList({text::StopLeftAtQuitItemText("Axis 1", "2", ptyPath)}));
}

// A line that takes nothing at quit: the first stop it does not take ends
// the sends, and the worker ends within its bound whatever was queued.
TEST_F(StopOnTheLine, AQuitIntoALineThatTakesNothingEndsOnTime) {
  ASSERT_GT(fake.stallTerminal(), 0);
  for (int press = 0; press < 5; ++press) thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S", "3S", "4S"}));
  EXPECT_TRUE(thread.Shutdown());
  EXPECT_FALSE(thread.isRunning());
  ASSERT_EQ(thread.StopsLeftAtQuit().size(), 1);
  EXPECT_TRUE(thread.StopsLeftAtQuit()[0].startsWith("Axis 1, Axis 2, Axis 3, Axis 4 (")) << thread.StopsLeftAtQuit()[0].toStdString();
}

}  // namespace
}  // namespace linktest
