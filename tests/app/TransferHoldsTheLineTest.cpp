// One thing at a time on the line, as a user meets it: while a program send
// of any family runs against a controller slow enough to act inside it,
// every command that would reach the controller or change the line is
// refused at once with "A transfer is still running...", the controller
// sees nothing but the send (its strict program write records any frame that
// lands in it), the program arrives whole, and nothing of the refused
// command goes out afterwards. The real main frame, menus, panels and
// worker, the fake controller on a pseudo-terminal.

#include "ProgramSendFixture.h"
#include "UserPanels.h"

#include "documents/ParameterView.h"
#include "link/DlgServer.h"
#include "link/LinkTexts.h"
#include "panels/DirektBetrieb.h"
#include "panels/FahrBetrieb.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/ShellIds.h"
#include "transfer/ProgramTexts.h"
#include "transfer/TransferTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using namespace std::chrono_literals;
using testsupport::FakeDevice;
using testsupport::FakeFamily;

// How long the controller takes for each answer: a send of a few blocks
// lasts long enough to act inside it.
constexpr int kAnswerDelayMs = 150;

using apptest::Family;
using apptest::kQtv;
using apptest::kWxp;
using apptest::kZrb;

class HoldTest;

// A command the user gives during the send.
struct Command {
  const char* name;
  std::function<void(HoldTest&)> prepare;  // before the send (a panel opened)
  std::function<void(HoldTest&)> give;
  QList<QByteArray> wouldSend;              // what it would put on the wire
  std::function<void(HoldTest&)> unchanged;  // what it would have changed
};

struct Case {
  Family family;
  Command command;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.family.name << c.command.name; }

class HoldTest : public apptest::ProgramSendFixture, public testing::WithParamInterface<Case> {
 public:
  // The command as the menu gives it.
  void menu(int command) { frame->ExecuteCommand(command); }
  bool relayWindowOpened = false;

 protected:
  void startFamily(const Family& family) {
    testsupport::installPanelCommands(fake);
    testsupport::installStatusPanelCommands(fake);
    start(family.controllerType, family.fake);
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    fake.setAnswerDelay(kAnswerDelayMs);
    // The user works in the main window: it has the keyboard.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    dialogs.clear();
  }

  void sendProgramFile(const Family& family) { ProgramSendFixture::sendProgramFile(family, kLines); }
  QString refusal() const { return platform::LoadResString(comlink::text::kTransferRunning); }
  QByteArray stored(const QByteArray& name) {
    QByteArray program;
    fake.withDevice([&](FakeDevice& d) { program = d.programs.value(name); });
    return program;
  }
  QList<QByteArray> violations() {
    QList<QByteArray> found;
    fake.withDevice([&](FakeDevice& d) { found = d.writeViolations; });
    return found;
  }
  // The program the file holds, as the family's controller stores it.
  QByteArray expectedStore(const Family& family) const {
    QByteArray text;
    for (int k = 1; k <= kLines; ++k) {
      const QByteArray line = programLine(family, k);
      if (family.fake == FakeFamily::Wxp) text += line + "\r\n";
      else if (family.fake == FakeFamily::Qtv) text += line + '\r';
      else text += line.leftJustified(32, ' ');
    }
    return text;
  }
  template <class View>
  View* activeView() const {
    platform::MdiChildFrame* child = frame->MDIGetActive();
    return child ? qobject_cast<View*>(child->GetActiveView()) : nullptr;
  }

  static constexpr int kLines = 120;
};

