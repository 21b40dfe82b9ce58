#pragma once
// The panel of a WXP axis module: the host view asks the module for its
// axes, power stages and motor sensors ("IA", "IAE", "IAT"), then shows the
// jog page, the current page and the status page in its tab host.

#include "panels/CurrentSettings.h"
#include "panels/Jog.h"
#include "panels/MoveCommands.h"
#include "panels/PanelWidgets.h"
#include "panels/SpeedSlider.h"
#include "platform/ReadValue.h"
#include "platform/docview/View.h"

#include <QPointer>

#include <array>
#include <deque>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class CKCBusyProgressCtrl;

namespace panels {

class CWxpFahrFahr;
class CWxpFahrStrom;
class CWxpFahrStatus;

// Job names and timer ids of the axis-module panel.
inline constexpr int ID_TIMER_JOG_FREE_RUN = 51;
inline constexpr int ID_TIMER_JOG_POSITIONS = 52;
inline constexpr int ID_TIMER_JOG_RUN_CHECK = 53;
inline constexpr int ID_TIMER_AXIS_STATUS = 55;
inline constexpr int kJogRunCheckMs = 50;
// A module's pages show up to four axes.
inline constexpr int kModuleAxesShown = 4;

class CWxpFahrMain : public platform::View, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  explicit CWxpFahrMain(JobPoster& poster = AppJobPoster());
  ~CWxpFahrMain() override;

  void OnInitialUpdate() override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  PanelLink& Link() { return m_link; }
  CPanelTab* Tab() const { return m_tab.data(); }
  CWxpFahrFahr* JogPage() const { return m_jog; }
  CWxpFahrStrom* CurrentPage() const { return m_current; }
  CWxpFahrStatus* StatusPage() const { return m_status; }

  int m_nCurPage = 0;
  int m_nModule = 0;
  QString m_strStageTypes = QStringLiteral("0000");
  QString m_strMotorTempTypes = QStringLiteral("0000");
  int m_nAxes = 0;

 private:
  // The module's axes and type strings, from which the pages are built.
  void askModule();
  void buildPages();
  void closeFrame();
  void onFrameActivated();

  PanelLink m_link;
  QPointer<CPanelTab> m_tab;
  CWxpFahrFahr* m_jog = nullptr;
  CWxpFahrStrom* m_current = nullptr;
  CWxpFahrStatus* m_status = nullptr;
};

// Page 0: jog, moves, reference runs, speeds and counters of two axes.
class CWxpFahrFahr : public CPanelPage, private JogActions {
  Q_OBJECT
 public:
  CWxpFahrFahr(PanelLink& link, CWxpFahrMain& host);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  // Ends a held jog as a release does (also on focus loss, deactivation,
  // disabling, hiding).
  void EndJog();
  const JogMachine& Jog() const { return m_jog; }
  bool IsRunning() const { return m_bRunning; }
  bool TimerSet(int id) const { return m_timers.IsSet(id); }

  QString m_strAxis1;
  QString m_strAxis2;

 protected:
  void OnEnable(bool enabled) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void PostJogLine(Line kind, const QString& line) override;
  void ArmFreeRunTimer() override;
  void KillFreeRunTimer() override;
  void StartRunCheck() override;

  void buildControls();
  void onTick(int timerId);
  void postRunCheck();
  void enableMoveControls();
  void start(int slot);
  void referenceRun(int index);
  void chooseAxis(int box);
  void relabel(QChar slot1Digit, QChar slot2Digit);
  bool sendFrequency(int slot, int hertz);
  void showSpeed(int slot, const comlink::JobReply& reply, qsizetype answer);
  void settleSpeeds();
  void speedAnswered(const QString& job, unsigned char status, const comlink::JobReply& reply);
  void resumeAfterStop(const comlink::JobReply& reply);
  void zero(int slot, bool encoder);
  void stopAll();
  void pressJog(QAbstractButton* button);
  QString jogStep(int slot) const;
  // False when the job was not posted (see panels::JobPoster::PostJob).
  bool post(const QString& job, const QStringList& commands);

