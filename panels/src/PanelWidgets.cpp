/*
 * Draws the status lamps and slider scales that the panels share, and runs a tab widget that keeps
 * its current page enabled while the others wait disabled. A tab change disables the old page and
 * enables the new one, and a page turns that change into a call of OnEnable. A refresh message
 * that reaches the tab widget is posted on to its pages, which repaint. Other functions ask the
 * application object or its communication thread, and fall back to a default or do nothing when
 * what they need is absent.
 */
#include "panels/PanelWidgets.h"

#include "link/ComThread.h"
#include "platform/WindowMessage.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace panels {

// An on icon is taken to be the off id plus one, so the two ids of a colour must stay adjacent and
// in that order. A colour other than green or yellow gives the red pair.
int LampIcon(LampColour colour, bool on) {
  const int off = colour == LampColour::Green ? IDI_LED_GREEN_OFF
                  : colour == LampColour::Yellow ? IDI_LED_YELLOW_OFF
                                                 : IDI_LED_RED_OFF;
  return on ? off + 1 : off;
}

QPixmap LampPixmap(int iconId, QSize size) {
  static const QMap<int, QColor> kColours = {
      {IDI_LED_GREEN_OFF, QColor(0, 80, 0)},    {IDI_LED_GREEN_ON, QColor(0, 230, 0)},
      {IDI_LED_YELLOW_OFF, QColor(100, 90, 0)}, {IDI_LED_YELLOW_ON, QColor(255, 230, 0)},
      {IDI_LED_RED_OFF, QColor(90, 0, 0)},      {IDI_LED_RED_ON, QColor(255, 0, 0)},
      {IDI_LED_GREY, QColor(160, 160, 160)},
  };
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(40, 40, 40));
  painter.setBrush(kColours.value(iconId, Qt::gray));
  // The half-pixel inset centres the one-pixel outline on whole pixels, so none of it is cut off
  // at the pixmap's edge.
  painter.drawEllipse(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
  return pixmap;
}

QSize ScaledLampSize(int side) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  const double x = app ? app->m_dScaleX : 1.0;
  const double y = app ? app->m_dScaleY : 1.0;
  // Truncated to whole pixels: a side of 15 at scale 1.5 gives 22. The lower limit of 1 keeps a
  // tiny scale from producing an empty pixmap, which could not be painted on.
  return {std::max(1, int(side * x)), std::max(1, int(side * y))};
}

CLamp::CLamp(LampColour colour, int controlId, QWidget* parent) : QLabel(parent), m_colour(colour) {
  setObjectName(QString::number(controlId));
  // A lamp keeps its picture's size: the room a layout has to spare goes to
  // the texts beside it, so a label stays next to its lamp.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  SetIcon(LampIcon(colour, false));
  m_changes = 0;
}

void CLamp::Show(bool on) {
  // Replaced only on a change of state, so a poll repaints nothing that
  // stays as it was.
  const int wanted = LampIcon(m_colour, on);
  if (m_icon != wanted) SetIcon(wanted);
}

// Accepts ids outside the lamp's own colour, which Show would not choose; the password dialog sets
// grey and red on green lamps this way. The next Show goes back to the lamp's own pair.
void CLamp::SetIcon(int iconId) {
  if (m_icon == iconId) return;
  m_icon = iconId;
  ++m_changes;
  setPixmap(LampPixmap(iconId, ScaledLampSize()));
}

void CLamp::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// The caller keeps the held state and passes it in. While held, a lost focus, hiding or a change
// of the enabled state ends the jog just as a release does, so the end does not depend on a
// release that may not arrive.
JogButtonEvent ClassifyJogButtonEvent(const QWidget& button, const QEvent& event, bool held) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
      return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton && button.isEnabled()
                 ? JogButtonEvent::Press
                 : JogButtonEvent::None;
    case QEvent::MouseButtonRelease:
      return held && static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton ? JogButtonEvent::End
                                                                                      : JogButtonEvent::None;
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::EnabledChange: return held ? JogButtonEvent::End : JogButtonEvent::None;
    default: return JogButtonEvent::None;
  }
}

