// Whose an answer is: the link's one rule for an exchange of several frames,
// case by case (which frame each command gets, whether the line is in step,
// what it owes afterwards).

#include "AnswerPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace linktest {
namespace {

using comlink::detail::AnswerPlacement;
using comlink::detail::ExchangeSeen;
using comlink::detail::FrameSeen;
using Owes = AnswerPlacement::Owes;

// A frame read with `before` frames written: a stop's bare ACK, a frame
// that could answer none of the commands, one that carries data.
FrameSeen Ack(size_t before) { return {before, true, false}; }
FrameSeen Foreign(size_t before) { return {before, false, false}; }
FrameSeen WithData(size_t before) { return {before, false, true}; }

ExchangeSeen Seen(std::optional<size_t> owedBefore, size_t written, std::vector<FrameSeen> frames) {
  ExchangeSeen seen;
  seen.owedBefore = owedBefore;
  seen.written = written;
  seen.frames = std::move(frames);
  seen.answersCarryNoData = true;
  return seen;
}

// One frame sent again without a settle, while the line owed `owed` of its
// answers.
ExchangeSeen Resend(std::optional<size_t> owed, std::vector<FrameSeen> frames) {
  ExchangeSeen seen = Seen(owed, 1, std::move(frames));
  seen.sameFrameEachTime = true;
  seen.owedWereThatFrames = true;
  seen.resendOfOwedFrame = true;
  return seen;
}

struct PlacementCase {
  const char* name;
  ExchangeSeen seen;
  std::vector<std::optional<size_t>> answerOf;
  bool inStep;
  bool somethingElse;
  bool framesLeft;
  Owes owes;
  size_t owedFrameAnswers;
};

// Named in a failure's report by its name alone.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class AnswerPlacementCases : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(AnswerPlacementCases, EachFrameGoesWhereTheCountPutsIt) {
  const PlacementCase& c = GetParam();
  const AnswerPlacement placement = comlink::detail::PlaceAnswers(c.seen);
  EXPECT_EQ(placement.answerOf, c.answerOf);
  EXPECT_EQ(placement.inStep, c.inStep);
  EXPECT_EQ(placement.SomethingElse(), c.somethingElse);
  EXPECT_EQ(placement.framesLeft, c.framesLeft);
  EXPECT_EQ(placement.owes, c.owes);
  if (c.owes == Owes::FrameAnswers) {
    EXPECT_EQ(placement.owedFrameAnswers, c.owedFrameAnswers);
  }
}

ExchangeSeen WithBytesLeft(ExchangeSeen seen) {
  seen.bytesLeft = true;
  return seen;
}

ExchangeSeen AnswersMayCarryData(ExchangeSeen seen) {
  seen.answersCarryNoData = false;
  seen.frames.front().couldBeAnswer = true;
  return seen;
}

ExchangeSeen OneFrameTwice(ExchangeSeen seen) {
  seen.sameFrameEachTime = true;
  return seen;
}

