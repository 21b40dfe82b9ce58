// The operation panel against the fake controller with the real worker.

#include "PanelFixture.h"

#include "panels/FahrBetrieb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace panelstest;
using panels::CFahrBetrieb;

namespace {

template <class Widget>
Widget* control(QWidget* panel, int id) {
  return panel->findChild<Widget*>(QString::number(id));
}

class FahrBetriebTest : public PanelTest {
 protected:
  void open(int axes) {
    fake.withDevice([axes](testsupport::FakeDevice& d) {
      d.axes = axes;
      for (int axis = 1; axis <= 3; ++axis) d.parameters[QByteArray::number(axis) + "P3"] = "500";
      d.parameters["2P14"] = "3000";
    });
    start(shell::CONTROLLER_QTV);
    app->OnOperation();
    view = panel<CFahrBetrieb>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return view->TimerSet(panels::ID_TIMER_OP_COUNTERS); }, 10s));
    settle();
  }
  void chooseAxis(int axis) {
    control<QCheckBox>(view, 1299 + axis)->click();
    settle();
  }

  QPointer<CFahrBetrieb> view;
};

TEST_F(FahrBetriebTest, OpensWithTheAxesOfTheController) {
  open(2);
  EXPECT_EQ(fake.commands().mid(0, 5), (QList<QByteArray>{"IAR", "P20R", "P14R", "2P20R", "2P14R"}));
  EXPECT_EQ(view->m_nAxes, 2);
  EXPECT_TRUE(control<QCheckBox>(view, 1300)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(view, 1301)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(view, 1302)->isEnabled());
  EXPECT_EQ(control<QSlider>(view, 1042)->value(), 30);
  EXPECT_EQ(view->GetParentFrame()->windowTitle().startsWith("Operation"), true);
}

TEST_F(FahrBetriebTest, RelativeTargetGetsItsSignAndTheRunCheckFollows) {
  open(2);
  chooseAxis(1);
  control<QLineEdit>(view, 1057)->setText("2000");
  control<QPushButton>(view, 1038)->click();
  ASSERT_TRUE(received("1+2000"));
  ASSERT_TRUE(received("1=H"));
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->IsRunning(); }, 10s));
  // An empty field sends nothing.
  fake.clearRecords();
  control<QLineEdit>(view, 1057)->clear();
  control<QPushButton>(view, 1038)->click();
  settle();
  EXPECT_TRUE(commandsAmong({"1+", "1", "1A"}).isEmpty());
}

TEST_F(FahrBetriebTest, GroupMembersMoveInOneLineAnsweredPerCommand) {
  open(3);
  chooseAxis(3);
  for (int lamp : {2139, 2141}) QTest::mouseClick(control<QWidget>(view, lamp), Qt::LeftButton);
  EXPECT_EQ(view->m_anGroup[1], 1);
  EXPECT_EQ(view->m_anGroup[3], 1);
  EXPECT_FALSE(view->grab().isNull());  // the group's bracket is drawn
  control<QLineEdit>(view, 1057)->setText("500");
  control<QPushButton>(view, 1038)->click();
  ASSERT_TRUE(received("1+500 3+500 "));
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->IsRunning(); }, 10s));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(FahrBetriebTest, AReleaseBeforeTheStepAnswersStopsAndNoFreeRunFollows) {
  open(2);
  chooseAxis(1);
  QWidget* plus = control<QPushButton>(view, 1036);
  QTest::mousePress(plus, Qt::LeftButton);
  QTest::mouseRelease(plus, Qt::LeftButton);  // before any answer is in
  ASSERT_TRUE(received("1S "));
  settle();
  EXPECT_FALSE(fake.commands().contains("1+500 "));
  EXPECT_FALSE(view->TimerSet(panels::ID_TIMER_OP_FREE_RUN));
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->IsRunning(); }, 10s));
  EXPECT_FALSE(fake.commands().contains("1L+ "));
}

