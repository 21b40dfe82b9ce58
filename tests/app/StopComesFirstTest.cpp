// A stop comes first, as the user meets it: a panel's STOP, a jog's release
// or closing the window of a running program while something else holds
// the line or the screen, against a
// controller that answers slowly and whose axes run until they are
// stopped. Each stop is on the wire within one answer time of the click
// (plus the block on the wire and what a loaded machine adds), every axis
// of it. And quitting during a long program receive ends it within a few
// seconds, telling what is left on the controller. The real main frame,
// menus, panels and worker, the fake controller on a pseudo-terminal; the
// wire is read. Rows run in English and in German.

#include "ProgramSendFixture.h"
#include "UserPanels.h"

#include "documents/ProgramView.h"
#include "link/InterfaceSheet.h"
#include "link/LinkTexts.h"
#include "panels/DirektBetrieb.h"
#include "panels/PanelTextsStatus.h"
#include "platform/docview/Commands.h"
#include "support/OpenFile.h"
#include "transfer/DlgRecProgram.h"
#include "transfer/ProgramTexts.h"
#include "transfer/TransferTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

namespace {

using namespace std::chrono_literals;
using apptest::Family;
using apptest::kQtv;
using apptest::kZrb;
using testsupport::FakeDevice;
using testsupport::FakeFault;

// How long the controller takes for each answer.
constexpr int kAnswerDelayMs = 150;
// The longest a frame is on the wire here (a parameter read, a QTV block).
constexpr int kBlockMs = 500;
// What a loaded two-core machine adds. A stop held back by the work it
// overtakes waits for all of it: tens of seconds here.
constexpr int kSlackMs = 3000;
// The link's answer wait where a row lets the link fail.
constexpr int kLinkTimeoutMs = 300;

// A slow program receive: the controller sends the program text at this
// many bytes a second, about half a minute for it.
constexpr int kPacedBytesPerSecond = 1000;
constexpr int kBigProgramLines = 1000;

enum class Stop {
  PanelStop,       // the operation panel's "! STOP !"
  JogRelease,      // a jog button held in a free run, then let go
  CloseRunWindow,  // the window of a program running on the controller closed
};

enum class Busy {
  ParameterReceive,  // Transmission > Receive > Parameters
  ProgramReceive,    // Transmission > Receive > Program of a long program
  SentBoxOpen,       // "All programs transmitted" left open after a send
  LinkDropBoxOpen,   // "Interface TIMEOUT!" left open after the link failed
  BusSearch,         // Controller > Search, no controller answering it
};

struct StopCase {
  const char* name;
  Family family;
  Stop stop;
  Busy busy;
  int language;
  QList<QByteArray> stops;  // on the wire, every one of them
  // How long the controller takes for each answer (within the link's
  // time-out: it answers, slowly).
  int answerDelayMs = kAnswerDelayMs;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopComesFirstTest : public apptest::ProgramSendFixture {
 protected:
  // Options > Interface Parameters, accepted as it shows.
  void reopenFromTheSheet() {
    QTimer::singleShot(0, [this] {
      auto* sheet = qobject_cast<comlink::CInterfaceSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      EXPECT_TRUE(testsupport::waitFor([&] { return worker().CurrentRequest() == 0; }));
      QCoreApplication::processEvents();
      sheet->accept();
    });
    frame->ExecuteCommand(shell::ID_INTERFACE_SETTINGS);
  }

  void startFamily(const Family& family, int language, const QString& portName = {}) {
    testsupport::installRunCommands(fake, family.fake);
    testsupport::installPanelCommands(fake);
    testsupport::installStatusPanelCommands(fake);
    start(family.controllerType, family.fake, portName);
    if (HasFatalFailure()) return;
    platform::StringTable::instance().setLanguage(language);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    fake.withDevice([](FakeDevice& d) {
      d.axes = 2;
      for (const QByteArray axis : {"1", "2"}) d.parameters[axis + "P3"] = "500";
    });
    dialogs.clear();
  }

  QStringList shownTexts() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }

  // Axis 1 jogged from the operation panel; the controller falls silent,
  // so the jog's stop is not confirmed (the user is told), then the jog
  // button is let go.
  void jogIntoAnUnconfirmedStop(panels::CFahrBetrieb* panel) {
    ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
    settle();
    panel->findChild<QCheckBox*>(QStringLiteral("1300"))->click();
    QPointer<QPushButton> jog = panel->findChild<QPushButton*>(QStringLiteral("1036"));
    ASSERT_FALSE(jog.isNull());
    settle();
    QTest::mousePress(jog, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("1L+ "); }, 30s))
        << fake.commands().join(' ').toStdString();
    fake.setStandingFault({FakeFault::NoAnswer});
    const QString notConfirmed = comlink::text::StopsNotConfirmedText({comlink::text::StopAxisSubjectText("1")});
    ASSERT_TRUE(testsupport::waitFor([&] { return shown(notConfirmed) == 1; }, 30s))
        << shownTexts().join('|').toStdString();
    if (!jog.isNull()) QTest::mouseRelease(jog, Qt::LeftButton);
    settle();
  }

  // A long program on the controller, whose text it sends slowly.
  void storeSlowProgram() {
    fake.withDevice([](FakeDevice& d) {
      QByteArray text;
      for (int k = 1; k <= kBigProgramLines; ++k) text += QByteArray("R1S1").leftJustified(32, ' ');
      d.programs["BIG"] = text;
    });
    fake.faultOnCommand("J", FakeFault{FakeFault::Paced, 100, {}, kPacedBytesPerSecond});
  }
  // Transmission > Receive > Program; BIG picked in the program list.
  void receiveSlowProgram() {
    transfertest::driveModal<CDlgRecProgram>([](CDlgRecProgram& dialog) {
      const QList<QListWidgetItem*> big = dialog.m_listNames->findItems(QStringLiteral("BIG"), Qt::MatchExactly);
      if (big.isEmpty()) return false;
      big.front()->setSelected(true);
      dialog.OnOK();
      return true;
    });
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_RECEIVE_PROGRAM));
    // Inside the long answer: the program text is being read.
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("J"); }, 30s))
        << fake.commands().join(' ').toStdString() << " | " << shownTexts().join('|').toStdString();
    ASSERT_TRUE(worker().TransferRuns());
  }
};

// ---------------------------------------------------------------------------
// The table of stops against what runs meanwhile.

class StopWhileBusy : public StopComesFirstTest, public testing::WithParamInterface<StopCase> {
 protected:
  // The stop as the user gives it; the clock runs from here.
  void give() {
    ASSERT_FALSE(m_given);
    m_given = true;
    if (!m_clock.isValid()) startClock();
    if (GetParam().stop == Stop::PanelStop) {
      ASSERT_FALSE(m_stop.isNull());
      QTest::mouseClick(m_stop, Qt::LeftButton);
    } else if (GetParam().stop == Stop::CloseRunWindow) {
      ASSERT_FALSE(m_runWindow.isNull());
      m_runWindow->close();
    } else if (m_jog) {
      // The panel may have closed on the link failure: nothing left to let go.
      QTest::mouseRelease(m_jog, Qt::LeftButton);
    }
  }
  // The wire is read, and the time taken, from here.
  void startClock() {
    m_wireAtClick = fake.commands().size();
    m_clock.start();
  }
  // Every stop of the row is on the wire since the click; the time it took
  // is taken when first seen.
  bool stopsOnWire() {
    if (!m_given) return false;
    const QList<QByteArray> sent = fake.commands().mid(m_wireAtClick);
    const bool all = std::all_of(GetParam().stops.begin(), GetParam().stops.end(),
                                 [&](const QByteArray& stop) { return sent.contains(stop); });
    if (all && !m_elapsed) {
      m_elapsed = m_clock.elapsed();
      m_afterTheBox = m_boxText && dialogs.openBoxes() == 0 && shown(*m_boxText) > 0;
    }
    return all;
  }
  // A box stays open; the stop is given from its event loop (the user
  // clicks beside it), and the box is closed once the stop is on the wire.
  void leaveTheBoxOpen(const QString& text) {
    m_boxText = text;
    dialogs.leaveBoxesOpen([this, text] {
      if (!m_given && dialogs.lastMessage() == text) give();
      return stopsOnWire();
    }, 60s);
  }

