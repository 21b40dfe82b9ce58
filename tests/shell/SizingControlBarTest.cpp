/*
 * Checks how CSizingControlBarG docks, floats, keeps its minimum size and closes inside a real
 * QMainWindow. The tests build their bars with makeBar, dock them and only then call showFrame,
 * because a dock has its real geometry once the window is laid out. Later size changes go through
 * resizeDocks followed by processEvents, so the layout has run before any size is read.
 */
#include "shell/SizingControlBar.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QToolButton>

#include <gtest/gtest.h>

using testsupport::waitFor;

namespace {

class SizingControlBarTest : public testing::Test {
 protected:
  void SetUp() override {
    frame.setCentralWidget(new QLabel(QStringLiteral("client")));
    frame.resize(800, 600);
  }
  CSizingControlBarG* makeBar(const char* name, QSize size, int id) {
    auto* bar = new CSizingControlBarG;
    EXPECT_TRUE(bar->Create(QString::fromLatin1(name), &frame, size, true, id));
    bar->setWidget(new QLabel(QString::fromLatin1(name)));
    return bar;
  }
  // A failed ASSERT_TRUE returns from this helper only; the calling test carries on with its own
  // checks.
  void showFrame() {
    frame.show();
    ASSERT_TRUE(waitFor([&] { return frame.isVisible(); }));
    QCoreApplication::processEvents();
  }

  QMainWindow frame;
};

}  // namespace

TEST_F(SizingControlBarTest, DockedBarTakesItsDefaultSizeAndSide) {
  CSizingControlBarG* bar = makeBar("Module", QSize(170, 250), 0xE821);
  DockControlBar(frame, bar, AFX_IDW_DOCKBAR_LEFT);
  showFrame();
  // The object name is the bar's id in decimal, 59425 for 0xE821. QMainWindow::saveState tells
  // docks apart by this name, so it has to be unique within a frame.
  EXPECT_EQ(bar->objectName(), QString::number(0xE821));
  EXPECT_EQ(bar->GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_TRUE(bar->IsVertDocked());
  EXPECT_NEAR(bar->width(), 170, 4);
}

TEST_F(SizingControlBarTest, BarIsNeverSmallerThanItsMinimum) {
  CSizingControlBarG* bar = makeBar("Tiny", QSize(5, 5), 1);
  DockControlBar(frame, bar, AFX_IDW_DOCKBAR_TOP);
  showFrame();
  EXPECT_TRUE(bar->IsHorzDocked());
  frame.resizeDocks({bar}, {1}, Qt::Vertical);
  QCoreApplication::processEvents();
  EXPECT_GE(bar->height(), CSizingControlBar::kMinHorz.height());
  EXPECT_GE(bar->width(), CSizingControlBar::kMinHorz.width());

  bar->setFloating(true);
  EXPECT_EQ(bar->GetDockBarId(), AFX_IDW_DOCKBAR_FLOAT);
  // expandedTo takes the larger width and the larger height, so the result equals the left size
  // only when neither dimension is below kMinFloat.
  EXPECT_EQ(bar->minimumSize().expandedTo(CSizingControlBar::kMinFloat), bar->minimumSize());
  EXPECT_EQ(bar->minimumBarSize(), CSizingControlBar::kMinFloat);
  EXPECT_EQ(bar->sizeHint().expandedTo(CSizingControlBar::kMinFloat), bar->sizeHint());
}

TEST_F(SizingControlBarTest, BarsInOneRowShareItsLength) {
  CSizingControlBarG* first = makeBar("First", QSize(170, 250), 1);
  CSizingControlBarG* second = makeBar("Second", QSize(170, 250), 2);
  DockControlBar(frame, first, AFX_IDW_DOCKBAR_LEFT);
  DockControlBarLeftOf(frame, second, first);
  showFrame();
  EXPECT_EQ(second->GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(second->x(), first->x());
  EXPECT_GT(second->y(), first->y());
  const int total = first->height() + second->height();

  // Dragging the edge between them moves length from one to the other and
  // stops at the shrinking bar's minimum.
  frame.resizeDocks({first, second}, {1, total}, Qt::Vertical);
  QCoreApplication::processEvents();
  EXPECT_GE(first->height(), CSizingControlBar::kMinVert.height());
  EXPECT_NEAR(first->height() + second->height(), total, 2);

  // The total was taken before the drag above, so both halves together fit the column; an odd
  // total of 501 asks for 250 each.
  frame.resizeDocks({first, second}, {total / 2, total / 2}, Qt::Vertical);
  QCoreApplication::processEvents();
  EXPECT_NEAR(first->height(), second->height(), 4);
}

TEST_F(SizingControlBarTest, GripperAndCloseButtonOnlyWhileDocked) {
  CSizingControlBarG* bar = makeBar("Design", QSize(200, 250), 0xE822);
  DockControlBar(frame, bar, AFX_IDW_DOCKBAR_RIGHT);
  showFrame();
  EXPECT_TRUE(bar->ShowsGripper());
  ASSERT_NE(bar->titleBarWidget(), nullptr);
  auto* close = bar->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("closeButton"));
  ASSERT_NE(close, nullptr);

  bar->setFloating(true);
  EXPECT_FALSE(bar->ShowsGripper());
  EXPECT_EQ(bar->titleBarWidget(), nullptr);

  bar->setFloating(false);
  ASSERT_NE(bar->titleBarWidget(), nullptr);
  // The button was found before the bar floated, so the bar has to keep its title bar widget alive
  // while it is not shown.
  close->click();
  EXPECT_FALSE(bar->isVisible());
}