// Keys into whatever has the focus, as the keyboard delivers them.
void type(const QString& keys) {
  for (const QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

// The commands, each where its family has it.
Command directModeLine() {
  return {"DirectModeLine",
          [](HoldTest& t) { t.menu(shell::ID_DIRECT_MODE); },
          [](HoldTest&) {
            // The user clicks into the panel's command line and types.
            auto* panel = qobject_cast<panels::CDirektBetrieb*>(
                CTavriloCommApp::instance()->GetMainWnd()->MDIGetActive()->GetActiveView());
            ASSERT_NE(panel, nullptr);
            QWidget* mainWindow = CTavriloCommApp::instance()->GetMainWnd();
            mainWindow->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
            panel->CommandLine()->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::focusWidget() == panel->CommandLine(); }));
            type(QStringLiteral("IVR"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
          },
          {"IVR"},
          [](HoldTest&) {
            // The line stays with the user, not waiting for an answer.
            auto* panel = qobject_cast<panels::CDirektBetrieb*>(
                CTavriloCommApp::instance()->GetMainWnd()->MDIGetActive()->GetActiveView());
            ASSERT_NE(panel, nullptr);
            EXPECT_FALSE(panel->AwaitingReply());
          }};
}

Command menuCommand(const char* name, int id, QList<QByteArray> wouldSend) {
  return {name, {}, [id](HoldTest& t) { t.menu(id); }, std::move(wouldSend), {}};
}

Command controllerType(int otherType, int otherCommand) {
  return {"ControllerType", {}, [otherCommand](HoldTest& t) { t.menu(otherCommand); }, {},
          [otherType](HoldTest&) {
            const CTavriloCommApp* app = CTavriloCommApp::instance();
            EXPECT_NE(app->m_nControllerType, otherType);
            EXPECT_NE(app->m_pComThread->State().m_nControllerType, otherType);
            EXPECT_NE(platform::readInt(platform::settings::StrgType), otherType);
          }};
}

Command addressBar() {
  return {"AddressBar", {}, [](HoldTest& t) { t.menu(shell::ID_ADDRESS_FIRST + 1); }, {},
          [](HoldTest&) {
            EXPECT_EQ(CTavriloCommApp::instance()->m_pComThread->State().m_strAddress, QByteArray());
            EXPECT_EQ(platform::readString(platform::settings::StrgAddr), QString());
          }};
}

Command interfaceSettings() {
  return {"InterfaceSettings", {}, [](HoldTest& t) { t.menu(shell::ID_INTERFACE_SETTINGS); }, {},
          [](HoldTest&) {
            const comlink::LinkState link = CTavriloCommApp::instance()->m_pComThread->State();
            EXPECT_EQ(link.m_nLinkKind, comlink::LINK_SERIAL);
            EXPECT_TRUE(link.m_bOpen);
          }};
}

// Controller > Comm Server: no relay window opens over the refusal, and the
// relay mode stays off (a window opened by mistake is closed at once).
Command relayWindow() {
  return {"CommServer", {},
          [](HoldTest& t) {
            transfertest::driveModal<comlink::CDlgServer>([&t](comlink::CDlgServer& window) {
              ADD_FAILURE() << "the relay window opened during the transfer";
              t.relayWindowOpened = true;
              window.reject();
              return true;
            });
            t.menu(shell::ID_RELAY_SERVER);
          },
          {},
          [](HoldTest& t) {
            EXPECT_FALSE(t.relayWindowOpened);
            EXPECT_FALSE(CTavriloCommApp::instance()->m_pComThread->State().m_bRelayServer);
          }};
}

std::vector<Case> cases() {
  std::vector<Case> rows;
  const auto add = [&rows](std::initializer_list<Family> families, const Command& command) {
    for (const Family& family : families) rows.push_back({family, command});
  };
  add({kQtv, kZrb, kWxp}, directModeLine());
  add({kQtv, kZrb, kWxp}, menuCommand("Reset", shell::ID_CONTROLLER_RESET, {"CR"}));
  add({kQtv, kZrb}, menuCommand("FirmwareInformation", shell::ID_FIRMWARE_INFO, {"IVR"}));
  add({kQtv, kZrb}, menuCommand("CurrentSettings", shell::ID_CURRENT_SETTINGS, {"S"}));
  add({kWxp}, menuCommand("ResetStatus", shell::ID_RESET_STATUS, {"SEC"}));
  add({kQtv, kZrb, kWxp}, menuCommand("Search", shell::ID_SEARCH_CONTROLLER, {"IVR", "IV0"}));
  add({kQtv, kZrb}, menuCommand("Operation", shell::ID_OPERATION, {"IAR"}));
  add({kQtv, kZrb}, menuCommand("StatusMonitor", shell::ID_STATUS_MONITOR, {"IAR"}));
  add({kQtv, kZrb}, menuCommand("IoMonitor", shell::ID_IO_MONITOR, {"IAR"}));
  add({kQtv, kWxp}, menuCommand("Password", shell::ID_PASSWORD, {"PWR"}));
  add({kQtv, kZrb, kWxp}, menuCommand("ReceiveParameters", shell::ID_RECEIVE_PARAMETER, {"1P1R", "IA1"}));
  add({kQtv, kWxp}, controllerType(shell::CONTROLLER_ZRB_YKD, shell::ID_CONTROLLER_ZRB_YKD));
  add({kZrb}, controllerType(shell::CONTROLLER_QTV, shell::ID_CONTROLLER_QTV));
  add({kQtv, kZrb, kWxp}, addressBar());
  add({kQtv, kZrb, kWxp}, interfaceSettings());
  add({kQtv, kZrb, kWxp}, relayWindow());
  return rows;
}

class TransferHoldsTheLine : public HoldTest {};

TEST_P(TransferHoldsTheLine, ACommandDuringASendIsRefusedAndTheProgramArrivesWhole) {
  const Case& c = GetParam();
  startFamily(c.family);
  if (HasFatalFailure()) return;
  if (c.command.prepare) c.command.prepare(*this);
  settle();
  fake.clearRecords();
  const int windows = static_cast<int>(frame->MdiChildren().size());

  sendProgramFile(c.family);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return insideTheWrite(c.family); }, 30s));
  ASSERT_TRUE(worker().TransferRuns());
  const qsizetype framesBefore = fake.commands().size();
  c.command.give(*this);
  // Refused at once, in words.
  EXPECT_TRUE(testsupport::waitFor([&] { return shown(refusal()) == 1; }, 5s))
      << dialogs.lastMessage().toStdString();

  const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(sent) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
  settle();
  EXPECT_TRUE(violations().isEmpty()) << violations().join(' ').toStdString();
  EXPECT_EQ(stored("HOLD"), expectedStore(c.family));
  // Nothing of the refused command, then or later; no window it would open.
  const QList<QByteArray> commands = fake.commands();
  for (const QByteArray& never : c.command.wouldSend) {
    EXPECT_FALSE(commands.mid(framesBefore).contains(never)) << never.toStdString();
  }
  EXPECT_EQ(frame->MdiChildren().size(), windows);
  EXPECT_EQ(shown(refusal()), 1);
  if (c.command.unchanged) c.command.unchanged(*this);
}

