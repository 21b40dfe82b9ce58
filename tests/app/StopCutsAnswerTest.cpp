// A stop cuts short the answer wait of the command on the wire: that is no
// link failure. Against a controller that answers every command slowly
// (within the link's time-out), the operation panel polling, the user
// clicks "! STOP !": the stops go out and are confirmed, no "Interface
// TIMEOUT!" is shown, the panel stays open and goes on polling at its pace,
// each poll after the stop answered with its own answer. A Direct-mode line
// cut by the stop is told once, in its log, as not waited for. The real
// main frame, menus, panels and worker, the fake controller on a
// pseudo-terminal; the wire is read. In English and in German.

#include "ProgramSendFixture.h"
#include "UserPanels.h"

#include "link/LinkTexts.h"
#include "panels/DirektBetrieb.h"
#include "panels/PanelTextsStatus.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <atomic>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testsupport::FakeDevice;

// The controller answers every command this late; the link waits 5 s.
constexpr int kPollAnswerMs = 1500;
constexpr int kDirectAnswerMs = 3000;

class StopCutsAnswer : public apptest::ProgramSendFixture, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ProgramSendFixture::SetUp();
    testsupport::installPanelCommands(fake);
    start(shell::CONTROLLER_QTV, testsupport::FakeFamily::Qtv);
    if (HasFatalFailure()) return;
    platform::StringTable::instance().setLanguage(GetParam());
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    fake.withDevice([](FakeDevice& d) {
      d.axes = 2;
      d.parameters["1P20"] = "111";
      d.parameters["2P20"] = "222";
    });
    ASSERT_EQ(worker().State().m_nTimeoutMs, 5000u);
    dialogs.clear();
  }

  // Options > Operation; axes 1 and 2 on the two slots, polled.
  void openOperation() {
    m_panel = apptest::openOperationPanel(*frame, 2);
    ASSERT_FALSE(m_panel.isNull()) << fake.commands().join(' ').toStdString();
    m_panel->findChild<QCheckBox*>(QStringLiteral("1300"))->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("1P20R"); }, 30s));
    m_stop = m_panel->findChild<QPushButton*>(QStringLiteral("1061"));
    ASSERT_FALSE(m_stop.isNull());
  }
  QString counter(int id) const { return m_panel->findChild<QLineEdit*>(QString::number(id))->text(); }
  // The commands on the wire since `from`.
  QList<QByteArray> wireSince(qsizetype from) const { return fake.commands().mid(from); }
  QStringList shownTexts() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }

  // Whether the worker ever showed a command's answer given up for a stop
  // (the mirror changes on the worker's thread).
  void watchForCuts() {
    m_cutWatch = QObject::connect(&worker(), &comlink::CComThread::linkStateChanged, &worker(), [this] {
      if (worker().State().m_answerCut == comlink::AnswerCut::GaveWayToStop) m_cutSeen.store(true);
    }, Qt::DirectConnection);
  }
  void TearDown() override {
    QObject::disconnect(m_cutWatch);
    ProgramSendFixture::TearDown();
  }

  QPointer<panels::CFahrBetrieb> m_panel;
  QPointer<QPushButton> m_stop;
  QMetaObject::Connection m_cutWatch;
  std::atomic<bool> m_cutSeen{false};
};

