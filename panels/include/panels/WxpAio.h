#pragma once
// The panel of a WXP analog module: a tab host whose pages depend on the
// module type named in its title ("NUVM": A/D, D/A, settings, memory;
// "JOZ": A/D, settings, memory; "QEH": D/A, settings). Each page polls
// only while its tab is shown.

#include "panels/ModulePanels.h"
#include "panels/SpeedSlider.h"
#include "platform/ReadValue.h"
#include "shell/ModuleTree.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class CDisplayView;
class CKCBusyProgressCtrl;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace panels {

inline constexpr int ID_TIMER_AIO_POLL = 57;
inline constexpr int kDaStatusPollMs = 500;

class CWxpAioAD;
class CWxpAioDA;
class CWxpAioSettings;
class CWxpAioFiFo;

class CWxpAioMain : public CModuleView {
  Q_OBJECT
 public:
  explicit CWxpAioMain(JobPoster& poster = AppJobPoster());
  ~CWxpAioMain() override;
  void OnInitialUpdate() override;
  void OnJobReply(unsigned char, const comlink::JobReply&) override {}

  CPanelTab* Tab() const { return m_tab.data(); }
  CWxpAioAD* AdPage() const { return m_ad; }
  CWxpAioDA* DaPage() const { return m_da; }
  CWxpAioSettings* SettingsPage() const { return m_settings; }
  CWxpAioFiFo* FifoPage() const { return m_fifo; }

  int m_nModule = 0;
  QString m_strModuleTitle;
  int m_nCurPage = 0;

 private:
  void buildPages();

  QPointer<CPanelTab> m_tab;
  CWxpAioAD* m_ad = nullptr;
  CWxpAioDA* m_da = nullptr;
  CWxpAioSettings* m_settings = nullptr;
  CWxpAioFiFo* m_fifo = nullptr;
};

// A page of the analog panel: it starts reading when it is enabled (the
// first page when the panel opens) and stops its timer when disabled.
class CAioPage : public CPanelPage {
  Q_OBJECT
 public:
  CAioPage(PanelLink& link, CWxpAioMain& host, int pollMs);
  // The first page of the panel starts as if it had just been enabled.
  void Begin() { OnEnable(true); }
  bool PollArmed() const { return m_timers.IsSet(ID_TIMER_AIO_POLL); }

  int m_nModule = 0;

 protected:
  void OnEnable(bool enabled) override;
  // Posts the page's reading at enabling.
  virtual void StartReading() = 0;
  // Polls go out only through this.
  virtual void PostPoll() = 0;
  virtual bool MayPoll() const { return true; }
  // The job names of the page's first reading and of its poll (none).
  virtual QString ReadingJob() const = 0;
  virtual QString PollJob() const { return {}; }
  // After the first reading's reply: polling starts while enabled.
  void StartPolling();

  // A stop of any panel on the line ended, cut or held one of this page's
  // jobs (PanelLink::OnGaveWayToStop).
  virtual void ResumeAfterStop(const comlink::JobReply& reply);

  WindowTimerPort m_timers;
  PollTimer m_poll;
};

// A/D page: four inputs as bars and values, two fault lamps.
class CWxpAioAD : public CAioPage {
  Q_OBJECT
 public:
  CWxpAioAD(PanelLink& link, CWxpAioMain& host);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  QLineEdit* Value(int c) const { return m_values[std::size_t(c - 1)]; }
  CKCBusyProgressCtrl* Bar(int c) const { return m_bars[std::size_t(c - 1)]; }

 protected:
  void StartReading() override;
  void PostPoll() override;
  QString ReadingJob() const override { return QStringLiteral("NUVM_AD_TYP"); }
  QString PollJob() const override { return QStringLiteral("NUVM_AD_DATA"); }

 private:
  std::array<CKCBusyProgressCtrl*, 4> m_bars{};
  std::array<QLineEdit*, 4> m_values{};
  std::array<int, 4> m_anChannelType{};
  QRadioButton* m_volts = nullptr;
  CLamp* m_dacFail = nullptr;
  CLamp* m_isoFail = nullptr;
};

// D/A page: four outputs set by sliders, their scales by type and display
// mode, two fault lamps polled every 500 ms.
class CWxpAioDA : public CAioPage {
  Q_OBJECT
 public:
  CWxpAioDA(PanelLink& link, CWxpAioMain& host);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  QSlider* Slider(int c) const { return m_sliders[std::size_t(c - 1)]; }
  QLineEdit* Value(int c) const { return m_values[std::size_t(c - 1)]; }
  QLabel* ScaleLabel(int c, int i) const { return m_scales[std::size_t(c - 1)][std::size_t(i)]; }
  // The user's value of output c has settled (SettledSlider): it goes out
  // when it differs from the one read or sent last.
  void SendOutput(int c);
  void SetVoltsMode(bool volts);