  // File > Open of a program that outlasts the case, then Execute > Start:
  // it runs on the controller, one line a poll.
  void startRun(const Family& family) {
    QByteArray text;
    for (int k = 1; k <= 400; ++k) text += programLine(family, k) + "\r\n";
    const QString path = QDir(folder(QStringLiteral("programs"))).filePath(QStringLiteral("RUN.apr"));
    auto* view = testsupport::openThroughFileOpen<CTavriloCommView>(*frame, dialogs, path, text);
    ASSERT_NE(view, nullptr);
    m_runWindow = view->GetParentFrame();
    worker().SetPollInterval(40);
    transfertest::answerNameDialog();
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
    ASSERT_TRUE(testsupport::waitFor([&] {
      bool running = false;
      fake.withDevice([&](FakeDevice& d) { running = d.runProgram == "RUN" && d.runState == 1; });
      return running;
    }, 30s));
    settle();
  }

  // What the stop needs: a program running, or the operation panel open
  // (and its jog held).
  void prepareStop(Stop stop) {
    if (stop == Stop::CloseRunWindow) {
      startRun(GetParam().family);
      return;
    }
    panels::CFahrBetrieb* panel = apptest::openOperationPanel(*frame, 2);
    ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
    m_stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
    ASSERT_FALSE(m_stop.isNull());
    settle();
    if (stop == Stop::JogRelease) {
      // Axis 1 on the first jog buttons; "+" held until the axis runs free.
      panel->findChild<QCheckBox*>(QStringLiteral("1300"))->click();
      m_jog = panel->findChild<QPushButton*>(QStringLiteral("1036"));
      ASSERT_FALSE(m_jog.isNull());
      settle();
      QTest::mousePress(m_jog, Qt::LeftButton);
      ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("1L+ "); }, 30s))
          << fake.commands().join(' ').toStdString();
    }
  }

  // Starts what runs meanwhile; for a box, arms it to give the stop.
  void beginBusy(const StopCase& c) {
    switch (c.busy) {
      case Busy::ParameterReceive: {
        fake.setAnswerDelay(kAnswerDelayMs);
        ASSERT_TRUE(frame->ExecuteCommand(shell::ID_RECEIVE_PARAMETER));
        ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("1P3R"); }, 30s));
        ASSERT_TRUE(worker().TransferRuns());
        break;
      }
      case Busy::ProgramReceive:
        storeSlowProgram();
        fake.setAnswerDelay(c.answerDelayMs);
        receiveSlowProgram();
        break;
      case Busy::SentBoxOpen:
        fake.setAnswerDelay(kAnswerDelayMs);
        sendProgramFile(c.family, 40);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testsupport::waitFor([&] { return insideTheWrite(c.family); }, 30s));
        leaveTheBoxOpen(platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT));
        break;
      case Busy::LinkDropBoxOpen:
        // The link drops in the middle of the free run: the next frame goes
        // unanswered. The panel stops its jog on the failure itself; the
        // user lets go of the button while the box is open. The stop counts
        // from the failure. The short answer wait is in force before the
        // fault (a poll on its way keeps the wait it was sent with).
        ASSERT_TRUE(worker().SetTimeoutMs(kLinkTimeoutMs));
        settle();
        if (HasFatalFailure()) return;
        leaveTheBoxOpen(platform::LoadResString(comlink::text::kInterfaceTimeout));
        startClock();
        // The clock counts from the frame that goes unanswered, whenever the
        // panel's next poll sends it.
        fake.watchFrames([this](const QByteArray&, const QByteArray&, FakeDevice&) {
          if (m_failedFrameAt.load() < 0) m_failedFrameAt.store(m_clock.elapsed());
        });
        fake.queueFault({FakeFault::NoAnswer});
        break;
      case Busy::BusSearch: {
        // No controller answers the identification: the search goes
        // through every address and rate, the whole of it tens of seconds.
        fake.addCommand(c.family.fake == testsupport::FakeFamily::Wxp ? QStringLiteral("IV0") : QStringLiteral("IVR"),
                        [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<testsupport::FakeAnswer> {
                          return std::nullopt;
                        });
        fake.setAnswerDelay(kAnswerDelayMs);
        const qsizetype before = fake.frameCount();
        ASSERT_TRUE(frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER));
        // A few tries in: away from the port's own rate or address.
        ASSERT_TRUE(testsupport::waitFor([&] { return fake.frameCount() >= before + 4; }, 30s));
        break;
      }
    }
  }
  bool boxRow() const { return GetParam().busy == Busy::SentBoxOpen || GetParam().busy == Busy::LinkDropBoxOpen; }

  QPointer<QPushButton> m_stop;
  QPointer<QPushButton> m_jog;
  QPointer<QWidget> m_runWindow;
  bool m_given = false;
  qsizetype m_wireAtClick = 0;
  QElapsedTimer m_clock;
  std::optional<qint64> m_elapsed;
  std::optional<QString> m_boxText;
  bool m_afterTheBox = false;
  std::atomic<qint64> m_failedFrameAt{-1};  // on the fake's thread
};

TEST_P(StopWhileBusy, TheStopOfEveryAxisIsOnTheWireWithinOneAnswerTime) {
  const StopCase& c = GetParam();
  startFamily(c.family, c.language);
  if (HasFatalFailure()) return;
  prepareStop(c.stop);
  if (HasFatalFailure()) return;
  beginBusy(c);
  if (HasFatalFailure()) return;
  if (!boxRow()) give();
  if (HasFatalFailure()) return;
  // A box row gives the stop from inside the box's loop, which this wait runs.
  ASSERT_TRUE(testsupport::waitFor([&] { return stopsOnWire(); }, 90s))
      << "given: " << m_given << "; wire: " << fake.commands().mid(m_wireAtClick).join(' ').toStdString()
      << "; shown: " << shownTexts().join('|').toStdString();
  ASSERT_TRUE(m_elapsed.has_value());
  int bound = c.answerDelayMs + kBlockMs + kSlackMs;
  if (c.busy == Busy::LinkDropBoxOpen) bound += 2 * kLinkTimeoutMs;
  const qint64 failedFrameAt = std::max<qint64>(0, m_failedFrameAt.load());
  EXPECT_LT(*m_elapsed - failedFrameAt, bound)
      << "the stop waited; wire: " << fake.commands().mid(m_wireAtClick).join(' ').toStdString()
      << "; shown: " << shownTexts().join('|').toStdString() << "; at " << *m_elapsed << " ms, the failed frame at "
      << failedFrameAt << " ms";
  EXPECT_FALSE(m_afterTheBox) << "the stop waited for the box";
  // A panel STOP stops both axes, one after the other.
  const QList<QByteArray> wire = fake.commands();
  if (c.stop == Stop::PanelStop) {
    const qsizetype first = wire.indexOf(c.stops.first(), m_wireAtClick);
    EXPECT_EQ(wire.mid(first, c.stops.size()), c.stops) << wire.mid(m_wireAtClick).join(' ').toStdString();
  }
  if (c.busy == Busy::ProgramReceive) {
    // Told why the receive ended.
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return shown(platform::LoadResString(comlink::text::kLongAnswerStopped)) == 1; }, 10s))
        << shownTexts().join('|').toStdString();
    // The controller answered every stop, however slowly: nothing says
    // otherwise.
    settle();
    const QString notConfirmed = comlink::text::StopsNotConfirmedText({comlink::text::StopAxisSubjectText("1")});
    for (const QString& text : shownTexts()) {
      EXPECT_FALSE(text.contains(notConfirmed.left(notConfirmed.indexOf(':')))) << text.toStdString();
      EXPECT_NE(text, platform::LoadResString(comlink::text::kInterfaceTimeout));
    }
  }
  // What ran meanwhile ends; the line is free again.
  fake.setAnswerDelay(0);
  settle();
  if (c.busy == Busy::ParameterReceive) {
    // It overtook the receive. Where it went into the receive's reads, the
    // receive ended there: no parameter is read after the stop, and the
    // user is told why the receive ended.
    static const QRegularExpression read(QStringLiteral("^[0-9]P[0-9]+R$"));
    const auto isRead = [](const QByteArray& command) { return read.match(QString::fromLatin1(command)).hasMatch(); };
    const QList<QByteArray> after = fake.commands();
    const qsizetype stopAt = after.indexOf(c.stops.last(), m_wireAtClick);
    ASSERT_GE(stopAt, 0);
    // The receive's reads begin with the first parameter of axis 1.
    const qsizetype readsBegan = after.indexOf("1P1R");
    if (readsBegan >= 0 && readsBegan < stopAt) {
      EXPECT_FALSE(std::any_of(after.begin() + stopAt, after.end(), isRead))
          << after.mid(m_wireAtClick, 12).join(' ').toStdString();
      EXPECT_EQ(shown(platform::LoadResString(comlink::text::kJobEndedForStop)), 1)
          << shownTexts().join('|').toStdString();
    }
  }
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kTransferRunning)), 0);
}

