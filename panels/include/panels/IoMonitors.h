#pragma once
// The I/O monitors of the QTV controller (inputs, switchable outputs, device
// status with the programming error latched, limit switches of X and Y, two
// analog inputs, the encoder counters) and of the ZRB/YKD controllers (banks
// of 16 outputs and 32 inputs over up to eight groups, the limit switches of
// up to eight axes, the software version).

#include "panels/DeviceDecoders.h"
#include "panels/PanelWidgets.h"
#include "platform/docview/View.h"

#include <array>

class CKCBusyProgressCtrl;
class QLabel;
class QRadioButton;

namespace panels {

inline constexpr int ID_TIMER_IO_MONITOR = 20;
inline constexpr int ID_TIMER_IO_MON_ZRB = 27;

class CIoMonitor : public platform::View, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  explicit CIoMonitor(JobPoster& poster = AppJobPoster());
  ~CIoMonitor() override;

  void OnInitialUpdate() override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  PanelLink& Link() { return m_link; }
  bool TimerSet(int id) const { return m_timers.IsSet(id); }
  const PollTimer& Poll() const { return m_poll; }
  // Click on output lamp n (1 to 8).
  void ClickOutput(int output);

  int m_nAxes = 0;

 private:
  void buildControls();
  void onInit(const comlink::JobReply& reply);
  void onData(const comlink::JobReply& reply);
  void showAnalog(int channel, const QString& answer);

  PanelLink m_link;
  WindowTimerPort m_timers;
  PollTimer m_poll;
  GeneralStatusLatch m_status;
  std::array<CKCBusyProgressCtrl*, 2> m_bars{};
  QRadioButton* m_volt = nullptr;
};

class CIoMonZRB : public platform::View, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  explicit CIoMonZRB(JobPoster& poster = AppJobPoster());
  ~CIoMonZRB() override;

  void OnInitialUpdate() override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  PanelLink& Link() { return m_link; }
  bool TimerSet(int id) const { return m_timers.IsSet(id); }
  const PollTimer& Poll() const { return m_poll; }
  // Click on output lamp 0..15 of the bank shown.
  void ClickOutput(int lamp);

  int m_nAxes = 0;  // axes and I/O groups as reported
  int m_nFirstInput = 1;
  int m_nFirstOutput = 1;

 private:
  void buildControls();
  void onReadParameter(const comlink::JobReply& reply);
  void onTimer(const comlink::JobReply& reply);
  void postPoll();
  void chooseOutputBank(int bank);
  void chooseInputBank(int bank);
  void showNumbers();

  PanelLink m_link;
  WindowTimerPort m_timers;
  PollTimer m_poll;
  int m_nOutputBank = 0;
  int m_nInputBank = 0;
  std::array<QLabel*, 16> m_outputNumbers{};
  std::array<QLabel*, 32> m_inputNumbers{};
};

}  // namespace panels
