#include "PortStopWire.h"

namespace comlink::detail {

StopLink PortStopWire::Link() const {
  const QString where = m_port.m_nLinkKind == LINK_SERIAL
                            ? m_port.m_strPortName
                            : m_port.m_strControllerAddress + QLatin1Char(':') + m_port.m_strControllerPort;
  return {m_port.m_nLinkKind, where, m_port.m_nControllerType};
}

}  // namespace comlink::detail
