// The position plot: its axis configuration, path and divisor rules as
// plain functions, and the panel polling the fake controller's moving axes.

#include "PanelFixture.h"

#include "motiondesigner/PlotMath.h"
#include "panels/ShowPosition.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

using namespace panels;
using namespace std::chrono_literals;
using motiondesigner::CDoublePoint;

TEST(PositionPlotConfig, QtvTwoAxes) {
  // Each entry is a command and its answer. S gives the number of axes, P3R the factor and P20R
  // the start position, which is kept unscaled: 100 stays 100 in spite of the factor 0.01.
  const PositionPlotConfig config =
      ParsePositionPlotConfig({"S;2", "1P3R;0.01", "2P3R;0.5", "1P20R;100", "2P20R;-7"}, comlink::CONTROLLER_QTV);
  EXPECT_EQ(config.namesX, (QStringList{"1", "2"}));
  EXPECT_EQ(config.namesY, (QStringList{"1", "2"}));
  EXPECT_DOUBLE_EQ(config.factorX, 0.01);
  EXPECT_DOUBLE_EQ(config.factorY, 0.5);
  EXPECT_EQ(config.start, CDoublePoint(100.0, -7.0));
}

TEST(PositionPlotConfig, WxpModulesOfOneAndTwoAxes) {
  const PositionPlotConfig config = ParsePositionPlotConfig(
      {"S;3", "IA1;1", "IA2;2", "1.1P3R;1", "2.1P3R;1", "1.1P20R;5", "2.1P20R;6"}, comlink::CONTROLLER_WXP);
  // Module 1 brings one axis and module 2 two, so the names run 1.1, 2.1, 2.2. X starts on the
  // first and Y on the second, which is why the start point is made of 5 and 6.
  EXPECT_EQ(config.namesX, (QStringList{"1.1", "2.1", "2.2"}));
  EXPECT_EQ(config.namesY.value(1), "2.1");
  EXPECT_EQ(config.start, CDoublePoint(5.0, 6.0));
}

TEST(PositionPlotConfig, SingleAxisPlotsAgainstZeroAndFactorZeroCountsAsOne) {
  // With one axis there is no name for Y, and its start value is 0. The factor read as 0 becomes
  // 1, since StepFromDivisor divides by it.
  const PositionPlotConfig config = ParsePositionPlotConfig({"S;1", "1P3R;0", "1P20R;42"}, comlink::CONTROLLER_ZRB_YKD);
  EXPECT_EQ(config.namesX, QStringList{"1"});
  EXPECT_TRUE(config.namesY.isEmpty());
  EXPECT_DOUBLE_EQ(config.factorX, 1.0);
  EXPECT_EQ(config.start, CDoublePoint(42.0, 0.0));
  // An axis count of 1 gives one name here even though the module's own value is 3.
  const PositionPlotConfig wxp = ParsePositionPlotConfig({"S;1", "IA1;3", "1.1P3R;2", "1.1P20R;1"}, comlink::CONTROLLER_WXP);
  EXPECT_EQ(wxp.namesX, QStringList{"1.1"});
}

TEST(PositionPlotPath, RepeatsAreSkippedAndTheOldestGoes) {
  QVector<CDoublePoint> curve;
  EXPECT_TRUE(AppendPathPoint(curve, {1.0, 2.0}));
  EXPECT_FALSE(AppendPathPoint(curve, {1.0, 2.0}));
  // These points all differ from the one before, so each is appended and the curve overflows. The
  // last being kMaxPathPoints + 9 shows that points drop off at the front, not that new ones are
  // turned away.
  for (int i = 0; i < kMaxPathPoints + 10; ++i) AppendPathPoint(curve, {double(i), 0.0});
  EXPECT_EQ(curve.size(), kMaxPathPoints);
  EXPECT_EQ(curve.last(), CDoublePoint(double(kMaxPathPoints + 9), 0.0));
}

TEST(PositionPlotDivisor, StepsInWholeControllerStepsAndRefusals) {
  // The divisor is divided by the factor: 25 / 0.01 gives 2500 controller steps. A result below
  // one step is raised to 1, while a divisor of zero or one that is no number gives no value.
  EXPECT_EQ(StepFromDivisor("25", 0.01), 2500.0);
  EXPECT_EQ(StepFromDivisor("0.001", 1.0), 1.0);  // never a step of 0
  EXPECT_EQ(StepFromDivisor("300", 0.0), 300.0);  // factor 0 counts as 1
  EXPECT_FALSE(StepFromDivisor("0", 1.0).has_value());
  EXPECT_FALSE(StepFromDivisor("x", 1.0).has_value());
}

namespace {

class ShowPositionTest : public panelstest::PanelTest {
 protected:
  // Opens the panel through the application and waits until its plot runs. An ASSERT cannot be
  // used in a function that returns a value, so the result may be null and callers must check it.
  CShowPosition* open() {
    app->OnShowPosition();
    CShowPosition* view = nullptr;
    EXPECT_TRUE(testsupport::waitFor([&] {
      view = panel<CShowPosition>();
      return view && view->IsPlotActive();
    }, 10s));
    return view;
  }
};

}  // namespace