  CWxpFahrMain& m_host;
  int m_nAxes = 0;
  int m_nModule = 0;
  std::array<QString, kModuleAxesShown> m_astrStep;
  std::array<std::unique_ptr<SpeedSlider>, 2> m_speeds;  // the speed sliders of the slots
  std::deque<int> m_speedWrites;  // the slots of the speed writes whose replies are due
  bool m_bRunning = false;
  WindowTimerPort m_timers;
  PollTimer m_positions;
  PollTimer m_runCheck;
  JogMachine m_jog;
  MotionShown m_motion;
  QAbstractButton* m_heldButton = nullptr;
};

// Page 1: stop, run and boost currents and the power-stage settings.
class CWxpFahrStrom : public CPanelPage {
  Q_OBJECT
 public:
  CWxpFahrStrom(PanelLink& link, CWxpFahrMain& host);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  // Reads the shown pair (the page reads whenever it is shown).
  void ReadCurrents();
  // Saves slot 0 or 1: only a slot whose values were read, one save at a
  // time; each value as read or as the user set it.
  void Save(int slot);
  bool CanSave(int slot) const;
  // What a save of the slot writes.
  AxisCurrents SlotValues(int slot) const;
  int SlotMax(int slot) const { return m_anMax[std::size_t(slot)]; }

 protected:
  void OnEnable(bool enabled) override;

 private:
  void buildControls();
  void choosePair(bool axes12);
  void enableSlot(int slot, bool present);
  void setScales();
  void showSlotValues(int slot, const AxisCurrents& values);
  void updateSpinText(int slot, int row);
  void saveReplied(const QString& job, bool acknowledged);
  void updateSaveButtons();

  CWxpFahrMain& m_host;
  int m_nAxes = 0;
  int m_nModule = 1;
  QString m_strStageTypes;
  bool m_bAxes12 = true;
  bool m_bTitleModel = true;
  std::array<int, 2> m_anMax{350, 350};
  std::array<QChar, 2> m_model{u'0', u'0'};
  // Per slot: the three current sliders and the four spins (boost mode,
  // step resolution, delay, direction).
  std::array<std::array<platform::ReadValue, 3>, 2> m_currentValues;
  std::array<std::array<platform::ReadValue, 4>, 2> m_spinValues;
  std::array<bool, 2> m_present{false, false};
  std::array<bool, 2> m_read{false, false};  // the slot shows what the controller answered
  bool m_bSaving = false;
  std::deque<CurrentReadPlan> m_pendingReads;  // plans of the reads in flight, in order
};

// Page 2: 17 status lamps per axis, temperatures, status reset.
class CWxpFahrStatus : public CPanelPage {
  Q_OBJECT
 public:
  CWxpFahrStatus(PanelLink& link, CWxpFahrMain& host);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  CLamp* Lamp(int axis, int row) const;
  const PollTimer& Poll() const { return m_poll; }
  // One poll's reply shown, as the tick would show it (the benchmark's
  // measure of the page's own work).
  void ShowStatusData(const QStringList& reply);

 protected:
  void OnEnable(bool enabled) override;

 private:
  void buildControls();
  void onTick(int timerId);

  CWxpFahrMain& m_host;
  int m_nModule = 0;
  int m_nAxes = 0;
  QList<StatusAxisPlan> m_plan;
  WindowTimerPort m_timers;
  PollTimer m_poll;
  std::array<std::array<CLamp*, kStatusRows>, kModuleAxesShown> m_lamps{};
  std::array<CKCBusyProgressCtrl*, kModuleAxesShown> m_motorBars{};
  std::array<CKCBusyProgressCtrl*, kModuleAxesShown> m_stageBars{};
  std::array<QLineEdit*, kModuleAxesShown> m_motorTexts{};
  std::array<QLineEdit*, kModuleAxesShown> m_stageTexts{};
};

}  // namespace panels
