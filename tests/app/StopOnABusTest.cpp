// Two QTV controllers on one line, at bus addresses 1 and 2, as the user
// meets them through the window. The user works at address 2 in the
// Operation panel; that controller falls silent and its "! STOP !" is not
// confirmed (the user is told). The user clicks address 1 on the address
// bar and works there: the panel polls at address 1 at its pace, a move
// clicked there goes out at once, and a "! STOP !" there is confirmed with
// no false word that it was not; a line typed in Direct mode there goes at
// once too. Once address 2 answers again its stops
// are confirmed, and the text names that address. The real main frame, address bar, panel
// and worker; the fake controller answers at address 1 and shares its line
// with a second one at address 2; the wire is read. English and German.

#include "ProgramSendFixture.h"
#include "UserPanels.h"

#include "link/LinkTexts.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using testsupport::FakeDevice;
using testsupport::FakeFault;

// The link's answer wait: the silent controller's tries cost about this.
constexpr int kLinkTimeoutMs = 1000;
// "Within about a second" of a click, and what a loaded machine adds.
constexpr auto kAboutASecond = 1000ms + 1500ms;

class StopOnABus : public apptest::ProgramSendFixture, public testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    ProgramSendFixture::TearDown();
    // The controller at address 1 hands the line's frames to the one at
    // address 2: it stops before that one goes.
    fake.stop();
  }

  // Both controllers on the line, the program at address 2 with the
  // Operation panel open there (null when a step failed).
  panels::CFahrBetrieb* startOnTheBus() {
    for (testsupport::FakeController* controller : {&fake, &station}) {
      testsupport::installPanelCommands(*controller);
      testsupport::installStatusPanelCommands(*controller);
      controller->withDevice([](FakeDevice& d) {
        d.axes = 2;
        for (const QByteArray axis : {"1", "2"}) d.parameters[axis + "P3"] = "500";
      });
    }
    start(shell::CONTROLLER_QTV, testsupport::FakeFamily::Qtv);
    if (HasFatalFailure()) return nullptr;
    fake.setAddress("1");
    station.setAddress("2");
    fake.shareLine(station);
    platform::StringTable::instance().setLanguage(GetParam());
    // A user who keeps the hold when asked whether commands go to the
    // silent controller anyway.
    dialogs.answerQuestionsWith(platform::IDNO);
    if (!worker().SetTimeoutMs(kLinkTimeoutMs) || !clickAddress(2)) return nullptr;
    dialogs.clear();
    return apptest::openOperationPanel(*frame, 2);
  }

  // The address bar's button for this address, clicked.
  bool clickAddress(int address) {
    QWidget* button = nullptr;
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
      for (QAction* action : bar->actions())
        if (action->data().toInt() == shell::ID_ADDRESS_FIRST + address) button = bar->widgetForAction(action);
    }
    if (!button || !button->isVisible()) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return worker().State().m_strAddress == QByteArray::number(address) ||
           testsupport::waitFor([&] { return worker().State().m_strAddress == QByteArray::number(address); }, 5s);
  }

  QStringList shownTexts() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }
  QStringList bothAxes() const {
    return {comlink::text::StopAxisSubjectText("1"), comlink::text::StopAxisSubjectText("2")};
  }
  // Any text that says stops were not confirmed, whichever its wording.
  int notConfirmedShown(const QStringList& since) {
    const QString plain = comlink::text::StopsNotConfirmedText(bothAxes());
    const QString port = worker().State().m_strPortName;
    const QStringList words = {plain,
                               comlink::text::StopNewsText(comlink::text::StopNews::NotConfirmed, bothAxes(),
                                                           QStringLiteral("1"), port, true),
                               comlink::text::StopNewsText(comlink::text::StopNews::NotConfirmed, bothAxes(),
                                                           QStringLiteral("2"), port, true)};
    return static_cast<int>(std::count_if(since.begin(), since.end(), [&](const QString& t) { return words.contains(t); }));
  }

  testsupport::FakeController station{testsupport::FakeFamily::Qtv};
};

