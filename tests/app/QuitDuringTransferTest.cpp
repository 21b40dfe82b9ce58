// Quitting ends what the program started. File > Exit or the window's close
// button during a program send asks first, naming the send; ending it ends
// the send as the family ends a cancelled one (the controller's write closed
// with "IFL") and tells what is left on the controller; going back lets the
// send complete. Quitting during a run puts the run's stop on the wire
// before the line closes, with a fast, a slow and a silent controller. The
// wire is read after the program's worker has ended.

#include "ProgramSendFixture.h"

#include "documents/ProgramView.h"
#include "documents/WxpEditorView.h"
#include "link/LinkTexts.h"
#include "platform/docview/Commands.h"
#include "shell/ShellIds.h"
#include "support/OpenFile.h"
#include "transfer/ProgramTexts.h"
#include "transfer/TransferTexts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace std::chrono_literals;
using testsupport::FakeDevice;
using testsupport::FakeFamily;

using apptest::Family;
using apptest::kQtv;
using apptest::kWxp;
using apptest::kZrb;

enum class Quit { FileExit, CloseButton };
enum class Busy { Send, Run };

struct QuitCase {
  const char* name;
  Family family;
  Quit quit;
  Busy busy;
  int answerDelayMs;  // the controller's speed
  // Bytes a second the controller reads its terminal at (0: as they come),
  // and the program's length (0: one that fits the speed).
  int readRate = 0;
  int lines = 0;
};
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitTest : public apptest::ProgramSendFixture {
 protected:
  void startFamily(const Family& family) {
    testsupport::installRunCommands(fake, family.fake);
    start(family.controllerType, family.fake);
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    m_hooks->Worker()->SetPollInterval(40);
    dialogs.clear();
  }
  void quit(Quit how) {
    if (how == Quit::FileExit) frame->ExecuteCommand(platform::cmd::AppExit);
    else frame->close();
  }
  bool closed() const { return frame && !frame->isVisible(); }

  // Execute > Start of a program that outlasts the case; it runs on the
  // controller.
  void startRun(const Family& family) {
    const bool wxp = family.fake == FakeFamily::Wxp;
    const QString path = QDir(folder(QStringLiteral("programs"))).filePath(wxp ? "RUN.mpr" : "RUN.apr");
    platform::View* view = wxp ? static_cast<platform::View*>(testsupport::openThroughFileOpen<CWXPEditorView>(
                                     *frame, dialogs, path, QByteArray("R1=1\r\n").repeated(400) + "END"))
                               : testsupport::openThroughFileOpen<CTavriloCommView>(
                                     *frame, dialogs, path, QByteArray("R1S1\r\n").repeated(400));
    ASSERT_NE(view, nullptr);
    transfertest::answerNameDialog();
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
    ASSERT_TRUE(testsupport::waitFor([&] { return runs("RUN"); }, 30s));
    ASSERT_TRUE(testsupport::waitFor([&] { return !m_hooks->Worker()->TransferRuns(); }, 30s));
  }
  bool runs(const QByteArray& name) {
    bool running = false;
    fake.withDevice([&](FakeDevice& d) { running = d.runProgram == name && d.runState != 0; });
    return running;
  }
  QStringList shown() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }
  FakeDevice device() {
    FakeDevice copy;
    fake.withDevice([&](FakeDevice& d) { copy = d; });
    return copy;
  }
};

class QuitDuring : public QuitTest, public testing::WithParamInterface<QuitCase> {};

