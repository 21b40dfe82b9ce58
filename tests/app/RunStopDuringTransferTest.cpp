// A stop comes first, as the user meets it, against a controller slow
// enough to act inside a transfer: a program started from its editor with
// Execute > Start, then Execute > Stop or Pause from the main frame, during
// the run's own program send and during a parameter receive; and the
// operation panel's STOP pressed while a transfer cut its opening short.
// The real main frame, editors, panels and worker, the fake controller on a
// pseudo-terminal; the wire is read.

#include "ProgramSendFixture.h"

#include "documents/ProgramView.h"
#include "documents/WxpEditorView.h"
#include "link/LinkTexts.h"
#include "panels/FahrBetrieb.h"
#include "support/OpenFile.h"
#include "transfer/ProgramTexts.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace std::chrono_literals;
using apptest::Family;
using apptest::kQtv;
using apptest::kWxp;
using apptest::kZrb;
using testsupport::FakeDevice;
using testsupport::FakeFamily;

// How long the controller takes for each answer while the transfer runs.
constexpr int kAnswerDelayMs = 150;
// What a loaded two-core machine (under the sanitizers, twice as slow) adds
// to the answers a halt waits for.
constexpr int kLoadedSlackMs = 2000;

class RunStopTest : public apptest::ProgramSendFixture {
 protected:
  void startFamily(const Family& family) {
    testsupport::installRunCommands(fake, family.fake);
    testsupport::installPanelCommands(fake);
    start(family.controllerType, family.fake);
    if (HasFatalFailure()) return;
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    worker().SetPollInterval(40);
    dialogs.clear();
  }

  // File > Open of a program of `lines` lines named RUN, in the family's
  // editor.
  platform::View* openProgram(const Family& family, int lines) {
    QByteArray text;
    for (int k = 1; k <= lines; ++k) text += programLine(family, k) + "\r\n";
    const bool wxp = family.fake == FakeFamily::Wxp;
    const QString path = QDir(folder(QStringLiteral("programs"))).filePath(wxp ? "RUN.mpr" : "RUN.apr");
    if (wxp) return testsupport::openThroughFileOpen<CWXPEditorView>(*frame, dialogs, path, text);
    return testsupport::openThroughFileOpen<CTavriloCommView>(*frame, dialogs, path, text);
  }
  // Execute > Start in the active editor; the name dialog is answered as
  // proposed (RUN).
  void executeStart() {
    transfertest::answerNameDialog();
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  }
  // The run's program is sent: its write is announced and its text still
  // to come (QTV: a block is through).
  bool insideTheRunsWrite(const Family& family) {
    const QList<QByteArray> commands = fake.commands();
    if (family.fake == FakeFamily::Qtv)
      return std::any_of(commands.begin(), commands.end(), [](const QByteArray& c) { return c.size() == 256; });
    return std::any_of(commands.begin(), commands.end(), [](const QByteArray& c) { return c.startsWith("QPRUN S"); });
  }
  // The commands that start the program RUN, continuously or stepping.
  static bool startsTheRun(const QByteArray& command) {
    return command == "QPRUN N1A" || command == "UPRUN N1A" || command == "QPRUN A" || command == "UPRUN A";
  }
  // Clicks at once and waits for the commands on the wire; the time from
  // the click until the last of them was read.
  qint64 clickAndTime(const std::function<void()>& click, const QList<QByteArray>& expected) {
    const qsizetype before = fake.commands().size();
    QElapsedTimer clock;
    clock.start();
    click();
    const bool arrived = testsupport::waitFor([&] {
      const QList<QByteArray> sent = fake.commands().mid(before);
      return std::all_of(expected.begin(), expected.end(), [&](const QByteArray& c) { return sent.contains(c); });
    }, 30s);
    EXPECT_TRUE(arrived) << fake.commands().mid(before).join(' ').toStdString();
    return clock.elapsed();
  }
  FakeDevice device() {
    FakeDevice copy;
    fake.withDevice([&](FakeDevice& d) { copy = d; });
    return copy;
  }
};

// Execute > Stop or Pause while the run's own program send holds the line.
// Nothing of the run has started on the controller yet. Stop withdraws the
// run: the send goes on to its end as a plain send (the whole program, "All
// programs transmitted"), and the program is never started. Pause has it
// start halted at its first statement (single-step start).
struct OwnSendCase {
  const char* name;
  Family family;
  int command;
  bool started;  // the program is started, halted (Pause)
};
void PrintTo(const OwnSendCase& c, std::ostream* os) { *os << c.name; }

class DuringTheRunsOwnSend : public RunStopTest, public testing::WithParamInterface<OwnSendCase> {};

