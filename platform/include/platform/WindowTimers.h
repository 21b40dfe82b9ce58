#pragma once
// Per-window timers with the window's own ids: setting an id again replaces
// its timer, killing an id that is not set does nothing. Ticks arrive on the
// owner's thread through the callback.

#include <QObject>

#include <functional>
#include <map>

namespace platform {

class WindowTimers : public QObject {
 public:
  using Handler = std::function<void(int timerId)>;

  explicit WindowTimers(Handler onTick, QObject* parent = nullptr);

  void SetTimer(int timerId, int intervalMs);
  void KillTimer(int timerId);
  void KillAll();
  bool IsSet(int timerId) const;
  int Interval(int timerId) const;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  struct Running {
    int qtId;
    int intervalMs;
  };
  Handler m_onTick;
  std::map<int, Running> m_timers;  // window timer id -> running Qt timer
};

}  // namespace platform