TEST_P(QuitDuring, TheTransferEndsAsACancelledOneOrTheRunStopsBeforeTheLineCloses) {
  const QuitCase& c = GetParam();
  startFamily(c.family);
  if (HasFatalFailure()) return;
  if (c.busy == Busy::Run) {
    startRun(c.family);
    if (HasFatalFailure()) return;
    fake.setAnswerDelay(c.answerDelayMs);
    fake.clearRecords();
    quit(c.quit);
    // No transfer runs: nothing is asked; the windows go at once.
    EXPECT_TRUE(closed());
    app.reset();
    EXPECT_TRUE(fake.commands().contains("QPE")) << fake.commands().join(' ').toStdString();
    EXPECT_EQ(device().runState, 0);
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
    return;
  }

  fake.setAnswerDelay(c.answerDelayMs);
  fake.clearRecords();
  fake.setTerminalReadRate(c.readRate);
  sendProgramFile(c.family, c.lines > 0 ? c.lines : c.answerDelayMs > 0 ? 120 : 2000);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return insideTheWrite(c.family); }, 30s));
  // A slow reader: quit inside the text itself.
  if (c.readRate > 0) {
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.received().contains("\x06\x17HOLD"); }, 30s));
  }
  quit(c.quit);
  // Asked first, the send named; the user ends it.
  ASSERT_FALSE(dialogs.messages().isEmpty());
  EXPECT_TRUE(dialogs.messages().first().text.startsWith(
      platform::LoadResString(transfer::IDS_TRANSFER_PROGRAM_SEND) + QStringLiteral(" is still running.")))
      << dialogs.messages().first().text.toStdString();
  ASSERT_TRUE(testsupport::waitFor([&] { return closed(); }, 30s)) << shown().join('|').toStdString();
  // Told what is left, and nothing as a failure. A ZRB/YKD text on the
  // wire when the user quit went on to its answer: the controller took it
  // whole, and the user is told that, not that it is incomplete.
  const bool textAnswered = c.family.fake == FakeFamily::ZrbYkd && c.readRate > 0;
  const unsigned leftId = textAnswered ? transfer::IDS_LEFT_PROGRAM_TAKEN : transfer::IDS_LEFT_INCOMPLETE;
  EXPECT_TRUE(shown().contains(platform::LoadResString(leftId))) << shown().join('|').toStdString();
  if (textAnswered) {
    EXPECT_FALSE(shown().contains(platform::LoadResString(transfer::IDS_LEFT_INCOMPLETE)));
  }
  EXPECT_FALSE(shown().contains(platform::LoadResString(comlink::text::kInterfaceTimeout)));
  EXPECT_FALSE(shown().contains(platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT)));
  app.reset();
  // The write was closed as the family's cancel closes it: "IFL" last,
  // nothing else inside it.
  const FakeDevice d = device();
  EXPECT_TRUE(d.writeViolations.isEmpty()) << d.writeViolations.join(' ').toStdString();
  ASSERT_FALSE(fake.commands().isEmpty());
  EXPECT_EQ(fake.commands().last(), "IFL");
  // A ZRB/YKD program goes in one command: ended after it, the write is
  // whole before the "IFL", also where the controller reads it slowly, and
  // nothing joins it; the others' writes end unfinished.
  if (c.family.fake == FakeFamily::ZrbYkd) {
    for (const QByteArray& frame : fake.frames()) EXPECT_EQ(frame.count('\x02'), 1) << frame.right(40).toStdString();
    if (c.readRate > 0) {
      const QList<QByteArray> wire = fake.commands();
      ASSERT_GE(wire.size(), 2);
      EXPECT_TRUE(wire.at(wire.size() - 2).startsWith("\x06\x17HOLD"));
      EXPECT_TRUE(wire.at(wire.size() - 2).endsWith('\x04'));
      EXPECT_EQ(d.abandonedWrites, 0);
    }
  } else {
    EXPECT_EQ(d.abandonedWrites, 1);
    // Not whole on the controller (as the user is told).
    if (c.family.fake == FakeFamily::Qtv) EXPECT_FALSE(d.programs.contains("HOLD"));
    else EXPECT_LT(d.programs.value("HOLD").size(), d.storeLength);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Quits, QuitDuring,
    testing::Values(QuitCase{"QtvSendExitFast", kQtv, Quit::FileExit, Busy::Send, 2},
                    QuitCase{"QtvSendExitSlow", kQtv, Quit::FileExit, Busy::Send, 250},
                    QuitCase{"QtvSendCloseFast", kQtv, Quit::CloseButton, Busy::Send, 2},
                    QuitCase{"QtvSendCloseSlow", kQtv, Quit::CloseButton, Busy::Send, 250},
                    QuitCase{"WxpSendExitFast", kWxp, Quit::FileExit, Busy::Send, 2},
                    QuitCase{"WxpSendCloseSlow", kWxp, Quit::CloseButton, Busy::Send, 250},
                    QuitCase{"ZrbSendExitSlow", kZrb, Quit::FileExit, Busy::Send, 250},
                    // A long text to a controller that reads it slowly: far
                    // more of it handed to the line than taken at the end.
                    QuitCase{"ZrbSendExitSlowReader", kZrb, Quit::FileExit, Busy::Send, 2, 3000, 800},
                    QuitCase{"QtvRunExitFast", kQtv, Quit::FileExit, Busy::Run, 0},
                    QuitCase{"QtvRunExitSlow", kQtv, Quit::FileExit, Busy::Run, 300},
                    QuitCase{"QtvRunCloseFast", kQtv, Quit::CloseButton, Busy::Run, 0},
                    QuitCase{"QtvRunCloseSlow", kQtv, Quit::CloseButton, Busy::Run, 300},
                    QuitCase{"WxpRunExitFast", kWxp, Quit::FileExit, Busy::Run, 0},
                    QuitCase{"WxpRunExitSlow", kWxp, Quit::FileExit, Busy::Run, 300},
                    QuitCase{"WxpRunCloseSlow", kWxp, Quit::CloseButton, Busy::Run, 300}),
    [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// Going back: the send goes on and completes; the program stays open and
// quits later as usual.
TEST_F(QuitTest, GoingBackLetsTheSendComplete) {
  startFamily(kQtv);
  if (HasFatalFailure()) return;
  fake.setAnswerDelay(150);
  sendProgramFile(kQtv, 120);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return insideTheWrite(kQtv); }, 30s));
  dialogs.answerMessage(platform::IDNO);
  frame->close();
  EXPECT_FALSE(closed());
  const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown().contains(sent); }, 60s)) << shown().join('|').toStdString();
  ASSERT_TRUE(testsupport::waitFor([&] { return !m_hooks->Worker()->TransferRuns(); }, 30s));
  EXPECT_TRUE(holdsProgram("HOLD"));
  EXPECT_TRUE(device().writeViolations.isEmpty());
  EXPECT_EQ(device().abandonedWrites, 0);
  EXPECT_FALSE(closed());
  frame->close();
  EXPECT_TRUE(closed());
}