INSTANTIATE_TEST_SUITE_P(
    WhoseAnAnswerIs, AnswerPlacementCases,
    ::testing::Values(
        // Each command answered once, in order: the count places them.
        PlacementCase{"InStep", Seen(0, 2, {Ack(1), Ack(2)}), {0, 1}, true, false, false, Owes::Nothing, 0},
        // The earlier command's answer first, then both of theirs.
        PlacementCase{"InStepAfterTheEarlierAnswer", Seen(1, 2, {Ack(1), Ack(2), Ack(2)}), {1, 2}, true, false,
                      false, Owes::Nothing, 0},
        // Read before any command was written: nobody asked for it.
        PlacementCase{"OneFrameEarly", Seen(0, 2, {Ack(0), Ack(1), Ack(2)}), {std::nullopt, std::nullopt}, false,
                      true, true, Owes::NotKnown, 0},
        // The right count, but one frame read before any command was
        // written: not in step.
        PlacementCase{"RightCountOneEarly", Seen(0, 2, {Ack(0), Ack(2)}), {std::nullopt, std::nullopt}, false, true,
                      true, Owes::NotKnown, 0},
        // Two answers while one command waited: which is its own cannot be
        // told beyond the first; the second command's is not placed.
        PlacementCase{"TwoAnswersForOneCommand", Seen(0, 2, {Ack(1), Ack(1)}), {0, std::nullopt}, false, true, true,
                      Owes::NotKnown, 0},
        // Short of one answer on a line in step: what came while one
        // command alone waited is that command's.
        PlacementCase{"ShortOfTheLastAnswer", Seen(0, 2, {Ack(1)}), {0, std::nullopt}, false, false, false,
                      Owes::NotKnown, 0},
        PlacementCase{"MoreFramesThanOwedPlaceNothing", Seen(0, 1, {Ack(1), Ack(1)}), {std::nullopt}, false, true,
                      true, Owes::NotKnown, 0},
        PlacementCase{"AnswerOfTheSecondWhileTheFirstWaited", Seen(0, 2, {Ack(2)}), {std::nullopt, std::nullopt},
                      false, false, true, Owes::NotKnown, 0},
        // What an earlier command owes is not known: no frame is placed,
        // however well it fits, and the line's debt stays unknown.
        PlacementCase{"UnknownOwedCount", Seen(std::nullopt, 1, {Ack(1)}), {std::nullopt}, false, false, true,
                      Owes::NotKnown, 0},
        PlacementCase{"UnknownOwedCountTwoFrames", Seen(std::nullopt, 1, {Ack(1), Ack(1)}), {std::nullopt}, false,
                      true, true, Owes::NotKnown, 0},
        PlacementCase{"UnknownOwedCountOnAResend", Resend(std::nullopt, {Ack(1)}), {std::nullopt}, false, false, true,
                      Owes::NotKnown, 0},
        // The one frame the line owed an answer of went again: its first
        // answer is that frame's, whichever send it answers; one more of
        // its answers may still come.
        PlacementCase{"ResendOfTheOwedFrame", Resend(1, {Ack(1)}), {0}, false, false, false, Owes::FrameAnswers, 1},
        // Unanswered again: either send's answer may still come.
        PlacementCase{"ResendUnanswered", Resend(1, {}), {std::nullopt}, false, false, false, Owes::FrameAnswers, 2},
        PlacementCase{"ResendBothAnswersCame", Resend(1, {Ack(0), Ack(1)}), {1}, true, false, false, Owes::Nothing, 0},
        // More frames than the frame's sends can have got: frames nobody
        // asked for, none placed.
        PlacementCase{"ResendOutnumbered", Resend(1, {Ack(1), Ack(1), Ack(1)}), {std::nullopt}, false, true, true,
                      Owes::NotKnown, 0},
        // On a resend every frame must look like that frame's answer, the
        // ones owed before too.
        PlacementCase{"ResendWithAForeignFrame", Resend(1, {Foreign(0), Ack(1)}), {std::nullopt}, false, true, true,
                      Owes::NotKnown, 0},
        // Without the resend, the answers owed before may be another
        // command's: one answer places nothing.
        PlacementCase{"SameFrameNotAResend", OneFrameTwice(Seen(1, 1, {Ack(1)})), {std::nullopt}, false, false, true,
                      Owes::NotKnown, 0},
        // A frame nothing was written for yet, where one was owed: that
        // command's, and the one that follows is the stop's only if the
        // data shows whose the first is.
        PlacementCase{"EarlierCommandsAnswerShowsByItsData", Seen(1, 2, {WithData(1), Ack(1)}), {1, std::nullopt},
                      false, false, false, Owes::NotKnown, 0},
        PlacementCase{"EarlierAnswerWithoutDataPlacesNothing", Seen(1, 2, {Ack(1), Ack(1)}),
                      {std::nullopt, std::nullopt}, false, false, true, Owes::NotKnown, 0},
        PlacementCase{"DataWhereAnswersMayCarryIt", AnswersMayCarryData(Seen(1, 2, {WithData(1), Ack(1)})),
                      {std::nullopt, std::nullopt}, false, false, true, Owes::NotKnown, 0},
        // A frame that could answer none of the commands: something else
        // answered, and nothing after it is placed.
        PlacementCase{"AForeignFrame", Seen(0, 2, {Foreign(1), Ack(2)}), {std::nullopt, std::nullopt}, false, true,
                      true, Owes::NotKnown, 0},
        // The right count with bytes left over that formed no frame.
        PlacementCase{"BytesLeftOver", WithBytesLeft(Seen(0, 1, {Ack(1)})), {0}, false, false, false,
                      Owes::NotKnown, 0},
        // One frame written, nothing came: the line owes its answer alone.
        PlacementCase{"OneFrameUnanswered", OneFrameTwice(Seen(0, 1, {})), {std::nullopt}, false, false, false,
                      Owes::FrameAnswers, 1},
        // Nothing written, nothing read: the line owes what it owed.
        PlacementCase{"NothingHappened", Seen(1, 0, {}), {}, false, false, false, Owes::AsBefore, 0}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(WhoseAnAnswerIs, WhatAnExchangeWaitsFor) {
  using comlink::detail::AnswersToAwait;
  EXPECT_EQ(AnswersToAwait(0, 2, false), 2u);
  EXPECT_EQ(AnswersToAwait(1, 2, false), 3u);
  // Not known: at least the answer an unanswered command owes.
  EXPECT_EQ(AnswersToAwait(std::nullopt, 2, false), 3u);
  // A resend listens for one more than the line can owe.
  EXPECT_EQ(AnswersToAwait(2, 1, true), 4u);
}

}  // namespace
}  // namespace linktest
