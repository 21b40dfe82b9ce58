#include "LinkTransport.h"

#include "link/Frames.h"

#include <algorithm>

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace comlink::detail {
namespace {

// Longest single wait: how quickly a shutdown is noticed during a wait.
constexpr int kWaitSliceMs = 50;
// Largest single read; also the size of the drop buffer.
constexpr qsizetype kReadChunk = 64 * 1024;
// How long a descriptor read empty counts as empty for the next drain: far
// longer than the step from one command of a job to the next, far shorter
// than any peer's answer.
constexpr qint64 kEmptyWindowNs = 200'000;

int nextSlice(const QDeadlineTimer& deadline) {
  return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, kWaitSliceMs));
}

bool interrupted() { return errno == EINTR; }
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

LinkTransport::LinkTransport()
    : m_scratch(std::make_unique_for_overwrite<char[]>(kReadChunk)), m_emptyUntil(0) {}
LinkTransport::~LinkTransport() = default;

// A hung-up terminal reports itself readable and then reads 0 bytes: the
// hang-up is told apart by the poll's error bits.
LinkTransport::Readiness LinkTransport::WaitReadable(int timeoutMs) const {
  pollfd polled{Descriptor(), POLLIN, 0};
  const int ready = ::poll(&polled, 1, timeoutMs);
  if (ready < 0) return interrupted() ? Readiness::Nothing : Readiness::Gone;
  if (ready == 0) return Readiness::Nothing;
  const bool hangup = polled.revents & (POLLHUP | POLLERR | POLLNVAL);
  if (polled.revents & POLLIN) return hangup ? Readiness::LastData : Readiness::Data;
  return hangup ? Readiness::Gone : Readiness::Nothing;
}

bool LinkTransport::HungUp() const {
  if (Descriptor() < 0) return true;
  pollfd polled{Descriptor(), POLLIN, 0};
  return ::poll(&polled, 1, 0) > 0 && (polled.revents & (POLLHUP | POLLERR | POLLNVAL));
}