// A QTV controller that holds HOLD, the program being sent again, and two
// others a replacement reads back and sends again; LONG takes a while to
// read back.
void holdTwoOthers(testsupport::FakeController& fake) {
  fake.withDevice([](FakeDevice& d) {
    d.programs = {{"HOLD", "old\r"}, {"BIG", "R1S1\rR2S2\r"}, {"LONG", QByteArray("R3S3\r").repeated(60)}};
  });
}

// A replacement still reading back the programs it keeps has deleted and
// written nothing: quitting then says the controller was not changed, not
// that what was being sent is incomplete; every program is still there.
TEST_F(QuitTest, QuittingWhileAReplacementReadsBackSaysNothingChanged) {
  startFamily(kQtv);
  if (HasFatalFailure()) return;
  holdTwoOthers(fake);
  fake.setAnswerDelay(100);
  fake.clearRecords();
  // The overwrite question is answered Yes.
  sendProgramFile(kQtv, 5);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("QPLONG R"); }, 30s))
      << fake.commands().join(' ').toStdString();
  frame->ExecuteCommand(platform::cmd::AppExit);
  ASSERT_TRUE(testsupport::waitFor([&] { return closed(); }, 30s)) << shown().join('|').toStdString();
  EXPECT_TRUE(shown().contains(platform::LoadResString(transfer::IDS_LEFT_UNCHANGED))) << shown().join('|').toStdString();
  EXPECT_FALSE(shown().contains(platform::LoadResString(transfer::IDS_LEFT_INCOMPLETE)));
  app.reset();
  EXPECT_FALSE(fake.commands().contains("QDP*.*"));
  const FakeDevice d = device();
  EXPECT_EQ(d.programs.value("HOLD"), "old\r");
  EXPECT_EQ(d.programs.keys(), (QList<QByteArray>{"BIG", "HOLD", "LONG"}));
}