TEST_F(ShowPositionTest, PollsTheChosenAxesAndDrawsTheirPath) {
  start(shell::CONTROLLER_QTV);
  testsupport::installMotionCommands(fake);
  // The answers are set before the panel opens, because opening already reads factors and
  // positions.
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.parameters["1P3"] = "1";
    d.parameters["2P3"] = "1";
    // Read in step, the two tracks give (0, 0), (2000, 0) and (4000, -2000); the repeated last
    // pair stands for axes at rest.
    d.positionTrack["1"] = {"0", "2000", "4000", "4000"};
    d.positionTrack["2"] = {"0", "0", "-2000", "-2000"};
  });
  CShowPosition* view = open();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->m_comboX->currentText(), "1");
  EXPECT_EQ(view->m_comboY->currentText(), "2");
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_plot.m_aCurve[0].size() >= 3; }, 15s));
  EXPECT_EQ(view->m_plot.m_aCurve[0].last(), CDoublePoint(4000.0, -2000.0));
  EXPECT_TRUE(fake.commands().contains("1P20R"));
  EXPECT_TRUE(fake.commands().contains("2P20R"));
  QImage image(view->size(), QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is read.
    QPainter painter(&image);
    view->m_plot.Paint(painter);
  }
  // (1000, 0) is no polled point but lies halfway between (0, 0) and (2000, 0), so the curve's
  // yellow there proves that the points are joined by a line.
  const QPoint middle = view->m_plot.WorldToPixel(1000.0, 0.0);
  EXPECT_EQ(image.pixelColor(middle), QColor(255, 255, 0));
  EXPECT_EQ(view->TipText(), "1 = 4000, 2 = -2000");
}

TEST_F(ShowPositionTest, FactorReachesTheAxisItWasAskedFor) {
  start(shell::CONTROLLER_QTV);
  testsupport::installMotionCommands(fake);
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.parameters["1P3"] = "0.5";
    d.parameters["2P3"] = "2";
  });
  CShowPosition* view = open();
  ASSERT_TRUE(view);
  // Index 0 is X and 1 is Y. Y begins with axis 2's factor, so the values awaited below are the
  // exact reverse of those at the start.
  ASSERT_DOUBLE_EQ(view->m_adFactor[1], 2.0);
  view->m_comboY->setCurrentIndex(0);  // Y shows axis 1
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
  // signal is invoked by hand.
  QMetaObject::invokeMethod(view->m_comboY, "activated", Q_ARG(int, 0));
  view->m_comboX->setCurrentIndex(1);  // X shows axis 2, asked right after
  QMetaObject::invokeMethod(view->m_comboX, "activated", Q_ARG(int, 1));
  // Two factor requests may be under way together. A reply credited to the wrong axis would leave
  // 0.5 on X or 2 on Y, and the wait would run out.
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_adFactor[1] == 0.5 && view->m_adFactor[0] == 2.0; }, 10s));
  EXPECT_DOUBLE_EQ(view->m_plot.m_dUnitY, 0.5);
  EXPECT_DOUBLE_EQ(view->m_plot.m_dUnitX, 2.0);
  // The box shows the stored scale times the axis factor, not the raw step.
  EXPECT_EQ(view->findChild<QLineEdit*>("1333")->text(), QString::asprintf("%0.2f", platform::readString(platform::settings::ScaleX).toDouble() * 2.0));
}

TEST_F(ShowPositionTest, WheelAndSetShareOneMeaningAndZoomOutIsBounded) {
  start(shell::CONTROLLER_QTV);
  CShowPosition* view = open();
  ASSERT_TRUE(view);
  auto* boxX = view->findChild<QLineEdit*>("1333");
  ASSERT_TRUE(boxX);
  boxX->setText("4990");
  ASSERT_TRUE(view->OnSet());
  const QPoint inside = view->m_plot.m_rcPlot.center();
  // From 4990 one step outwards stops at the limit of 5000, and a second changes nothing.
  view->WheelZoom(inside, true);
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 5000.0);
  view->WheelZoom(inside, true);
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 5000.0);
  EXPECT_EQ(boxX->text(), "5000");
  // The wheel has written its step into the box, so setting what is shown must leave the step as
  // it is.
  ASSERT_TRUE(view->OnSet());
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 5000.0);
  // Earlier messages are dropped so that the one read below comes from the refused 0, which also
  // leaves the step in use untouched.
  dialogs.clear();
  boxX->setText("0");
  EXPECT_FALSE(view->OnSet());
  EXPECT_EQ(dialogs.lastMessage(), "The divisor must be a number greater than 0.");
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 5000.0);
}

TEST_F(ShowPositionTest, SingleAxisPlotsAgainstZeroAndClearViewStartsANewPath) {
  start(shell::CONTROLLER_QTV);
  testsupport::installMotionCommands(fake);
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.axes = 1;
    d.positionTrack["1"] = {"10", "20"};
  });
  CShowPosition* view = open();
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->m_comboY->isEnabled());
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_plot.m_aCurve[0].last() == CDoublePoint(20.0, 0.0); }, 10s));
  // Without a second axis its position must not even be asked for.
  EXPECT_FALSE(fake.commands().contains("2P20R"));
  view->OnClearView();
  fake.withDevice([](testsupport::FakeDevice& d) { d.positionTrack["1"] = {"30"}; });
  ASSERT_TRUE(testsupport::waitFor([&] { return view->IsPlotActive(); }, 10s));
  // The old path of 10 and 20 is gone: the new one holds just the position read after clearing,
  // with Y at 0.
  EXPECT_EQ(view->m_plot.m_aCurve[0], (QVector<CDoublePoint>{{30.0, 0.0}}));
}

TEST_F(ShowPositionTest, NoAnswerClosesThePanelWithOneMessage) {
  start(shell::CONTROLLER_QTV);
  testsupport::installMotionCommands(fake);
  CShowPosition* view = open();
  ASSERT_TRUE(view);
  // The panel deletes itself when it closes. QPointer turns null then, whereas view would dangle
  // and must not be used any more.
  QPointer<CShowPosition> watched = view;
  dialogs.clear();
  // The fault stays for all later commands, so the running poll meets it without further action
  // here.
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  ASSERT_TRUE(testsupport::waitFor([&] { return watched.isNull(); }, 30s));
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), "Interface TIMEOUT!");
}
