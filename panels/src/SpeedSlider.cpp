#include "panels/SpeedSlider.h"

#include "PanelControls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>

namespace panels {

// ---------------------------------------------------------------------------
// SettledSlider

SettledSlider::SettledSlider(QAbstractSlider* slider, std::function<void()> settled)
    : m_slider(slider), m_settled(std::move(settled)) {
  m_quiet.setSingleShot(true);
  m_quiet.setInterval(kQuietMs);
  connect(&m_quiet, &QTimer::timeout, this, &SettledSlider::quiet);
  // Every input of the user reaches the slider's value as an action: keys,
  // the wheel, the mouse on the handle and on the groove. The program's own
  // setValue does not.
  connect(slider, &QAbstractSlider::actionTriggered, this, &SettledSlider::stepped);
  connect(slider, &QAbstractSlider::sliderReleased, this, &SettledSlider::SettleNow);
  slider->installEventFilter(this);
}

SettledSlider::~SettledSlider() {
  if (m_slider) m_slider->removeEventFilter(this);
}

void SettledSlider::stepped() {
  m_pending = true;
  m_quiet.start();
}

// The wheel has no release: a burst of notches settles when it pauses. A
// button or key still down settles at its release instead.
void SettledSlider::quiet() {
  if (m_mouseHeld || m_keyHeld || (m_slider && m_slider->isSliderDown())) return;
  SettleNow();
}

void SettledSlider::SettleNow() {
  m_quiet.stop();
  m_pending = false;
  if (m_settled) m_settled();
}

bool SettledSlider::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_slider) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: m_mouseHeld = true; break;
    case QEvent::MouseButtonRelease:
      m_mouseHeld = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
      if (!m_mouseHeld && m_pending) SettleNow();
      break;
    case QEvent::KeyPress:
      if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) m_keyHeld = true;
      break;
    case QEvent::KeyRelease:
      // A held key repeats as presses and releases marked as repeats; only
      // the real release ends it.
      if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) break;
      m_keyHeld = false;
      if (m_pending) SettleNow();
      break;
    case QEvent::FocusOut:
    case QEvent::Hide:
      m_mouseHeld = false;
      m_keyHeld = false;
      if (m_pending) SettleNow();
      break;
    default: break;
  }
  return false;
}

// ---------------------------------------------------------------------------
// SpeedSlider

namespace {

QString hertzText(int hertz) { return QStringLiteral("%1 Hz").arg(hertz); }

}  // namespace

SpeedSlider::SpeedSlider(QWidget* parent, int id, std::function<int(int)> toHertz, std::function<bool(int)> send)
    : m_slider(controls::slider(parent, id, Qt::Horizontal, QStringLiteral("Frequency"))),
      m_toHertz(std::move(toHertz)),
      m_send(std::move(send)),
      m_settle(m_slider, [this] { settled(); }) {
  m_slider->setRange(0, 400);
  m_slider->setTickInterval(20);
  m_slider->setTickPosition(QSlider::TicksBelow);
  m_slider->setToolTip(hertzText(0));
  QObject::connect(m_slider, &QSlider::valueChanged, m_slider,
                   [slider = m_slider](int position) { slider->setToolTip(hertzText(position * 100)); });
  m_value = platform::ReadValue(m_slider);
}

// The slider in 100 Hz steps shows the speed read (cut to its step); the
// tip gives it exactly.
void SpeedSlider::ShowRead(std::optional<int> hertz) {
  if (!hertz) {
    m_value.ShowUnread(m_value.Position());
    m_slider->setToolTip(hertzText(m_value.Position() * 100));
    return;
  }
  m_value.ShowRead(*hertz / 100, *hertz);
  m_slider->setToolTip(hertzText(*hertz));
}

// Only a speed the user set goes out: the one read is on the controller
// already. A speed that could not go out (the line refused it while a
// transfer runs) is taken back, so the slider shows what the controller has.
void SpeedSlider::settled() {
  if (!m_value.UserChanged()) return;
  const int hertz = m_toHertz(m_value.Position());
  if (m_send && m_send(hertz)) {
    m_value.Wrote(hertz);
    return;
  }
  m_value.Restore();
  const std::optional<int> held = m_value.Read();
  m_slider->setToolTip(hertzText(held ? *held : m_value.Position() * 100));
}

}  // namespace panels
