/*
 * Provides dockable bars that remember one size each for lying along the top or bottom, standing
 * at a side and floating. Qt's dock signals lead to the virtual OnDockStateChanged(), which sets
 * the minimum size for the new state; resizeEvent() stores what the user chose and sizeHint()
 * hands it back. CSizingControlBarG adds a Gripper as the title bar while one is to show. The two
 * free functions at the end place a bar in a main window.
 */
#include "shell/SizingControlBar.h"

#include <QMainWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <qdrawutil.h>

namespace {

constexpr int kGripperSize = 12;
constexpr int kCloseButtonSize = 11;

Qt::DockWidgetArea areaOf(int dockBarId) {
  switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP: return Qt::TopDockWidgetArea;
    case AFX_IDW_DOCKBAR_RIGHT: return Qt::RightDockWidgetArea;
    case AFX_IDW_DOCKBAR_BOTTOM: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;
  }
}

// The gripper of a docked bar: two raised lines along its edge and the close
// button at their end. Vertical when the bar is docked at the top or bottom.
class Gripper : public QWidget {
 public:
  explicit Gripper(QDockWidget* bar) : QWidget(bar), m_close(new QToolButton(this)) {
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAutoRaise(true);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, bar));
    m_close->setIconSize(QSize(kCloseButtonSize - 2, kCloseButtonSize - 2));
    m_close->setFixedSize(kCloseButtonSize, kCloseButtonSize);
    // The button only hides the bar; the object and its stored sizes live on for the next time it
    // is shown.
    connect(m_close, &QToolButton::clicked, bar, &QWidget::hide);
  }

  void setVertical(bool vertical) {
    m_vertical = vertical;
    updateGeometry();
    placeButton();
  }

  // One side is the thickness of the gripper, 12 pixels; the other, 11 + 3 = 14, keeps room for
  // the button.
  QSize sizeHint() const override {
    return m_vertical ? QSize(kGripperSize, kCloseButtonSize + 3)
                      : QSize(kCloseButtonSize + 3, kGripperSize);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    placeButton();
  }

  void paintEvent(QPaintEvent* event) override {
    (void)event;
    QPainter painter(this);
    const QPalette& pal = palette();
    if (m_vertical) {
      // Down the left edge, from below the close button.
      const int top = kCloseButtonSize + 3;
      for (int x : {3, 7}) qDrawShadeLine(&painter, x, top, x, height() - 1, pal, false, 1, 0);
    } else {
      // Along the top edge, up to the close button.
      const int right = width() - kCloseButtonSize - 3;
      // With a width of 200 the lines end at 200 - 11 - 3 = 186, three pixels short of the button
      // at 189.
      for (int y : {3, 7}) qDrawShadeLine(&painter, 0, y, right, y, pal, false, 1, 0);
    }
  }

 private:
  void placeButton() {
    if (m_vertical) m_close->move(0, 0);
    else m_close->move(width() - kCloseButtonSize, 0);
  }

  QToolButton* m_close;
  bool m_vertical = false;
};

}  // namespace

// ---------------------------------------------------------------------------

CSizingControlBar::CSizingControlBar(QWidget* parent) : QDockWidget(parent) {
  setFeatures(DockWidgetMovable | DockWidgetFloatable | DockWidgetClosable);
  // Both signals are needed: one tells of floating and docking, the other of a move to another
  // side. The lambdas call the virtual method, so a derived class's version runs.
  connect(this, &QDockWidget::topLevelChanged, this, [this] { OnDockStateChanged(); });
  connect(this, &QDockWidget::dockLocationChanged, this, [this] { OnDockStateChanged(); });
}

bool CSizingControlBar::Create(const QString& name, QMainWindow* parent, int id) {
  if (!parent) return false;
  m_id = id;
  // The parent has to be set before OnDockStateChanged(), because GetDockBarId() reads it. Until
  // the bar is docked it counts as floating.
  setParent(parent);
  setWindowTitle(name);
  // QMainWindow finds bars by object name when it saves and restores its layout, so an id must
  // belong to one bar only.
  setObjectName(QString::number(id));
  OnDockStateChanged();
  return true;
}

bool CSizingControlBar::Create(const QString& name, QMainWindow* parent, QSize defaultSize,
                               bool gripper, int id) {
  (void)gripper;  // the class decides whether a gripper shows
  m_szHorz = m_szVert = m_szFloat = defaultSize;
  return Create(name, parent, id);
}