 protected:
  void StartReading() override;
  void PostPoll() override;
  QString ReadingJob() const override { return QStringLiteral("NUVM_DA_DATA"); }
  QString PollJob() const override { return QStringLiteral("NUVM_DA_STATUS"); }

 private:
  void writeScales();
  void writeValue(int c);

  std::array<QSlider*, 4> m_sliders{};
  std::array<platform::ReadValue, 4> m_outputs;  // the sliders' values as read or set
  std::array<QLineEdit*, 4> m_values{};
  std::array<std::array<QLabel*, 5>, 4> m_scales{};
  std::array<int, 4> m_anChannelType{};
  QRadioButton* m_increments = nullptr;
  QRadioButton* m_volts = nullptr;
  CLamp* m_dacFail = nullptr;
  CLamp* m_isoFail = nullptr;
  std::array<std::unique_ptr<SettledSlider>, 4> m_settles;  // when a slider's value goes out
};

// Settings page: the type of each A/D and D/A channel.
class CWxpAioSettings : public CAioPage {
  Q_OBJECT
 public:
  CWxpAioSettings(PanelLink& link, CWxpAioMain& host, shell::AnalogModuleType type);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  QRadioButton* TypeButton(bool analogInputs, int c, int t) const;
  // Buttons 1842 (A/D) and 1860 (D/A).
  void Apply(bool analogInputs);

 protected:
  void StartReading() override;
  void PostPoll() override {}
  QString ReadingJob() const override { return QStringLiteral("NUVM_SETTINGS"); }

 private:
  std::array<QButtonGroup*, 8> m_groups{};  // A/D 1-4, then D/A 1-4
};

// Sampling memory: interval, channel, start and stop, fill level, the read
// in blocks of 128, the plot and the sample file.
class CWxpAioFiFo : public CAioPage {
  Q_OBJECT
 public:
  CWxpAioFiFo(PanelLink& link, CWxpAioMain& host);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  QComboBox* IntervalList() const { return m_comboInterval; }
  QPushButton* StartButton() const { return m_btnStart; }
  QPushButton* StopButton() const { return m_btnStop; }
  QPushButton* ReadButton() const { return m_btnRead; }
  QPushButton* SaveButton() const { return m_btnSave; }
  QLineEdit* FillText() const { return m_fill; }
  // Why the last read ended short (empty after a whole read).
  QLabel* ReadStatus() const { return m_status; }
  CDisplayView* Display() const { return m_display; }
  const QStringList& Samples() const { return m_astrSamples; }
  bool IsReading() const { return m_bReading; }
  bool AutoRead() const { return m_bAutoRead; }
  void SelectChannel(int c);

  void Start();
  void Stop();
  void Read();
  void Save();

 protected:
  void StartReading() override;
  void PostPoll() override;
  bool MayPoll() const override { return !m_bReading; }
  QString ReadingJob() const override { return QStringLiteral("NUVM_FIFO_TYP"); }
  QString PollJob() const override { return QStringLiteral("NUVM_FIFO_GETMEM"); }
  void ResumeAfterStop(const comlink::JobReply& reply) override;

 private:
  int selectedChannel() const;
  void postBlock();
  void endRead();
  void enableButtons(bool start, bool stop, bool read, bool save);

  CDisplayView* m_display = nullptr;
  CKCBusyProgressCtrl* m_barFill = nullptr;
  QLineEdit* m_fill = nullptr;
  QLabel* m_status = nullptr;
  QComboBox* m_comboInterval = nullptr;
  std::array<QRadioButton*, 4> m_channels{};
  QPushButton* m_btnStart = nullptr;
  QPushButton* m_btnStop = nullptr;
  QPushButton* m_btnRead = nullptr;
  QPushButton* m_btnSave = nullptr;
  bool m_bReading = false;
  bool m_bAutoRead = false;
  std::array<int, 4> m_anChannelType{};
  int m_nBlocks = 0;
  int m_nBlock = 1;
  int m_nRecordChannel = 0;  // the channel started last (0: none started here)
  int m_nPlotChannel = 1;    // the channel of the samples read
  QStringList m_astrSamples;
};

}  // namespace panels