// Picks the smallest step whose labels do not overlap. For labels 28 wide, a groove of 300 passes
// at 40 (12000 against 11200), while one of 200 fails at 40 (8000) and passes at 80 (16000). The
// last resort of 400 leaves just the two end labels.
int FrequencyScaleStep(int grooveWidth, int labelWidth) {
  for (const int step : {40, 80, 100, 200}) {
    // Two neighbouring labels lie step / 400 of the groove apart.
    if (grooveWidth * step >= labelWidth * 400) return step;
  }
  return 400;
}

namespace {

// The width of the widest label.
int scaleLabelWidth(const QFontMetrics& metrics) { return metrics.horizontalAdvance(QStringLiteral("40k")) + 4; }

// Paints the scales on the box, under its own painting of frame and title.
class FrequencyScales : public QObject {
 public:
  FrequencyScales(QWidget* box, QList<QSlider*> sliders) : QObject(box), m_box(box) {
    for (QSlider* slider : sliders) m_sliders << slider;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_box && event->type() == QEvent::Paint) paint();
    return QObject::eventFilter(watched, event);
  }

 private:
  void paint() {
    QPainter painter(m_box);
    painter.setPen(m_box->palette().color(QPalette::WindowText));
    for (const QPointer<QSlider>& slider : m_sliders) {
      if (!slider || !slider->isVisible()) continue;
      for (const ScaleLabel& label : FrequencyScaleLabels(*slider, painter.fontMetrics())) {
        painter.drawText(label.box, Qt::AlignCenter, label.text);
      }
    }
  }

  QWidget* m_box;
  QList<QPointer<QSlider>> m_sliders;
};

}  // namespace

QList<ScaleLabel> FrequencyScaleLabels(const QSlider& slider, const QFontMetrics& metrics) {
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
  const int labelWidth = scaleLabelWidth(metrics);
  const int labelHeight = metrics.height();
  // A range widened to hold a value read keeps each label under its value.
  const int span = std::max(1, slider.maximum() - slider.minimum());
  // Converts the groove to the width that 400 units take: a range of 800 on a groove of 400 gives
  // 200. A range below 400 is counted as 400, which at worst makes the step larger than needed.
  const int step = FrequencyScaleStep(groove.width() * 400 / std::max(400, span), labelWidth);
  QList<ScaleLabel> labels;
  for (int value = 0; value <= 400; value += step) {
    // sliderPositionFromValue pins outside values to the ends, where their labels would pile up.
    if (value < slider.minimum() || value > slider.maximum()) continue;
    const int x = groove.left() + QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), value, groove.width());
    const QPoint at = slider.mapToParent(QPoint(x, slider.height()));
    labels << ScaleLabel{QRect(at.x() - labelWidth / 2, at.y(), labelWidth, labelHeight),
                         value == 0 ? QStringLiteral("0") : QStringLiteral("%1k").arg(value / 10)};
  }
  return labels;
}

void AttachFrequencyScales(QWidget* box, QGridLayout* layout, QList<QSlider*> sliders) {
  // Room for the scale drawn under each slider, its last label included.
  const QFontMetrics metrics = box->fontMetrics();
  const int scaleHeight = metrics.height();
  layout->setVerticalSpacing(scaleHeight + 2);
  layout->setContentsMargins(9, 9, 9 + scaleLabelWidth(metrics) / 2, scaleHeight + 8);
  for (QSlider* slider : sliders) {
    // The labels are painted by the box, so a changed slider range has to repaint the box.
    QObject::connect(slider, &QAbstractSlider::rangeChanged, box, qOverload<>(&QWidget::update));
  }
  box->installEventFilter(new FrequencyScales(box, std::move(sliders)));
}

