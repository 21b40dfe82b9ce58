#include "panels/SpeedSlider.h"

#include "PanelControls.h"
#include "link/JobProtocol.h"
#include "panels/PanelTexts.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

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
  // The handle let go settles, moved or not.
  connect(slider, &QAbstractSlider::sliderReleased, this, &SettledSlider::settle);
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
  if (m_pending) settle();
}

void SettledSlider::settle() {
  m_quiet.stop();
  m_pending = false;
  if (m_settled) m_settled();
}

bool SettledSlider::isStepKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
  }
}

bool SettledSlider::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_slider) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: m_mouseHeld = true; break;
    case QEvent::MouseButtonRelease:
      // Each release settles once: a handle let go settles by the slider's
      // own release signal, which follows this event.
      m_mouseHeld = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
      if (!m_mouseHeld && !(m_slider && m_slider->isSliderDown())) SettleNow();
      break;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) break;
      m_keyHeld = true;
      // A step key settles at its release even where it cannot move the
      // slider (an arrow at the end, Home at the start).
      if (isStepKey(static_cast<QKeyEvent*>(event)->key())) m_pending = true;
      break;
    case QEvent::KeyRelease:
      // A held key repeats as presses and releases marked as repeats; only
      // the real release ends it.
      if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) break;
      m_keyHeld = false;
      SettleNow();
      break;
    case QEvent::FocusOut:
    case QEvent::Hide:
      m_mouseHeld = false;
      m_keyHeld = false;
      SettleNow();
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

// Every settle sends the speed the slider shows, moved or not: the
// controller may hold another by now (a reset, a direct command, a program),
// and the user who settles the slider means the speed on it. While the
// slider stands where it was read, that is the speed read, exactly. A speed
// that could not go out (the line refused it while a transfer runs) is taken
// back, so the slider shows what the controller has.
void SpeedSlider::settled() {
  const int hertz = m_value.ToWrite(m_toHertz).value_or(m_toHertz(m_value.Position()));
  if (m_send && m_send(hertz)) {
    m_value.Wrote(hertz);
    return;
  }
  m_value.Restore();
  showHeldTip();
}

void SpeedSlider::showHeldTip() {
  const std::optional<int> held = m_value.Read();
  m_slider->setToolTip(hertzText(held ? *held : m_value.Position() * 100));
}

bool SpeedSlider::WriteAnswered(unsigned char status) {
  if (status != comlink::JOB_STATUS_NAK) return false;
  const int refused = m_value.Read().value_or(m_toHertz(m_value.Position()));
  m_value.WriteRefused();
  showHeldTip();
  // Told from the event loop: the worker waits until this reply returns.
  QMetaObject::invokeMethod(
      m_slider,
      [refused] {
        platform::AfxMessageBox(platform::LoadResString(IDS_SPEED_REFUSED).arg(refused),
                                platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
      },
      Qt::QueuedConnection);
  return true;
}

}  // namespace panels