bool LinkTransport::Write(const QByteArray& bytes, QDeadlineTimer deadline,
                          const std::atomic<bool>& abort) {
  m_owedAnswer.reset();
  qsizetype done = 0;
  while (done < bytes.size()) {
    if (Descriptor() < 0) return false;
    const long written = WriteSome(bytes.constData() + done, bytes.size() - done);
    if (written > 0) {
      done += written;
      m_lastOut.start();
      continue;
    }
    if (written < 0 && interrupted()) continue;
    if (written < 0 && !wouldBlock()) {
      Lost();
      return false;
    }
    if (GivesUp(abort) || deadline.hasExpired()) return false;
    pollfd polled{Descriptor(), POLLOUT, 0};
    if (::poll(&polled, 1, std::max(1, nextSlice(deadline))) > 0 &&
        (polled.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(polled.revents & POLLOUT)) {
      Lost();
      return false;
    }
  }
  return true;
}

// ---- Frames ----

void LinePace::Begin(qint64 nominalBytesPerSecond) {
  *this = LinePace{};
  m_nominal = nominalBytesPerSecond;
  m_since.start();
}

void LinePace::Handed(qsizetype bytes, int queued) {
  const qint64 now = m_since.elapsed();
  if (m_firstHandedMs < 0) m_firstHandedMs = now;
  m_handed += bytes;
  m_burst += bytes;
  m_full = false;
  SawQueue(queued);
  m_lastTakeMs = now;
}

void LinePace::SawQueue(int queued) {
  m_queued = std::max(0, queued);
  if (queued > 0) m_queueSeen = true;
}

// What the device took before it first filled, and while it settled in,
// is no share of what the line takes at a time.
void LinePace::PushedBack() {
  if (m_full) return;
  m_full = true;
  if (m_measureFromMs >= 0) m_largestBurst = std::max(m_largestBurst, m_burst);
  m_burst = 0;
  const qint64 now = m_since.elapsed();
  if (m_fullSinceMs < 0) {
    m_fullSinceMs = now;
    m_handedAtFull = m_handed;
    return;
  }
  if (m_measureFromMs < 0 && now - m_fullSinceMs >= kSettleInMs) {
    m_measureFromMs = now;
    m_handedAtMeasure = m_handed;
  }
}

qint64 LinePace::BytesPerSecond() const {
  qint64 pace = 0;
  if (m_queueSeen) {
    const qint64 spanMs = m_since.elapsed();
    pace = spanMs < kShortestMeasureMs ? 0 : qint64(m_handed - m_queued) * 1000 / spanMs;
  } else if (m_measureFromMs >= 0) {
    const qint64 spanMs = m_lastTakeMs - m_measureFromMs;
    pace = spanMs < kShortestMeasureMs ? 0 : qint64(m_handed - m_handedAtMeasure) * 1000 / spanMs;
  }
  if (pace <= 0 && !m_queueSeen && m_fullSinceMs >= 0) pace = PaceSinceFull();
  return m_nominal > 0 ? std::min(pace, m_nominal) : pace;
}

// A frame that ends before the device has settled in still shows a pace:
// what it took since it first filled. The room it freed by itself counts
// in, so this pace is, if anything, faster than the line's; it is still
// far nearer to it than the nominal rate, where the device filled at all.
// Never below the slowest share of the nominal rate: a few bytes taken
// late do not stretch the waits it bounds without end.
qint64 LinePace::PaceSinceFull() const {
  const qint64 spanMs = m_lastTakeMs - m_fullSinceMs;
  if (spanMs < kShortestMeasureMs) return 0;
  const qint64 pace = qint64(m_handed - m_handedAtFull) * 1000 / spanMs;
  return m_nominal > 0 ? std::max(pace, m_nominal / kSlowestShare) : pace;
}

qint64 LinePace::PaceOrNominal() const {
  const qint64 pace = BytesPerSecond();
  return pace > 0 ? pace : m_nominal;
}

qint64 LinePace::MsFor(qsizetype bytes) const {
  const qint64 pace = PaceOrNominal();
  return pace > 0 ? qint64(bytes) * 1000 / pace : 0;
}

qint64 LinePace::HiddenTakeMs() const { return m_queueSeen ? 0 : MsFor(m_largestBurst); }

qint64 LinePace::UnseenReaderMs(qint64 share) const {
  if (m_queueSeen || m_nominal <= 0 || m_firstHandedMs < 0 || BytesPerSecond() > 0) return 0;
  const qint64 slowestMs = qint64(m_handed) * 1000 * share / m_nominal;
  return std::max<qint64>(0, slowestMs - (m_since.elapsed() - m_firstHandedMs));
}

qsizetype LinePace::TakenBytes() const {
  const qsizetype told = m_handed - m_queued;
  // A device that counts its queue says what the line has taken.
  if (m_queueSeen || m_firstHandedMs < 0) return told;
  const qint64 pace = PaceOrNominal();
  if (pace <= 0) return told;
  return std::min<qsizetype>(told, pace * (m_since.elapsed() - m_firstHandedMs) / 1000);
}

WriteEnd LinkTransport::WriteTaken(const QByteArray& bytes, int stallMs, const std::atomic<bool>& abort,
                                   LinePace* pace, qsizetype* handed) {
  // Behind a new frame an owed answer can no longer be told from its own.
  m_owedAnswer.reset();
  qsizetype done = 0;
  QElapsedTimer idle;  // since the line last took something
  idle.start();
  int queued = -1;
  while (done < bytes.size()) {
    if (Descriptor() < 0) return WriteEnd::Closed;
    const long written = WriteSome(bytes.constData() + done, bytes.size() - done);
    if (written > 0) {
      done += written;
      m_lastOut.start();
      if (handed) *handed += written;
      if (pace) pace->Handed(written, QueuedOutput());
      idle.restart();
      continue;
    }
    if (written < 0 && interrupted()) continue;
    if (written < 0 && !wouldBlock()) {
      Lost();
      return WriteEnd::Closed;
    }
    if (pace) pace->PushedBack();
    if (GivesUp(abort)) return WriteEnd::Aborted;
    const int now = QueuedOutput();
    if (queued >= 0 && now < queued) idle.restart();
    queued = now;
    // A device that hides its queue shows the line taking only once it
    // has taken a share of what the device holds.
    const qint64 stallAfterMs = stallMs + (pace ? std::min<qint64>(pace->HiddenTakeMs(), stallMs) : 0);
    if (idle.elapsed() >= stallAfterMs) return WriteEnd::Stalled;
    const int slice = static_cast<int>(std::clamp<qint64>(stallAfterMs - idle.elapsed(), 1, kWaitSliceMs));
    pollfd polled{Descriptor(), POLLOUT, 0};
    if (::poll(&polled, 1, slice) > 0 && (polled.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
        !(polled.revents & POLLOUT)) {
      Lost();
      return WriteEnd::Closed;
    }
  }
  return WriteEnd::Whole;
}

// A stall shows only where the device counts its queue; where it hides
// it, the wait ends when the measured pace has had the time for the frame.
// An answer that has begun means the peer has read the frame.
WriteEnd LinkTransport::WaitTaken(int stallMs, const std::atomic<bool>& abort, LinePace& pace, bool hiddenQueue) {
  QElapsedTimer idle;
  idle.start();
  int queued = QueuedOutput();
  for (;;) {
    if (Descriptor() < 0) return WriteEnd::Closed;
    pace.SawQueue(queued);
    if (queued <= 0 && (!hiddenQueue || pace.TakenBytes() >= pace.HandedBytes())) return WriteEnd::Whole;
    if (GivesUp(abort)) return WriteEnd::Aborted;
    if (queued > 0 && idle.elapsed() >= stallMs) return WriteEnd::Stalled;
    // Sleeps the time the bytes still on their way need at the line's pace
    // (a slice at most), not a fixed tick: a long frame to a slow reader
    // wakes the worker a few times a second, not a thousand.
    const qsizetype onTheWay = std::max<qsizetype>(queued, pace.HandedBytes() - pace.TakenBytes());
    const int slice = static_cast<int>(std::clamp<qint64>(pace.MsFor(onTheWay), 1, kWaitSliceMs));
    const Readiness readiness = WaitReadable(slice);
    if (readiness == Readiness::Data || readiness == Readiness::LastData) return WriteEnd::Whole;
    if (readiness == Readiness::Gone) {
      Lost();
      return WriteEnd::Closed;
    }
    const int now = QueuedOutput();
    if (now < queued) idle.restart();
    queued = now;
  }
}

void LinkTransport::AbandonFrame(const QByteArray& endMark, int stallMs, const std::atomic<bool>& abort,
                                 const LinePace* framePace) {
  if (Descriptor() < 0) return;
  m_owedEnd = endMark;
  m_owedEndHanded = 0;
  // The line takes the mark only after what the device holds of the frame.
  m_owedEndPace.Begin(framePace ? framePace->PaceOrNominal() : NominalBytesPerSecond());
  if (framePace) m_owedEndPace.Handed(framePace->HandedBytes() - framePace->TakenBytes(), 0);
  PayOwedEnd(stallMs, abort);
}

bool LinkTransport::PayOwedEnd(int stallMs, const std::atomic<bool>& abort) {
  if (m_owedEnd.isEmpty()) return true;
  if (Descriptor() < 0) return false;
  if (m_owedEndHanded < m_owedEnd.size()) {
    WriteTaken(m_owedEnd.mid(m_owedEndHanded), stallMs, abort, &m_owedEndPace, &m_owedEndHanded);
  }
  // Once the device holds the whole mark, a frame handed after it follows
  // it on the line.
  const bool handed = m_owedEndHanded >= m_owedEnd.size();
  OwesEnd();
  return handed;
}

bool LinkTransport::OwesEnd() {
  if (m_owedEnd.isEmpty()) return false;
  if (m_owedEndHanded < m_owedEnd.size()) return true;
  const int queued = QueuedOutput();
  m_owedEndPace.SawQueue(queued);
  if (queued > 0 || m_owedEndPace.TakenBytes() < m_owedEndPace.HandedBytes()) return true;
  ForgetOwedEnd();
  return false;
}

void LinkTransport::ForgetOwedEnd() {
  m_owedEnd.clear();
  m_owedEndHanded = 0;
}

void LinkTransport::OutputDropped() {
  if (!OwesEnd()) return;
  m_owedEndHanded = 0;
  m_owedEndPace.Begin(NominalBytesPerSecond());
}

int LinkTransport::QueuedOutput() const {
  int queued = 0;
  return Descriptor() >= 0 && ::ioctl(Descriptor(), TIOCOUTQ, &queued) == 0 ? queued : 0;
}

bool ArrivalRestarts::Arrived(qsizetype bytes) {
  if (bytes <= 0) return false;
  m_since += bytes;
  if (m_begun && m_since < m_stride) return false;
  m_begun = true;
  m_since = 0;
  return true;
}

ReadEnd LinkTransport::ReadUntil(QByteArray& received, QDeadlineTimer deadline,
                                 const ReadRules& rules, const std::atomic<bool>& abort) {
  // Counts line noise too, which is dropped from `received`.
  qsizetype taken = received.size();
  ArrivalRestarts restarts(rules.restartAfterBytes);
  for (;;) {
    if (Descriptor() < 0) return ReadEnd::Closed;
    if (GivesUp(abort) || (rules.cancel && rules.cancel())) return EndWithoutAnswer(ReadEnd::Aborted, received);
    const Readiness readiness = WaitReadable(nextSlice(deadline));
    if (readiness == Readiness::Gone) {
      Lost();
      return ReadEnd::Closed;
    }
    if (readiness == Readiness::Nothing) {
      if (deadline.hasExpired()) return rules.takeWhatHasCome ? ReadEnd::Complete : EndWithoutAnswer(ReadEnd::TimedOut, received);
      continue;
    }
    // Never more than one byte past the limit: that byte tells the overflow.
    const qsizetype before = received.size();
    const qsizetype room = std::min(kReadChunk, rules.limit + 1 - taken);
    received.resize(before + room);
    const long got = ::read(Descriptor(), received.data() + before, static_cast<size_t>(room));
    received.resize(before + std::max(0L, got));
    if (got > 0) {
      m_counters.receivedBytes += got;
      m_lastIn.start();
      taken += got;
      if (taken > rules.limit) return EndWithoutAnswer(ReadEnd::Overflow, received);
      // Bytes are dropped only before the frame has begun: then what is
      // left of the chunk starts at 0.
      const qsizetype fresh = rules.fromStx && DropStray(received, got) > 0 ? 0 : before;
      // Line noise is no sign of an answer coming: it does not move the
      // deadline, so a noisy line cannot hold the wait longer.
      if (fresh == received.size()) continue;
      if (rules.restartMsOnData > 0 && restarts.Arrived(received.size() - fresh)) RestartDeadline(deadline, rules);
      if (rules.onChunk) rules.onChunk(received.mid(fresh));
      if (rules.complete(received)) {
        if (got < room) m_emptyUntil = QDeadlineTimer(std::chrono::nanoseconds(kEmptyWindowNs));
        return ReadEnd::Complete;
      }
      continue;
    }
    if (got == 0 ? (ZeroReadIsEnd() || readiness == Readiness::LastData)
                 : !(interrupted() || wouldBlock())) {
      Lost();
      return ReadEnd::Closed;
    }
    if (deadline.hasExpired()) return rules.takeWhatHasCome ? ReadEnd::Complete : EndWithoutAnswer(ReadEnd::TimedOut, received);
  }
}

// The answer did not come whole: it may still come, after the next command
// has gone out.
// A frame that has begun can no longer arrive whole: what is left of it is
// noise to whatever reads frames next, so it owes no answer frame. An STX
// alone does not show that: it may be a stray byte before an answer still
// to come whole, or the first byte of one cut off, so what is owed is not
// known, and no answer counts until the line is in step again.
ReadEnd LinkTransport::EndWithoutAnswer(ReadEnd end, const QByteArray& received) {
  const qsizetype stx = received.indexOf(STX);
  if (stx < 0) MarkOutOfStep();
  else if (AnswerFrameBegun(received.mid(stx))) MarkOutOfStep(true);
  else MarkOutOfStepUncounted();
  return end;
}

void LinkTransport::MarkOutOfStep(bool answerBegun) {
  m_owed = !m_bOutOfStep ? (answerBegun ? Owed::NoFrame : Owed::OneFrame) : Owed::Unknown;
  m_bOutOfStep = true;
  m_owedFrame.clear();
  m_quietFor.start();
}

void LinkTransport::MarkOutOfStepUncounted() {
  m_bOutOfStep = true;
  m_owed = Owed::Unknown;
  m_owedFrame.clear();
  m_quietFor.start();
}

void LinkTransport::MarkOwedByFrame(const QByteArray& frame, size_t count) {
  m_bOutOfStep = true;
  m_owed = count == 1 ? Owed::OneFrame : Owed::Unknown;
  m_owedFrame = frame;
  m_owedFrameCount = count;
  // An answer awaited for another frame is no longer the first to come.
  m_owedAnswer.reset();
  m_quietFor.start();
}

std::optional<size_t> LinkTransport::OwedAnswers() const {
  if (!m_bOutOfStep) return 0;
  if (!m_owedFrame.isEmpty()) return m_owedFrameCount;
  switch (m_owed) {
    case Owed::NoFrame: return 0;
    case Owed::OneFrame: return 1;
    case Owed::Unknown: break;
  }
  return std::nullopt;
}

void LinkTransport::RestartDeadline(QDeadlineTimer& deadline, const ReadRules& rules) {
  qint64 next = rules.restartMsOnData;
  if (!rules.overall.isForever()) next = std::min(next, std::max<qint64>(0, rules.overall.remainingTime()));
  deadline.setRemainingTime(next);
}

qsizetype LinkTransport::DropStray(QByteArray& received, qsizetype fresh) {
  const qsizetype dropped = DropBeforeStx(received, fresh);
  m_counters.strayBytes += dropped;
  m_counters.droppedBytes += dropped;
  return dropped;
}

void LinkTransport::DropAfterFrame(QByteArray& received, qsizetype frameLength) {
  const qsizetype after = received.size() - frameLength;
  if (after <= 0) return;
  received.truncate(frameLength);
  m_counters.trailingBytes += after;
  m_counters.droppedBytes += after;
}

void LinkTransport::CountDropped(const char* data, qint64 bytes) {
  m_counters.receivedBytes += bytes;
  m_lastIn.start();
  m_counters.droppedBytes += bytes;
  if (!m_bOutOfStep) return;
  m_counters.lateBytes += bytes;
  m_quietFor.start();
  // Bytes that came between two sends of one stop frame, dropped unread:
  // they may be that frame's late answer or frames nobody asked for (a
  // line that babbles). Which cannot be told, so the line no longer owes
  // that frame's answers alone: the next send lets it settle first, and a
  // settle that never falls quiet finds the babble.
  if (!m_owedFrame.isEmpty()) {
    m_owedFrame.clear();
    m_owed = Owed::Unknown;
  }
  TakeOwedAnswer(data, bytes);
}

void LinkTransport::AwaitOwedAnswer(FrameEnd end, QDeadlineTimer until) {
  m_owedAnswer = OwedAnswer{end, until, {}};
}

bool LinkTransport::OwedAnswerAwaited() const {
  return m_owedAnswer && m_owed == Owed::OneFrame && !m_owedAnswer->until.hasExpired();
}

// Only while nothing has gone out after the frame whose answer is owed,
// and only as long as its answer is awaited: the first whole answer frame
// that comes is its own. Anything after it in the same chunk leaves the
// line out of step, as two answers in one read do.
void LinkTransport::TakeOwedAnswer(const char* data, qint64 bytes) {
  if (!m_owedAnswer) return;
  if (!OwedAnswerAwaited()) {
    m_owedAnswer.reset();
    return;
  }
  QByteArray& collected = m_owedAnswer->collected;
  const qsizetype before = collected.size();
  collected.append(data, bytes);
  DropBeforeStx(collected, before);
  const qsizetype length = AnswerFrameLength(collected, m_owedAnswer->end);
  if (length <= 0) {
    // Noise that never forms a frame holds no more than one answer's worth.
    if (collected.size() > kOwedAnswerLimit) m_owedAnswer.reset();
    return;
  }
  const QByteArray frame = collected.left(length);
  const bool more = collected.size() > length;
  m_owedAnswer.reset();
  if (more) MarkOutOfStepUncounted();
  else ForgetOutOfStep();
  if (onOwedAnswer) onOwedAnswer(frame);
}

// The settle counts its silence from the failure: a command's whole wait
// went before it. Where nothing has come since the last frame went out,
// that wait was silence already, and the silence counts from the frame:
// the line is in step once it has lasted quietMs, which may have passed.
// Bytes held or waiting unread have come, and an answer still awaited for
// a text is owed whatever the silence.
bool LinkTransport::SettleIfQuiet(int quietMs, const std::atomic<bool>& abort) {
  if (!m_bOutOfStep) return true;
  if (m_bUnquiet || OwedAnswerAwaited() || !m_lastOut.isValid()) return false;
  if (m_lastIn.isValid() && !(m_lastIn < m_lastOut)) return false;
  if (Descriptor() < 0 || HeldInputBytes() > 0 || QueuedOutput() > 0) return false;
  int waiting = 0;
  if (::ioctl(Descriptor(), FIONREAD, &waiting) != 0 || waiting > 0) return false;
  m_quietFor = m_lastOut;
  return Settle(quietMs, abort) && !m_bOutOfStep;
}

bool LinkTransport::Drain(int settleMs, const std::atomic<bool>& abort) {
  if (Descriptor() < 0) return false;
  DropHeldInput();
  if (settleMs > 0 && !Settle(settleMs, abort)) return false;
  if (!m_emptyUntil.hasExpired()) return true;
  return DropWaiting(kDrainByteLimit, QDeadlineTimer(kDrainTimeMs));
}

// A peer that never falls quiet (a flood, or one that sends frames nobody
// asked for) holds the command back twice the settle time at most; the
// command then goes out and meets it. The line stays out of step: what
// comes then may be anything's answer, not known to be the command's.
//
// While the answer of a frame is owed and awaited, the line is not quiet
// but busy with that frame (a controller still reading a long text says
// nothing): the command waits for that answer, up to the end of its
// wait, rather than go out behind the frame and take its answer for its
// own. The user may end that wait (owedAnswerGivesWay: the text is sent
// again): the command then waits a settle's time, no more, and an answer
// that comes within it is still the frame's.
bool LinkTransport::Settle(int quietMs, const std::atomic<bool>& abort) {
  if (!m_bOutOfStep) return true;
  QDeadlineTimer bound(2 * qint64(quietMs));
  if (OwedAnswerAwaited() && m_owedAnswer->until.remainingTime() > bound.remainingTime()) bound = m_owedAnswer->until;
  for (;;) {
    if (!m_bOutOfStep) return Descriptor() >= 0;
    if (OwedAnswerAwaited() && owedAnswerGivesWay && owedAnswerGivesWay()) {
      m_owedAnswer->until = QDeadlineTimer(std::min<qint64>(m_owedAnswer->until.remainingTime(), quietMs));
      bound = m_owedAnswer->until;
    }
    const qint64 quietLeft = OwedAnswerAwaited() ? bound.remainingTime() : quietMs - m_quietFor.elapsed();
    if (quietLeft <= 0 || bound.hasExpired() || GivesUp(abort)) break;
    if (settleGivesWay && settleGivesWay()) return false;
    const int wait = static_cast<int>(std::min({quietLeft, bound.remainingTime(), qint64(kWaitSliceMs)}));
    const Readiness readiness = WaitReadable(std::max(wait, 1));
    if (readiness == Readiness::Gone) {
      Lost();
      return false;
    }
    if (readiness != Readiness::Nothing && !DropOneChunk(readiness)) return false;
  }
  if (!GivesUp(abort) && m_quietFor.elapsed() < quietMs) {
    m_owed = Owed::Unknown;
    m_bUnquiet = true;
    return Descriptor() >= 0;
  }
  ForgetOutOfStep();
  return Descriptor() >= 0;
}

bool LinkTransport::DropOneChunk(Readiness readiness) {
  const long got = ::read(Descriptor(), m_scratch.get(), static_cast<size_t>(kReadChunk));
  if (got > 0) {
    CountDropped(m_scratch.get(), got);
    return true;
  }
  if (got == 0 ? (ZeroReadIsEnd() || readiness == Readiness::LastData || HungUp())
               : !(interrupted() || wouldBlock())) {
    Lost();
    return false;
  }
  return true;
}

bool LinkTransport::DropWaiting(qint64 byteLimit, QDeadlineTimer deadline) {
  qint64 dropped = 0;
  while (dropped < byteLimit && Descriptor() >= 0) {
    const auto want = static_cast<size_t>(std::min<qint64>(kReadChunk, byteLimit - dropped));
    const long got = ::read(Descriptor(), m_scratch.get(), want);
    if (got > 0) {
      dropped += got;
      CountDropped(m_scratch.get(), got);
      if (deadline.hasExpired()) break;
      continue;
    }
    if (got < 0 && interrupted()) continue;
    if ((got == 0 && !ZeroReadIsEnd() && !HungUp()) || (got < 0 && wouldBlock())) break;
    Lost();
    return false;
  }
  return Descriptor() >= 0;
}

void LinkTransport::DropHeld(qint64 held, const std::function<qint64(char*, qint64)>& read) {
  m_counters.peakHeldBytes = std::max(m_counters.peakHeldBytes, held);
  for (;;) {
    const qint64 got = read(m_scratch.get(), kReadChunk);
    if (got <= 0) return;
    CountDropped(m_scratch.get(), got);
  }
}

void LinkTransport::Lost() {
  if (!IsOpen()) return;
  Close();
  if (onLost) onLost();
}

}  // namespace comlink::detail