INSTANTIATE_TEST_SUITE_P(Commands, TransferHoldsTheLine, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.family.name) + info.param.command.name;
                         });

// Options > Controller Type during a parameter receive: refused, and the
// values received open as the family they came from, all of them.
TEST_F(HoldTest, TheFamilyStaysWhileParametersAreReceivedAndTheyOpenAsItsOwn) {
  startFamily(kQtv);
  if (HasFatalFailure()) return;
  // 98 reads: a quicker controller, still one to act beside.
  fake.setAnswerDelay(20);
  fake.withDevice([](FakeDevice& d) {
    d.axes = 2;
    d.parameters["1P1"] = "4711";
    d.parameters["2P49"] = "815";
  });
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_RECEIVE_PARAMETER));
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("1P2R"); }, 30s));
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_CONTROLLER_WXP));
  EXPECT_EQ(shown(refusal()), 1);
  EXPECT_EQ(app->m_nControllerType, shell::CONTROLLER_QTV);
  const QString received = platform::LoadResString(transfer::IDS_ALL_PARAMETERS_RECEIVED);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(received) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
  auto* view = activeView<documents::CParameterView>();
  ASSERT_NE(view, nullptr);
  const QStringList values = view->ColumnTexts(1);
  ASSERT_GE(values.size(), 98);
  EXPECT_EQ(values.first(), "4711");
  EXPECT_EQ(values.at(97), "815");
  EXPECT_EQ(app->m_nControllerType, shell::CONTROLLER_QTV);
  EXPECT_EQ(worker().State().m_nControllerType, shell::CONTROLLER_QTV);
}

// A speed the user sets on an operation panel opened before the send: the
// line refuses it, and the slider goes back to the speed the controller
// holds, so the panel never shows a speed the controller was not given.
TEST_F(HoldTest, ASpeedSetDuringASendGoesBackToTheSpeedTheControllerHolds) {
  startFamily(kQtv);
  if (HasFatalFailure()) return;
  fake.withDevice([](FakeDevice& d) {
    d.axes = 2;
    d.parameters["2P3"] = "500";
    d.parameters["2P14"] = "12345";
  });
  menu(shell::ID_OPERATION);
  QSlider* slider = nullptr;
  ASSERT_TRUE(testsupport::waitFor([&] {
    auto* panel = activeView<panels::CFahrBetrieb>();
    slider = panel ? panel->findChild<QSlider*>(QStringLiteral("1042")) : nullptr;
    return slider && slider->value() == 123;
  }, 30s));
  settle();
  fake.clearRecords();

  sendProgramFile(kQtv);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return insideTheWrite(kQtv); }, 30s));
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  slider->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(testsupport::waitFor([&] { return slider->hasFocus(); }));
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_TRUE(testsupport::waitFor([&] { return shown(refusal()) == 1; }, 5s)) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(slider->value(), 123);
  EXPECT_EQ(slider->toolTip(), QStringLiteral("12345 Hz"));

  const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(sent) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
  settle();
  EXPECT_TRUE(violations().isEmpty()) << violations().join(' ').toStdString();
  EXPECT_EQ(stored("HOLD"), expectedStore(kQtv));
  for (const QByteArray& command : fake.commands()) EXPECT_FALSE(command.startsWith("2P14S")) << command.toStdString();
  EXPECT_EQ(shown(refusal()), 1);
}

// STOP on a panel opened before the send (the operation panel; for WXP the
// axis module's jog page, opened from the module tree), pressed while the
// controller takes every frame as program text. A stop comes first: the
// QTV and WXP writes end after the block on the wire, the family's way
// ("IFL"), the stop goes out right after, and the user learns that the
// program on the controller is incomplete; the ZRB/YKD text is one frame
// that cannot be split: the user learns at once that the stop waits for it,
// and the stop goes out right after it. Nothing lands in the program either
// way.
class StopDuringAWrite : public HoldTest {
 protected:
  static bool wxp(const Family& family) { return family.fake == FakeFamily::Wxp; }
  // The panel's "! STOP !" as the user opens the panel.
  QPushButton* openStopButton(const Family& family) {
    if (wxp(family)) {
      fake.withDevice([](FakeDevice& d) {
        d.modules = {"VUH-2"};
        d.moduleAxes = {2};
        d.stageTypes[1] = "00IA";
      });
      panels::CWxpFahrMain* panel = apptest::openAxisModuleFromTree(*frame, worker(), fake, QStringLiteral("[01] VUH-2"));
      return panel ? panel->JogPage()->findChild<QPushButton*>(QStringLiteral("1468")) : nullptr;
    }
    menu(shell::ID_OPERATION);
    QPushButton* stop = nullptr;
    testsupport::waitFor([&] {
      auto* panel = activeView<panels::CFahrBetrieb>();
      stop = panel ? panel->findChild<QPushButton*>(QStringLiteral("1061")) : nullptr;
      return stop != nullptr;
    }, 30s);
    return stop;
  }
  // The stop of each of the panel's two axes.
  static QList<QByteArray> stopsOf(const Family& family) {
    return wxp(family) ? QList<QByteArray>{"1.1S", "1.2S"} : QList<QByteArray>{"1S", "2S"};
  }
  // The family's program started with a two-axis controller, the panel open
  // and settled, nothing recorded yet: the panel's STOP button.
  QPushButton* readyWithStopButton(const Family& family) {
    startFamily(family);
    if (HasFatalFailure()) return nullptr;
    fake.withDevice([](FakeDevice& d) { d.axes = 2; });
    QPushButton* stop = openStopButton(family);
    EXPECT_NE(stop, nullptr) << fake.commands().join(' ').toStdString();
    if (!stop) return nullptr;
    settle();
    dialogs.clear();
    fake.clearRecords();
    return stop;
  }
};

