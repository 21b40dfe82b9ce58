// The line's pace as the link judges it from what a device takes: where
// the device hides its queue, the bytes the line has taken are never more
// than the pace (the nominal rate until one is measured) carries in the
// time since the first byte was handed; where it counts its queue, they
// are what it tells. Times are measured here, around the calls, and every
// bound is computed from them.

#include "LinkTransport.h"

#include "support/WaitFor.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace linktest {
namespace {

using comlink::detail::LinePace;
using testsupport::waitFor;

// The most a line at this rate can have carried in elapsedMs.
qsizetype carriedIn(qint64 bytesPerSecond, qint64 elapsedMs) { return bytesPerSecond * elapsedMs / 1000; }

// The pace's clock and the test's count whole milliseconds, each cut down:
// the pace may count up to a millisecond more since the first byte than
// the test's clock shows, and the test's up to one less.
constexpr qint64 kClockGrainMs = 2;

struct HiddenCase {
  const char* name;
  qint64 nominal;
  // Handed in these pieces, one after the other.
  std::vector<qsizetype> pieces;
};
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenQueue : public testing::TestWithParam<HiddenCase> {};

// The bytes handed go into a device that tells nothing of its queue: the
// line is judged to take them at the nominal rate at most, from the first
// byte handed, until it has taken them all.
TEST_P(HiddenQueue, TakenNeverOutrunsTheNominalRate) {
  const HiddenCase& c = GetParam();
  LinePace pace;
  QElapsedTimer sinceFirst;
  pace.Begin(c.nominal);
  sinceFirst.start();
  qsizetype handed = 0;
  for (qsizetype piece : c.pieces) {
    pace.Handed(piece, 0);
    handed += piece;
  }
  EXPECT_EQ(pace.HandedBytes(), handed);
  int looks = 0;
  const bool all = waitFor([&] {
    const qsizetype taken = pace.TakenBytes();
    // Read after the call: the pace's own clock started no sooner.
    const qint64 elapsedMs = sinceFirst.elapsed();
    ++looks;
    EXPECT_GE(taken, 0);
    EXPECT_LE(taken, handed);
    EXPECT_LE(taken, carriedIn(c.nominal, elapsedMs + kClockGrainMs)) << "after " << elapsedMs << " ms";
    return taken == handed;
  }, std::chrono::seconds(30));
  EXPECT_TRUE(all) << pace.TakenBytes() << " of " << handed;
  // It was not taken at once: it was looked at more than once on the way.
  EXPECT_GT(looks, 1);
  // No pace was measured (the device never pushed back), and what the
  // line needs for the bytes is judged at the nominal rate.
  EXPECT_EQ(pace.BytesPerSecond(), 0);
  EXPECT_EQ(pace.PaceOrNominal(), c.nominal);
  EXPECT_EQ(pace.MsFor(handed), handed * 1000 / c.nominal);
}

// Some 0.1 to 0.5 s of bytes at each rate.
INSTANTIATE_TEST_SUITE_P(
    Rates, HiddenQueue,
    testing::Values(HiddenCase{"OneFrameAt115200Baud", 11520, {4000}},
                    HiddenCase{"PiecesAt115200Baud", 11520, {32, 32, 32, 1000, 2000}},
                    HiddenCase{"OneFrameAt9600Baud", 960, {400}},
                    HiddenCase{"ManySmallPiecesAt19200Baud", 1920, {1, 1, 1, 1, 100, 200}}),
    [](const testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

// Nothing handed yet: nothing taken, whatever the time.
TEST(LinePace, NothingHandedIsNothingTaken) {
  LinePace pace;
  pace.Begin(11520);
  EXPECT_EQ(pace.HandedBytes(), 0);
  EXPECT_EQ(pace.TakenBytes(), 0);
}

// The clock starts at the first byte handed, not at Begin: a frame handed
// late does not count the time before it as time the line had for it.
TEST(LinePace, TheTimeCountsFromTheFirstByteHanded) {
  LinePace pace;
  QElapsedTimer sinceBegin;
  pace.Begin(1000);
  sinceBegin.start();
  // Wait for the clock itself, no guessed sleep: the line could have
  // carried all of the bytes since Begin.
  ASSERT_TRUE(waitFor([&] { return sinceBegin.elapsed() >= 200; }));
  QElapsedTimer sinceFirst;
  sinceFirst.start();
  pace.Handed(150, 0);
  const qsizetype taken = pace.TakenBytes();
  EXPECT_LE(taken, carriedIn(1000, sinceFirst.elapsed() + kClockGrainMs));
  EXPECT_LT(taken, 150);
}

// Without a nominal rate and no pace measured there is nothing to bound
// the estimate by: what was handed counts as taken, and no time is known.
TEST(LinePace, WithoutARateWhatWasHandedCountsAsTaken) {
  LinePace pace;
  pace.Begin(0);
  pace.Handed(500, 0);
  EXPECT_EQ(pace.TakenBytes(), 500);
  EXPECT_EQ(pace.BytesPerSecond(), 0);
  EXPECT_EQ(pace.PaceOrNominal(), 0);
  EXPECT_EQ(pace.MsFor(500), 0);
}

// A device that counts its queue tells what the line has taken: what was
// handed less what it still holds, at once and with no bound by the time.
struct SeenCase {
  const char* name;
  qsizetype handed;
  int queuedAtHand;
  int queuedLater;
  qsizetype takenLater;
};
void PrintTo(const SeenCase& c, std::ostream* os) { *os << c.name; }

class VisibleQueue : public testing::TestWithParam<SeenCase> {};

TEST_P(VisibleQueue, TakenIsHandedLessQueued) {
  const SeenCase& c = GetParam();
  LinePace pace;
  pace.Begin(960);
  pace.Handed(c.handed, c.queuedAtHand);
  EXPECT_EQ(pace.TakenBytes(), c.handed - c.queuedAtHand);
  pace.SawQueue(c.queuedLater);
  EXPECT_EQ(pace.TakenBytes(), c.takenLater);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, VisibleQueue,
    testing::Values(SeenCase{"PartlySentThenEmpty", 4000, 3000, 0, 4000},
                    SeenCase{"PartlySentThenLess", 4000, 3000, 1000, 3000},
                    SeenCase{"AllHeldThenHalf", 2000, 2000, 1000, 1000},
                    // A negative count from a device is none.
                    SeenCase{"NegativeCountIsNone", 100, 50, -5, 100}),
    [](const testing::TestParamInfo<SeenCase>& info) { return std::string(info.param.name); });

// Once a device has shown its queue, an empty queue is its word too: what
// it took counts at once, beyond what the nominal rate carries.
TEST(LinePace, AnEmptyQueueOnceSeenCountsAtOnce) {
  LinePace pace;
  QElapsedTimer sinceFirst;
  pace.Begin(100);
  sinceFirst.start();
  pace.Handed(5000, 4000);
  pace.SawQueue(0);
  EXPECT_EQ(pace.TakenBytes(), 5000);
  EXPECT_GT(5000, carriedIn(100, sinceFirst.elapsed()));
}

// The time the line needs for bytes: at the nominal rate until a pace is
// measured, rounded down; none where neither is known.
struct MsCase {
  qint64 nominal;
  qsizetype bytes;
  qint64 ms;
};

TEST(LinePace, MsForUsesTheNominalRateUntilMeasured) {
  const MsCase cases[] = {{1000, 500, 500}, {11520, 11520, 1000}, {11520, 32, 2},
                          {960, 0, 0},      {0, 500, 0},          {3, 1, 333}};
  for (const MsCase& c : cases) {
    LinePace pace;
    pace.Begin(c.nominal);
    EXPECT_EQ(pace.MsFor(c.bytes), c.ms) << c.nominal << " B/s, " << c.bytes << " bytes";
    EXPECT_EQ(pace.BytesPerSecond(), 0);
  }
}

// A device that counts its queue: the pace is what the line took over the
// time since Begin, once that is long enough to tell, and never more than
// the nominal rate.
TEST(LinePace, AVisibleQueueMeasuresThePaceUpToTheNominalRate) {
  struct Case {
    qint64 nominal;
    qsizetype handed;
    int queued;
  };
  // 10 bytes taken: far below either rate. 4999 taken: above 1000 B/s for
  // any time under five seconds, so the nominal rate caps it.
  const Case cases[] = {{100000, 5000, 4990}, {1000, 5000, 1}};
  for (const Case& c : cases) {
    LinePace pace;
    QElapsedTimer sinceBegin;
    sinceBegin.start();
    pace.Begin(c.nominal);
    pace.Handed(c.handed, c.queued);
    // Too short to tell at first.
    if (sinceBegin.elapsed() < 300) {
      EXPECT_EQ(pace.BytesPerSecond(), 0);
    }
    ASSERT_TRUE(waitFor([&] { return pace.BytesPerSecond() > 0; }));
    const qint64 pps = pace.BytesPerSecond();
    const qint64 elapsedMs = sinceBegin.elapsed();
    const qsizetype taken = c.handed - c.queued;
    EXPECT_LE(pps, c.nominal);
    if (taken * 1000 / elapsedMs >= c.nominal) {
      EXPECT_EQ(pps, c.nominal);
    } else {
      // Between the bytes over the whole time and over the shortest span.
      EXPECT_GE(pps, taken * 1000 / elapsedMs);
      EXPECT_LE(pps, taken * 1000 / 300);
    }
    EXPECT_EQ(pace.PaceOrNominal(), pps);
    EXPECT_EQ(pace.MsFor(pps), 1000);
  }
}

// A device that hides its queue fills and the frame ends before it has
// settled in (some 17 KB into a terminal that holds that much, the last
// kilobyte taken at the reader's pace): the pace is what it took since it
// first filled, over that time, and never below a sixteenth of the
// nominal rate.
TEST(LinePace, AFrameEndedBeforeTheDeviceSettledInShowsThePaceSinceItFilled) {
  struct Case {
    qsizetype afterFull;
    qint64 nominal;
  };
  // 1000 bytes in some 0.35 s: about 2900 a second; 10 bytes: far below a
  // sixteenth of 11520 (720).
  const Case cases[] = {{1000, 11520}, {10, 11520}};
  for (const Case& c : cases) {
    LinePace pace;
    pace.Begin(c.nominal);
    pace.Handed(16000, 0);
    pace.PushedBack();
    QElapsedTimer sinceFull;
    sinceFull.start();
    EXPECT_EQ(pace.BytesPerSecond(), 0);
    ASSERT_TRUE(waitFor([&] { return sinceFull.elapsed() >= 350; }));
    const qint64 shortest = sinceFull.elapsed();
    pace.Handed(c.afterFull, 0);
    const qint64 longest = sinceFull.elapsed();
    const qint64 pps = pace.BytesPerSecond();
    EXPECT_GE(pps, std::max(c.afterFull * 1000 / longest, c.nominal / 16)) << c.afterFull;
    EXPECT_LE(pps, std::max(c.afterFull * 1000 / shortest, c.nominal / 16)) << c.afterFull;
    // What it holds is then taken at that pace, not at the nominal rate.
    EXPECT_LT(pace.TakenBytes(), carriedIn(pps, sinceFull.elapsed() + 10) + 1);
  }
}

// Where the device took everything without pushing back and hides its
// queue, the time a far end at 1/share of the nominal rate needs, from the
// first byte handed; none where the queue or a pace was seen.
TEST(LinePace, AnUnseenReaderIsGivenItsShareOfTheNominalRate) {
  LinePace hidden;
  QElapsedTimer sinceFirst;
  hidden.Begin(1000);
  sinceFirst.start();
  hidden.Handed(500, 0);
  const qint64 left = hidden.UnseenReaderMs(6);
  EXPECT_LE(left, 3000);
  EXPECT_GE(left, 3000 - sinceFirst.elapsed());

  LinePace seen;
  seen.Begin(1000);
  seen.Handed(500, 400);
  EXPECT_EQ(seen.UnseenReaderMs(6), 0);

  LinePace noRate;
  noRate.Begin(0);
  noRate.Handed(500, 0);
  EXPECT_EQ(noRate.UnseenReaderMs(6), 0);
}

}  // namespace
}  // namespace linktest
