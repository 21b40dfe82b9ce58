#include "LineHold.h"

#include <utility>

namespace comlink::detail {

// What the marks share with the hold: the count of requests held, and whom
// to tell of a release. Marks may outlive the hold (a reply dropped after
// the worker has gone): then they tell nobody.
struct LineHold::Shared {
  std::atomic<int> requests{0};
  std::mutex mutex;
  std::function<void()> mayBeFree;  // under the mutex
};

LineHold::LineHold(std::function<void()> mayBeFree) : m_shared(std::make_shared<Shared>()) {
  m_shared->mayBeFree = std::move(mayBeFree);
}

LineHold::~LineHold() {
  std::lock_guard lock(m_shared->mutex);
  m_shared->mayBeFree = nullptr;
}

bool LineHold::Held() const {
  const bool busy = m_pBusy && m_pBusy->load();
  if (m_shared->requests.load() > 0) return true;
  // A line found free forgets the hold.
  if (!busy) m_bTaken = false;
  return busy && m_bTaken;
}

std::shared_ptr<LineHold::Mark> LineHold::MarkRequest() {
  m_bTaken = true;
  return std::make_shared<Mark>(m_shared, ++m_nRequests);
}

bool LineHold::RunNowOrWhenFree(std::function<void()>& action) {
  if (!Held()) return true;
  m_freeActions.push_back(std::move(action));
  return false;
}

std::vector<std::function<void()>> LineHold::TakeActionsIfFree() {
  if (Held()) return {};
  return std::exchange(m_freeActions, {});
}

HoldMark::HoldMark(std::shared_ptr<LineHold::Shared> shared, quint64 number)
    : m_shared(std::move(shared)), m_nNumber(number) {
  m_shared->requests.fetch_add(1);
}

HoldMark::~HoldMark() { Release(); }

void HoldMark::Release() {
  if (m_bReleased.exchange(true)) return;
  m_shared->requests.fetch_sub(1);
  std::function<void()> tell;
  {
    std::lock_guard lock(m_shared->mutex);
    tell = m_shared->mayBeFree;
  }
  if (tell) tell();
}

}  // namespace comlink::detail