const QList<QByteArray> kBothAxes{"1S", "2S"};
const QList<QByteArray> kJoggedAxis{"1S "};
const QList<QByteArray> kRunsStop{"QPE"};

INSTANTIATE_TEST_SUITE_P(
    Stops, StopWhileBusy,
    testing::Values(
        StopCase{"QtvParameterReceivePanelStop", kQtv, Stop::PanelStop, Busy::ParameterReceive,
                 platform::LANG_ENGLISH, kBothAxes},
        StopCase{"ZrbParameterReceivePanelStopGerman", kZrb, Stop::PanelStop, Busy::ParameterReceive,
                 platform::LANG_GERMAN, kBothAxes},
        StopCase{"QtvParameterReceiveJogRelease", kQtv, Stop::JogRelease, Busy::ParameterReceive,
                 platform::LANG_ENGLISH, kJoggedAxis},
        StopCase{"QtvParameterReceiveCloseRunWindow", kQtv, Stop::CloseRunWindow, Busy::ParameterReceive,
                 platform::LANG_ENGLISH, kRunsStop},
        StopCase{"ZrbParameterReceiveCloseRunWindowGerman", kZrb, Stop::CloseRunWindow, Busy::ParameterReceive,
                 platform::LANG_GERMAN, kRunsStop},
        StopCase{"ZrbProgramReceivePanelStop", kZrb, Stop::PanelStop, Busy::ProgramReceive, platform::LANG_ENGLISH,
                 kBothAxes},
        StopCase{"ZrbProgramReceivePanelStopGerman", kZrb, Stop::PanelStop, Busy::ProgramReceive,
                 platform::LANG_GERMAN, kBothAxes},
        // A controller that takes a second for every answer.
        StopCase{"ZrbProgramReceiveSlowControllerPanelStop", kZrb, Stop::PanelStop, Busy::ProgramReceive,
                 platform::LANG_ENGLISH, kBothAxes, 1000},
        StopCase{"ZrbProgramReceiveSlowControllerPanelStopGerman", kZrb, Stop::PanelStop, Busy::ProgramReceive,
                 platform::LANG_GERMAN, kBothAxes, 1000},
        StopCase{"QtvSentBoxOpenPanelStop", kQtv, Stop::PanelStop, Busy::SentBoxOpen, platform::LANG_ENGLISH,
                 kBothAxes},
        StopCase{"ZrbSentBoxOpenPanelStopGerman", kZrb, Stop::PanelStop, Busy::SentBoxOpen, platform::LANG_GERMAN,
                 kBothAxes},
        StopCase{"QtvLinkDropBoxOpenJogRelease", kQtv, Stop::JogRelease, Busy::LinkDropBoxOpen,
                 platform::LANG_ENGLISH, kJoggedAxis},
        StopCase{"ZrbLinkDropBoxOpenJogReleaseGerman", kZrb, Stop::JogRelease, Busy::LinkDropBoxOpen,
                 platform::LANG_GERMAN, kJoggedAxis},
        StopCase{"QtvBusSearchPanelStop", kQtv, Stop::PanelStop, Busy::BusSearch, platform::LANG_ENGLISH,
                 kBothAxes},
        StopCase{"ZrbBusSearchPanelStopGerman", kZrb, Stop::PanelStop, Busy::BusSearch, platform::LANG_GERMAN,
                 kBothAxes}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The link is lost in a free run: the controller stops answering while Axis1+
// is held. The panel closes on the failure and its jog's stop goes out
// unanswered; the user is told that axis 1 may still be moving. The button
// is let go; once the controller answers again the stop goes out once more
// and the user learns that it was confirmed.

// A QTV controller in the language of the row, the link's answer wait
// short, the Operation panel open (null when any step failed).
// Rows that run in English and in German, named by their language.
const auto kBothLanguages = testing::Values(platform::LANG_ENGLISH, platform::LANG_GERMAN);
std::string LanguageName(const testing::TestParamInfo<int>& info) {
  return info.param == platform::LANG_GERMAN ? "German" : "English";
}

class StopComesFirstInALanguage : public StopComesFirstTest, public testing::WithParamInterface<int> {
 protected:
  panels::CFahrBetrieb* openPanelOnAShortTimeout() {
    startFamily(kQtv, GetParam());
    if (HasFatalFailure() || !worker().SetTimeoutMs(kLinkTimeoutMs)) return nullptr;
    return apptest::openOperationPanel(*frame, 2);
  }
};

class StopAfterTheLinkIsLost : public StopComesFirstInALanguage {};

TEST_P(StopAfterTheLinkIsLost, TheJogsStopGoesOutAgainOnceTheLinkAnswers) {
  panels::CFahrBetrieb* panel = openPanelOnAShortTimeout();
  ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
  QPointer<QWidget> panelAlive(panel);
  settle();
  panel->findChild<QCheckBox*>(QStringLiteral("1300"))->click();
  QPointer<QPushButton> jog = panel->findChild<QPushButton*>(QStringLiteral("1036"));
  ASSERT_FALSE(jog.isNull());
  settle();
  QTest::mousePress(jog, Qt::LeftButton);
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("1L+ "); }, 30s))
      << fake.commands().join(' ').toStdString();

  fake.setStandingFault({FakeFault::NoAnswer});
  const QString notConfirmed = comlink::text::StopsNotConfirmedText({comlink::text::StopAxisSubjectText("1")});
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(notConfirmed) == 1; }, 30s))
      << shownTexts().join('|').toStdString();
  // The panel still closes on the failure, as it did.
  EXPECT_TRUE(testsupport::waitFor([&] { return panelAlive.isNull() || !panelAlive->isVisible(); }, 10s));
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 1) << shownTexts().join('|').toStdString();
  if (!jog.isNull()) QTest::mouseRelease(jog, Qt::LeftButton);

  const qsizetype stopsBefore = fake.commands().count("1S ");
  ASSERT_GE(stopsBefore, 1);
  fake.setStandingFault({});
  const QString confirmed = comlink::text::StopsConfirmedText({comlink::text::StopAxisSubjectText("1")});
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(confirmed) == 1; }, 20s)) << shownTexts().join('|').toStdString();
  EXPECT_GT(fake.commands().count("1S "), stopsBefore);
  // Confirmed once: nothing more goes out for it.
  const qsizetype stopsConfirmed = fake.commands().count("1S ");
  settle();
  EXPECT_EQ(fake.commands().count("1S "), stopsConfirmed);
  EXPECT_EQ(shown(notConfirmed), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, StopAfterTheLinkIsLost, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// The port is reached under a stable name, as a USB adapter is. Axis 1's
// jog stop is not confirmed when the device goes away: one box says the
// port is gone, which stop waits for it and how to open it again. A device
// under that name again may be the same machine or another one: reopened
// from Options > Interface Parameters, the user is asked before the old
// stop goes there. Yes sends it, and its confirmation names the port; No
// drops it, and the other machine never gets it, not even at the quit.

struct PortBackRow {
  const char* name;
  int language;
  bool sameMachine;
  int answer;
};
void PrintTo(const PortBackRow& row, std::ostream* os) { *os << row.name; }

class StopAfterThePortWentAway : public StopComesFirstTest, public testing::WithParamInterface<PortBackRow> {
 protected:
  testsupport::FakeController other;
  QTemporaryDir portFolder;
};

TEST_P(StopAfterThePortWentAway, ItsOldStopGoesThereOnlyOnTheUsersWord) {
  const PortBackRow& row = GetParam();
  ASSERT_TRUE(portFolder.isValid());
  const QString portName = portFolder.filePath(QStringLiteral("ttyUSB-adapter"));
  startFamily(kQtv, row.language, portName);
  if (HasFatalFailure() || !worker().SetTimeoutMs(kLinkTimeoutMs)) return;
  jogIntoAnUnconfirmedStop(apptest::openOperationPanel(*frame, 2));
  if (HasFatalFailure()) return;
  const QStringList axis1 = {comlink::text::StopAxisSubjectText("1")};

  const qsizetype before = dialogs.messages().size();
  fake.closePty();
  const QString lost = comlink::text::StopsPortLostText(axis1, portName);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(lost) == 1; }, 10s)) << shownTexts().join('|').toStdString();
  EXPECT_TRUE(lost.contains(row.language == platform::LANG_GERMAN ? "Optionen > Schnittstellenparameter"
                                                                   : "Options > Interface Parameters"));
  settle();
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kSerialPortLost)), 0) << shownTexts().join('|').toStdString();

  testsupport::FakeController& machine = row.sameMachine ? fake : other;
  if (!row.sameMachine) {
    testsupport::installTransferCommands(other);
    testsupport::installProgramCommands(other, testsupport::FakeFamily::Qtv);
    testsupport::installPanelCommands(other);
  }
  fake.setStandingFault({});
  fake.clearRecords();
  ASSERT_FALSE(machine.startPtyAt(portName).isEmpty());
  const QString address = QString::fromLatin1(worker().State().m_strAddress);
  const QString question = comlink::text::StopsAfterPortLossQuestionText(axis1, address, portName);
  dialogs.answerMessage(row.answer);
  reopenFromTheSheet();
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(question) == 1; }, 10s)) << shownTexts().join('|').toStdString();
  if (row.answer == platform::IDYES) {
    const QString confirmed = comlink::text::StopsConfirmedWhereText(axis1, address, portName);
    ASSERT_TRUE(testsupport::waitFor([&] { return shown(confirmed) == 1; }, 10s)) << shownTexts().join('|').toStdString();
    EXPECT_EQ(machine.commands().count("1S "), 1) << machine.commands().join(' ').toStdString();
  }
  settle();
  EXPECT_EQ(dialogs.messages().size() - before, row.answer == platform::IDYES ? 3 : 2)
      << shownTexts().join('|').toStdString();
  // File > Exit: nothing is left to stop, nothing more goes.
  frame->ExecuteCommand(platform::cmd::AppExit);
  app.reset();
  EXPECT_EQ(machine.commands().count("1S "), row.answer == platform::IDYES ? 1 : 0)
      << machine.commands().join(' ').toStdString();
  const QString leftAtQuit = platform::LoadResString(comlink::text::kStopsLeftAtQuit).section(QStringLiteral("%1"), 0, 0);
  EXPECT_EQ(shown(leftAtQuit), 0) << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, StopAfterThePortWentAway,
                         testing::Values(PortBackRow{"EnglishSameMachineYes", platform::LANG_ENGLISH, true, platform::IDYES},
                                         PortBackRow{"GermanOtherMachineNo", platform::LANG_GERMAN, false, platform::IDNO}),
                         [](const testing::TestParamInfo<PortBackRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Axis 1's jog stop is not confirmed, and the user sets another controller
// type from the menu: one box says the stop waits for its own type on that
// port and names the menu command that sets it back; nothing goes in the
// other family's frame. Set back, the stop goes out at once and its first
// answer confirms it.

class StopAfterTheTypeChanged : public StopComesFirstInALanguage {
 protected:
  // Axis 1's stop unconfirmed, the user sets ZRB/YKD from the menu: the
  // box that says the stop waits for its own type is shown once. Returns
  // that text.
  QString changeTypeWithAnUnconfirmedStop() {
    jogIntoAnUnconfirmedStop(openPanelOnAShortTimeout());
    if (HasFatalFailure()) return {};
    const QString port = worker().State().m_strPortName;
    const QString typePath = comlink::text::ControllerTypeMenuPath(comlink::CONTROLLER_QTV, QStringLiteral("QTV"));
    const QString waits = comlink::text::StopsOnOtherTypeText(axis1(), port, QStringLiteral("QTV"), typePath);
    EXPECT_TRUE(frame->ExecuteCommand(shell::ID_CONTROLLER_ZRB_YKD));
    EXPECT_TRUE(testsupport::waitFor([&] { return shown(waits) == 1; }, 10s)) << shownTexts().join('|').toStdString();
    EXPECT_TRUE(typePath.endsWith(QStringLiteral("> QTV"))) << typePath.toStdString();
    return waits;
  }
  static QStringList axis1() { return {comlink::text::StopAxisSubjectText("1")}; }
};

TEST_P(StopAfterTheTypeChanged, WaitsForItsTypeAndGoesOnceItIsSetBack) {
  const QString waits = changeTypeWithAnUnconfirmedStop();
  if (HasFailure()) return;
  // From here on the other type is set: a try at the address in use may
  // have gone just before it.
  settle();
  fake.clearRecords();
  fake.setStandingFault({});
  settle();
  EXPECT_EQ(shown(waits), 1) << shownTexts().join('|').toStdString();
  EXPECT_FALSE(fake.commands().contains("1S ")) << fake.commands().join(' ').toStdString();

  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_CONTROLLER_QTV));
  const QString confirmed = comlink::text::StopsConfirmedText(axis1());
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(confirmed) == 1; }, 20s)) << shownTexts().join('|').toStdString();
  EXPECT_LT(clock.elapsed(), 2 * kSlackMs);
  EXPECT_EQ(fake.commands().count("1S "), 1) << fake.commands().join(' ').toStdString();
  settle();
  EXPECT_EQ(shown(waits), 1) << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, StopAfterTheTypeChanged, kBothLanguages, LanguageName);

