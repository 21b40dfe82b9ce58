/*
 * Maps command ids to handlers, single ids apart from ranges, with a second pair of maps for the
 * handlers that set a menu item's state. Lookups try the exact id before the ranges, so a single
 * handler overrides a range around it. A false result from execute() or update() lets the caller
 * go on to the next target, as MdiFrame does along its command route.
 */
#include "platform/docview/Commands.h"

namespace platform {

void CommandMap::on(int id, Handler handler) { m_handlers[id] = std::move(handler); }

// Ranges are keyed by their first id: registering the same first id again replaces the earlier
// range, whatever its end.
void CommandMap::onRange(int first, int last, RangeHandler handler) {
  m_ranges[first] = Range{last, std::move(handler)};
}

void CommandMap::onUpdate(int id, UpdateHandler handler) { m_updates[id] = std::move(handler); }

void CommandMap::onUpdateRange(int first, int last, UpdateHandler handler) {
  m_updateRanges[first] = UpdateRange{last, std::move(handler)};
}

const CommandMap::RangeHandler* CommandMap::findRange(int id) const {
  for (const auto& [first, range] : m_ranges) {
    if (id >= first && id <= range.last) return &range.handler;
  }
  return nullptr;
}

const CommandMap::UpdateHandler* CommandMap::findUpdate(int id) const {
  if (const auto it = m_updates.find(id); it != m_updates.end()) return &it->second;
  for (const auto& [first, range] : m_updateRanges) {
    if (id >= first && id <= range.last) return &range.handler;
  }
  return nullptr;
}

bool CommandMap::handles(int id) const { return m_handlers.count(id) != 0 || findRange(id); }

bool CommandMap::hasUpdate(int id) const { return findUpdate(id) != nullptr; }

bool CommandMap::execute(int id) const {
  // The handler runs from a copy: it may close the window that owns this map.
  if (const auto it = m_handlers.find(id); it != m_handlers.end()) {
    const Handler handler = it->second;
    handler();
    return true;
  }
  if (const RangeHandler* range = findRange(id)) {
    const RangeHandler handler = *range;
    handler(id);
    return true;
  }
  return false;
}

bool CommandMap::update(CmdUI& ui) const {
  const UpdateHandler* handler = findUpdate(ui.id());
  if (!handler) return false;
  (*handler)(ui);
  return true;
}

}  // namespace platform