TEST_P(StopDuringAWrite, EndsTheWriteOrWaitsForItsOneFrameOnly) {
  const Family& family = GetParam().family;
  const bool oneFrame = family.fake == FakeFamily::ZrbYkd;
  QPushButton* stop = readyWithStopButton(family);
  if (!stop || HasFatalFailure()) return;
  const QList<QByteArray> stops = stopsOf(family);

  // A controller that takes the ZRB/YKD program frame slowly: about four
  // seconds for it.
  if (oneFrame) fake.setTerminalReadRate(1000);
  sendProgramFile(family);
  if (HasFatalFailure()) return;
  // Inside the text: its first frame is on the wire (a block is through).
  ASSERT_TRUE(testsupport::waitFor([&] {
    if (oneFrame) return fake.received().contains("\x06\x17HOLD");
    const QList<QByteArray> wire = fake.commands();
    // (A QTV block is 256 bytes.)
    return insideTheWrite(family) &&
           (family.fake == FakeFamily::Qtv ||
            std::any_of(wire.begin(), wire.end(), [&](const QByteArray& c) { return c.startsWith(programLine(family, 1)); }));
  }, 30s));
  const qsizetype wireAtClick = fake.commands().size();
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(stop, Qt::LeftButton);

  const QString told = oneFrame ? platform::LoadResString(transfer::IDS_STOP_WAITS_FOR_FRAME)
                                : platform::LoadResString(transfer::IDS_STOP_ENDED_WRITE);
  const QString toldStart = told.left(told.indexOf(QStringLiteral("%1")));
  auto toldAtOnce = [&] {
    return std::any_of(dialogs.messages().begin(), dialogs.messages().end(),
                       [&](const testsupport::AskedMessage& m) { return m.text.startsWith(toldStart); });
  };
  // Told at once; the stop of every axis on the wire within the answer to
  // the block on the wire (the whole frame where it cannot be split), and
  // what a loaded machine adds; a stop held for the write would take the
  // rest of it, tens of seconds.
  std::optional<qint64> toldAfter;
  std::optional<qint64> stoppedAfter;
  ASSERT_TRUE(testsupport::waitFor([&] {
    if (!toldAfter && toldAtOnce()) toldAfter = clock.elapsed();
    if (!stoppedAfter && fake.commands().mid(wireAtClick).contains(stops.last())) stoppedAfter = clock.elapsed();
    return toldAfter && stoppedAfter;
  }, 30s)) << dialogs.lastMessage().toStdString() << " | " << fake.commands().mid(wireAtClick).join(' ').toStdString();
  constexpr int kSlackMs = 3000;
  const int frameMs = oneFrame ? kLines * 32 : 0;  // at 1000 bytes a second
  EXPECT_LT(*toldAfter, kSlackMs);
  EXPECT_LT(*stoppedAfter, kAnswerDelayMs + frameMs + kSlackMs);
  settle();
  EXPECT_TRUE(violations().isEmpty()) << violations().join(' ').toStdString();
  const QList<QByteArray> wire = fake.commands();
  const qsizetype stopAt = wire.indexOf(stops.first());
  ASSERT_GE(stopAt, 1);
  EXPECT_EQ(wire.mid(stopAt, 2), stops);
  EXPECT_EQ(wire.count(stops.first()), 1);
  const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
  if (oneFrame) {
    // Right after the program's one frame; the program is whole.
    EXPECT_TRUE(wire.at(stopAt - 1).startsWith("\x06\x17HOLD")) << wire.at(stopAt - 1).left(12).toStdString();
    EXPECT_EQ(stored("HOLD"), expectedStore(family));
    EXPECT_EQ(shown(sent), 1);
  } else {
    // After the block on the wire at the click and the write's end.
    EXPECT_EQ(wire.at(stopAt - 1), "IFL");
    EXPECT_LE(stopAt - wireAtClick, 2) << "blocks went out after the click";
    EXPECT_NE(stored("HOLD"), expectedStore(family));
    EXPECT_EQ(shown(sent), 0);
    // The user learns which program to send again.
    EXPECT_EQ(shown(told.arg(QStringLiteral("HOLD"))), 1) << dialogs.lastMessage().toStdString();
  }
  EXPECT_EQ(shown(refusal()), 0);
}

INSTANTIATE_TEST_SUITE_P(Families, StopDuringAWrite,
                         testing::Values(Case{kQtv, {"Stop"}}, Case{kZrb, {"Stop"}}, Case{kWxp, {"Stop"}}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.family.name);
                         });