// Splits 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0. Bits above the lower 24 are
// dropped.
platform::COLORREF BarColour(std::uint32_t rgb) {
  return platform::toColorRef(QColor(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF));
}

bool TransferBusy() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app && app->m_pComThread && app->m_pComThread->TransferRuns();
}

int PollIntervalMs() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app && app->m_pComThread ? app->m_pComThread->State().m_nPollIntervalMs : 500;
}

bool ProgramRunning() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app && app->m_bExecRunning;
}

void TellMotion(const QObject* panel, bool moving) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  if (app && app->m_pComThread) app->m_pComThread->SetShowsMotion(panel, moving);
}

// Qt::Widget replaces the dialog's window flag, so the page is embedded in its host instead of
// opening as a window.
CPanelPage::CPanelPage(PanelLink& link, QWidget* host) : QDialog(host, Qt::Widget), m_link(link) {}

bool CPanelPage::event(QEvent* event) {
  if (event->type() == platform::WindowMessage::eventType()) {
    auto* message = static_cast<platform::WindowMessage*>(event);
    if (message->message() == shell::UM_PANEL_REFRESH) {
      update();
      message->setResult(0);
      return true;
    }
  }
  return QDialog::event(event);
}

void CPanelPage::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  m_bEnabled = isEnabled();
  OnEnable(m_bEnabled);
}

// QDialog answers Escape with reject(), which would hide the page inside its tab, so the key stops
// here.
void CPanelPage::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc do not end a page.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

CPanelTab::CPanelTab(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QStringLiteral("1446"));
  connect(this, &QTabWidget::currentChanged, this, &CPanelTab::onCurrentChanged);
  // The MDI area takes Ctrl+Tab for its window switch in an application
  // filter; this one, installed later, sees the key first.
  qApp->installEventFilter(this);
}

// Installed on the application, it sees the keys of other widgets too and has to check that the
// receiver lies inside the current page. Ctrl must be the sole modifier, so Ctrl+Shift+Tab passes
// on.
bool CPanelTab::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier && widget &&
        currentWidget() && currentWidget()->isAncestorOf(widget)) {
      SelectNext();
      return true;
    }
  }
  return QTabWidget::eventFilter(watched, event);
}

void CPanelTab::AddPage(CPanelPage* page, const QString& text) {
  page->m_pTab = this;
  // The first page is shown enabled, the others wait disabled.
  const QSignalBlocker blocker(this);
  // Adding the first tab makes it current and emits currentChanged; the blocker stops that,
  // because the page is not in m_apPages yet.
  addTab(page, text);
  // Must come before the append, or the first page would be disabled too.
  page->setEnabled(m_apPages.isEmpty());
  m_apPages.append(page);
}

CPanelPage* CPanelTab::Page(int index) const { return m_apPages.value(index); }

void CPanelTab::SelectNext() { setCurrentIndex(m_nCurPage >= PageCount() - 1 ? 0 : m_nCurPage + 1); }

// The old page is disabled before the new one is enabled, and the callback runs between the two
// with m_nCurPage already new. Qt reports -1 when the last tab is gone.
void CPanelTab::onCurrentChanged(int index) {
  if (index == m_nCurPage || index < 0) return;
  if (CPanelPage* old = Page(m_nCurPage)) old->setEnabled(false);
  m_nCurPage = index;
  if (m_onPageChanged) m_onPageChanged(index);
  if (CPanelPage* page = Page(index)) page->setEnabled(true);
}

bool CPanelTab::event(QEvent* event) {
  if (event->type() == platform::WindowMessage::eventType()) {
    auto* message = static_cast<platform::WindowMessage*>(event);
    if (message->message() == shell::UM_PANEL_REFRESH) {
      for (CPanelPage* page : m_apPages) {
        platform::postWindowMessage(page, shell::UM_PANEL_REFRESH, message->wParam(), message->lParam());
      }
      message->setResult(0);
      return true;
    }
  }
  return QTabWidget::event(event);
}

}  // namespace panels