TEST_P(StopOnABus, TheAddressInUseKeepsItsPaceBesideASilentOne) {
  panels::CFahrBetrieb* panel = startOnTheBus();
  ASSERT_NE(panel, nullptr) << station.commands().join(' ').toStdString() << " | " << shownTexts().join('|').toStdString();
  QPointer<panels::CFahrBetrieb> panelAlive(panel);
  QPointer<QPushButton> stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_FALSE(stop.isNull());
  settle();

  // Address 2 falls silent under a poll; the user presses STOP while that
  // poll waits for its answer. The stop is not confirmed, and the user is
  // told by its own text: the panel stays, with its STOP.
  station.setStandingFault({FakeFault::NoAnswer});
  const qsizetype silentFrom = station.commands().size();
  ASSERT_TRUE(testsupport::waitFor([&] { return station.commands().mid(silentFrom).contains("P20R"); }, 10s));
  QTest::mouseClick(stop, Qt::LeftButton);
  const QString notConfirmed = comlink::text::StopsNotConfirmedText(bothAxes());
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(notConfirmed) == 1; }, 30s))
      << station.commands().join(' ').toStdString() << " | " << shownTexts().join('|').toStdString();
  ASSERT_TRUE(worker().HasUnconfirmedStops());

  // The user clicks address 1 and works there: the panel (still open)
  // asks for its axes there and polls at its pace.
  ASSERT_FALSE(panelAlive.isNull()) << "at 2: " << station.commands().join(' ').toStdString() << " | "
                                    << shownTexts().join('|').toStdString();
  const qsizetype atSwitch = fake.commands().size();
  const qsizetype atSwitchThere = station.commands().size();
  const auto pollsAt1 = [&] { return fake.commands().mid(atSwitch).count("P20R"); };
  ASSERT_TRUE(clickAddress(1));
  ASSERT_TRUE(testsupport::waitFor([&] { return panelAlive && panelAlive->m_nAxes == 2 && fake.commands().mid(atSwitch).contains("IAR"); }, 10s))
      << fake.commands().mid(atSwitch).join(' ').toStdString();
  // At 500 ms a poll, six polls take three seconds alone; the silent
  // address's tries may take a quarter of the line.
  EXPECT_TRUE(testsupport::waitFor([&] { return pollsAt1() >= 6; }, 6s))
      << pollsAt1() << " polls at address 1: " << fake.commands().mid(atSwitch).join(' ').toStdString()
      << " | at 2: " << station.commands().join(' ').toStdString();

  // A reference run clicked at address 1 goes out within about a second.
  QPointer<QPushButton> m0p = panelAlive->findChild<QPushButton*>(QStringLiteral("1040"));
  ASSERT_TRUE(testsupport::waitFor([&] { return !m0p.isNull() && m0p->isEnabled(); }, 10s));
  const qsizetype atClick = fake.commands().size();
  const auto moved = [&] {
    const QList<QByteArray> since = fake.commands().mid(atClick);
    return std::any_of(since.begin(), since.end(), [](const QByteArray& c) { return c.contains("0+"); });
  };
  QTest::mouseClick(m0p, Qt::LeftButton);
  EXPECT_TRUE(testsupport::waitFor(moved, kAboutASecond)) << fake.commands().mid(atClick).join(' ').toStdString();
  ASSERT_TRUE(testsupport::waitFor(moved, 20s));

  // "! STOP !" at address 1, which answers: both stops go there and are
  // confirmed in their round; nothing says they were not.
  const qsizetype shownBefore = dialogs.messages().size();
  const qsizetype atStop = fake.commands().size();
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(testsupport::waitFor([&] {
    const QList<QByteArray> since = fake.commands().mid(atStop);
    return since.contains("1S") && since.contains("2S");
  }, kAboutASecond)) << fake.commands().mid(atStop).join(' ').toStdString();
  // The panel polls on at address 1 after its stop; by then the stop's
  // round has ended, and a word about it would have come.
  const qsizetype afterStop = fake.commands().size();
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().mid(afterStop).count("P20R") >= 3; }, 10s))
      << fake.commands().mid(afterStop).join(' ').toStdString();
  settle();
  const QStringList since = shownTexts().mid(shownBefore);
  EXPECT_EQ(notConfirmedShown(since), 0) << since.join('|').toStdString();
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0) << shownTexts().join('|').toStdString();
  // Only address 2's stops wait; nothing but their retries (and once the
  // question who answers there) went there since the switch.
  EXPECT_TRUE(worker().HasUnconfirmedStops());
  for (const QByteArray& command : station.commands().mid(atSwitchThere))
    EXPECT_TRUE(command == "1S" || command == "2S" || command == "IVR")
        << station.commands().mid(atSwitchThere).join(' ').toStdString();

  // A line typed in Direct mode at address 1 goes out and is answered
  // within about a second of Enter.
  panels::CDirektBetrieb* direct = apptest::openDirectMode(*frame);
  ASSERT_NE(direct, nullptr);
  const qsizetype atEnter = fake.commands().size();
  EXPECT_TRUE(apptest::typeDirectLine(*direct, QStringLiteral("1A5000"), kAboutASecond))
      << fake.commands().mid(atEnter).join(' ').toStdString();
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().mid(atEnter).contains("1A5000"); }, 20s));
  const auto* log = direct->findChild<QTextEdit*>(QStringLiteral("1027"));
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(testsupport::waitFor([&] { return log->toPlainText().endsWith(QStringLiteral("<ACK> 1A5000\n")); }, 20s))
      << log->toPlainText().toStdString();
  EXPECT_FALSE(station.commands().contains("1A5000"));

  // Address 2 answers again: a retry there has its stops confirmed, and
  // the user, at address 1 now, reads which controller confirmed them.
  station.setStandingFault({});
  const QString port = worker().State().m_strPortName;
  const QString confirmedAt2 = comlink::text::StopsConfirmedWhereText(bothAxes(), QStringLiteral("2"), port);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(confirmedAt2) == 1; }, 30s))
      << station.commands().join(' ').toStdString() << " | " << shownTexts().join('|').toStdString();
  EXPECT_FALSE(worker().HasUnconfirmedStops());
  settle();
  // Besides: the one word that commands to address 2 are held, at most.
  EXPECT_LE(shown(comlink::text::StopsHoldCommandsText(bothAxes(), QStringLiteral("2"), port)), 1);
  EXPECT_EQ(shown(notConfirmed), 1);
  EXPECT_EQ(shown(confirmedAt2), 1);
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0) << shownTexts().join('|').toStdString();
  EXPECT_EQ(shown(comlink::text::StopsConfirmedText(bothAxes())), 0) << shownTexts().join('|').toStdString();
  EXPECT_EQ(dialogs.messages().size(), 2 + shown(comlink::text::StopsHoldCommandsText(bothAxes(), QStringLiteral("2"), port)))
      << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, StopOnABus, testing::Values(platform::LANG_ENGLISH, platform::LANG_GERMAN),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == platform::LANG_GERMAN ? "German" : "English";
                         });

}  // namespace
