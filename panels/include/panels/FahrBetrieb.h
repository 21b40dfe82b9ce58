#pragma once
// The operation panel of the QTV and ZRB/YKD controllers: two axis slots over
// up to eight axes, jog, moves to a target, reference runs (M0P), speeds,
// counters, two axis groups whose members move together, and STOP.

#include "panels/Jog.h"
#include "panels/MoveCommands.h"
#include "panels/PanelWidgets.h"
#include "panels/SpeedSlider.h"
#include "platform/docview/View.h"

#include <array>
#include <memory>

class QAbstractButton;

namespace panels {

inline constexpr int ID_TIMER_OP_FREE_RUN = 10;
inline constexpr int ID_TIMER_OP_COUNTERS = 20;
inline constexpr int ID_TIMER_OP_RUN_CHECK = 21;
inline constexpr int kOperationRunCheckMs = 50;

class CFahrBetrieb : public platform::View, public comlink::JobReplyReceiver, private JogActions {
  Q_OBJECT
 public:
  explicit CFahrBetrieb(JobPoster& poster = AppJobPoster());
  ~CFahrBetrieb() override;

  void OnInitialUpdate() override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  PanelLink& Link() { return m_link; }
  const JogMachine& Jog() const { return m_jog; }
  bool IsRunning() const { return m_bRunning; }
  bool TimerSet(int id) const { return m_timers.IsSet(id); }
  // Ends a held jog as a release does.
  void EndJog();

  QString m_strAxis1;
  QString m_strAxis2 = QStringLiteral("2");
  int m_nAxes = 0;
  AxisGroups m_anGroup{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PostJogLine(Line kind, const QString& line) override;
  void ArmFreeRunTimer() override;
  void KillFreeRunTimer() override;
  void StartRunCheck() override;

  void buildControls();
  void setTexts();
  void initAxes();
  void initCutShort();
  void onInitAx1(const comlink::JobReply& reply);
  void resumeAfterStop(const comlink::JobReply& reply);
  void onTick(int timerId);
  void postRunCheck();
  void enableAxisControls();
  bool canMove(int slot) const;
  // A move the user asked for went nowhere: a stop at this address is not
  // confirmed. Said in the status bar: the hold's one box comes from the link.
  void tellHeldForStop();
  // False, with a word when a hold is why: the slot cannot move.
  bool mayMove(int slot);
  void chooseAxis(int axis);
  void cycleGroup(int axis);
  void start(int slot);
  void referenceRun(int id);
  void stopAll();
  bool sendFrequency(int slot, int hertz);
  void showSpeed(int slot, const comlink::JobReply& reply, qsizetype answer);
  void settleSpeeds();
  void pressJog(QAbstractButton* button);
  // False when the job was not posted (see panels::JobPoster::PostJob).
  bool post(const QString& job, const QStringList& commands);
  void closeFrame();

  PanelLink m_link;
  WindowTimerPort m_timers;
  PollTimer m_counters;
  PollTimer m_runCheck;
  JogMachine m_jog;
  MotionShown m_motion;
  QAbstractButton* m_heldButton = nullptr;
  bool m_bRunning = false;
  bool m_bDefaultAxesSet = false;
  // The axis initialisation is to be asked again (the line refused it).
  bool m_bInitPending = false;
  // ... because a stop at this address is not confirmed: slot 1's
  // controls stay enabled, and what the user asks there gets a word.
  bool m_bInitHeld = false;
  bool m_bClampWarned = false;
  std::array<std::unique_ptr<SpeedSlider>, 2> m_speeds;  // the speed sliders of the slots
  int m_nJogDirection = 0;
};

}  // namespace panels
