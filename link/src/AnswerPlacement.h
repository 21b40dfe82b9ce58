#pragma once
// Whose an answer is: the one rule by which the link places the answer
// frames an exchange of several frames got on the commands written, judges
// whether the line is in step afterwards and says what it owes then. Pure:
// the link feeds it what it wrote and read (CComPort::EndStopExchange), and
// so does any model of the link in the tests.
//
// What an earlier command may still owe counts first. A count that is not
// known is no count: it places nothing (no frame then confirms anything,
// and the line stays out of step, owing what is not known); where it could
// only make the exchange look worse it counts as none (a frame beyond the
// commands written shows that something else answered); and what is waited
// for counts one earlier answer (the one an unanswered command owes).

#include <cstddef>
#include <optional>
#include <vector>

namespace comlink::detail {

// One answer frame read in the exchange, as far as placing it goes.
struct FrameSeen {
  // How many of the exchange's frames had been written when it was read.
  size_t writtenBefore = 0;
  // It could be the answer of one of the commands written (the caller
  // knows what their answers look like).
  bool couldBeAnswer = true;
  bool hasData = false;
};

struct ExchangeSeen {
  // The answers an earlier command may still send first (none: not known).
  std::optional<size_t> owedBefore;
  size_t written = 0;
  std::vector<FrameSeen> frames;
  // Every frame written was the same frame.
  bool sameFrameEachTime = false;
  // The answers owed before were that frame's alone (it went out before
  // and was not answered).
  bool owedWereThatFrames = false;
  // That frame was sent again without a settle while all the line owed was
  // its earlier answers: whichever of them comes, it is that frame's.
  bool resendOfOwedFrame = false;
  // No answer of the commands written carries data: a frame with data is
  // an earlier command's.
  bool answersCarryNoData = false;
  // Bytes came that formed no whole frame.
  bool bytesLeft = false;
};

struct AnswerPlacement {
  // Per command written, the index of the frame that is its answer.
  std::vector<std::optional<size_t>> answerOf;
  // Exactly the answers owed came, none early, none foreign, nothing left.
  bool inStep = false;
  // A frame came before its command could have been answered, or more
  // frames came than the line could owe.
  bool early = false;
  // A frame beyond what earlier commands owe could answer none of the
  // commands written.
  bool foreign = false;
  // Frames came that are placed nowhere and not known to be an earlier
  // command's: they may be the answers of the commands left unplaced.
  bool framesLeft = false;
  // What the line owes afterwards.
  enum class Owes { Nothing, FrameAnswers, NotKnown, AsBefore };
  Owes owes = Owes::AsBefore;
  // With FrameAnswers: how many answers of the one frame may still come.
  size_t owedFrameAnswers = 0;
  // Something else answered too.
  bool SomethingElse() const { return early || foreign; }
};

AnswerPlacement PlaceAnswers(const ExchangeSeen& seen);

// How many frames an exchange waits for before it ends early: what earlier
// commands owe and one answer per frame written; a resend of the owed
// frame one more, so that frames nobody asked for show by outnumbering
// what the line can owe.
size_t AnswersToAwait(std::optional<size_t> owedBefore, size_t written, bool resendOfOwedFrame);

}  // namespace comlink::detail
