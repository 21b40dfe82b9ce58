#pragma once
// A serial driver whose close of a device that still holds output waits for
// it, put in for every port the program opens (the worker's too): a
// pseudo-terminal neither counts its queue nor waits at its close. Needs
// the link's own headers (link/src) on the include path.

#include "SerialTransport.h"

#include <condition_variable>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

// A driver whose close of a device that still holds output waits for it:
// while the test holds it, every port counts output queued, and a
// descriptor let go clears its exclusive flag and waits before it is
// closed, as a driver's close waits under the terminal's lock (a
// pseudo-terminal neither counts its queue nor waits at its close).
class SlowDriverClose {
 public:
  SlowDriverClose() {
    comlink::detail::SetSerialDriverCalls({[this](int) { return Holding() ? 1200 : 0; },
                                           [this](int fd) { Release(fd); }});
  }
  ~SlowDriverClose() {
    LetGo();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting == 0; });
    comlink::detail::SetSerialDriverCalls({});
  }
  SlowDriverClose(const SlowDriverClose&) = delete;
  SlowDriverClose& operator=(const SlowDriverClose&) = delete;

  bool Holding() const {
    std::lock_guard lock(m_mutex);
    return m_holding;
  }
  // A close waits now.
  bool CloseWaits() const {
    std::lock_guard lock(m_mutex);
    return m_waiting > 0;
  }
  // The output has gone: the close ends, and no port counts output from now.
  void LetGo() {
    std::lock_guard lock(m_mutex);
    m_holding = false;
    m_changed.notify_all();
  }

 private:
  void Release(int fd) {
    ::ioctl(fd, TIOCNXCL);
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_changed.wait(lock, [this] { return !m_holding; });
    ::close(fd);
    --m_waiting;
    m_changed.notify_all();
  }

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_holding = true;
  int m_waiting = 0;
};

}  // namespace testsupport