TEST_P(DuringTheRunsOwnSend, NothingStartsThatTheUserStopped) {
  const OwnSendCase& c = GetParam();
  startFamily(c.family);
  if (HasFatalFailure()) return;
  constexpr int kLines = 120;
  ASSERT_NE(openProgram(c.family, kLines), nullptr);
  fake.setAnswerDelay(kAnswerDelayMs);
  executeStart();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return insideTheRunsWrite(c.family); }, 30s));
  ASSERT_TRUE(worker().TransferRuns());
  ASSERT_TRUE(frame->ExecuteCommand(c.command));
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kTransferRunning)), 0);
  EXPECT_EQ(app->m_bExecRunning, c.started);

  settle();
  if (c.started) {
    ASSERT_TRUE(testsupport::waitFor([&] { return device().runState == 2; }, 30s));
    settle();
  }
  const QList<QByteArray> wire = fake.commands();
  const FakeDevice d = device();
  EXPECT_TRUE(d.writeViolations.isEmpty()) << d.writeViolations.join(' ').toStdString();
  EXPECT_EQ(d.abandonedWrites, 0);
  EXPECT_TRUE(d.programs.value("RUN").contains(programLine(c.family, kLines)));
  if (!c.started) {
    EXPECT_EQ(shown(platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT)), 1);
    for (const QByteArray& command : wire) EXPECT_FALSE(startsTheRun(command)) << command.toStdString();
    EXPECT_EQ(d.runState, 0);
    EXPECT_EQ(app->m_pExecFrame, nullptr);
  } else {
    // Halted at its first statement: started in single-step mode only.
    EXPECT_TRUE(wire.contains("UPRUN N1A"));
    EXPECT_FALSE(wire.contains("QPRUN N1A"));
    EXPECT_EQ(d.runLine, 1);
    EXPECT_TRUE(app->m_bExecRunning);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Families, DuringTheRunsOwnSend,
    testing::Values(OwnSendCase{"QtvStop", kQtv, shell::ID_EXEC_STOP, false},
                    OwnSendCase{"ZrbStop", kZrb, shell::ID_EXEC_STOP, false},
                    OwnSendCase{"WxpStop", kWxp, shell::ID_EXEC_STOP, false},
                    OwnSendCase{"QtvPause", kQtv, shell::ID_EXEC_PAUSE, true}),
    [](const testing::TestParamInfo<OwnSendCase>& info) { return std::string(info.param.name); });

// Execute > Stop or Pause of a running program during a parameter receive:
// the halt is on the wire within one answer time, not after the receive;
// the receive ends whole; what follows the halt (the stop's "IFL", the
// pause's position) goes out after it.
struct ReceiveCase {
  const char* name;
  Family family;
  int command;
  QList<QByteArray> halt;  // on the wire at once
  QByteArray after;        // after the receive
  int runState;            // of the program on the controller at the end
};
void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }

class DuringAParameterReceive : public RunStopTest, public testing::WithParamInterface<ReceiveCase> {};

// A parameter receive reads every parameter in one job: the halt, posted at
// once as a stop job, goes out between two of its commands.
TEST_P(DuringAParameterReceive, TheHaltGoesOutWithinOneAnswerTime) {
  const ReceiveCase& c = GetParam();
  startFamily(c.family);
  if (HasFatalFailure()) return;
  fake.withDevice([](FakeDevice& d) { d.axes = 1; });
  // A program that outlasts the case: one line runs per poll, and no poll
  // goes out while the receive runs.
  platform::View* view = openProgram(c.family, 400);
  ASSERT_NE(view, nullptr);
  executeStart();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return device().runProgram == "RUN" && device().runState == 1; }, 30s));

  fake.setAnswerDelay(kAnswerDelayMs);
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_RECEIVE_PARAMETER));
  const qsizetype receiveStart = fake.commands().size();
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().size() >= receiveStart + 3; }, 30s));
  ASSERT_TRUE(worker().TransferRuns());
  ASSERT_EQ(frame->MDIGetActive()->GetActiveView(), view);
  const qint64 elapsed = clickAndTime([&] { frame->ExecuteCommand(c.command); }, c.halt);
  // The answer on the wire at the click, then one answer per command of
  // the halt before its last.
  const qsizetype answers = c.halt.size();
  EXPECT_LT(elapsed, kAnswerDelayMs * answers + kLoadedSlackMs);
  EXPECT_TRUE(worker().TransferRuns()) << "the receive was to be still under way";
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kTransferRunning)), 0);
  fake.setAnswerDelay(0);

  settle();
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains(c.after); }, 30s));
  settle();
  const QList<QByteArray> wire = fake.commands();
  EXPECT_GT(wire.lastIndexOf(c.after), wire.indexOf(c.halt.last()));
  EXPECT_EQ(device().runState, c.runState);
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kTransferRunning)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Families, DuringAParameterReceive,
    testing::Values(ReceiveCase{"QtvStop", kQtv, shell::ID_EXEC_STOP, {"QPE"}, "IFL", 0},
                    ReceiveCase{"ZrbStop", kZrb, shell::ID_EXEC_STOP, {"QPE"}, "IFL", 0},
                    ReceiveCase{"WxpStop", kWxp, shell::ID_EXEC_STOP, {"QPE"}, "IFL", 0},
                    ReceiveCase{"QtvPause", kQtv, shell::ID_EXEC_PAUSE, {"SWA"}, "IPPR", 2}),
    [](const testing::TestParamInfo<ReceiveCase>& info) { return std::string(info.param.name); });