// The same, and then the port closed and opened again as the other type
// from Options > Interface Parameters: the stop still waits for its own
// type, and the box that says so is not shown a second time; nothing goes
// in the other family's frame. Set back, the stop goes out and is
// confirmed.
TEST_P(StopAfterTheTypeChanged, IsToldOnceWhenThePortIsOpenedAgainAsTheOtherType) {
  const QString waits = changeTypeWithAnUnconfirmedStop();
  if (HasFailure()) return;
  settle();
  fake.clearRecords();
  fake.setStandingFault({});
  fake.setFamily(testsupport::FakeFamily::ZrbYkd);

  reopenFromTheSheet();
  ASSERT_TRUE(testsupport::waitFor([&] { return worker().State().m_bOpen; }, 10s));
  settle();
  EXPECT_EQ(shown(waits), 1) << shownTexts().join('|').toStdString();
  EXPECT_FALSE(fake.commands().contains("1S ")) << fake.commands().join(' ').toStdString();
  // It waits on its own link, not on this one; the quit would still name it.
  EXPECT_FALSE(worker().HasUnconfirmedStops());
  EXPECT_FALSE(worker().StopsOwedAtQuit().isEmpty());

  fake.setFamily(testsupport::FakeFamily::Qtv);
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_CONTROLLER_QTV));
  const QString confirmed = comlink::text::StopsConfirmedText(axis1());
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(confirmed) == 1; }, 20s)) << shownTexts().join('|').toStdString();
  EXPECT_EQ(fake.commands().count("1S "), 1) << fake.commands().join(' ').toStdString();
  settle();
  EXPECT_EQ(shown(waits), 1) << shownTexts().join('|').toStdString();
}