// The user's long ZRB/YKD program (800 lines, some 26 KB) to a controller
// that reads 3000 characters a second (a line under flow control, or a
// controller slow to store), "! STOP !" on the operation panel early in the
// text: the notice names the seconds the rest needs at the pace the line
// really takes, the text arrives whole as one frame, the stop of every axis
// follows it as frames of their own, and the send is reported as done.
class StopInsideALongFrame : public StopDuringAWrite {
 protected:
  static constexpr int kLongLines = 800;
  static constexpr int kReadRate = 3000;
  // 115200 baud, 10 bits a character.
  static constexpr qint64 kNominalBytesPerSecond = 11520;

  void stopInsideTheFrame(int language) {
    QPushButton* stop = readyWithStopButton(kZrb);
    if (!stop || HasFatalFailure()) return;
    platform::StringTable::instance().setLanguage(language);
    fake.setTerminalReadRate(kReadRate);
    ProgramSendFixture::sendProgramFile(kZrb, kLongLines);
    if (HasFatalFailure()) return;
    // A second into the text: far more of it handed to the line than taken.
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.received().contains("\x06\x17HOLD"); }, 30s));
    const qsizetype textAt = fake.received().indexOf("\x06\x17HOLD");
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.received().size() - textAt > kReadRate; }, 30s));
    const comlink::FramePace before = worker().BlockSendPace();
    QTest::mouseClick(stop, Qt::LeftButton);
    const comlink::FramePace after = worker().BlockSendPace();

    const QString told = platform::LoadResString(transfer::IDS_STOP_WAITS_FOR_FRAME);
    const QString toldStart = told.left(told.indexOf(QStringLiteral("%1")));
    std::optional<QString> notice;
    ASSERT_TRUE(testsupport::waitFor([&] {
      for (const testsupport::AskedMessage& m : dialogs.messages())
        if (m.text.startsWith(toldStart)) notice = m.text;
      return notice.has_value();
    }, 10s));
    // The seconds the rest of the text needs at the pace the program
    // measured when the stop was pressed (the pace and what the line took
    // read just before and after the click); the line's nominal rate where
    // no pace was measured yet. That pace is the reader's, never above the
    // line's nominal rate.
    const qint64 said = notice->mid(toldStart.size()).section(QLatin1Char(' '), 0, 0).toLongLong();
    const auto secondsLeft = [](const comlink::FramePace& pace, qint64 bytesPerSecond) {
      const qint64 left = std::max<qint64>(0, kLongLines * 32 - pace.takenBytes);
      return (left + bytesPerSecond - 1) / bytesPerSecond;
    };
    const auto measured = [](const comlink::FramePace& pace) {
      return pace.bytesPerSecond > 0 ? pace.bytesPerSecond : kNominalBytesPerSecond;
    };
    EXPECT_LE(before.bytesPerSecond, kNominalBytesPerSecond);
    EXPECT_LE(after.bytesPerSecond, kNominalBytesPerSecond);
    const qint64 fastest = std::max(measured(before), measured(after));
    const qint64 slowest = std::min(measured(before), measured(after));
    EXPECT_GE(said, secondsLeft(after, fastest) - 1) << notice->toStdString();
    EXPECT_LE(said, secondsLeft(before, slowest) + 2) << notice->toStdString();

    const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("2S") && shown(sent) == 1; }, 60s))
        << dialogs.lastMessage().toStdString();
    settle();
    const QList<QByteArray> wire = fake.commands();
    const qsizetype stopAt = wire.indexOf("1S");
    ASSERT_GE(stopAt, 1);
    EXPECT_TRUE(wire.at(stopAt - 1).startsWith("\x06\x17HOLD")) << wire.at(stopAt - 1).right(40).toStdString();
    EXPECT_TRUE(wire.at(stopAt - 1).endsWith('\x04'));
    EXPECT_EQ(wire.mid(stopAt, 2), QList<QByteArray>({"1S", "2S"}));
    for (const QByteArray& frame : fake.frames()) EXPECT_EQ(frame.count('\x02'), 1) << frame.right(40).toStdString();
    EXPECT_TRUE(violations().isEmpty()) << violations().join(' ').toStdString();
    QByteArray whole;
    for (int k = 1; k <= kLongLines; ++k) whole += programLine(kZrb, k).leftJustified(32, ' ');
    EXPECT_EQ(stored("HOLD"), whole);
    EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0);
  }
};

TEST_F(StopInsideALongFrame, InGermanTheTextArrivesWholeAndTheStopFollowsIt) {
  stopInsideTheFrame(platform::LANG_GERMAN);
}

TEST_F(StopInsideALongFrame, InEnglishTheTextArrivesWholeAndTheStopFollowsIt) {
  stopInsideTheFrame(platform::LANG_ENGLISH);
}

