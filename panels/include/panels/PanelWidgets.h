#pragma once
// The widgets every device panel shares: the lamps, the window timers behind
// the poll timers, the page base class and the tab host that switches pages
// and passes UM_PANEL_REFRESH on to them.

#include "link/JobReplyReceiver.h"
#include "panels/AnswerDecoders.h"
#include "panels/PanelLink.h"
#include "panels/PollTimer.h"
#include "platform/Colors.h"
#include "platform/WindowTimers.h"

#include <QDialog>
#include <QList>
#include <QRect>
#include <QLabel>
#include <QTabWidget>

#include <functional>

class QGridLayout;
class QSlider;

namespace panels {

// Lamp icons: pairs of off and on, and the grey lamp.
inline constexpr int IDI_LED_GREEN_OFF = 219;
inline constexpr int IDI_LED_GREEN_ON = 220;
inline constexpr int IDI_LED_YELLOW_OFF = 221;
inline constexpr int IDI_LED_YELLOW_ON = 222;
inline constexpr int IDI_LED_RED_OFF = 223;
inline constexpr int IDI_LED_RED_ON = 224;
inline constexpr int IDI_LED_GREY = 225;

int LampIcon(LampColour colour, bool on);
// The picture of a lamp icon, 16 x 16 times the display scale.
QPixmap LampPixmap(int iconId, QSize size);
// 16 x 16 scaled by the application's display scale (cut to integers).
QSize ScaledLampSize(int side = 16);
// A bar colour of the decoders (0x00RRGGBB) as the bars take it.
platform::COLORREF BarColour(std::uint32_t rgb);

// A status lamp: a static icon control of a fixed colour pair. Its picture
// is replaced only when its state changes.
class CLamp : public QLabel {
  Q_OBJECT
 public:
  CLamp(LampColour colour, int controlId, QWidget* parent = nullptr);
  void Show(bool on);
  // Any icon (the operation panel's group lamps).
  void SetIcon(int iconId);
  int CurrentIcon() const { return m_icon; }
  bool IsOn() const { return m_icon == LampIcon(m_colour, true); }
  // Number of picture changes (a repaint each).
  int Changes() const { return m_changes; }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  LampColour m_colour;
  int m_icon = 0;
  int m_changes = 0;
};

// Window timers as the poll timers' TimerPort.
class WindowTimerPort : public TimerPort {
 public:
  WindowTimerPort(std::function<void(int)> onTick, QObject* owner) : m_timers(std::move(onTick), owner) {}
  void SetTimer(int timerId, int intervalMs) override { m_timers.SetTimer(timerId, intervalMs); }
  void KillTimer(int timerId) override { m_timers.KillTimer(timerId); }
  bool IsSet(int timerId) const { return m_timers.IsSet(timerId); }
  void KillAll() { m_timers.KillAll(); }

 private:
  platform::WindowTimers m_timers;
};

// A transfer holds the line (the worker's one rule), and the worker's poll
// interval, read at the moment. A poll skips its tick while a transfer runs.
bool TransferBusy();
int PollIntervalMs();
bool ProgramRunning();
// The panel tells the worker whether it shows an axis moving (it started a
// move, or its run check saw one) or at rest (its run check saw every axis
// stand, or it sent a stop): a program send is refused while any panel
// shows motion, as a write must never start under a moving axis.
void TellMotion(const QObject* panel, bool moving);

// What an event on a jog button means for the jog: a left-button press
// starts it; the button-up, losing the focus (also by the window's
// deactivation), being hidden or disabled end it while it is held.
enum class JogButtonEvent { None, Press, End };
JogButtonEvent ClassifyJogButtonEvent(const QWidget& button, const QEvent& event, bool held);

// The scale under the speed sliders of the move panels: "0" to "40k" (the
// slider's 0 to 400 in 100 Hz), labelled as densely as the labels have
// room for.
// The step between two labelled marks: the smallest of 40, 80, 100, 200,
// 400 whose labels, each labelWidth pixels wide, stand apart on a groove of
// grooveWidth pixels.
int FrequencyScaleStep(int grooveWidth, int labelWidth);
struct ScaleLabel {
  QRect box;  // in the coordinates of the slider's parent
  QString text;
};
// The labels under a slider, placed under their values in the slider's
// current range.
QList<ScaleLabel> FrequencyScaleLabels(const QSlider& slider, const QFontMetrics& metrics);
// Gives the sliders of `box` (laid out by `layout`, one per row) their
// scales: room under each row and the labels painted there, again whenever
// a slider's range changes (a read that widens it, the user's change that
// narrows it back), so the labels stay under their values on the groove.
void AttachFrequencyScales(QWidget* box, QGridLayout* layout, QList<QSlider*> sliders);

class CPanelTab;

// A page of a tab host: a modeless dialog whose Enter and Esc never end it,
// that hears its enabling (the tab host enables the page it shows) and
// repaints on UM_PANEL_REFRESH.
class CPanelPage : public QDialog, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  CPanelPage(PanelLink& link, QWidget* host);

  bool m_bEnabled = true;
  // The tab host, set when the page is added.
  CPanelTab* m_pTab = nullptr;

 public Q_SLOTS:
  void accept() override {}
  void reject() override {}

 protected:
  // Enabled or disabled by the tab host.
  virtual void OnEnable(bool enabled) { (void)enabled; }
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  PanelLink& m_link;
};

// The tab control of a tab host. Showing a page enables it and disables the
// page left, so the page left stops polling and the page shown starts (a run
// check watching a move goes on whatever page is shown).
// Ctrl+Tab in a page shows the next page.
class CPanelTab : public QTabWidget {
  Q_OBJECT
 public:
  explicit CPanelTab(QWidget* parent = nullptr);
  void AddPage(CPanelPage* page, const QString& text);
  CPanelPage* Page(int index) const;
  int PageCount() const { return int(m_apPages.size()); }
  // Ctrl+Tab: the next page, after the last the first.
  void SelectNext();

  int m_nCurPage = 0;
  std::function<void(int)> m_onPageChanged;  // the host's copy of the index

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onCurrentChanged(int index);
  QList<CPanelPage*> m_apPages;
};

}  // namespace panels