// ---------------------------------------------------------------------------
// Quitting during a long program receive: "Yes: end it now" ends it within
// a few seconds, not after the whole answer, and the user is told what is
// left on the controller.

class QuitDuringALongReceive : public StopComesFirstTest, public testing::WithParamInterface<int> {};

TEST_P(QuitDuringALongReceive, EndsWithinAFewSecondsAndSaysWhatIsLeft) {
  startFamily(kZrb, GetParam());
  if (HasFatalFailure()) return;
  storeSlowProgram();
  fake.setAnswerDelay(kAnswerDelayMs);
  receiveSlowProgram();
  if (HasFatalFailure()) return;
  dialogs.clear();
  QElapsedTimer clock;
  clock.start();
  // The question is answered with its first button: end it now.
  frame->ExecuteCommand(platform::cmd::AppExit);
  ASSERT_FALSE(dialogs.messages().isEmpty());
  EXPECT_TRUE(dialogs.messages().first().text.startsWith(
      platform::LoadResString(transfer::IDS_TRANSFER_PROGRAM_RECEIVE)))
      << dialogs.messages().first().text.toStdString();
  ASSERT_TRUE(testsupport::waitFor([&] { return frame && !frame->isVisible(); }, 60s))
      << shownTexts().join('|').toStdString();
  // The whole answer would take about half a minute.
  EXPECT_LT(clock.elapsed(), 8000) << "the quit waited for the whole answer";
  EXPECT_TRUE(shownTexts().contains(platform::LoadResString(transfer::IDS_LEFT_UNCHANGED)))
      << shownTexts().join('|').toStdString();
  EXPECT_FALSE(shownTexts().contains(platform::LoadResString(comlink::text::kInterfaceTimeout)));
  app.reset();
}

INSTANTIATE_TEST_SUITE_P(Languages, QuitDuringALongReceive, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// "! STOP !" to a controller that answers every poll and ignores the stop
// of Axis 2: the user reads that Axis 2 may still be moving, and nothing
// else. The panel stays with its STOP, no "Interface TIMEOUT!" comes on
// top of the warning, and once the controller takes the stop the panel's
// polls reach the wire again.

class PanelAfterAnUnconfirmedStop : public StopComesFirstInALanguage {};

TEST_P(PanelAfterAnUnconfirmedStop, StaysWithItsStopAndPollsOn) {
  panels::CFahrBetrieb* panel = openPanelOnAShortTimeout();
  ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
  QPointer<QWidget> panelAlive(panel);
  QPointer<QPushButton> stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_FALSE(stop.isNull());
  settle();
  fake.addCommand(QStringLiteral("2S"), [](const QRegularExpressionMatch&, FakeDevice&) {
    return std::optional<testsupport::FakeAnswer>();
  });
  QTest::mouseClick(stop, Qt::LeftButton);
  const QString notConfirmed = comlink::text::StopsNotConfirmedText({comlink::text::StopAxisSubjectText("2")});
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(notConfirmed) == 1; }, 30s))
      << shownTexts().join('|').toStdString();
  settle();
  ASSERT_FALSE(panelAlive.isNull()) << shownTexts().join('|').toStdString();
  EXPECT_TRUE(panelAlive->isVisible());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0) << shownTexts().join('|').toStdString();

  // The controller takes the stop of Axis 2 from now on: the stop is
  // confirmed, and the panel, still there, polls again.
  fake.addCommand(QStringLiteral("2S"), [](const QRegularExpressionMatch&, FakeDevice&) {
    return std::optional<testsupport::FakeAnswer>(testsupport::FakeAnswer{testsupport::kFakeAck, {}});
  });
  const QString confirmed = comlink::text::StopsConfirmedText({comlink::text::StopAxisSubjectText("2")});
  ASSERT_TRUE(testsupport::waitFor([&] { return shownTexts().join('|').contains(confirmed); }, 30s))
      << shownTexts().join('|').toStdString();
  const qsizetype afterConfirmation = fake.commands().size();
  EXPECT_TRUE(testsupport::waitFor([&] {
    const QList<QByteArray> since = fake.commands().mid(afterConfirmation);
    return std::any_of(since.begin(), since.end(), [](const QByteArray& c) { return !c.endsWith('S'); });
  }, 30s)) << fake.commands().mid(afterConfirmation).join(' ').toStdString();
  EXPECT_FALSE(panelAlive.isNull());
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0) << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelAfterAnUnconfirmedStop, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// The program is closed while a stop is not confirmed: the stop goes out
// once more as the worker ends, and once the window has gone the user is
// told which stops did not reach the controller, with address and port.

class QuitWithAStopNotConfirmed : public StopComesFirstInALanguage {};

TEST_P(QuitWithAStopNotConfirmed, TheNoticeNamesWhatDidNotArrive) {
  panels::CFahrBetrieb* panel = openPanelOnAShortTimeout();
  ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
  QPointer<QPushButton> stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_FALSE(stop.isNull());
  settle();
  fake.setStandingFault({FakeFault::NoAnswer});
  QTest::mouseClick(stop, Qt::LeftButton);
  const QString notConfirmed = comlink::text::StopsNotConfirmedText(
      {comlink::text::StopAxisSubjectText("1"), comlink::text::StopAxisSubjectText("2")});
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(notConfirmed) == 1; }, 30s))
      << shownTexts().join('|').toStdString();
  const QString port = worker().State().m_strPortName;
  const QString address = QString::fromLatin1(worker().State().m_strAddress);
  fake.clearRecords();
  frame->ExecuteCommand(platform::cmd::AppExit);
  ASSERT_TRUE(testsupport::waitFor([&] { return !frame || !frame->isVisible(); }, 30s));
  app.reset();
  // The quit sends each once, after what the worker's own retry may still
  // have tried of them before (and its question who answers there).
  const QList<QByteArray> wire = fake.commands();
  ASSERT_GE(wire.size(), 2);
  EXPECT_EQ(wire.mid(wire.size() - 2), QList<QByteArray>({"1S", "2S"})) << wire.join(' ').toStdString();
  for (const QByteArray& command : wire.mid(0, wire.size() - 2))
    EXPECT_TRUE(command == "1S" || command == "2S" || command == "IVR") << wire.join(' ').toStdString();
  // One item for the address and port, naming both axes.
  const QString notice = comlink::text::StopsLeftAtQuitText({comlink::text::StopLeftAtQuitItemText(
      comlink::text::StopAxisSubjectText("1") + ", " + comlink::text::StopAxisSubjectText("2"), address, port)});
  EXPECT_EQ(shown(notice), 1) << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, QuitWithAStopNotConfirmed, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// The program is closed while the stops of eight axes go unanswered: each
// waits up to a second for its answer, and the quit's time has room for
// about seven. The window goes within the quit's bound, and the notice says
// that the quit's time ran out before those stops were through, naming
// every one at its address and port.

class QuitOutOfTime : public StopComesFirstInALanguage {};

