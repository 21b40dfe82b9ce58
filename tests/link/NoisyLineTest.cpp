// A noisy line beside long answers: bytes that come without an STX are no
// sign of an answer coming, so they never move a wait's deadline. A
// read-until-LF answer (the ZRB/YKD program receive) on a line that sends a
// stray byte every 200 ms ends at its time-out, and the jobs after it run,
// one after the other, as on a quiet line that does not answer.

#include "LinkTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace linktest {
namespace {

using namespace std::chrono_literals;

using NoisyLine = LinkFixture;

TEST_F(NoisyLine, NoiseDoesNotHoldALongAnswerPastItsTimeOut) {
  startLink(kZrbPty);
  // Every command is answered by noise alone, a byte every 200 ms (less
  // than the 300 ms time-out) until the next frame comes: for the 20 s the
  // bytes last the line never falls quiet.
  fake.setStandingFault({FakeFault::Trickle, 200, QByteArray(100, 'x')});
  constexpr int kJobs = 3;
  QElapsedTimer clock;
  clock.start();
  for (int k = 0; k < kJobs; ++k) {
    thread.SetReadUntilLf(true);
    const JobResult cut = runJob("ZRB_PROG_RCV_3", {"J"}, 15s);
    EXPECT_EQ(cut.status, JOB_STATUS_LINK_ERROR);
    EXPECT_EQ(cut.reply.m_answerCut, AnswerCut::None);
  }
  // Each ends at its time-out after a settle of at most twice that (0.9 s);
  // the overall deadline of a long answer (11.7 s at 115200 baud) would
  // let one job take far longer than all three; a loaded machine adds some.
  EXPECT_LT(clock.elapsed(), kJobs * 900 + 4000);
  EXPECT_EQ(fake.commands().size(), kJobs);
  EXPECT_FALSE(settledState().m_bReadUntilLf);
}

}  // namespace
}  // namespace linktest
