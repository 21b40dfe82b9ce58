#include "PortStopWire.h"

#include "link/LinkTexts.h"

namespace comlink::detail {

StopLink PortStopWire::Link() const {
  return StopLinkOf(m_port.m_nLinkKind, m_port.m_strPortName, m_port.m_strControllerAddress,
                    m_port.m_strControllerPort, m_port.m_nControllerType);
}

// A line that carries frames nobody asked for confirms no stop, and each
// stop sent again settles first: the user learns why once, not at every
// try, and again only after the line has been quiet in between.
std::optional<size_t> PortStopWire::BeginExchange(bool settle, bool& mayGo) {
  const std::optional<size_t> owed = m_port.BeginStopExchange(settle, mayGo);
  const bool unquiet = m_port.LineUnquiet();
  if (unquiet && !m_bUnquietTold) m_tell(text::LineUnquietText(Link().where));
  m_bUnquietTold = unquiet;
  return owed;
}

}  // namespace comlink::detail