// Execute > Stop while the run's start ("ST", "IFR", "QP<name> N1A") waits
// for the controller's answer to its first command: the run's stop goes out
// at once, and nothing of the start follows it, so the program the user
// stopped never runs. The run window is as after any stop (Start again,
// Stop not), and the user's own stop is not reported back to them as a
// failure. English and German.
class DuringTheRunsStart : public RunStopTest, public testing::WithParamInterface<int> {
 protected:
  bool enabled(int command) {
    platform::CmdUI ui(command);
    frame->UpdateCmdUI(ui);
    return ui.enabled();
  }
  QStringList shownTexts() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }
};

TEST_P(DuringTheRunsStart, NothingOfTheStartFollowsTheStop) {
  startFamily(kQtv);
  if (HasFatalFailure()) return;
  platform::StringTable::instance().setLanguage(GetParam());
  ASSERT_NE(openProgram(kQtv, 20), nullptr);
  // The controller takes its time over the start's first command; its
  // answer comes well inside the link's wait.
  fake.faultOnCommand("ST", testsupport::FakeFault{testsupport::FakeFault::Late, 1500});
  executeStart();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("ST"); }, 30s))
      << fake.commands().join(' ').toStdString();
  const qsizetype startAt = fake.commands().lastIndexOf("ST");
  ASSERT_TRUE(app->m_bExecRunning);
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
  // The stop's closing "IFL" is the last it posted: whatever the worker
  // still had of the start has gone by then.
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().mid(startAt).contains("IFL"); }, 30s))
      << fake.commands().mid(startAt).join(' ').toStdString();
  settle();

  const QList<QByteArray> wire = fake.commands().mid(startAt);
  EXPECT_EQ(wire.mid(0, 2), QList<QByteArray>({"ST", "QPE"})) << wire.join(' ').toStdString();
  EXPECT_FALSE(wire.contains("IFR")) << wire.join(' ').toStdString();
  for (const QByteArray& command : fake.commands()) EXPECT_FALSE(startsTheRun(command)) << wire.join(' ').toStdString();
  const FakeDevice d = device();
  EXPECT_TRUE(d.runProgram.isEmpty()) << d.runProgram.toStdString();
  EXPECT_EQ(d.runState, 0);
  // The run window shows no run: Start is offered again, Stop is not.
  EXPECT_FALSE(app->m_bExecRunning);
  EXPECT_EQ(app->m_pExecFrame, nullptr);
  EXPECT_TRUE(enabled(shell::ID_EXEC_START));
  EXPECT_FALSE(enabled(shell::ID_EXEC_STOP));
  // The user stopped it, and the controller confirmed the stop: nothing
  // is reported, not a time-out nor the start's end.
  EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
  EXPECT_FALSE(worker().HasUnconfirmedStops());
}

INSTANTIATE_TEST_SUITE_P(Languages, DuringTheRunsStart, testing::Values(platform::LANG_ENGLISH, platform::LANG_GERMAN),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == platform::LANG_GERMAN ? "German" : "English";
                         });

// The operation panel opened from the menu, and a parameter receive started
// right after, before the panel's axis query was answered: the transfer
// cuts the panel's opening short. STOP, pressed before the panel knows its
// axes, stops every axis it can show, at once; after the transfer the panel
// asks for its axes again.
TEST_F(RunStopTest, OperationPanelStopBeforeItKnowsItsAxesStopsEveryAxis) {
  startFamily(kQtv);
  if (HasFatalFailure()) return;
  fake.withDevice([](FakeDevice& d) { d.axes = 2; });
  fake.setAnswerDelay(kAnswerDelayMs);
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_OPERATION));
  auto* panel = qobject_cast<panels::CFahrBetrieb*>(frame->MDIGetActive()->GetActiveView());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_RECEIVE_PARAMETER));
  ASSERT_TRUE(worker().TransferRuns());
  ASSERT_EQ(panel->m_nAxes, 0);
  auto* stop = panel->findChild<QPushButton*>(QStringLiteral("1061"));
  ASSERT_NE(stop, nullptr);
  const QList<QByteArray> stops{"1S", "2S", "3S", "4S", "5S", "6S", "7S", "8S"};
  clickAndTime([&] { QTest::mouseClick(stop, Qt::LeftButton); }, stops);
  // Out before the receive read its parameters, not after it.
  const QList<QByteArray> wire = fake.commands();
  const qsizetype firstRead = wire.indexOf("1P1R");
  EXPECT_TRUE(firstRead < 0 || firstRead > wire.indexOf("8S")) << wire.join(' ').toStdString();
  EXPECT_EQ(wire.mid(wire.indexOf("1S"), stops.size()), stops);
  fake.setAnswerDelay(0);

  settle();
  ASSERT_TRUE(testsupport::waitFor([&] { return panel->TimerSet(panels::ID_TIMER_OP_COUNTERS); }, 30s));
  EXPECT_EQ(panel->m_nAxes, 2);
  EXPECT_GT(fake.commands().lastIndexOf("IAR"), fake.commands().indexOf("8S"));
}

}  // namespace
