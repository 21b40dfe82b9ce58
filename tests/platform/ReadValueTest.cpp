// A read value in a spin box or slider: shown as read, written back as read
// until the user moves the widget, nothing after a failed read; what the
// user sets stays within the range the page gives.

#include "platform/ReadValue.h"

#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Case {
  const char* name;
  int minimum, maximum;
  int read;                      // the answer
  bool failed;                   // the read failed (no value)
  Qt::Key key;                   // the key the user presses
  int keyPresses;                // how often (0: untouched)
  std::optional<int> written;    // what goes back
  int shown;                     // what the widget shows after the presses
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReadValueTest : public testing::TestWithParam<Case> {};

// Both kinds of widget take the same cases; the user presses the key on
// the focused widget (Up and Down step a spin box and a slider alike).
TEST_P(ReadValueTest, SpinBoxAndSlider) {
  const Case& c = GetParam();
  auto spin = std::make_unique<QSpinBox>();
  auto slider = std::make_unique<QSlider>(Qt::Horizontal);
  for (QWidget* widget : {static_cast<QWidget*>(spin.get()), static_cast<QWidget*>(slider.get())}) {
    platform::ReadValue value = widget == spin.get() ? platform::ReadValue(spin.get()) : platform::ReadValue(slider.get());
    const char* kind = widget->metaObject()->className();
    value.SetRange(c.minimum, c.maximum);
    if (c.failed) value.ShowUnread(c.read);
    else value.ShowRead(c.read);
    EXPECT_EQ(value.Position(), c.read) << "shown as read";
    for (int i = 0; i < c.keyPresses; ++i) QTest::keyClick(widget, c.key);
    EXPECT_EQ(value.Position(), c.shown) << kind;
    EXPECT_EQ(value.ToWrite(), c.written) << kind;
    EXPECT_EQ(value.UserChanged(), c.keyPresses > 0 && c.shown != c.read) << kind;
    // The program narrowing the range again moves nothing.
    value.SetRange(c.minimum, c.maximum);
    EXPECT_EQ(value.Position(), c.shown) << kind;
    EXPECT_EQ(value.ToWrite(), c.written) << kind;
    // Once the user has set a value, the widget offers the page's range and
    // no more: a value beyond it cannot be set.
    if (value.UserChanged()) {
      const int minimum = widget == spin.get() ? spin->minimum() : slider->minimum();
      const int maximum = widget == spin.get() ? spin->maximum() : slider->maximum();
      EXPECT_EQ(minimum, c.minimum) << kind;
      EXPECT_EQ(maximum, c.maximum) << kind;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadValueTest,
    testing::Values(Case{"InRangeUntouched", 0, 63, 20, false, Qt::Key_Up, 0, 20, 20},
                    Case{"AboveRangeUntouched", 0, 63, 401, false, Qt::Key_Up, 0, 401, 401},
                    Case{"BelowRangeUntouched", 0, 63, -5, false, Qt::Key_Up, 0, -5, -5},
                    Case{"InRangeMoved", 0, 63, 20, false, Qt::Key_Up, 2, 22, 22},
                    // A step that cannot move the value sets nothing: the
                    // read value stands.
                    Case{"AboveRangePressedUp", 0, 63, 401, false, Qt::Key_Up, 1, 401, 401},
                    Case{"BelowRangePressedDown", 0, 63, -5, false, Qt::Key_Down, 1, -5, -5},
                    // A step from outside lands within the range, at its
                    // nearest end; further steps go on from there.
                    Case{"AboveRangeMovedDown", 0, 63, 401, false, Qt::Key_Down, 1, 63, 63},
                    Case{"AboveRangeMovedDownTwice", 0, 63, 401, false, Qt::Key_Down, 2, 62, 62},
                    Case{"BelowRangeMovedUp", 0, 63, -5, false, Qt::Key_Up, 1, 0, 0},
                    Case{"BelowRangeMovedUpThrice", 0, 63, -5, false, Qt::Key_Up, 3, 2, 2},
                    Case{"AboveRangeToTheBottom", 0, 63, 401, false, Qt::Key_PageDown, 30, 0, 0},
                    Case{"AtTheTopPressedUp", 0, 63, 63, false, Qt::Key_Up, 1, 63, 63},
                    Case{"FailedUntouched", 0, 63, 0, true, Qt::Key_Up, 0, std::nullopt, 0},
                    Case{"FailedThenSet", 0, 63, 0, true, Qt::Key_Up, 3, 3, 3}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A value typed into a spin box whose range was widened by a read is held
// to the page's range as well.
TEST(ReadValue, TypedValueStaysWithinTheRange) {
  QSpinBox spin;
  platform::ReadValue value(&spin);
  value.SetRange(0, 63);
  value.ShowRead(401);
  spin.selectAll();
  QTest::keyClicks(&spin, "300");
  EXPECT_LE(spin.value(), 63);
  EXPECT_EQ(spin.maximum(), 63);
  EXPECT_EQ(value.ToWrite(), spin.value());
}

// A read after the user's change widens the range again to show it.
TEST(ReadValue, AReadAfterTheUsersChangeIsShownAsRead) {
  QSlider slider(Qt::Horizontal);
  platform::ReadValue value(&slider);
  value.SetRange(0, 400);
  value.ShowRead(499);
  QTest::keyClick(&slider, Qt::Key_Left);
  EXPECT_EQ(slider.value(), 400);
  value.ShowRead(450);
  EXPECT_EQ(slider.value(), 450);
  EXPECT_EQ(slider.maximum(), 450);
  EXPECT_EQ(value.ToWrite(), 450);
}

// A position in the widget's units: the value written is mapped only when
// the user moved the widget; until then the exact read value goes back.
TEST(ReadValue, MappedPositionsWriteTheReadValueUntilMoved) {
  QSlider slider(Qt::Horizontal);
  platform::ReadValue value(&slider);
  value.SetRange(0, 400);
  value.ShowRead(1550 / 100, 1550);  // the frequency 1550 Hz on a slider of 100 Hz steps
  const auto hertz = [](int position) { return position * 100; };
  EXPECT_EQ(value.ToWrite(hertz), 1550);
  QTest::keyClick(&slider, Qt::Key_Right);
  EXPECT_EQ(value.ToWrite(hertz), 1600);
  value.Wrote(1600);  // sent at once: the controller holds it now
  EXPECT_FALSE(value.UserChanged());
  EXPECT_EQ(value.ToWrite(hertz), 1600);
}

TEST(ReadValue, ANewReadNarrowsTheRangeAgain) {
  QSpinBox spin;
  platform::ReadValue value(&spin);
  value.SetRange(0, 6);
  value.ShowRead(9);
  EXPECT_EQ(spin.maximum(), 9);
  value.ShowRead(2);
  EXPECT_EQ(spin.maximum(), 6);
  EXPECT_EQ(spin.value(), 2);
}

TEST(ReadValue, AReadTextIsKeptWhole) {
  QLineEdit edit;
  edit.setMaxLength(8);
  platform::ShowReadText(&edit, QStringLiteral("ABCDEFGHIJKL"));
  EXPECT_EQ(edit.text(), QStringLiteral("ABCDEFGHIJKL"));
  platform::ShowReadText(&edit, QStringLiteral("AB"));
  EXPECT_EQ(edit.text(), QStringLiteral("AB"));
}

}  // namespace
