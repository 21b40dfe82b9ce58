// The title tip: shown only for text that does not fit, out of the way of
// every click, key and move.
#include "grid/TitleTip.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace grid;

namespace {

// A window that records the mouse and key events it gets.
class Recorder : public QWidget {
 public:
  Recorder() {
    resize(400, 200);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt drops moves made with no button held, and the moves passed on by the
    // tip would never be recorded.
    setMouseTracking(true);
  }
  struct Heard {
    QEvent::Type type;
    QPoint pos;
  };
  std::vector<Heard> heard;
  int keys = 0;

 protected:
  void mousePressEvent(QMouseEvent* e) override { heard.push_back({e->type(), e->position().toPoint()}); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { heard.push_back({e->type(), e->position().toPoint()}); }
  void mouseMoveEvent(QMouseEvent* e) override { heard.push_back({e->type(), e->position().toPoint()}); }
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class TitleTipTest : public ::testing::Test {
 protected:
  // The tip shows only while some widget has the focus, so the window is activated and the focus
  // waited for before each test. If it never comes, the fatal assertion keeps the test body from
  // running.
  void SetUp() override {
    // Away from the screen's corner, window and global coordinates differ, so mixing them up makes
    // a position check fail.
    window.move(100, 100);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    window.setFocus();
    ASSERT_TRUE(testsupport::waitFor([] { return QApplication::focusWidget() != nullptr; }));
    tip.Create(&window);
  }
  void TearDown() override { tip.Hide(); }

  void showLong() { tip.Show(cell, QStringLiteral("a text much wider than the forty pixels of the cell")); }

  // Sends a mouse event to the tip at a point of the window's client area.
  void sendToTip(QEvent::Type type, QPoint windowPoint, Qt::MouseButton button = Qt::LeftButton) {
    // The tip is placed on its own, so the point goes through global coordinates to become one of
    // the tip's. Tests can then name points in the window's coordinates and expect the same ones
    // back.
    const QPoint global = window.mapToGlobal(windowPoint);
    QMouseEvent event(type, tip.mapFromGlobal(global), global, button,
                      type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(&tip, &event);
  }

  // Declared before the tip that is created on it, so it is destroyed after the tip.
  Recorder window;
  CTitleTip tip;
  // 40 pixels wide and 20 high, in the window's coordinates.
  const CRect cell{20, 30, 60, 50};
};

}  // namespace

TEST_F(TitleTipTest, TextThatFitsShowsNoTip) {
  tip.Show(cell, QStringLiteral("a"));
  EXPECT_FALSE(tip.IsShown());
  tip.Show(CRect{20, 30, 20, 50}, QStringLiteral("anything"));  // empty title rectangle
  EXPECT_FALSE(tip.IsShown());
}

TEST_F(TitleTipTest, CutTextIsShownOverTheCell) {
  showLong();
  ASSERT_TRUE(tip.IsShown());
  EXPECT_EQ(tip.geometry().topLeft(), window.mapToGlobal(QPoint(cell.left, cell.top)));
  // The text needs more than the cell's 40 pixels, and the tip grows to hold it.
  EXPECT_GT(tip.width(), cell.Width());
  // A second Show while it is visible changes nothing.
  tip.Show(CRect{0, 0, 10, 10}, QStringLiteral("another very long text that would not fit either"));
  // Still the first text, with the one space that the tip adds on either side.
  EXPECT_EQ(tip.GetShownText(), QStringLiteral(" a text much wider than the forty pixels of the cell "));
  EXPECT_EQ(tip.geometry().topLeft(), window.mapToGlobal(QPoint(cell.left, cell.top)));
}

TEST_F(TitleTipTest, KeyHidesTheTipAndReachesTheWindow) {
  showLong();
  ASSERT_TRUE(tip.IsShown());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&tip, &key);
  // The tip is gone as soon as the event has been handled, while the key itself may reach the
  // window later and is waited for.
  EXPECT_FALSE(tip.IsShown());
  EXPECT_TRUE(testsupport::waitFor([&] { return window.keys == 1; }));
}

TEST_F(TitleTipTest, ClicksReachTheWindowBelowInItsCoordinates) {
  showLong();
  sendToTip(QEvent::MouseButtonPress, QPoint(35, 40));
  EXPECT_FALSE(tip.IsShown());
  // Asserted rather than expected, because the next lines index the record.
  ASSERT_TRUE(testsupport::waitFor([&] { return window.heard.size() == 1; }));
  EXPECT_EQ(window.heard[0].type, QEvent::MouseButtonPress);
  // The event was sent in the tip's coordinates; the window must see the point in its own.
  EXPECT_EQ(window.heard[0].pos, QPoint(35, 40));

  // A second press within the double-click time arrives as a double click.
  showLong();
  sendToTip(QEvent::MouseButtonPress, QPoint(36, 40));
  ASSERT_TRUE(testsupport::waitFor([&] { return window.heard.size() == 2; }));
  // The press is turned into a double click, not followed by one: the record grows by a single
  // entry. One pixel of movement between the presses does not prevent it.
  EXPECT_EQ(window.heard[1].type, QEvent::MouseButtonDblClick);
  EXPECT_EQ(window.heard[1].pos, QPoint(36, 40));
}

TEST_F(TitleTipTest, MovesInsideTheCellKeepTheTipAndLeavingPassesTheMoveOn) {
  showLong();
  // (45, 45) lies within the cell's 20 to 60 by 30 to 50, and (150, 120) lies outside it both
  // ways.
  sendToTip(QEvent::MouseMove, QPoint(45, 45));
  EXPECT_TRUE(tip.IsShown());
  sendToTip(QEvent::MouseMove, QPoint(150, 120));
  EXPECT_FALSE(tip.IsShown());
  ASSERT_TRUE(testsupport::waitFor([&] { return !window.heard.empty(); }));
  // Looks at the last entry, so it does not matter whether the first move was passed on too.
  EXPECT_EQ(window.heard.back().type, QEvent::MouseMove);
  EXPECT_EQ(window.heard.back().pos, QPoint(150, 120));
}

TEST_F(TitleTipTest, NothingShowsWhileNoWindowHasTheFocus) {
  window.clearFocus();
  QApplication::setActiveWindow(nullptr);
  // Where the focus cannot be taken away, the condition under test does not arise, so the test is
  // skipped instead of failing.
  if (QApplication::focusWidget() != nullptr) GTEST_SKIP() << "the platform keeps a focus widget";
  showLong();
  EXPECT_FALSE(tip.IsShown());
}
