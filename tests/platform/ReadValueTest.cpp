// A read value in a spin box or slider: shown as read, written back as read
// until the user moves the widget, nothing after a failed read.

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
  int keyPresses;                // Up presses by the user (0: untouched)
  std::optional<int> written;    // what goes back
  int shown;                     // what the widget shows after the presses
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReadValueTest : public testing::TestWithParam<Case> {};

// Both kinds of widget take the same cases; the user presses Up on the
// focused widget.
TEST_P(ReadValueTest, SpinBoxAndSlider) {
  const Case& c = GetParam();
  auto spin = std::make_unique<QSpinBox>();
  auto slider = std::make_unique<QSlider>(Qt::Horizontal);
  for (QWidget* widget : {static_cast<QWidget*>(spin.get()), static_cast<QWidget*>(slider.get())}) {
    platform::ReadValue value = widget == spin.get() ? platform::ReadValue(spin.get()) : platform::ReadValue(slider.get());
    value.SetRange(c.minimum, c.maximum);
    if (c.failed) value.ShowUnread(c.read);
    else value.ShowRead(c.read);
    EXPECT_EQ(value.Position(), c.read) << "shown as read";
    for (int i = 0; i < c.keyPresses; ++i) QTest::keyClick(widget, Qt::Key_Up);
    EXPECT_EQ(value.Position(), c.shown);
    EXPECT_EQ(value.ToWrite(), c.written) << widget->metaObject()->className();
    EXPECT_EQ(value.UserChanged(), c.keyPresses > 0 && c.shown != c.read);
    // The program narrowing the range again moves nothing.
    value.SetRange(c.minimum, c.maximum);
    EXPECT_EQ(value.Position(), c.shown);
    EXPECT_EQ(value.ToWrite(), c.written);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadValueTest,
    testing::Values(Case{"InRangeUntouched", 0, 63, 20, false, 0, 20, 20},
                    Case{"AboveRangeUntouched", 0, 63, 401, false, 0, 401, 401},
                    Case{"BelowRangeUntouched", 0, 63, -5, false, 0, -5, -5},
                    Case{"InRangeMoved", 0, 63, 20, false, 2, 22, 22},
                    Case{"AboveRangePressedUp", 0, 63, 401, false, 1, 401, 401},
                    Case{"BelowRangeMovedUp", 0, 63, -5, false, 1, -4, -4},
                    Case{"AtTheTopPressedUp", 0, 63, 63, false, 1, 63, 63},
                    Case{"FailedUntouched", 0, 63, 0, true, 0, std::nullopt, 0},
                    Case{"FailedThenSet", 0, 63, 0, true, 3, 3, 3}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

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