int CSizingControlBar::GetDockBarId() const {
  const auto* frame = qobject_cast<const QMainWindow*>(parentWidget());
  if (isFloating() || !frame) return AFX_IDW_DOCKBAR_FLOAT;
  // dockWidgetArea() asks for a non-const pointer, hence the cast. A bar not yet added to the
  // frame ends in the default case.
  switch (frame->dockWidgetArea(const_cast<CSizingControlBar*>(this))) {
    case Qt::TopDockWidgetArea: return AFX_IDW_DOCKBAR_TOP;
    case Qt::LeftDockWidgetArea: return AFX_IDW_DOCKBAR_LEFT;
    case Qt::RightDockWidgetArea: return AFX_IDW_DOCKBAR_RIGHT;
    case Qt::BottomDockWidgetArea: return AFX_IDW_DOCKBAR_BOTTOM;
    default: return AFX_IDW_DOCKBAR_FLOAT;
  }
}

bool CSizingControlBar::IsFloating() const { return GetDockBarId() == AFX_IDW_DOCKBAR_FLOAT; }

bool CSizingControlBar::IsHorzDocked() const {
  const int id = GetDockBarId();
  return id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM;
}

bool CSizingControlBar::IsVertDocked() const {
  const int id = GetDockBarId();
  return id == AFX_IDW_DOCKBAR_LEFT || id == AFX_IDW_DOCKBAR_RIGHT;
}

QSize CSizingControlBar::minimumBarSize() const {
  if (IsFloating()) return kMinFloat;
  return IsHorzDocked() ? kMinHorz : kMinVert;
}

QSize CSizingControlBar::sizeHint() const {
  const QSize wanted = IsFloating() ? m_szFloat : IsHorzDocked() ? m_szHorz : m_szVert;
  // expandedTo() takes the larger value on each axis, so a stored size below the current state's
  // minimum is raised to it.
  return wanted.expandedTo(minimumBarSize());
}

QSize CSizingControlBar::minimumSizeHint() const { return minimumBarSize(); }

void CSizingControlBar::resizeEvent(QResizeEvent* event) {
  QDockWidget::resizeEvent(event);
  // A hidden bar can be resized too; that size is not the user's choice and must not replace a
  // stored one.
  if (!isVisible()) return;
  // The bar keeps the size the user gave it in each state.
  if (IsFloating()) m_szFloat = event->size();
  else if (IsHorzDocked()) m_szHorz = event->size();
  else m_szVert = event->size();
}

void CSizingControlBar::OnDockStateChanged() { setMinimumSize(minimumBarSize()); }

// ---------------------------------------------------------------------------

CSizingControlBarG::CSizingControlBarG(QWidget* parent) : CSizingControlBar(parent) {}

void CSizingControlBarG::OnDockStateChanged() {
  CSizingControlBar::OnDockStateChanged();
  auto* gripper = static_cast<Gripper*>(m_gripper);
  if (!ShowsGripper()) {
    // A floating bar has the caption and close button of its own window.
    if (gripper) {
      // Taking the title bar widget away does not delete it: the bar stays its parent, and
      // m_gripper keeps it for the next docking.
      setTitleBarWidget(nullptr);
      gripper->hide();
    }
    return;
  }
  if (!gripper) m_gripper = gripper = new Gripper(this);
  const bool vertical = IsHorzDocked();
  // A vertical title bar puts the gripper at the left edge, so a bar docked at the top or bottom
  // keeps its height for the content.
  setFeatures(vertical ? features() | DockWidgetVerticalTitleBar
                       : features() & ~DockWidgetVerticalTitleBar);
  gripper->setVertical(vertical);
  if (titleBarWidget() != gripper) setTitleBarWidget(gripper);
  gripper->show();
}

// ---------------------------------------------------------------------------

void DockControlBar(QMainWindow& frame, QDockWidget* bar, int dockBarId) {
  const Qt::DockWidgetArea area = areaOf(dockBarId);
  frame.addDockWidget(area, bar);
  bar->show();
  // The frame lays a new bar out by its content; the bar's own size for the
  // side decides its depth.
  const bool acrossIsWidth = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
  // The hint is asked for after the bar was added, because it depends on the side the bar is
  // docked at.
  const QSize wanted = bar->sizeHint();
  frame.resizeDocks({bar}, {acrossIsWidth ? wanted.width() : wanted.height()},
                    acrossIsWidth ? Qt::Horizontal : Qt::Vertical);
}

void DockControlBarLeftOf(QMainWindow& frame, QDockWidget* bar, QDockWidget* leftOf) {
  const Qt::DockWidgetArea area = frame.dockWidgetArea(leftOf);
  if (area == Qt::NoDockWidgetArea) return;
  // A row runs along its side: top and bottom rows left to right, left and
  // right rows top to bottom.
  const Qt::Orientation along =
      area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Vertical
                                                                        : Qt::Horizontal;
  if (frame.dockWidgetArea(bar) == Qt::NoDockWidgetArea) frame.addDockWidget(area, bar);
  // splitDockWidget() gives its second argument the second half: bar ends up to the right of
  // leftOf, or below it in the left and right areas.
  frame.splitDockWidget(leftOf, bar, along);
  bar->show();
}
