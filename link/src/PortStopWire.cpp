#include "PortStopWire.h"

#include <utility>

namespace comlink::detail {

StopLink PortStopWire::Link() const {
  const QString where = m_port.m_nLinkKind == LINK_SERIAL
                            ? m_port.m_strPortName
                            : m_port.m_strControllerAddress + QLatin1Char(':') + m_port.m_strControllerPort;
  return {m_port.m_nLinkKind, where, m_port.m_nControllerType};
}

bool PortStopWire::LinkUp() const {
  return m_port.m_nLinkKind == LINK_SERIAL ? m_port.m_bOpen : m_port.m_bConnected;
}

bool PortStopWire::WriteStop(const QByteArray& command, const QByteArray& address) {
  return m_port.WriteStopFrame(command, address, static_cast<int>(kStopAnswerWaitMs));
}

void PortStopWire::CollectAnswers(std::vector<StopAnswer>& answers, size_t wanted, QDeadlineTimer until) {
  m_port.CollectAnswerFrames(answers, wanted, until);
}

// As any command goes: to the stop's own address, the line settled first
// when out of step, the answer waited for the link's time-out.
std::optional<StopAnswer> PortStopWire::Transact(const QByteArray& command, const QByteArray& address) {
  const QByteArray current = std::exchange(m_port.m_strAddress, address);
  QString answer;
  const bool answered = m_port.Transact(command, &answer, true);
  m_port.m_strAddress = current;
  if (!answered) return std::nullopt;
  return StopAnswer{m_port.m_nStatus, answer};
}

}  // namespace comlink::detail