// Quitting once "QDP*.*" has gone: the programs not yet sent back open in
// editors, and the warning naming them is read first, alone; then what the
// transfer left on the controller; then the save question of each. Each box
// stays open a while, as a user reads it: none opens over another.
TEST_F(QuitTest, AfterDeletingAllTheWarningIsReadBeforeTheSaveQuestions) {
  startFamily(kQtv);
  if (HasFatalFailure()) return;
  holdTwoOthers(fake);
  fake.setAnswerDelay(100);
  sendProgramFile(kQtv, 400);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("QDP*.*"); }, 60s))
      << fake.commands().join(' ').toStdString();
  dialogs.clear();
  dialogs.answerMessage(platform::IDYES);  // end the transfer and quit
  frame->ExecuteCommand(platform::cmd::AppExit);
  ASSERT_EQ(dialogs.messages().size(), 1);
  dialogs.answerMessage(platform::IDOK);  // the warning
  dialogs.answerMessage(platform::IDOK);  // what is left
  for (int k = 0; k < 3; ++k) dialogs.answerMessage(platform::IDNO);  // not saved
  dialogs.leaveBoxesOpen([] { return false; }, 1s);
  ASSERT_TRUE(testsupport::waitFor([&] { return closed(); }, 60s)) << shown().join('|').toStdString();
  dialogs.leaveBoxesOpen(nullptr);

  const QString rescued = platform::LoadResString(transfer::IDS_PROGRAMS_RESCUED);
  const QString rescuedStart = rescued.left(rescued.indexOf(QStringLiteral("%1")));
  const QList<testsupport::AskedMessage>& asked = dialogs.messages();
  auto firstIndex = [&](const std::function<bool(const testsupport::AskedMessage&)>& is) {
    const auto found = std::find_if(asked.begin(), asked.end(), is);
    return found == asked.end() ? -1 : static_cast<int>(found - asked.begin());
  };
  const int warning = firstIndex([&](const auto& m) { return m.text.startsWith(rescuedStart); });
  const int left = firstIndex(
      [&](const auto& m) { return m.text == platform::LoadResString(transfer::IDS_LEFT_INCOMPLETE); });
  const int save = firstIndex(
      [](const auto& m) { return (m.type & platform::MB_BUTTONS_MASK) == platform::MB_YESNOCANCEL; });
  ASSERT_GT(warning, 0) << shown().join('|').toStdString();
  EXPECT_GT(left, warning) << shown().join('|').toStdString();
  EXPECT_GT(save, left) << shown().join('|').toStdString();
  for (const testsupport::AskedMessage& m : asked) EXPECT_EQ(m.openBehind, 0) << m.text.toStdString();
}

// A controller that has gone silent: the run's stop is still written
// before the line closes, each of its commands waiting at most a second for
// an answer, all within the worker's wait at the end.
TEST_F(QuitTest, TheRunsStopGoesOutToAControllerThatNeverAnswers) {
  startFamily(kWxp);
  if (HasFatalFailure()) return;
  startRun(kWxp);
  if (HasFatalFailure()) return;
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  fake.clearRecords();
  QElapsedTimer clock;
  clock.start();
  frame->ExecuteCommand(platform::cmd::AppExit);
  EXPECT_TRUE(closed());
  app.reset();
  EXPECT_LT(clock.elapsed(), 12000);
  EXPECT_TRUE(fake.commands().contains("QPE")) << fake.commands().join(' ').toStdString();
}

}  // namespace