// A text of some 19 KB the device takes at once, to a controller that
// reads 3000 characters a second and pauses 8 s early inside it: the stop
// waits far longer than the notice said. Well past that, the user is told
// again, once, with an estimate that is not short of the real wait, before
// the stops go out; the text is answered and the stops follow it.
class StopWaitsLongerThanSaid : public StopInsideALongFrame {
 protected:
  void stopWaitsLonger(int language) {
    QPushButton* stop = readyWithStopButton(kZrb);
    if (!stop || HasFatalFailure()) return;
    platform::StringTable::instance().setLanguage(language);
    fake.setTerminalReadRate(kReadRate);
    fake.pauseTerminalReading(kReadRate, 8000);
    constexpr int kLines19K = 600;
    ProgramSendFixture::sendProgramFile(kZrb, kLines19K);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.received().contains("\x06\x17HOLD"); }, 30s));
    const qsizetype wireAtClick = fake.commands().size();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(stop, Qt::LeftButton);

    const auto startOf = [](unsigned id) {
      const QString text = platform::LoadResString(id);
      return text.left(text.indexOf(QStringLiteral("%1")));
    };
    const QString firstStart = startOf(transfer::IDS_STOP_WAITS_FOR_FRAME);
    const QString againStart = startOf(transfer::IDS_STOP_WAITS_LONGER);
    const auto toldWith = [&](const QString& start) {
      QStringList told;
      for (const testsupport::AskedMessage& m : dialogs.messages())
        if (m.text.startsWith(start)) told << m.text;
      return told;
    };
    const auto secondsIn = [](const QString& text, const QString& start) {
      return text.mid(start.size()).section(QLatin1Char(' '), 0, 0).toLongLong();
    };
    std::optional<qint64> againAfter;
    std::optional<qint64> stoppedAfter;
    ASSERT_TRUE(testsupport::waitFor([&] {
      if (!againAfter && !toldWith(againStart).isEmpty()) againAfter = clock.elapsed();
      if (!stoppedAfter && fake.commands().mid(wireAtClick).contains("2S")) stoppedAfter = clock.elapsed();
      return againAfter && stoppedAfter;
    }, 40s)) << dialogs.lastMessage().toStdString();
    settle();
    const QStringList first = toldWith(firstStart);
    const QStringList again = toldWith(againStart);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(again.size(), 1);
    const qint64 said = secondsIn(first.first(), firstStart);
    const qint64 now = secondsIn(again.first(), againStart);
    EXPECT_LT(*againAfter, *stoppedAfter);
    EXPECT_GT(*againAfter, 1000 * said);
    // Not short of the real wait, with room for a loaded machine.
    EXPECT_GE(*againAfter + 1000 * now + 2000, *stoppedAfter) << now << " s told at " << *againAfter << " ms";
    EXPECT_TRUE(violations().isEmpty()) << violations().join(' ').toStdString();
    QByteArray whole;
    for (int k = 1; k <= kLines19K; ++k) whole += programLine(kZrb, k).leftJustified(32, ' ');
    EXPECT_EQ(stored("HOLD"), whole);
  }
};

TEST_F(StopWaitsLongerThanSaid, IsToldAgainOnceInEnglish) { stopWaitsLonger(platform::LANG_ENGLISH); }

TEST_F(StopWaitsLongerThanSaid, IsToldAgainOnceInGerman) {
  stopWaitsLonger(platform::LANG_GERMAN);
  EXPECT_TRUE(platform::LoadResString(transfer::IDS_STOP_WAITS_LONGER).startsWith(QStringLiteral("Der Programmblock")));
}

// A controller that stops reading inside the text for longer than the
// answer time-out: the send is given up, the user is told that the
// program on the controller is incomplete (never that it was
// transmitted), and once the controller reads on it finds the text ended
// early, which it rejects, and nothing read into it.
TEST_F(StopInsideALongFrame, AReaderThatPausesAWholeTimeOutEndsTheSendWithAWord) {
  startFamily(kZrb);
  if (HasFatalFailure()) return;
  fake.clearRecords();
  const unsigned timeoutMs = worker().State().m_nTimeoutMs;
  fake.pauseTerminalReading(8000, static_cast<int>(timeoutMs) + 4000);
  ProgramSendFixture::sendProgramFile(kZrb, 1500);
  if (HasFatalFailure()) return;
  const QString givenUp = platform::LoadResString(transfer::IDS_PROGRAM_SEND_GIVEN_UP);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(givenUp) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
  settle();
  ASSERT_TRUE(testsupport::waitFor([&] {
    int abandoned = 0;
    fake.withDevice([&](FakeDevice& d) { abandoned = d.abandonedWrites; });
    return abandoned == 1;
  }, 30s));
  EXPECT_EQ(shown(platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT)), 0);
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0);
  EXPECT_TRUE(violations().isEmpty()) << violations().join(' ').toStdString();
  for (const QByteArray& frame : fake.frames()) EXPECT_EQ(frame.count('\x02'), 1) << frame.right(40).toStdString();
  EXPECT_TRUE(stored("HOLD").isEmpty());
}

