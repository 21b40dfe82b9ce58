#include "shell/StatusBar.h"

#include "platform/StringTable.h"
#include "shell/ShellIds.h"

#include <QLabel>

#include <algorithm>

namespace shell {
namespace {

// A pane of a set width. Where the window is narrower than all panes
// together (a 1280-pixel screen), a pane gives up its blank room, never its
// text, so the main window fits the screen. A bordered pane that fits its
// text asks for its whole text and gets it wherever the bar has room; on a
// narrow window it gives way down to its set width, so a long port name
// never makes the main window wider.
class StatusPane : public QLabel {
 public:
  using QLabel::QLabel;
  // 0: the pane takes the width of its text (and stretches where asked).
  void SetWidth(int width, bool fitsText) {
    m_width = width;
    m_fitsText = fitsText;
    FitText();
  }
  // After a change of text the width the pane asks for follows it.
  void FitText() {
    setMinimumWidth(0);
    setMaximumWidth(m_width > 0 ? std::max(m_width, m_fitsText ? QLabel::sizeHint().width() : 0) : QWIDGETSIZE_MAX);
    updateGeometry();
  }
  QSize sizeHint() const override {
    const QSize text = QLabel::sizeHint();
    if (m_width <= 0) return text;
    return QSize(m_fitsText ? std::max(m_width, text.width()) : m_width, text.height());
  }
  QSize minimumSizeHint() const override {
    const QSize text = QLabel::minimumSizeHint();
    if (m_width <= 0) return text;
    const int whole = QLabel::sizeHint().width();
    // A pane that fits its text keeps a usual text (a port and its mode)
    // whole while blank room elsewhere gives way; only an unusually long one
    // (a long device path) gives way down to the set width.
    const int least = m_fitsText && whole <= 2 * m_width ? whole : std::min(m_width, whole);
    return QSize(least, text.height());
  }

 private:
  int m_width = 0;
  bool m_fitsText = false;
};

}  // namespace

std::array<int, 7> MainPaneWidths(double scaleX) {
  constexpr std::array<int, 7> factors = {285, 197, 100, 0, 180, 70, 200};
  std::array<int, 7> widths{};
  for (std::size_t i = 0; i < factors.size(); ++i) {
    widths[i] = static_cast<int>(factors[i] * scaleX);
  }
  return widths;
}

QString CommandPrompt(int commandId) {
  if (commandId <= 0) return {};
  const QString text = platform::LoadResString(static_cast<unsigned>(commandId));
  return text.section(QLatin1Char('\n'), 0, 0);
}

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent) {}

void CStatusBar::SetIndicators(const std::vector<unsigned>& ids) {
  for (const PaneInfo& pane : m_panes) delete pane.label;
  m_panes.clear();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto* label = new StatusPane(this);
    label->setObjectName(QStringLiteral("pane%1").arg(i));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    addWidget(label);
    m_panes.push_back({ids[i], label});
    if (ids[i] != 0) SetPaneText(static_cast<int>(i), platform::LoadResString(ids[i]));
  }
  ShowIdleMessage();
}

void CStatusBar::SetPaneInfo(int index, unsigned id, unsigned style, int width) {
  QLabel* label = Pane(index);
  if (!label) return;
  m_panes[static_cast<std::size_t>(index)].id = id;
  label->setFrameStyle((style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
  removeWidget(label);
  auto* pane = static_cast<StatusPane*>(label);
  if (style & SBPS_STRETCH) {
    pane->SetWidth(0, false);
    insertWidget(index, label, 1);
  } else {
    pane->SetWidth(width, !(style & SBPS_NOBORDERS));
    insertWidget(index, label, 0);
  }
  label->show();
}

unsigned CStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].id : 0;
}

int CStatusBar::CommandToIndex(unsigned id) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_panes[static_cast<std::size_t>(i)].id == id) return i;
  }
  return -1;
}

void CStatusBar::SetPaneText(int index, const QString& text) {
  if (QLabel* label = Pane(index)) {
    label->setText(text);
    static_cast<StatusPane*>(label)->FitText();
    // Transfer texts show at once, also while the user-interface thread is
    // busy with the transfer.
    label->repaint();
  }
}

QString CStatusBar::GetPaneText(int index) const {
  const QLabel* label = Pane(index);
  return label ? label->text() : QString();
}

QRect CStatusBar::GetItemRect(int index) const {
  const QLabel* label = Pane(index);
  return label ? label->geometry() : QRect();
}

QLabel* CStatusBar::Pane(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].label
                                           : nullptr;
}

void CStatusBar::ShowIdleMessage() {
  SetPaneText(STATUS_PANE_MESSAGE, platform::LoadResString(IDS_READY));
}

void CProgressCtrl::SetPos(int position) {
  // Positions outside the range go to its nearest end.
  setValue(qBound(minimum(), position, maximum()));
}

CProgressCtrl::CProgressCtrl(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
}

void CProgressCtrl::StepIt() {
  int next = value() + m_step;
  if (next > maximum()) next = minimum() + (next - maximum());
  SetPos(next);
}

}  // namespace shell
