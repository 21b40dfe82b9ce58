#pragma once
// The extended status panel of every controller family: ten lamps per axis
// for up to eight axes, the eight general status lamps with the programming
// error latched until Reset, the power-stage temperatures of a QTV and the
// autorun program name, which the user can set.

#include "panels/DeviceDecoders.h"
#include "panels/PanelWidgets.h"
#include "platform/docview/View.h"

#include <array>

class CKCBusyProgressCtrl;
class QLineEdit;

namespace panels {

inline constexpr int ID_TIMER_EXT_STATUS_POLL = 28;

class CStatusErweitert : public platform::View, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  explicit CStatusErweitert(JobPoster& poster = AppJobPoster());
  ~CStatusErweitert() override;

  void OnInitialUpdate() override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  PanelLink& Link() { return m_link; }
  bool TimerSet(int id) const { return m_timers.IsSet(id); }
  const PollTimer& Poll() const { return m_poll; }

  int m_nAxes = 0;
  bool m_bTemperature = false;

 private:
  void buildControls();
  void setTexts();
  void onInit(const comlink::JobReply& reply);
  void onData(const comlink::JobReply& reply);
  void showTemperature(int slot, const QString& answer);
  void onReset();
  void onSetAutorun();

  PanelLink m_link;
  WindowTimerPort m_timers;
  PollTimer m_poll;
  GeneralStatusLatch m_general;
  std::array<CKCBusyProgressCtrl*, 2> m_bars{};
  std::array<std::uint32_t, 2> m_barColours{kBarGreen, kBarGreen};
  QLineEdit* m_autorun = nullptr;
  bool m_bClampWarned = false;
};

}  // namespace panels