TEST_P(QuitOutOfTime, TheNoticeSaysSoAndNamesEveryStop) {
  constexpr int kAxes = 8;
  startFamily(kQtv, GetParam());
  if (HasFatalFailure()) return;
  fake.withDevice([](FakeDevice& d) {
    d.axes = kAxes;
    for (int axis = 1; axis <= kAxes; ++axis) d.parameters[QByteArray::number(axis) + "P3"] = "500";
  });
  ASSERT_TRUE(worker().SetTimeoutMs(kLinkTimeoutMs));
  panels::CFahrBetrieb* panel = apptest::openOperationPanel(*frame, kAxes);
  ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
  QPointer<QPushButton> stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_FALSE(stop.isNull());
  settle();
  fake.setStandingFault({FakeFault::NoAnswer});
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("1S"); }, 30s))
      << fake.commands().join(' ').toStdString();
  const QString port = worker().State().m_strPortName;
  const QString address = QString::fromLatin1(worker().State().m_strAddress);
  QElapsedTimer clock;
  clock.start();
  frame->ExecuteCommand(platform::cmd::AppExit);
  ASSERT_TRUE(testsupport::waitFor([&] { return !frame || !frame->isVisible(); }, 30s));
  app.reset();
  // The bound of eight seconds, and what a loaded machine adds.
  EXPECT_LT(clock.elapsed(), 8000 + kSlackMs);

  const QString outOfTime = platform::LoadResString(comlink::text::kStopsLeftAtQuitOutOfTime);
  const QString opening = outOfTime.left(outOfTime.indexOf(QStringLiteral("%1")));
  EXPECT_TRUE(opening.startsWith(GetParam() == platform::LANG_GERMAN
                                     ? QStringLiteral("Kalvorin musste beendet werden, bevor diese Stopps")
                                     : QStringLiteral("Kalvorin had to close before these stops were through")))
      << opening.toStdString();
  const QStringList texts = shownTexts();
  const auto notice = std::find_if(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(opening); });
  ASSERT_NE(notice, texts.end()) << texts.join('|').toStdString();
  // One item: the axes, then where they are.
  const QString where = comlink::text::StopLeftAtQuitItemText(QString(), address, port);
  const QString items = notice->mid(opening.size(), notice->indexOf(QStringLiteral(".\n")) - opening.size());
  EXPECT_TRUE(items.endsWith(where)) << items.toStdString();
  QStringList axes = items.left(items.size() - where.size()).split(QStringLiteral(", "));
  std::sort(axes.begin(), axes.end());
  QStringList expected;
  for (int axis = 1; axis <= kAxes; ++axis) expected << comlink::text::StopAxisSubjectText(QString::number(axis));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(axes, expected) << items.toStdString();
  EXPECT_EQ(*notice, comlink::text::StopsLeftAtQuitText(
                         {comlink::text::StopLeftAtQuitItemText(items.left(items.size() - where.size()), address, port)},
                         true));
  // The ordinary notice is not shown beside it.
  const QString ordinary = platform::LoadResString(comlink::text::kStopsLeftAtQuit);
  EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
    return t.startsWith(ordinary.left(ordinary.indexOf(QStringLiteral("%1"))));
  }));
}

INSTANTIATE_TEST_SUITE_P(Languages, QuitOutOfTime, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// A Direct-mode line typed while the panel's stops are not confirmed is
// refused at once and never sent later: the user is told once in a box and
// each time in the log. Once the controller answers again the stops go out
// again within about a second, the line after them; no old stop follows it.

class CommandHeldForAStop : public StopComesFirstInALanguage {
 protected:
  panels::CDirektBetrieb* openDirectMode() { return apptest::openDirectMode(*frame); }
  bool typeLine(panels::CDirektBetrieb& direct, const QString& line) { return apptest::typeDirectLine(direct, line); }
  QStringList bothAxes() const {
    return {comlink::text::StopAxisSubjectText("1"), comlink::text::StopAxisSubjectText("2")};
  }
  // How often a box named both axes' stops with this text, in the order
  // the stop gave them.
  int shownForBothAxes(const std::function<QString(const QStringList&)>& text) const {
    return shown(text(bothAxes()));
  }
  int heldShown() {
    const QString address = QString::fromLatin1(worker().State().m_strAddress);
    const QString link = worker().State().m_strPortName;
    return shownForBothAxes(
        [&](const QStringList& axes) { return comlink::text::StopsHoldCommandsText(axes, address, link); });
  }
};

TEST_P(CommandHeldForAStop, IsNotSentUntilTheStopsAreConfirmedAndNeverFollowedByThem) {
  panels::CFahrBetrieb* panel = openPanelOnAShortTimeout();
  ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
  QPointer<QPushButton> stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_FALSE(stop.isNull());
  settle();
  // Asked whether commands go to the silent controller anyway, the user
  // says no: the stops first.
  dialogs.answerQuestionsWith(platform::IDNO);
  fake.setStandingFault({FakeFault::NoAnswer});
  QTest::mouseClick(stop, Qt::LeftButton);
  const QString notConfirmed = comlink::text::StopsNotConfirmedText(bothAxes());
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(notConfirmed) == 1; }, 30s))
      << shownTexts().join('|').toStdString();

  panels::CDirektBetrieb* direct = openDirectMode();
  ASSERT_NE(direct, nullptr);
  QPointer<panels::CDirektBetrieb> directAlive(direct);
  auto* log = direct->findChild<QTextEdit*>(QStringLiteral("1027"));
  ASSERT_NE(log, nullptr);
  const QString heldNote = platform::LoadResString(panels::IDS_COMMAND_HELD_FOR_STOP);
  // Twice, as a user who tries again: told once in a box, each time in the log.
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(typeLine(*direct, QStringLiteral("1A5000"))) << shownTexts().join('|').toStdString();
    EXPECT_EQ(log->toPlainText(), (QStringLiteral("1A5000\n") + heldNote + QStringLiteral("\n")).repeated(press));
    EXPECT_TRUE(testsupport::waitFor([&] { return heldShown() >= 1; }, 10s)) << shownTexts().join('|').toStdString();
    EXPECT_EQ(heldShown(), 1) << shownTexts().join('|').toStdString();
    EXPECT_FALSE(fake.commands().contains("1A5000")) << fake.commands().join(' ').toStdString();
    EXPECT_TRUE(worker().HasUnconfirmedStops());
  }
  // Held lines never go later by themselves.
  settle();
  EXPECT_FALSE(fake.commands().contains("1A5000")) << fake.commands().join(' ').toStdString();

  // The controller answers again: the retry has the stops confirmed
  // within about a second, and the line entered once more goes.
  const qsizetype atAnswer = fake.commands().size();
  fake.setStandingFault({});
  ASSERT_FALSE(directAlive.isNull());
  EXPECT_TRUE(testsupport::waitFor([&] { return shownForBothAxes(comlink::text::StopsConfirmedText) == 1; }, 20s)) << shownTexts().join('|').toStdString();
  ASSERT_TRUE(typeLine(*direct, QStringLiteral("1A5000")));
  EXPECT_TRUE(log->toPlainText().endsWith(QStringLiteral("<ACK> 1A5000\n"))) << log->toPlainText().toStdString();
  // A later line, answered: whatever the worker still had to send has gone.
  settle();
  ASSERT_TRUE(typeLine(*direct, QStringLiteral("2A100")));
  EXPECT_TRUE(log->toPlainText().endsWith(QStringLiteral("<ACK> 2A100\n"))) << log->toPlainText().toStdString();

  const QList<QByteArray> wire = fake.commands().mid(atAnswer);
  const qsizetype move = wire.indexOf("1A5000");
  ASSERT_GE(move, 0) << wire.join(' ').toStdString();
  EXPECT_EQ(fake.commands().count("1A5000"), 1);
  EXPECT_TRUE(wire.mid(0, move).contains("1S")) << wire.join(' ').toStdString();
  EXPECT_TRUE(wire.mid(0, move).contains("2S")) << wire.join(' ').toStdString();
  EXPECT_FALSE(wire.mid(move).contains("1S")) << wire.join(' ').toStdString();
  EXPECT_FALSE(wire.mid(move).contains("2S")) << wire.join(' ').toStdString();
  EXPECT_FALSE(worker().HasUnconfirmedStops());
  EXPECT_EQ(heldShown(), 1) << shownTexts().join('|').toStdString();
  EXPECT_EQ(shown(notConfirmed), 1) << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, CommandHeldForAStop, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// Transmission > Receive > Parameters while the panel's stops are not