// A ZRB/YKD program text (600 lines, some 19 KB) that the serial device
// takes whole at once (a pseudo-terminal holds it for the controller and
// tells nothing of it), to a controller reading 3000 characters a second
// that pauses inside it, with the default answer time-out: the text is
// never cut and nothing is read into it. A pause shorter than the time-out
// ends in the send reported done; a longer one in the word that the program
// on the controller may be incomplete, never "Interface TIMEOUT!", and,
// once the controller has read on and answered, the word that it took the
// program after all.
class ATextTheDeviceHolds : public HoldTest {
 protected:
  void sendPausing(int pauseMs, unsigned toldId, std::optional<unsigned> thenId = std::nullopt,
                   int language = platform::LANG_ENGLISH) {
    startFamily(kZrb);
    if (HasFatalFailure()) return;
    platform::StringTable::instance().setLanguage(language);
    fake.clearRecords();
    constexpr int kHeldLines = 600;
    fake.setTerminalReadRate(3000);
    fake.pauseTerminalReading(3000, pauseMs);
    ProgramSendFixture::sendProgramFile(kZrb, kHeldLines);
    if (HasFatalFailure()) return;
    const QString told = platform::LoadResString(toldId);
    ASSERT_TRUE(testsupport::waitFor([&] { return shown(told) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
    if (thenId) {
      // Told once, after the first word, and only once the controller has
      // the whole text.
      const QString then = platform::LoadResString(*thenId);
      EXPECT_EQ(shown(then), 0);
      EXPECT_LT(fake.received().size(), kHeldLines * 32);
      ASSERT_TRUE(testsupport::waitFor([&] { return shown(then) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
      const QList<testsupport::AskedMessage>& asked = dialogs.messages();
      const auto at = [&](const QString& text) {
        return std::find_if(asked.begin(), asked.end(), [&](const auto& m) { return m.text == text; }) - asked.begin();
      };
      EXPECT_LT(at(told), at(then));
    }
    settle();
    // The whole text reached the controller as one frame of its own.
    QByteArray whole;
    for (int k = 1; k <= kHeldLines; ++k) whole += programLine(kZrb, k).leftJustified(32, ' ');
    ASSERT_TRUE(testsupport::waitFor([&] { return stored("HOLD") == whole; }, 30s)) << stored("HOLD").size();
    for (const QByteArray& frame : fake.frames()) EXPECT_EQ(frame.count('\x02'), 1) << frame.right(40).toStdString();
    EXPECT_TRUE(violations().isEmpty()) << violations().join(' ').toStdString();
    EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0);
    EXPECT_EQ(shown(platform::LoadResString(transfer::IDS_PROGRAM_SEND_GIVEN_UP)), 0);
    int abandoned = 0;
    fake.withDevice([&](FakeDevice& d) { abandoned = d.abandonedWrites; });
    EXPECT_EQ(abandoned, 0);
  }
};

TEST_F(ATextTheDeviceHolds, PausingShorterThanTheTimeOutIsSentWhole) {
  sendPausing(2000, transfer::IDS_ALL_PROGRAMS_SENT);
}

// The answer wait (the text at a sixth of the line's rate, then two
// time-outs) passes inside the pause; the text's answer comes after it.
TEST_F(ATextTheDeviceHolds, PausingLongerThanTheTimeOutSaysTheProgramMayBeIncompleteThenTakenInEnglish) {
  sendPausing(15000, transfer::IDS_PROGRAM_SEND_UNANSWERED, transfer::IDS_PROGRAM_TAKEN_AFTER_ALL);
  EXPECT_EQ(platform::LoadResString(transfer::IDS_PROGRAM_TAKEN_AFTER_ALL),
            QStringLiteral("The controller has answered the program sent after all: it took the whole program. "
                           "It need not be sent again."));
}

TEST_F(ATextTheDeviceHolds, PausingLongerThanTheTimeOutSaysTheProgramMayBeIncompleteThenTakenInGerman) {
  sendPausing(15000, transfer::IDS_PROGRAM_SEND_UNANSWERED, transfer::IDS_PROGRAM_TAKEN_AFTER_ALL,
              platform::LANG_GERMAN);
  EXPECT_TRUE(platform::LoadResString(transfer::IDS_PROGRAM_TAKEN_AFTER_ALL).startsWith(QStringLiteral("Die Steuerung")));
}

// A ZRB/YKD program text (300 lines) the controller never answers, the
// operation panel open: once the send is reported unanswered, the status
// bar says that the link waits for the controller's answer and for how
// long at most; a jog clicked meanwhile is refused with a word and sends
// nothing; the program sent again, as the report asks, goes out after a
// settle, not when that wait would have ended, and the status bar gives
// its text back.
class ListeningForATextsAnswer : public StopDuringAWrite {
 protected:
  void listenThenSendAgain(int language) {
    QPushButton* stop = readyWithStopButton(kZrb);
    if (!stop || HasFatalFailure()) return;
    auto* panel = activeView<panels::CFahrBetrieb>();
    ASSERT_NE(panel, nullptr);
    QPointer<QPushButton> jog = panel->findChild<QPushButton*>(QStringLiteral("1036"));
    ASSERT_FALSE(jog.isNull());
    platform::StringTable::instance().setLanguage(language);
    fake.faultOnCommandStarting(QByteArray("\x06\x17HOLD"), {testsupport::FakeFault::NoAnswer});
    constexpr int kTextLines = 300;
    ProgramSendFixture::sendProgramFile(kZrb, kTextLines);
    if (HasFatalFailure()) return;
    const QString unanswered = platform::LoadResString(transfer::IDS_PROGRAM_SEND_UNANSWERED);
    ASSERT_TRUE(testsupport::waitFor([&] { return shown(unanswered) == 1; }, 60s)) << dialogs.lastMessage().toStdString();

    const QString wait = platform::LoadResString(comlink::text::kTextAnswerWait);
    const QString waitStart = wait.left(wait.indexOf(QStringLiteral("%1")));
    const auto pane = [&] { return frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_MESSAGE); };
    ASSERT_TRUE(testsupport::waitFor([&] { return pane().startsWith(waitStart); }, 5s)) << pane().toStdString();
    const qint64 seconds = pane().mid(waitStart.size()).section(QLatin1Char(' '), 0, 0).toLongLong();
    // The text at a sixteenth of the line's rate (115200 baud), and two
    // time-outs.
    const qint64 listenS = (qint64(kTextLines) * 32 * 16 / 11520) + 2 * worker().State().m_nTimeoutMs / 1000 + 1;
    EXPECT_GT(seconds, 10);
    EXPECT_LE(seconds, listenS);

    fake.clearRecords();
    QTest::mouseClick(jog, Qt::LeftButton);
    const QString held = platform::LoadResString(comlink::text::kMoveHeldForTextAnswer);
    const QString heldStart = held.left(held.indexOf(QStringLiteral("%1")));
    ASSERT_TRUE(testsupport::waitFor([&] {
      return std::any_of(dialogs.messages().begin(), dialogs.messages().end(),
                         [&](const testsupport::AskedMessage& m) { return m.text.startsWith(heldStart); });
    }, 5s)) << dialogs.lastMessage().toStdString();

    QElapsedTimer clock;
    clock.start();
    ProgramSendFixture::sendProgramFile(kZrb, kTextLines);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("IFR"); }, 30s));
    // A settle of the time-out and a poll queued before it, with room for
    // a loaded machine; the wait would have lasted the seconds shown.
    EXPECT_LT(clock.elapsed(), 1000 * (seconds - 8)) << clock.elapsed() << " ms of " << seconds << " s";
    const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
    ASSERT_TRUE(testsupport::waitFor([&] { return shown(sent) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(testsupport::waitFor([&] { return !pane().startsWith(waitStart); }, 5s)) << pane().toStdString();
    settle();
    EXPECT_FALSE(fake.commands().contains("1P3R")) << fake.commands().join(' ').left(300).toStdString();
    EXPECT_EQ(shown(unanswered), 1);
    EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0);
    EXPECT_TRUE(violations().isEmpty()) << violations().join(' ').toStdString();
  }
};

TEST_F(ListeningForATextsAnswer, ShowsRefusesAMoveAndEndsWhenSentAgainInEnglish) {
  listenThenSendAgain(platform::LANG_ENGLISH);
}

TEST_F(ListeningForATextsAnswer, ShowsRefusesAMoveAndEndsWhenSentAgainInGerman) {
  listenThenSendAgain(platform::LANG_GERMAN);
  EXPECT_TRUE(platform::LoadResString(comlink::text::kTextAnswerWait).startsWith(QStringLiteral("Warte auf")));
}

// STOP pressed while the write's announcement waits for the controller's
// answer (QTV, WXP): the write opens right after, and the stop, queued
// already, has to end it as one pressed inside it does, not wait for the
// whole text.
class StopBeforeTheWriteOpens : public StopDuringAWrite {};

TEST_P(StopBeforeTheWriteOpens, EndsTheWriteAsAStopInsideItDoes) {
  const Family& family = GetParam().family;
  QPushButton* stop = readyWithStopButton(family);
  if (!stop || HasFatalFailure()) return;
  const QList<QByteArray> stops = stopsOf(family);

  constexpr int kLateMs = 1500;
  fake.faultOnCommandStarting("QPHOLD S", {testsupport::FakeFault::Late, kLateMs});
  // Long enough that the whole text takes several times the bound below.
  ProgramSendFixture::sendProgramFile(family, 1500);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return insideTheWrite(family); }, 30s));
  const qsizetype wireAtClick = fake.commands().size();
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(stop, Qt::LeftButton);
  std::optional<qint64> stoppedAfter;
  ASSERT_TRUE(testsupport::waitFor([&] {
    if (!stoppedAfter && fake.commands().mid(wireAtClick).contains(stops.last())) stoppedAfter = clock.elapsed();
    return stoppedAfter.has_value();
  }, 60s));
  // The announcement's late answer, a block at most, and what a loaded
  // machine adds; the whole text would take tens of seconds.
  EXPECT_LT(*stoppedAfter, kLateMs + 2 * kAnswerDelayMs + 3000)
      << fake.commands().mid(wireAtClick).join(' ').left(400).toStdString();
  settle();
  EXPECT_TRUE(violations().isEmpty()) << violations().join(' ').toStdString();
  const QList<QByteArray> wire = fake.commands();
  EXPECT_LE(wire.indexOf(stops.first(), wireAtClick) - wireAtClick, 2) << "blocks went out after the click";
  EXPECT_EQ(shown(platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT)), 0)
      << wire.mid(wireAtClick).join(' ').left(600).toStdString();
  EXPECT_EQ(shown(refusal()), 0);
}

INSTANTIATE_TEST_SUITE_P(Families, StopBeforeTheWriteOpens,
                         testing::Values(Case{kQtv, {"Stop"}}, Case{kWxp, {"Stop"}}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.family.name);
                         });

}  // namespace
