// A held jog is stopped whatever ends its panel: a link error in the middle
// of a free run, or the main window closing while the button is down. Both
// jog panels, with the real worker against the fake controller.

#include "PanelFixture.h"

#include "panels/FahrBetrieb.h"
#include "panels/WxpFahr.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace panelstest;

namespace {

struct JogPanelCase {
  const char* name;
  int controllerType;
  QByteArray freeRun;  // what the held button sends after 500 ms
  QByteArray stop;     // the stop of that axis
};
void PrintTo(const JogPanelCase& c, std::ostream* os) { *os << c.name; }

class JogStopTest : public PanelTest, public testing::WithParamInterface<JogPanelCase> {
 protected:
  // Opens the panel as the user does and holds its "+" button of axis 1
  // until the free run is on the wire.
  void holdJogInFreeRun() {
    fake.withDevice([](testsupport::FakeDevice& d) {
      d.axes = 2;
      d.moduleAxes = {2};
      d.stageTypes[1] = "00IA";
      for (const QByteArray axis : {"1", "2", "1.1", "1.2"}) d.parameters[axis + "P3"] = "500";
    });
    start(GetParam().controllerType);
    QWidget* plus = nullptr;
    if (GetParam().controllerType == shell::CONTROLLER_WXP) {
      app->OpenModulePanel(QStringLiteral("[01] VUH-2"), QStringLiteral("WXPFahrMain"), 0);
      auto* host = panel<panels::CWxpFahrMain>();
      ASSERT_NE(host, nullptr);
      ASSERT_TRUE(testsupport::waitFor([&] { return host->JogPage() != nullptr; }, 10s));
      plus = host->JogPage()->findChild<QPushButton*>(QStringLiteral("1447"));
    } else {
      app->OnOperation();
      auto* view = panel<panels::CFahrBetrieb>();
      ASSERT_NE(view, nullptr);
      ASSERT_TRUE(testsupport::waitFor([&] { return view->TimerSet(panels::ID_TIMER_OP_COUNTERS); }, 10s));
      settle();
      view->findChild<QCheckBox*>(QStringLiteral("1300"))->click();  // axis 1 on the first buttons
      plus = view->findChild<QPushButton*>(QStringLiteral("1036"));
    }
    settle();
    ASSERT_NE(plus, nullptr);
    panelFrame = frame->MdiChildren().front();
    QTest::mousePress(plus, Qt::LeftButton);
    ASSERT_TRUE(received(GetParam().freeRun));
  }
  qsizetype freeRunIndex() const { return fake.commands().indexOf(GetParam().freeRun); }

  QPointer<QWidget> panelFrame;
};

TEST_P(JogStopTest, OneUnansweredFrameInAFreeRunSendsTheStopAndClosesThePanel) {
  holdJogInFreeRun();
  worker()->SetTimeoutMs(300);
  fake.queueFault({testsupport::FakeFault::NoAnswer, 0, {}});
  ASSERT_TRUE(testsupport::waitFor([&] { return panelFrame.isNull(); }, 10s));
  ASSERT_TRUE(received(GetParam().stop));
  EXPECT_GT(fake.commands().indexOf(GetParam().stop), freeRunIndex());
  EXPECT_EQ(dialogs.lastMessage(), "Interface TIMEOUT!");
}

TEST_P(JogStopTest, ClosingThePanelWithTheButtonHeldSendsTheStop) {
  holdJogInFreeRun();
  ASSERT_TRUE(panelFrame->close());
  EXPECT_EQ(panelCount(), 0);
  ASSERT_TRUE(received(GetParam().stop));
  EXPECT_GT(fake.commands().indexOf(GetParam().stop), freeRunIndex());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_P(JogStopTest, ClosingTheMainWindowWithTheButtonHeldSendsTheStopBeforeThePortCloses) {
  holdJogInFreeRun();
  // A slow controller: a poll is still on the wire when the program ends,
  // and the end gives that transaction up at once.
  fake.setStandingFault({testsupport::FakeFault::Late, 3000, {}});
  ASSERT_TRUE(testsupport::waitFor([&] { return worker()->CurrentRequest() == comlink::UM_COMTHREAD_JOB; }, 10s));
  frame->close();
  app.reset();  // the main frame goes, and with it the worker and the port
  EXPECT_TRUE(received(GetParam().stop, 5s));
  EXPECT_GT(fake.commands().indexOf(GetParam().stop), freeRunIndex());
}

INSTANTIATE_TEST_SUITE_P(
    Panels, JogStopTest,
    testing::Values(JogPanelCase{"AxisModuleJogPage", shell::CONTROLLER_WXP, "1.1L+", "1.1S"},
                    JogPanelCase{"OperationPanel", shell::CONTROLLER_QTV, "1L+ ", "1S "}),
    [](const testing::TestParamInfo<JogPanelCase>& info) { return std::string(info.param.name); });

}  // namespace