TEST_F(FahrBetriebTest, HeldJogStepsRunsFreeAndStops) {
  open(2);
  chooseAxis(1);
  QWidget* minus = control<QPushButton>(view, 1037);
  QTest::mousePress(minus, Qt::LeftButton);
  ASSERT_TRUE(received("1L- "));
  QTest::mouseRelease(minus, Qt::LeftButton);
  ASSERT_TRUE(received("1S "));
  EXPECT_EQ(commandsAmong({"1P3R", "1-500 ", "1L- ", "1S "}), (QList<QByteArray>{"1P3R", "1-500 ", "1L- ", "1S "}));
}

// The panel tells the worker whether it shows an axis moving: from the move
// it starts until its run check sees every axis stand, or until it sends a
// stop. A program send is refused meanwhile.
TEST_F(FahrBetriebTest, TheWorkerKnowsWhileThePanelShowsAnAxisMoving) {
  struct Row {
    const char* what;
    int moveChecks;  // "N" answers of a moved axis (-1: it runs until stopped)
    std::function<void(CFahrBetrieb&)> begin;
    QByteArray running;  // on the wire once the move is under way
    std::function<void(CFahrBetrieb&)> end;  // the user ends it (none: it ends by itself)
    QByteArray stop;  // what the end puts on the wire
  };
  const auto jog = [](CFahrBetrieb& v) { QTest::mousePress(control<QPushButton>(&v, 1036), Qt::LeftButton); };
  const auto release = [](CFahrBetrieb& v) { QTest::mouseRelease(control<QPushButton>(&v, 1036), Qt::LeftButton); };
  const auto m0pPlus = [](CFahrBetrieb& v) { control<QPushButton>(&v, 1040)->click(); };
  const auto stop = [](CFahrBetrieb& v) { control<QPushButton>(&v, 1061)->click(); };
  const auto start = [](CFahrBetrieb& v) {
    control<QLineEdit>(&v, 1057)->setText("2000");
    control<QPushButton>(&v, 1038)->click();
  };
  const Row rows[] = {
      {"jog held into a free run, released", -1, jog, "1L+ ", release, "1S "},
      {"reference run stopped with STOP", -1, m0pPlus, "1=H", stop, "1S"},
      {"reference run that ends by itself", 20, m0pPlus, "1=H", {}, {}},
      {"move to a target", 20, start, "1=H", {}, {}},
  };
  open(2);
  chooseAxis(1);
  for (const Row& row : rows) {
    fake.withDevice([&row](testsupport::FakeDevice& d) { d.moveChecks = row.moveChecks; });
    fake.clearRecords();
    ASSERT_FALSE(worker()->ShowsMotion()) << row.what;
    // The move controls come back with the tick after the last move ended.
    ASSERT_TRUE(testsupport::waitFor([&] { return control<QPushButton>(view, 1036)->isEnabled(); }, 10s)) << row.what;
    row.begin(*view);
    ASSERT_TRUE(received(row.running)) << row.what;
    EXPECT_TRUE(worker()->ShowsMotion()) << row.what;
    if (row.end) {
      row.end(*view);
      // The stop tells at once; a check still on its way may see the axis
      // slowing down, and the next one sees it stand.
      EXPECT_FALSE(worker()->ShowsMotion()) << row.what;
      ASSERT_TRUE(received(row.stop)) << row.what;
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return !view->IsRunning(); }, 10s)) << row.what;
    EXPECT_FALSE(worker()->ShowsMotion()) << row.what;
  }
}

// Without axes from the controller (none reported, or the query refused)
// nothing can be started; STOP still stops every axis the panel can show,
// as something may move that the panel does not know of.
class FahrBetriebNoAxesTest : public FahrBetriebTest, public testing::WithParamInterface<bool> {};

