// The link object's side of a stop round: frames written at once, one
// after the other, and their answers counted in the order they come.

#include "link/ComPort.h"

#include "SerialTransport.h"
#include "TcpTransport.h"
#include "platform/Codec.h"

namespace comlink {

namespace {

// The whole answer frames that came, in order (see TakeAnswerFrames).
void TakeFrames(QByteArray& input, std::vector<CComPort::AnswerFrame>& frames, FrameEnd end, bool checksum) {
  for (const QByteArray& whole : TakeAnswerFrames(input, end)) {
    const QByteArray frame = UpToFirstZero(whole);
    frames.push_back({AnswerStatus(frame), platform::fromCp1252(AnswerData(frame, checksum, end))});
  }
}

}  // namespace

detail::LinkTransport& CComPort::ActiveTransport() {
  if (m_nLinkKind == LINK_SERIAL) return *m_hPort;
  return *m_sockController;
}

FrameEnd CComPort::AnswerEnd() const {
  return m_nLinkKind == LINK_SERIAL && m_nControllerType == CONTROLLER_ZRB_YKD ? FrameEnd::EtxCrLf : FrameEnd::Etx;
}

bool CComPort::BeginStopRound() {
  m_stopInput.clear();
  detail::LinkTransport& link = ActiveTransport();
  const bool outOfStep = link.OutOfStep();
  // In step, what waits is noise; out of step it may be the answer still
  // owed, which the round counts.
  if (!outOfStep && link.IsOpen()) link.Drain(0, m_bAbort);
  return outOfStep;
}

bool CComPort::WriteStopFrame(const QByteArray& command, const QByteArray& address, int stallMs) {
  const bool up = m_nLinkKind == LINK_SERIAL ? m_bOpen : m_bConnected;
  detail::LinkTransport& link = ActiveTransport();
  if (!up || !link.IsOpen()) return false;
  // The frame as every command of this link is framed.
  const bool checksum =
      m_bChecksum || (m_nLinkKind == LINK_SERIAL && m_nControllerType == CONTROLLER_WXP);
  const FrameEnd end = AnswerEnd();
  const QByteArray frame = BuildCommandFrame(address, command, checksum, end);
  if (frame.size() > kSendBufferSize) return false;
  return WriteFrame(link, frame, FrameEndMark(end), stallMs);
}

void CComPort::CollectAnswerFrames(std::vector<AnswerFrame>& frames, size_t wanted, QDeadlineTimer until) {
  detail::LinkTransport& link = ActiveTransport();
  const FrameEnd end = AnswerEnd();
  TakeFrames(m_stopInput, frames, end, m_bChecksum);
  while (frames.size() < wanted && link.IsOpen()) {
    detail::ReadRules rules;
    rules.limit = m_nLinkKind == LINK_SERIAL ? kSerialReceiveLimit : kTcpReceiveLimit;
    rules.complete = [end](const QByteArray& input) {
      const qsizetype stx = input.indexOf(STX);
      return stx >= 0 && AnswerFrameLength(input.mid(stx), end) > 0;
    };
    const detail::ReadEnd got = link.ReadUntil(m_stopInput, until, rules, m_bAbort);
    TakeFrames(m_stopInput, frames, end, m_bChecksum);
    if (got == detail::ReadEnd::Overflow) m_stopInput.clear();
    if (got != detail::ReadEnd::Complete) return;
  }
}

void CComPort::EndStopRound(bool inStep) {
  detail::LinkTransport& link = ActiveTransport();
  m_stopInput.clear();
  if (inStep) link.ForgetOutOfStep();
  else link.MarkOutOfStep();
}

}  // namespace comlink
