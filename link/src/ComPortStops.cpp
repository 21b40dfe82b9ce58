// The link object's side of a stop exchange: frames written one after the
// other, their answers kept in the order they come, and afterwards placed on
// the frames written, and the line's step judged, by the link's one rule
// (AnswerPlacement.h).

#include "link/ComPort.h"

#include "AnswerPlacement.h"
#include "SerialTransport.h"
#include "TcpTransport.h"
#include "platform/Codec.h"

#include <sys/ioctl.h>

namespace comlink {

detail::LinkTransport& CComPort::ActiveTransport() {
  if (m_nLinkKind == LINK_SERIAL) return *m_hPort;
  return *m_sockController;
}

FrameEnd CComPort::AnswerEnd() const {
  return m_nLinkKind == LINK_SERIAL && m_nControllerType == CONTROLLER_ZRB_YKD ? FrameEnd::EtxCrLf : FrameEnd::Etx;
}

bool CComPort::LinkUp() const { return m_nLinkKind == LINK_SERIAL ? m_bOpen : m_bConnected; }

// On the serial line a WXP command always carries one.
bool CComPort::CommandChecksum() const {
  return m_bChecksum || (m_nLinkKind == LINK_SERIAL && m_nControllerType == CONTROLLER_WXP);
}

std::optional<size_t> CComPort::BeginStopExchange(bool settle, bool& mayGo) {
  m_stopInput.clear();
  m_stopExchange = {};
  detail::LinkTransport& link = ActiveTransport();
  mayGo = LinkUp() && link.IsOpen();
  if (!mayGo) return 0;
  if (settle) {
    // A settle that gives way to a newer stop ends the exchange before it
    // begins: the newer stop goes first. A line that did not fall quiet
    // stays out of step: the stop goes all the same, and nothing that
    // comes can confirm it.
    mayGo = link.Drain(SettleMs(), m_bAbort);
  } else if (!link.OutOfStep()) {
    // In step, what waits is noise; out of step it may be the answer still
    // owed, which the exchange counts.
    link.Drain(0, m_bAbort);
  }
  m_stopExchange.owedBefore = link.OwedAnswers();
  // A program text reported unanswered owes the line its one answer, and
  // nothing has gone out behind it: the first frame that comes now is that
  // answer, whatever the stop's frames behind it get. What of it came while
  // the line was idle begins the exchange's input.
  m_stopExchange.textAnswerFirst = link.AwaitsOwedAnswer();
  if (m_stopExchange.textAnswerFirst) m_stopInput = link.OwedAnswerSoFar();
  m_stopExchange.owedFrameBefore = link.OwedFrame();
  return m_stopExchange.owedBefore;
}

bool CComPort::WriteStopFrame(const QByteArray& command, const QByteArray& address, int stallMs) {
  detail::LinkTransport& link = ActiveTransport();
  if (!LinkUp() || !link.IsOpen()) return false;
  const FrameEnd end = AnswerEnd();
  const QByteArray frame = BuildCommandFrame(address, command, CommandChecksum(), end);
  if (frame.size() > kSendBufferSize) return false;
  if (!WriteFrame(link, frame, FrameEndMark(end), stallMs)) return false;
  if (m_stopExchange.written == 0) m_stopExchange.frame = frame;
  m_stopExchange.oneFrame = m_stopExchange.oneFrame && frame == m_stopExchange.frame;
  ++m_stopExchange.written;
  return true;
}

bool CComPort::OwesOnlyAnswersOf(const QByteArray& command, const QByteArray& address) const {
  const detail::LinkTransport& link = m_nLinkKind == LINK_SERIAL ? static_cast<const detail::LinkTransport&>(*m_hPort)
                                                                  : *m_sockController;
  const QByteArray& owed = link.OwedFrame();
  return link.OutOfStep() && !owed.isEmpty() && !InputWaiting(link) &&
         owed == BuildCommandFrame(address, command, CommandChecksum(), AnswerEnd());
}

// Bytes that came since the last exchange and wait unread: the frame's
// late answer or frames nobody asked for, which cannot be told apart, so
// the line no longer owes that frame's answers alone.
bool CComPort::InputWaiting(const detail::LinkTransport& link) {
  const int fd = link.Descriptor();
  int waiting = 0;
  return fd >= 0 && ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
}

// The whole answer frames that came, in order (see TakeAnswerFrames).
void CComPort::CollectAnswerFrames(std::vector<AnswerFrame>& frames, size_t wanted, QDeadlineTimer until,
                                   const std::function<bool()>& givesWay) {
  detail::LinkTransport& link = ActiveTransport();
  const FrameEnd end = AnswerEnd();
  const auto take = [&] {
    for (const QByteArray& whole : TakeAnswerFrames(m_stopInput, end)) {
      const QByteArray frame = UpToFirstZero(whole);
      const bool textsAnswer = m_stopExchange.textAnswerFirst && m_stopExchange.read.empty();
      frames.push_back({AnswerStatus(frame), platform::fromCp1252(AnswerData(frame, m_bChecksum, end)),
                        m_stopExchange.written});
      m_stopExchange.read.push_back(frames.back());
      // Counted as the earlier command's (owedBefore), it confirms no stop;
      // its requester learns what the controller said of the text.
      if (textsAnswer && m_events.unansweredTextAnswered) m_events.unansweredTextAnswered(AnswerStatus(frame));
    }
  };
  take();
  while (frames.size() < wanted && link.IsOpen()) {
    detail::ReadRules rules;
    rules.limit = m_nLinkKind == LINK_SERIAL ? kSerialReceiveLimit : kTcpReceiveLimit;
    rules.complete = [end](const QByteArray& input) {
      const qsizetype stx = input.indexOf(STX);
      return stx >= 0 && AnswerFrameLength(input.mid(stx), end) > 0;
    };
    rules.takeWhatHasCome = true;
    rules.cancel = givesWay;
    const detail::ReadEnd got = link.ReadUntil(m_stopInput, until, rules, m_bAbort);
    take();
    if (got == detail::ReadEnd::Overflow) m_stopInput.clear();
    if (got != detail::ReadEnd::Complete || until.hasExpired()) return;
  }
}

bool CComPort::LineUnquiet() {
  detail::LinkTransport& link = ActiveTransport();
  return LinkUp() && link.IsOpen() && link.Unquiet();
}

detail::AnswerPlacement CComPort::EndStopExchange(const AnswerKinds& kinds) {
  detail::LinkTransport& link = ActiveTransport();
  const StopExchange& exchange = m_stopExchange;
  detail::ExchangeSeen seen;
  seen.owedBefore = exchange.owedBefore;
  seen.written = exchange.written;
  for (const AnswerFrame& frame : exchange.read)
    seen.frames.push_back({frame.writtenBefore, !kinds.couldBeAnswer || kinds.couldBeAnswer(frame),
                           !frame.data.isEmpty()});
  seen.sameFrameEachTime = exchange.written > 0 && exchange.oneFrame;
  seen.owedWereThatFrames = !exchange.owedFrameBefore.isEmpty() && exchange.owedFrameBefore == exchange.frame;
  seen.resendOfOwedFrame = kinds.resend;
  seen.answersCarryNoData = kinds.carryNoData;
  seen.bytesLeft = !m_stopInput.isEmpty();
  const detail::AnswerPlacement placement = detail::PlaceAnswers(seen);
  m_stopInput.clear();
  switch (placement.owes) {
    case detail::AnswerPlacement::Owes::Nothing: link.ForgetOutOfStep(); break;
    case detail::AnswerPlacement::Owes::FrameAnswers:
      link.MarkOwedByFrame(exchange.frame, placement.owedFrameAnswers);
      break;
    case detail::AnswerPlacement::Owes::NotKnown: link.MarkOutOfStepUncounted(); break;
    case detail::AnswerPlacement::Owes::AsBefore: break;
  }
  return placement;
}

}  // namespace comlink