// confirmed: the receive's first command is held for the stops and never
// sent. Nothing failed on the link, so "Interface TIMEOUT!" is not what the
// user is told about it.

class JobHeldForAStop : public StopComesFirstInALanguage {};

TEST_P(JobHeldForAStop, AParameterReceiveHeldForTheStopsIsNotATimeOut) {
  panels::CFahrBetrieb* panel = openPanelOnAShortTimeout();
  ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
  QPointer<QPushButton> stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_FALSE(stop.isNull());
  settle();
  fake.setStandingFault({FakeFault::NoAnswer});
  QTest::mouseClick(stop, Qt::LeftButton);
  const QString notConfirmed = comlink::text::StopsNotConfirmedText(
      {comlink::text::StopAxisSubjectText("1"), comlink::text::StopAxisSubjectText("2")});
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(notConfirmed) == 1; }, 30s))
      << shownTexts().join('|').toStdString();
  settle();

  const qsizetype wireAtCommand = fake.commands().size();
  const qsizetype shownAtCommand = dialogs.messages().size();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_RECEIVE_PARAMETER));
  // Its job was posted; its reply has been handled once the line is free.
  EXPECT_TRUE(worker().TransferRuns());
  ASSERT_TRUE(testsupport::waitFor([&] { return !worker().TransferRuns(); }, 30s));
  settle();
  EXPECT_TRUE(worker().HasUnconfirmedStops());
  EXPECT_FALSE(fake.commands().mid(wireAtCommand).contains("S")) << fake.commands().join(' ').toStdString();
  const QStringList since = shownTexts().mid(shownAtCommand);
  EXPECT_FALSE(since.contains(platform::LoadResString(comlink::text::kInterfaceTimeout)))
      << since.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, JobHeldForAStop, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// The operation panel opened again while the jog's stop is not confirmed:
// its axes cannot be read (the query is held back), yet what the user
// clicks there is not ignored: Axis 1's M0P+ sends nothing, and the status
// bar says why, in the user's language.

class PanelDuringAHold : public StopComesFirstInALanguage {};

TEST_P(PanelDuringAHold, AMoveClickedThereIsToldNotIgnored) {
  jogIntoAnUnconfirmedStop(openPanelOnAShortTimeout());
  if (HasFatalFailure()) return;
  if (panels::CFahrBetrieb* old = apptest::openPanel<panels::CFahrBetrieb>(*frame)) {
    if (QWidget* window = old->GetParentFrame()) window->close();
  }
  ASSERT_TRUE(testsupport::waitFor([&] { return apptest::openPanel<panels::CFahrBetrieb>(*frame) == nullptr; }, 10s));
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_OPERATION));
  QPointer<QPushButton> m0p;
  ASSERT_TRUE(testsupport::waitFor([&] {
    panels::CFahrBetrieb* panel = apptest::openPanel<panels::CFahrBetrieb>(*frame);
    m0p = panel ? panel->findChild<QPushButton*>(QStringLiteral("1040")) : nullptr;
    // The axis query has been answered, held back: the counters wait to ask again.
    return !m0p.isNull() && panel->TimerSet(panels::ID_TIMER_OP_COUNTERS) && m0p->isEnabled();
  }, 30s)) << fake.commands().join(' ').toStdString();
  ASSERT_TRUE(worker().HasUnconfirmedStops());
  const qsizetype before = fake.commands().size();
  QTest::mouseClick(m0p, Qt::LeftButton);
  const QString held = platform::LoadResString(panels::IDS_COMMAND_HELD_FOR_STOP);
  EXPECT_TRUE(held.contains(GetParam() == platform::LANG_GERMAN ? QStringLiteral("nicht bestätigt")
                                                                 : QStringLiteral("not confirmed")));
  EXPECT_TRUE(testsupport::waitFor(
      [&] { return frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_MESSAGE) == held; }, 10s))
      << frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_MESSAGE).toStdString();
  settle();
  for (const QByteArray& command : fake.commands().mid(before))
    EXPECT_FALSE(command.contains("0+")) << fake.commands().mid(before).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelDuringAHold, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// Transmission > Receive > Parameters while the jog's stop is not
// confirmed: nothing of the receive goes out, no box beyond the hold's
// one, and the status bar says that the parameters were not received and
// why, in the user's language, also once the mouse has moved on.

class ReceiveDuringAHold : public StopComesFirstInALanguage {};

TEST_P(ReceiveDuringAHold, IsToldBesideTheHoldsOneBox) {
  jogIntoAnUnconfirmedStop(openPanelOnAShortTimeout());
  if (HasFatalFailure()) return;
  const QString address = QString::fromLatin1(worker().State().m_strAddress);
  const QString holdBox = comlink::text::StopsHoldCommandsText({comlink::text::StopAxisSubjectText("1")}, address,
                                                               worker().State().m_strPortName);
  const qsizetype before = fake.commands().size();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_RECEIVE_PARAMETER));
  const QString notReceived = platform::LoadResString(shell::IDS_HELD_PARAMETERS_NOT_RECEIVED);
  EXPECT_TRUE(notReceived.contains(GetParam() == platform::LANG_GERMAN ? QStringLiteral("nicht empfangen")
                                                                        : QStringLiteral("not received")));
  const auto said = [&] { return frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_MESSAGE); };
  ASSERT_TRUE(testsupport::waitFor([&] { return said() == notReceived; }, 10s)) << said().toStdString();
  settle();
  // The mouse moves on: the word stays while the stop is not confirmed.
  QStatusTipEvent idle{QString()};
  QApplication::sendEvent(frame, &idle);
  EXPECT_EQ(said(), notReceived);
  EXPECT_LE(shown(holdBox), 1) << shownTexts().join('|').toStdString();
  // Only the retry's stop, and the question who answers there.
  for (const QByteArray& command : fake.commands().mid(before))
    EXPECT_TRUE(command.trimmed() == "1S" || command == "IVR") << fake.commands().mid(before).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReceiveDuringAHold, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// "! STOP !" pressed twice quickly; the controller answers the first "2S"
// late, after the link has given up its wait, and never answers "1S". That
// late answer, or the answers to the other stops, never confirm Axis 1's
// stop: no box says so, until Axis 1's stop is sent again a few times or
// given up as one the controller ignores.

class StopPressedTwice : public StopComesFirstInALanguage {};

