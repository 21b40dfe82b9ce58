#include "AnswerPlacement.h"

namespace comlink::detail {

namespace {

// Where the line is in step, each command written got one answer, in
// order, after the answers owed before.
void PlaceInStep(const ExchangeSeen& seen, size_t earlier, AnswerPlacement& placement) {
  for (size_t k = 0; k < seen.written; ++k) placement.answerOf[k] = earlier + k;
}

// Out of step, a frame is placed only where one command alone can have
// waited for it, on a line that owed nothing before (or one earlier answer
// that shows itself by its data): it was read while that command was the
// last one written and all before it were answered, and no more frames
// came than the line owed. The first frame that
// is not so ends the placing. Returns how many frames are the earlier
// command's.
size_t PlaceOneByOne(const ExchangeSeen& seen, size_t& placed, AnswerPlacement& placement) {
  const std::vector<FrameSeen>& frames = seen.frames;
  const bool earlierShows =
      seen.owedBefore == 1u && !frames.empty() && seen.answersCarryNoData && frames.front().hasData;
  if (seen.owedBefore != 0u && !earlierShows) return 0;
  // More frames than the line owed: something answered that nobody asked,
  // and which of them are the commands' own cannot be told.
  if (frames.size() > *seen.owedBefore + seen.written) return 0;
  const size_t earlier = earlierShows ? 1 : 0;
  for (size_t j = earlier; j < frames.size() && placed < seen.written; ++j) {
    if (frames[j].writtenBefore != placed + 1 || !frames[j].couldBeAnswer) break;
    placement.answerOf[placed++] = j;
  }
  return earlier;
}

}  // namespace

AnswerPlacement PlaceAnswers(const ExchangeSeen& seen) {
  AnswerPlacement placement;
  placement.answerOf.resize(seen.written);
  const std::vector<FrameSeen>& frames = seen.frames;
  const size_t read = frames.size();
  const bool known = seen.owedBefore.has_value();
  // Not known counts as none where it can only make the exchange look
  // worse, and places nothing (known is asked wherever a frame is placed).
  const size_t earlier = seen.owedBefore.value_or(0);
  const bool resend = known && seen.resendOfOwedFrame && seen.sameFrameEachTime && seen.owedWereThatFrames;
  // On a resend what was owed before is that frame's answers too: every
  // frame read must look like its answer.
  for (size_t j = resend ? 0 : earlier; j < read; ++j) placement.foreign = placement.foreign || !frames[j].couldBeAnswer;
  // More frames than the commands written by then (and what was owed
  // before) can have answered: something else answered too.
  for (size_t j = 0; j < read; ++j) placement.early = placement.early || j + 1 > frames[j].writtenBefore + earlier;
  const bool clean = known && !placement.foreign && !placement.early && !seen.bytesLeft;
  placement.inStep = clean && read == earlier + seen.written;

  size_t placed = 0;
  // Frames known to be the earlier command's.
  size_t earlierFrames = 0;
  if (placement.inStep) {
    PlaceInStep(seen, earlier, placement);
    placed = seen.written;
    earlierFrames = earlier;
  } else if (resend) {
    // No more frames than the line can owe (that frame's earlier sends and
    // this one): the first is that frame's, whichever send it answers.
    if (seen.written > 0 && read > 0 && read <= earlier + seen.written && frames.front().couldBeAnswer)
      placement.answerOf[placed++] = 0;
  } else {
    earlierFrames = PlaceOneByOne(seen, placed, placement);
  }
  placement.framesLeft = read > placed + earlierFrames;

  // Short of answers, where one frame alone went out (once or more) and
  // the line owed nothing else, what it owes is that frame's answers.
  const bool frameOwesRest = clean && seen.written > 0 && seen.sameFrameEachTime &&
                             (earlier == 0 || seen.owedWereThatFrames) && read < earlier + seen.written;
  if (placement.inStep) {
    placement.owes = AnswerPlacement::Owes::Nothing;
  } else if (frameOwesRest) {
    placement.owes = AnswerPlacement::Owes::FrameAnswers;
    placement.owedFrameAnswers = earlier + seen.written - read;
  } else if (seen.written > 0 || read > 0) {
    placement.owes = AnswerPlacement::Owes::NotKnown;
  }
  return placement;
}

size_t AnswersToAwait(std::optional<size_t> owedBefore, size_t written, bool resendOfOwedFrame) {
  return owedBefore.value_or(1) + written + (resendOfOwedFrame ? 1 : 0);
}

}  // namespace comlink::detail