TEST_P(FahrBetriebNoAxesTest, NothingMovesAndStopStopsEveryAxis) {
  const bool refused = GetParam();
  if (refused) fake.queueFault({testsupport::FakeFault::Nak, 0, {}});  // "IAR" is the first frame
  open(refused ? 2 : 0);
  EXPECT_EQ(view->m_nAxes, 0);
  for (int id = 1036; id <= 1047; ++id) EXPECT_FALSE(control<QWidget>(view, id)->isEnabled()) << id;
  fake.clearRecords();
  control<QLineEdit>(view, 1057)->setText("2000");
  // Even a click that reached the disabled Start or M0P starts nothing.
  Q_EMIT control<QPushButton>(view, 1038)->clicked(false);
  Q_EMIT control<QPushButton>(view, 1040)->clicked(false);
  QTest::mousePress(control<QPushButton>(view, 1036), Qt::LeftButton);
  QTest::mouseRelease(control<QPushButton>(view, 1036), Qt::LeftButton);
  control<QPushButton>(view, 1061)->click();  // STOP
  settle();
  QList<QByteArray> sent;
  for (const QByteArray& command : fake.commands()) {
    if (!command.endsWith("P20R")) sent << command;
  }
  EXPECT_EQ(sent, (QList<QByteArray>{"1S", "2S", "3S", "4S", "5S", "6S", "7S", "8S"}));
  EXPECT_FALSE(view->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Axes, FahrBetriebNoAxesTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "QueryRefused" : "NoneReported");
                         });

TEST_F(FahrBetriebTest, AnAddressChangeReinitialisesAtTheNextCounterTick) {
  open(2);
  fake.clearRecords();
  app->m_bAddressChanged = true;
  ASSERT_TRUE(received("IAR"));
  settle();
  EXPECT_FALSE(app->m_bAddressChanged);
}

// A speed read outside the slider's 0 to 40 kHz, or between its 100 Hz
// steps, is shown as read and goes back as read when a key at the slider
// changes nothing; a key that moves it sends the speed the user set, within
// 0 to 40 kHz.
TEST_F(FahrBetriebTest, ASpeedStaysAsReadOrGoesOutAsSet) {
  const struct {
    const char* read;
    Qt::Key key;
    int shown;
    QByteArray sent;
  } cases[] = {
      {"50000", Qt::Key_Left, 400, "2P14S40000"},   // from above the range into it
      {"50000", Qt::Key_PageUp, 500, "2P14S50000"}, // at the widened end: as read
      {"50", Qt::Key_Left, 0, "2P14S50"},           // at the bottom already: as read
      {"1550", Qt::Key_PageDown, 5, "2P14S500"},    // moved by the user: as set
  };
  open(2);
  QSlider* slider = control<QSlider>(view, 1042);
  for (const auto& c : cases) {
    fake.withDevice([&c](testsupport::FakeDevice& d) { d.parameters["2P14"] = c.read; });
    // The speed is read again when the address changes.
    fake.clearRecords();
    app->m_bAddressChanged = true;
    ASSERT_TRUE(received("2P14R"));
    settle();
    fake.clearRecords();
    slider->setFocus();
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(slider->value(), c.shown) << c.read;
    ASSERT_TRUE(received(c.sent)) << c.read << ": " << fake.commands().join(' ').toStdString();
    settle();
    EXPECT_EQ(commandsAmong({"2P14S" + QByteArray(c.read), "2P14S40000", "2P14S1", "2P14S500"}),
              QList<QByteArray>{c.sent})
        << c.read;
  }
}

TEST_F(FahrBetriebTest, TheSpeedSlidersShowTheirScale) {
  open(2);
  view->GetParentFrame()->resize(900, 600);
  ExpectFrequencyScales(control<QWidget>(view, 1112), {control<QSlider>(view, 1041), control<QSlider>(view, 1042)});
}

// The frequency scale labels only as many marks as its labels have room
// for: neighbouring labels never overlap, and a wide groove gets one every
// 4 kHz.
TEST(FrequencyScale, LabelsStandApart) {
  struct Case {
    int groove;
    int label;
    int step;
  } cases[] = {{400, 30, 40}, {300, 30, 40}, {299, 30, 80}, {200, 30, 80}, {150, 30, 80},
               {149, 30, 100}, {120, 30, 100}, {119, 30, 200}, {60, 30, 200}, {59, 30, 400},
               {0, 30, 400}, {1000, 0, 40}};
  for (const Case& c : cases) {
    const int step = panels::FrequencyScaleStep(c.groove, c.label);
    EXPECT_EQ(step, c.step) << c.groove << " " << c.label;
    if (step < 400) {
      EXPECT_GE(c.groove * step / 400, c.label) << c.groove;
    }
  }
}

}  // namespace