// The poll waits on the line when the user clicks "! STOP !": the stops go
// out once each and are confirmed, nothing is shown, the panel stays and
// polls on; the counters then show each axis's own value.
TEST_P(StopCutsAnswer, ThePanelStaysAndPollsOnWithoutATimeOut) {
  openOperation();
  if (HasFatalFailure()) return;
  fake.setAnswerDelay(kPollAnswerMs);
  watchForCuts();
  // A poll on its way to the slow controller.
  const qsizetype pollsBefore = fake.commands().count("1P20R");
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().count("1P20R") > pollsBefore; }, 30s));
  const qsizetype atClick = fake.commands().size();
  QTest::mouseClick(m_stop, Qt::LeftButton);
  ASSERT_TRUE(testsupport::waitFor([&] {
    const QList<QByteArray> sent = wireSince(atClick);
    return sent.contains("1S") && sent.contains("2S");
  }, 30s));
  // New values after the stop: a poll that took a late answer for its own
  // would show another axis's, or the stop's.
  fake.withDevice([](FakeDevice& d) {
    d.parameters["1P20"] = "1234";
    d.parameters["2P20"] = "5678";
  });
  ASSERT_TRUE(testsupport::waitFor([&] {
    return !m_panel.isNull() && counter(1059) == "1234" && counter(1060) == "5678";
  }, 30s)) << "wire: " << wireSince(atClick).join(' ').toStdString() << "; shown: " << shownTexts().join('|').toStdString();
  // It goes on at its pace: two more polls after that.
  const qsizetype polled = fake.commands().count("1P20R");
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().count("1P20R") >= polled + 2; }, 30s));
  settle();
  ASSERT_FALSE(m_panel.isNull());
  EXPECT_TRUE(m_panel->isVisible());
  EXPECT_EQ(apptest::openPanel<panels::CFahrBetrieb>(*frame), m_panel.data());
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0);
  EXPECT_TRUE(dialogs.messages().isEmpty()) << shownTexts().join('|').toStdString();
  // Each stop went once and was confirmed: nothing waits to go again.
  const QList<QByteArray> sent = wireSince(atClick);
  EXPECT_EQ(sent.count("1S"), 1) << sent.join(' ').toStdString();
  EXPECT_EQ(sent.count("2S"), 1) << sent.join(' ').toStdString();
  EXPECT_FALSE(worker().HasUnconfirmedStops());
  EXPECT_FALSE(worker().State().m_bTimedOut);
  // The poll's wait was indeed cut for the stop.
  EXPECT_TRUE(m_cutSeen.load());
}

// A Direct-mode line waits for its slow answer when the operation panel's
// "! STOP !" is clicked: no box at all; the log says once, in the user's
// language, that the line's answer was not waited for; the line is free for
// the next command, which is answered.
TEST_P(StopCutsAnswer, ADirectModeLineCutByAStopIsToldOnceInItsLog) {
  openOperation();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_DIRECT_MODE));
  panels::CDirektBetrieb* direct = nullptr;
  ASSERT_TRUE(testsupport::waitFor([&] { return (direct = apptest::openPanel<panels::CDirektBetrieb>(*frame)); }));
  QPointer<panels::CDirektBetrieb> directAlive(direct);
  auto* log = direct->findChild<QTextEdit*>(QStringLiteral("1027"));
  ASSERT_NE(log, nullptr);
  fake.setAnswerDelay(kDirectAnswerMs);
  settle();
  const qsizetype atLine = fake.commands().size();
  direct->CommandLine()->setEditText(QStringLiteral("2p3r"));
  QTest::keyClick(direct->CommandLine()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(direct->AwaitingReply());
  ASSERT_TRUE(testsupport::waitFor([&] { return wireSince(atLine).contains("2P3R"); }, 30s));
  QTest::mouseClick(m_stop, Qt::LeftButton);
  ASSERT_TRUE(testsupport::waitFor([&] { return !directAlive.isNull() && !direct->AwaitingReply(); }, 30s));
  const QString note = platform::LoadResString(panels::IDS_ANSWER_GAVE_WAY_TO_STOP);
  EXPECT_EQ(log->toPlainText(), QStringLiteral("2P3R\n") + note + QStringLiteral("\n"));
  ASSERT_TRUE(testsupport::waitFor([&] {
    const QList<QByteArray> sent = wireSince(atLine);
    return sent.contains("1S") && sent.contains("2S");
  }, 30s));

  // The next line gets its own answer.
  fake.setAnswerDelay(0);
  settle();
  direct->CommandLine()->setEditText(QStringLiteral("1P20R"));
  QTest::keyClick(direct->CommandLine()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(testsupport::waitFor([&] { return !direct->AwaitingReply() && log->toPlainText().contains("111"); }, 30s))
      << log->toPlainText().toStdString();
  EXPECT_EQ(log->toPlainText().count(note), 1);
  settle();
  EXPECT_TRUE(dialogs.messages().isEmpty()) << shownTexts().join('|').toStdString();
  EXPECT_FALSE(m_panel.isNull());
}

INSTANTIATE_TEST_SUITE_P(Languages, StopCutsAnswer, testing::Values(platform::LANG_ENGLISH, platform::LANG_GERMAN),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == platform::LANG_GERMAN ? std::string("German") : std::string("English");
                         });

}  // namespace