TEST_P(StopPressedTwice, ALateAnswerToAnotherStopNeverConfirmsAxis1) {
  panels::CFahrBetrieb* panel = openPanelOnAShortTimeout();
  ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
  QPointer<QPushButton> stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_FALSE(stop.isNull());
  settle();
  fake.addCommand(QStringLiteral("1S"), [](const QRegularExpressionMatch&, FakeDevice&)
                                            -> std::optional<testsupport::FakeAnswer> { return std::nullopt; });
  fake.faultOnCommand("2S", FakeFault{FakeFault::Late, 1600});
  const qsizetype atClick = fake.commands().size();
  QTest::mouseClick(stop, Qt::LeftButton);
  if (!stop.isNull()) QTest::mouseClick(stop, Qt::LeftButton);

  const QString axis1 = comlink::text::StopAxisSubjectText("1");
  const QString axis2 = comlink::text::StopAxisSubjectText("2");
  // Given up in its third try that showed the controller there.
  const QString ignored = comlink::text::StopsGivenUpText({axis1}, QString::fromLatin1(worker().State().m_strAddress),
                                                          worker().State().m_strPortName, 3);
  ASSERT_TRUE(testsupport::waitFor([&] {
    return fake.commands().mid(atClick).count("1S") >= 3 || shown(ignored) == 1;
  }, 60s)) << fake.commands().mid(atClick).join(' ').toStdString() << " | " << shownTexts().join('|').toStdString();
  settle();
  const QStringList claimsAxis1 = {comlink::text::StopsConfirmedText({axis1}),
                                   comlink::text::StopsConfirmedText({axis1, axis2}),
                                   comlink::text::StopsConfirmedText({axis2, axis1})};
  for (const QString& claim : claimsAxis1)
    EXPECT_EQ(shown(claim), 0) << "wire: " << fake.commands().mid(atClick).join(' ').toStdString()
                               << " | shown: " << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, StopPressedTwice, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// "! STOP !" pressed before the Operation panel knows its axes stops every
// axis it can show, eight, at a controller of two axes that ignores the
// stops of the others. It answers everything else, so it shows at each try
// that it is there: the six stops are given up and told in one text, not
// one box per axis, and the panel polls again.

class EightAxisStopToATwoAxisController : public StopComesFirstInALanguage {};

TEST_P(EightAxisStopToATwoAxisController, TheSixItIgnoresAreGivenUpInOneText) {
  startFamily(kQtv, GetParam());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(worker().SetTimeoutMs(1000));
  fake.addCommand(QStringLiteral("[3-8]S"), [](const QRegularExpressionMatch&, FakeDevice&)
                                                 -> std::optional<testsupport::FakeAnswer> { return std::nullopt; });
  // The axis count comes slowly: the panel is open and does not know its
  // axes yet when the user presses STOP.
  fake.faultOnCommand("IAR", FakeFault{FakeFault::Late, 700});
  frame->ExecuteCommand(shell::ID_OPERATION);
  panels::CFahrBetrieb* panel = nullptr;
  ASSERT_TRUE(testsupport::waitFor([&] {
    panel = apptest::openPanel<panels::CFahrBetrieb>(*frame);
    return panel && fake.commands().contains("IAR");
  }, 30s));
  ASSERT_EQ(panel->m_nAxes, 0);
  QPushButton* stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_NE(stop, nullptr);
  const qsizetype atClick = fake.commands().size();
  QTest::mouseClick(stop, Qt::LeftButton);
  // The round has gone out at the time-out the slow axis count needs; the
  // tries after it, each waiting out the six silent axes, go at the
  // shortest one.
  ASSERT_TRUE(worker().SetTimeoutMs(300));

  QStringList ignored;
  for (int axis = 3; axis <= 8; ++axis) ignored << comlink::text::StopAxisSubjectText(QString::number(axis));
  const QString address = QString::fromLatin1(worker().State().m_strAddress);
  const QString port = worker().State().m_strPortName;
  const QString givenUp = comlink::text::StopsGivenUpText(ignored, address, port, 3);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(givenUp) == 1; }, 90s))
      << fake.commands().mid(atClick).join(' ').toStdString() << " | " << shownTexts().join('|').toStdString();
  EXPECT_TRUE(fake.commands().mid(atClick).contains("8S"));
  for (const QString& axis : ignored)
    EXPECT_EQ(shown(comlink::text::StopsGivenUpText({axis}, address, port, 3)), 0) << axis.toStdString();
  EXPECT_FALSE(worker().HasUnconfirmedStops());
  // The panel (open again, where the stop's reply closed it) polls again.
  panels::CFahrBetrieb* again = apptest::openOperationPanel(*frame, 2);
  ASSERT_NE(again, nullptr) << shownTexts().join('|').toStdString();
  const qsizetype before = fake.commands().size();
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().mid(before).contains("2P20R"); }, 10s))
      << fake.commands().mid(before).join(' ').toStdString();
  settle();
  EXPECT_EQ(shown(givenUp), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, EightAxisStopToATwoAxisController, kBothLanguages, LanguageName);

// ---------------------------------------------------------------------------
// Transmission > Receive > Parameters with the Operation panel open; the
// controller is slow to tell its axis count, and the panel's "! STOP !" is
// pressed while that answer is awaited: the stop comes between the
// receive's first job and its reads, so it went into neither. None of the
// reads goes out after it, the user reads once why the receive ended, no
// parameters are opened as received, and the panel polls on.

struct ChainRow {
  const char* name;
  Family family;
  int language;
};
void PrintTo(const ChainRow& row, std::ostream* os) { *os << row.name; }

class StopBetweenTheJobsOfAReceive : public StopComesFirstTest, public testing::WithParamInterface<ChainRow> {};

TEST_P(StopBetweenTheJobsOfAReceive, NothingOfItFollowsTheStop) {
  const ChainRow& row = GetParam();
  startFamily(row.family, row.language);
  if (HasFatalFailure()) return;
  panels::CFahrBetrieb* panel = apptest::openOperationPanel(*frame, 2);
  ASSERT_NE(panel, nullptr) << fake.commands().join(' ').toStdString();
  QPointer<QPushButton> stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_FALSE(stop.isNull());
  settle();
  fake.faultOnCommand("S", FakeFault{FakeFault::Late, 400});
  const qsizetype atCommand = fake.commands().size();
  const qsizetype shownAtCommand = dialogs.messages().size();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_RECEIVE_PARAMETER));
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().mid(atCommand).contains("S"); }, 10s))
      << fake.commands().mid(atCommand).join(' ').toStdString();
  ASSERT_FALSE(stop.isNull());
  QTest::mouseClick(stop, Qt::LeftButton);

  const QString endedForStop = platform::LoadResString(comlink::text::kJobEndedForStop);
  EXPECT_TRUE(endedForStop.contains(row.language == platform::LANG_GERMAN ? QStringLiteral("Stoppbefehl")
                                                                          : QStringLiteral("stop command")));
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(endedForStop) == 1 && !worker().TransferRuns(); }, 10s))
      << fake.commands().mid(atCommand).join(' ').toStdString() << " | " << shownTexts().join('|').toStdString();
  const QList<QByteArray> wire = fake.commands().mid(atCommand);
  const qsizetype stopAt = wire.indexOf("1S");
  ASSERT_GE(stopAt, 0) << wire.join(' ').toStdString();
  EXPECT_TRUE(wire.mid(stopAt).contains("2S")) << wire.join(' ').toStdString();
  EXPECT_FALSE(wire.contains("1P1R")) << wire.join(' ').toStdString();
  EXPECT_FALSE(wire.contains("1P2R")) << wire.join(' ').toStdString();
  // The panel polls on once the line is free; nothing of the receive came.
  const qsizetype atFree = fake.commands().size();
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().mid(atFree).contains("2P20R"); }, 10s))
      << fake.commands().mid(atCommand).join(' ').toStdString();
  settle();
  EXPECT_FALSE(fake.commands().mid(atCommand).contains("1P1R")) << fake.commands().mid(atCommand).join(' ').toStdString();
  const QStringList since = shownTexts().mid(shownAtCommand);
  EXPECT_EQ(since.count(endedForStop), 1) << since.join('|').toStdString();
  EXPECT_FALSE(since.contains(platform::LoadResString(transfer::IDS_ALL_PARAMETERS_RECEIVED)))
      << since.join('|').toStdString();
  EXPECT_FALSE(since.contains(platform::LoadResString(comlink::text::kInterfaceTimeout))) << since.join('|').toStdString();
  EXPECT_TRUE(apptest::openPanel<panels::CFahrBetrieb>(*frame) != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rows, StopBetweenTheJobsOfAReceive,
                         testing::Values(ChainRow{"QtvEnglish", kQtv, platform::LANG_ENGLISH},
                                         ChainRow{"QtvGerman", kQtv, platform::LANG_GERMAN},
                                         ChainRow{"ZrbGerman", kZrb, platform::LANG_GERMAN}),
                         [](const testing::TestParamInfo<ChainRow>& info) { return std::string(info.param.name); });

}  // namespace
