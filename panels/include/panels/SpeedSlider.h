#pragma once
// Sliders whose value goes to the controller as soon as the user has set
// it: the speed sliders of the move panels and the analog outputs.
//
// However the user moves such a slider (dragging the handle, clicking or
// holding on the groove, any key, the wheel while it has the focus), the
// value it comes to rest on goes out once; the panel never shows a value
// the controller was not given. A speed goes out at every settle, moved or
// not (the controller may have been given another speed meanwhile); an
// analog output only when the user changed it.

#include "platform/ReadValue.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QAbstractSlider;
class QSlider;

namespace panels {

// Tells when the value the user moved a slider to has settled: at the
// release of the mouse button (a drag, a click or a hold on the groove), at
// the release of a key (a held key's repeats count as one press), when the
// slider loses the focus or is hidden, and otherwise (the wheel) once no
// further step has come for kQuietMs. `settled` is called once for each
// input of the user, whether or not it changed the value: a press on the
// handle, a step key (arrows, Page Up and Down, Home, End) even at the end
// of the range, a turn of the wheel over the focused slider. Keys that move
// nothing (letters, Tab) and a slider nobody touched settle nothing.
class SettledSlider : public QObject {
 public:
  static constexpr int kQuietMs = 300;

  SettledSlider(QAbstractSlider* slider, std::function<void()> settled);
  ~SettledSlider() override;
  SettledSlider(const SettledSlider&) = delete;
  SettledSlider& operator=(const SettledSlider&) = delete;

  // A change still waiting to settle settles now: before a command that
  // must find the controller holding it (a jog, a move). Nothing pending,
  // nothing happens.
  void SettleNow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static bool isStepKey(int key);
  void settle();
  void stepped();
  void quiet();

  QPointer<QAbstractSlider> m_slider;
  std::function<void()> m_settled;
  QTimer m_quiet;
  bool m_pending = false;     // a step came that has not settled yet
  bool m_mouseHeld = false;   // a mouse button went down on the slider
  bool m_keyHeld = false;     // a key went down on the slider
};

// A speed slider of the move panels: 0 to 400 in steps of 100 Hz, a tick
// every 20, its tip the speed in Hz. A speed read is shown as read (one
// outside 0 to 40 kHz too, see platform::ReadValue) and stays on the
// controller until the user settles the slider; then the speed it shows goes
// out once, through `send`, which answers whether it posted it.
class SpeedSlider {
 public:
  // toHertz: what a slider position means to the controller.
  SpeedSlider(QWidget* parent, int id, std::function<int(int)> toHertz, std::function<bool(int)> send);
  SpeedSlider(const SpeedSlider&) = delete;
  SpeedSlider& operator=(const SpeedSlider&) = delete;

  QSlider* Slider() const { return m_slider; }
  // A speed read in Hz; nullopt (no answer, refused, no number) leaves the
  // slider where it is and nothing to go back until the user sets a speed.
  void ShowRead(std::optional<int> hertz);
  // The slider now speaks for another axis whose speed is not read yet.
  void Forget() { ShowRead(std::nullopt); }
  void SettleNow() { m_settle.SettleNow(); }
  // The status of a speed write's reply. A NAK leaves the controller at
  // the speed it held: the slider goes back to it and the user is told;
  // true then, and the panel reads the speed again to be sure of it.
  bool WriteAnswered(unsigned char status);

 private:
  void settled();
  void showHeldTip();

  QSlider* m_slider;
  platform::ReadValue m_value;
  std::function<int(int)> m_toHertz;
  std::function<bool(int)> m_send;
  SettledSlider m_settle;
};

}  // namespace panels
