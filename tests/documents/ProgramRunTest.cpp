// The run and debug chain of the QTV and ZRB/YKD program editor on a fake
// job poster and a fake grid: every (job, status, answers) row of the reply
// handling, the mended rows among them, and the commands around it.

#include "FakeRunServices.h"
#include "documents/ProgramRun.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace documents;

namespace documentstest {
namespace {

class FakeGrid : public ProgramRunEditor {
 public:
  int LineCount() const override { return int(lines.size()); }
  QList<int> BreakpointLines() const override { return breakpoints; }
  void ClearBreakpoints() override { breakpoints.clear(); }
  QString LineText(int line) const override { return lines.value(line - 1); }
  void ShowStatement(int line, int from, int to, bool keepOpenEditor) override {
    shown = {line, from, to};
    keptOpen = keepOpenEditor;
  }
  void MarkErrorLine(int line) override { errorLine = line; }
  void EndEditing() override { ++endEdits; }
  void RefreshVarWatch() override { ++refreshes; }

  QStringList lines{QStringLiteral("R1S5"), QStringLiteral("*L1*"), QStringLiteral("A1 B22 C3"),
                    QStringLiteral("X"), QStringLiteral("Y")};
  QList<int> breakpoints{3};
  struct Shown {
    int line, from, to;
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> shown;
  bool keptOpen = false;
  int errorLine = 0;
  int endEdits = 0;
  int refreshes = 0;
};

const QStringList kStopJob{"AUSF_STOP", "QPE", "SWBC", "SWE", "IFL"};

// A failed reply whose answer gave way to a stop (the worker cut its wait).
comlink::JobReply cutForStop(const QString& job) {
  comlink::JobReply reply{job};
  reply.m_answerCut = comlink::AnswerCut::GaveWayToStop;
  return reply;
}

struct Start {
  bool running = true;
  bool paused = false;
  int mode = 0;
  QString runState = QStringLiteral("1");
  bool timedOut = false;
  bool linkUsable = true;
};

struct Row {
  const char* name;
  Start start;
  unsigned char status;
  comlink::JobReply reply;
  QList<QStringList> posted;
  bool running, paused;
  int mode;
  bool timer;
  QString message;  // a part of the one message shown; empty: none
  std::optional<FakeGrid::Shown> shown = std::nullopt;
  int errorLine = 0;
  // Posts the job whose reply the row feeds in, so a refusal names its command.
  std::function<void(ProgramRunChain&)> prepare = {};
};


class ProgramRunTest : public testing::Test {
 protected:
  void SetUp() override { platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH); }
  void TearDown() override { platform::StringTable::instance().setLanguage(platform::LANG_GERMAN); }

  void begin(ProgramRunChain& chain, const Start& start) {
    services.running = start.running;
    services.paused = start.paused;
    services.mode = start.mode;
    services.runFrame = start.running ? 1 : 0;
    services.timedOut = start.timedOut;
    services.linkUsable = start.linkUsable;
    chain.m_strRunState = start.runState;
  }

  FakeRunServices services;
  FakeGrid grid;
  ProgramRunChain chain{services, grid};
};

TEST_F(ProgramRunTest, EveryReplyRowOfTheChain) {
  const QString sb = QStringLiteral("00000001");
  const Row rows[] = {
      {"START_1 idle asks QPE", {false}, 0, synthetic("AUSF_START_1"), {{"AUSF_START_2", "QPE"}}, false, false, 0, false, {}},
      {"START_1 while halted continues", {true, true, 1}, 0, synthetic("AUSF_START_1"),
       {{"AUSF_START_TIMER", "SWE"}}, true, true, 0, false, {}},
      {"START_2 sends the program", {false}, 6, replyOf("AUSF_START_2", {""}), {}, true, false, 0, false, {}},
      {"START_2 on a closed link leaves no run (mended)", {false, false, 0, "1", false, false}, 6,
       replyOf("AUSF_START_2", {""}), {}, false, false, 0, false, {}},
      {"SINGLE_2 sends the program", {false, false, 1}, 6, replyOf("AUSF_SINGLE_2", {""}), {}, true, false, 1, false, {}},
      {"PROG_SEND continuous sends the breakpoints", {}, 0, synthetic("AUSF_START_PROG_SEND"),
       {{"AUSF_START_BP", "SWBC", "SWBS3"}}, true, false, 0, false, {}},
      {"PROG_SEND single step", {true, false, 1}, 0, synthetic("AUSF_START_PROG_SEND"),
       {{"AUSF_SINGLE_BP", "SWBC", "SWBS3"}}, true, false, 1, false, {}},
      {"PROG_SEND without a run stops", {false}, 0, synthetic("AUSF_START_PROG_SEND"), {kStopJob}, false, false, 0,
       false, {}},
      {"START_BP starts", {}, 6, replyOf("AUSF_START_BP", {"", ""}), {{"AUSF_START_TIMER", "ST", "IFR", "QPTEST N1A"}},
       true, false, 0, false, {}},
      {"SINGLE_BP starts stepping", {true, false, 1}, 6, replyOf("AUSF_SINGLE_BP", {"", ""}),
       {{"AUSF_START_TIMER", "ST", "IFR", "UPTEST N1A", ""}}, true, false, 1, false, {}},
      {"start reply sets the poll", {}, 6, replyOf("AUSF_START_TIMER", {"", "", ""}), {}, true, false, 0, true, {}},
      {"single-step start asks the position", {true, false, 1}, 0,
       replyOf("AUSF_START_TIMER", {"", "", "", ""}, st({kAck, kAck, kAck, 0})),
       {{"AUSF_SINGLE_SHPOS", "IPZR", "IPPR"}}, true, false, 1, true, {}},
      {"continue reply sets the poll", {}, 6, replyOf("AUSF_START_TIMER", {""}), {}, true, false, 0, true, {}},
      {"poll: running", {}, 6, replyOf("AUSF_START_TIMER", {sb, "1"}), {}, true, false, 0, true, {}},
      {"poll: program error", {}, 6, replyOf("AUSF_START_TIMER", {"00010001", "1"}), {{"AUSF_PROG_ERR", "INZR", "INPR"}},
       true, false, 0, false, {}},
      {"poll: ended", {}, 6, replyOf("AUSF_START_TIMER", {"00000000", "0"}), {kStopJob}, false, false, 0, false, {}},
      {"poll: power stage", {}, 6, replyOf("AUSF_START_TIMER", {"00001001", "1"}), {kStopJob}, false, false, 0, false,
       "Endstufenfehler einer Achse!"},
      {"poll: halted at a line", {}, 6, replyOf("AUSF_START_TIMER", {sb, "2"}), {{"AUSF_PAUSE", "IPZR", "IPPR"}}, true,
       true, 2, false, {}},
      {"poll: halted while paused", {true, true, 1}, 6, replyOf("AUSF_START_TIMER", {sb, "2"}), {}, true, true, 1,
       false, {}},
      {"poll: short status (mended)", {}, 6, replyOf("AUSF_START_TIMER", {"0001", "1"}), {kStopJob}, false, false, 0,
       false, "could not be read"},
      {"poll: status refused (mended)", {}, 6, replyOf("AUSF_START_TIMER", {"", "1"}, st({kNak, kAck})),
       {kStopJob}, false, false, 0, false, "could not be read"},
      {"poll: run state refused", {}, 21, replyOf("AUSF_START_TIMER", {sb, ""}, st({kAck, kNak})), {kStopJob},
       false, false, 0, false, "refused the command \"SWR\"", std::nullopt, 0,
       [](ProgramRunChain& chain) { chain.OnTimer(); }},
      {"error line shown", {}, 6, replyOf("AUSF_PROG_ERR", {"3", "4"}), {kStopJob}, false, false, 0, false,
       "Programming error in line 3\r\nCommand: B22", std::nullopt, 3},
      {"error line 0 stops and reports (mended)", {}, 6, replyOf("AUSF_PROG_ERR", {"0", "0"}), {kStopJob}, false,
       false, 0, false, "but no line"},
      {"error line past the grid is not marked (mended)", {}, 6, replyOf("AUSF_PROG_ERR", {"9", "1"}), {kStopJob},
       false, false, 0, false, "Programming error in line 9\r\nCommand: "},
      {"halt shown", {true, true, 2}, 6, replyOf("AUSF_PAUSE", {"3", "4"}), {}, true, true, 1, false, {},
       FakeGrid::Shown{3, 3, 6}},
      {"halt on line 0 shows nothing (mended)", {true, true, 2}, 6, replyOf("AUSF_PAUSE", {"0", "1"}), {}, true, true,
       2, false, {}},
      {"halt at position 0 shows nothing (mended)", {true, true, 2}, 6, replyOf("AUSF_PAUSE", {"3", "0"}), {}, true,
       true, 2, false, {}},
      {"halt past the grid shows nothing", {true, true, 2}, 6, replyOf("AUSF_PAUSE", {"6", "1"}), {}, true, true, 2,
       false, {}},
      {"pause during a run waits for the halt", {true, true, 0}, 6, replyOf("AUSF_PAUSE", {""}),
       {{"AUSF_SINGLE_WAIT", "SWR"}}, true, true, 1, false, {}},
      {"SINGLE_1 idle asks QPE", {false}, 0, synthetic("AUSF_SINGLE_1"), {{"AUSF_SINGLE_2", "QPE"}}, false, false, 1,
       false, {}},
      {"SINGLE_1 halted steps", {true, false, 1, "2"}, 0, synthetic("AUSF_SINGLE_1"), {{"AUSF_SINGLE_STEP", "SWS"}},
       true, false, 1, false, {}},
      {"SINGLE_1 while a step runs does nothing", {true, false, 1, "1"}, 0, synthetic("AUSF_SINGLE_1"), {}, true,
       false, 1, false, {}},
      {"SINGLE_STEP waits", {true, false, 1}, 6, replyOf("AUSF_SINGLE_STEP", {""}), {{"AUSF_SINGLE_WAIT", "SWR"}}, true,
       false, 1, false, {}},
      {"SINGLE_WAIT 0 ends", {true, false, 1}, 6, replyOf("AUSF_SINGLE_WAIT", {"0"}), {}, true, false, 1, false, {}},
      {"SINGLE_WAIT 1 asks again", {true, false, 1}, 6, replyOf("AUSF_SINGLE_WAIT", {"1"}),
       {{"AUSF_SINGLE_WAIT", "SWR"}}, true, false, 1, false, {}},
      {"SINGLE_WAIT 2 asks the position", {true, false, 1}, 6, replyOf("AUSF_SINGLE_WAIT", {"2"}),
       {{"AUSF_SINGLE_SHPOS", "IPZR", "IPPR"}}, true, false, 1, false, {}},
      {"SINGLE_SHPOS shows the halt", {true, false, 1}, 6, replyOf("AUSF_SINGLE_SHPOS", {"3", "1"}), {}, true, false, 1,
       false, {}, FakeGrid::Shown{3, 0, 2}},
      {"link error during a run stops", {}, 255, replyOf("AUSF_START_TIMER", {}), {kStopJob}, false, false, 0, false,
       "Interface TIMEOUT!"},
      {"link error after a time-out posts no stop job (mended)", {true, false, 0, "1", true}, 255,
       replyOf("AUSF_START_TIMER", {}), {}, false, false, 0, false, "Interface TIMEOUT!"},
      {"link error without a run only tells", {false}, 255, replyOf("AUSF_START_2", {}), {}, false, false, 0, false,
       "Interface TIMEOUT!"},
      // A stop went out before the answer: no failure to tell. The poll
      // polls on; a step of the start without its answer ends the run.
      {"a poll cut for a stop polls on", {}, 255, cutForStop("AUSF_START_TIMER"), {}, true, false, 0, true, {}},
      {"a start step cut for a stop ends the run quietly", {}, 255, cutForStop("AUSF_START_BP"), {kStopJob}, false,
       false, 0, false, {}},
      {"a cut reply after the run ended is dropped", {false}, 255, cutForStop("AUSF_START_TIMER"), {}, false, false, 0,
       false, {}},
      {"the stop job's failure is not told again", {false}, 255, replyOf("AUSF_STOP", {}), {}, false, false, 0, false,
       {}},
      {"the destroy reply is dropped", {false}, 6, replyOf("DESTROY", {""}), {}, false, false, 0, false, {}},
      {"a refused breakpoint stops", {}, 21, replyOf("AUSF_START_BP", {"", ""}, st({kAck, kNak})), {kStopJob},
       false, false, 0, false, "refused the command \"SWBS3\"", std::nullopt, 0,
       [](ProgramRunChain& chain) { chain.OnJobReply(0, synthetic("AUSF_START_PROG_SEND")); }},
      {"a poll after the stop is dropped", {false}, 6, replyOf("AUSF_START_TIMER", {sb, "1"}), {}, false, false, 0,
       false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    services = FakeRunServices{};
    grid = FakeGrid{};
    ProgramRunChain chain{services, grid};
    begin(chain, row.start);
    if (row.prepare) {
      row.prepare(chain);
      services.posted.clear();
    }
    chain.OnJobReply(row.status, row.reply);
    EXPECT_EQ(services.posted, row.posted);
    EXPECT_EQ(services.running, row.running);
    EXPECT_EQ(services.paused, row.paused);
    EXPECT_EQ(services.mode, row.mode);
    EXPECT_EQ(services.timerSet, row.timer);
    if (row.message.isEmpty()) {
      EXPECT_TRUE(services.messages.isEmpty()) << services.messages.value(0).first.toStdString();
    } else {
      ASSERT_EQ(services.messages.size(), 1);
      EXPECT_TRUE(services.messages[0].first.contains(row.message)) << services.messages[0].first.toStdString();
    }
    EXPECT_EQ(grid.shown, row.shown);
    EXPECT_EQ(grid.errorLine, row.errorLine);
    if (!row.running) {
      EXPECT_EQ(services.runFrame, 0);
    }
  }
}

TEST_F(ProgramRunTest, StartFromIdleWalksTheWholeChain) {
  services.running = false;
  chain.OnExecStart();
  EXPECT_EQ(chain.m_strRunState, "0");
  chain.OnJobReply(6, replyOf("AUSF_START_2", {""}));
  EXPECT_EQ(services.programSends, 1);
  EXPECT_EQ(services.runFrame, 1);
  chain.OnJobReply(0, synthetic("AUSF_START_PROG_SEND"));
  grid.breakpoints = {7, 3};
  chain.OnJobReply(0, synthetic("AUSF_START_PROG_SEND"));
  EXPECT_EQ(services.lastJob(), (QStringList{"AUSF_START_BP", "SWBC", "SWBS3", "SWBS7"}));
  chain.OnJobReply(6, replyOf("AUSF_START_BP", {"", "", ""}));
  chain.OnJobReply(6, replyOf("AUSF_START_TIMER", {"", "", ""}));
  ASSERT_TRUE(services.timerSet);
  chain.OnTimer();
  EXPECT_FALSE(services.timerSet);
  EXPECT_EQ(services.lastJob(), (QStringList{"AUSF_START_TIMER", "SB", "SWR"}));
  chain.OnJobReply(6, replyOf("AUSF_START_TIMER", {"00000001", "2"}));
  chain.OnJobReply(6, replyOf("AUSF_PAUSE", {"3", "4"}));
  EXPECT_EQ(services.mode, 1);
  EXPECT_EQ(grid.refreshes, 1);
  EXPECT_TRUE(chain.CanStart());
  EXPECT_FALSE(chain.CanPause());
}

TEST_F(ProgramRunTest, TicksWhileATransferRunsSendNothing) {
  services.running = true;
  services.timerSet = true;
  services.busy = true;
  chain.OnTimer();
  EXPECT_TRUE(services.posted.isEmpty());
  EXPECT_TRUE(services.timerSet);
}

TEST_F(ProgramRunTest, EnablingFollowsTheRunAndItsFrame) {
  EXPECT_TRUE(chain.CanStart());
  EXPECT_FALSE(chain.CanStop());
  services.running = true;
  services.runFrame = 1;
  EXPECT_FALSE(chain.CanStart());
  EXPECT_TRUE(chain.CanPause());
  EXPECT_TRUE(chain.CanStop());
  EXPECT_TRUE(chain.CanShowVariables());
  services.activeFrame = 2;  // another child is in front
  EXPECT_FALSE(chain.CanStart());
  EXPECT_FALSE(chain.CanPause());
  EXPECT_FALSE(chain.CanStop());
}

TEST_F(ProgramRunTest, StopClearsTheRunAndPostsTheStopJob) {
  services.running = services.paused = true;
  services.mode = 1;
  services.runFrame = 1;
  services.timerSet = true;
  chain.m_bHaltShown = false;
  chain.OnExecStop();
  EXPECT_FALSE(services.running || services.paused || services.timerSet);
  EXPECT_EQ(services.runFrame, 0);
  EXPECT_TRUE(chain.m_bHaltShown);
  EXPECT_EQ(chain.m_strRunState, "2");
  EXPECT_EQ(services.posted, QList<QStringList>{kStopJob});
}

// Execute > Stop with no transfer under way: the program's stop "QPE" is a
// stop job, so it goes before a job of the run on its way (the start
// waiting for an answer) and that job ends there; the rest follows as a
// job of the run. The stops the run makes itself go in turn, as one job.
TEST_F(ProgramRunTest, TheUsersStopIsAStopJobAlsoWithoutATransfer) {
  FakeRunServices s;
  FakeGrid g;
  ProgramRunChain run{s, g};
  run.OnExecStart();
  run.OnJobReply(6, replyOf("AUSF_START_2", {""}));
  run.OnJobReply(0, synthetic("AUSF_START_PROG_SEND"));
  run.OnJobReply(6, replyOf("AUSF_START_BP", {"", ""}));
  ASSERT_TRUE(s.running);
  s.posted.clear();
  run.OnStopCommand();
  const QStringList halt{"AUSF_STOP", "QPE"};
  EXPECT_EQ(s.stops, QList<QStringList>{halt});
  EXPECT_EQ(s.posted, (QList<QStringList>{halt, {"AUSF_STOP", "SWBC", "SWE", "IFL"}}));
  EXPECT_FALSE(s.running);
  // The start's job, ended for the stop, ends nothing more.
  comlink::JobReply ended{"AUSF_START_TIMER"};
  ended.m_answerCut = comlink::AnswerCut::EndedForStop;
  run.OnJobReply(comlink::JOB_STATUS_LINK_ERROR, ended);
  EXPECT_EQ(s.posted.size(), 2);
  EXPECT_TRUE(s.messages.isEmpty());

  // The program ended by itself: its stop is one job of the run.
  FakeRunServices t;
  ProgramRunChain again{t, g};
  again.OnExecStart();
  again.OnJobReply(6, replyOf("AUSF_START_2", {""}));
  again.OnJobReply(0, synthetic("AUSF_START_PROG_SEND"));
  again.OnJobReply(6, replyOf("AUSF_START_BP", {"", ""}));
  again.OnJobReply(6, replyOf("AUSF_START_TIMER", {"", "", ""}));
  t.posted.clear();
  again.OnJobReply(6, replyOf("AUSF_START_TIMER", {"00000000", "0"}));
  EXPECT_TRUE(t.stops.isEmpty());
  EXPECT_EQ(t.posted, (QList<QStringList>{{"AUSF_STOP", "QPE", "SWBC", "SWE", "IFL"}}));
}

// Pause and Stop as the user gives them are never refused. During another
// transfer (the program runs, parameters are received) the halt goes out at
// once as the worker's stop job; what follows it waits for the line: the
// stop's closing "IFL" (it would end that transfer's write), the pause's
// position.
TEST_F(ProgramRunTest, PauseAndStopDuringAnotherTransferGoOutAtOnce) {
  struct Row {
    const char* name;
    void (RunChain::*command)();
    comlink::JobReply replyDuringTransfer;  // of the halt, before the transfer ends
    QList<QStringList> atOnce;              // stop jobs
    QList<QStringList> afterTransfer;       // jobs once the line is free
    bool running, paused;
  };
  const Row rows[] = {
      {"Stop", &RunChain::OnStopCommand, replyOf("AUSF_STOP", {""}), {{"AUSF_STOP", "QPE"}},
       {{"AUSF_STOP", "SWBC", "SWE", "IFL"}}, false, false},
      {"Pause", &RunChain::OnPauseCommand, replyOf("AUSF_PAUSE", {""}),
       {{"AUSF_PAUSE", "SWA"}}, {{"AUSF_SINGLE_WAIT", "SWR"}}, true, true},
  };
  for (const Row& row : rows) {
    FakeRunServices s;
    FakeGrid g;
    ProgramRunChain run{s, g};
    run.OnExecStart();
    run.OnJobReply(6, replyOf("AUSF_START_2", {""}));
    run.OnJobReply(0, synthetic("AUSF_START_PROG_SEND"));
    run.OnJobReply(6, replyOf("AUSF_START_BP", {"", ""}));
    run.OnJobReply(6, replyOf("AUSF_START_TIMER", {"", "", ""}));
    ASSERT_TRUE(s.running) << row.name;
    s.busy = true;  // the user's parameter receive
    s.posted.clear();
    (run.*row.command)();
    EXPECT_EQ(s.stops, row.atOnce) << row.name;
    EXPECT_EQ(s.posted, row.atOnce) << row.name;
    EXPECT_TRUE(s.messages.isEmpty()) << row.name;
    EXPECT_EQ(s.running, row.running) << row.name;
    EXPECT_EQ(s.paused, row.paused) << row.name;
    run.OnJobReply(6, row.replyDuringTransfer);
    EXPECT_EQ(s.posted, row.atOnce) << row.name;
    s.transferEnds();
    EXPECT_EQ(s.posted.mid(row.atOnce.size()), row.afterTransfer) << row.name;
    EXPECT_EQ(s.stops, row.atOnce) << row.name;
  }
}

// During the run's own program send nothing of the run has started on the
// controller. Stop withdraws the run: nothing is posted, and should the
// send's notice come all the same, the program is stopped, never started.
// Pause has it start halted, in single-step mode, at its first statement.
TEST_F(ProgramRunTest, PauseAndStopDuringTheRunsOwnSend) {
  struct Row {
    const char* name;
    void (RunChain::*command)();
    bool running, paused;
    int mode;
    QList<QStringList> afterNotice;  // once the send has ended
  };
  const QStringList singleStepBreakpoints{"AUSF_SINGLE_BP", "SWBC", "SWBS3"};
  const Row rows[] = {
      {"Stop", &RunChain::OnStopCommand, false, false, 0, {kStopJob}},
      {"Pause", &RunChain::OnPauseCommand, true, true, 1, {singleStepBreakpoints}},
  };
  for (const Row& row : rows) {
    FakeRunServices s;
    FakeGrid g;
    ProgramRunChain run{s, g};
    run.OnExecStart();
    run.OnJobReply(6, replyOf("AUSF_START_2", {""}));
    s.busy = true;  // the send holds the line
    s.posted.clear();
    EXPECT_TRUE(run.CanStop()) << row.name;
    EXPECT_TRUE(run.CanPause()) << row.name;
    (run.*row.command)();
    EXPECT_TRUE(s.posted.isEmpty()) << row.name;
    EXPECT_TRUE(s.messages.isEmpty()) << row.name;
    EXPECT_EQ(s.running, row.running) << row.name;
    EXPECT_EQ(s.paused, row.paused) << row.name;
    EXPECT_EQ(s.mode, row.mode) << row.name;
    EXPECT_EQ(s.runFrame, row.running ? 1 : 0) << row.name;
    s.transferEnds();
    run.OnJobReply(0, synthetic("AUSF_START_PROG_SEND"));
    EXPECT_EQ(s.posted, row.afterNotice) << row.name;
    if (row.running) {
      run.OnJobReply(6, replyOf("AUSF_SINGLE_BP", {"", ""}));
      EXPECT_EQ(s.lastJob(), (QStringList{"AUSF_START_TIMER", "ST", "IFR", "UPTEST N1A", ""})) << row.name;
    }
  }
}

// The view closes while the run's own program send holds the line: nothing
// of the run runs yet, so no stop goes (it would land in the write).
TEST_F(ProgramRunTest, ClosingDuringTheRunsOwnSendPostsNoStop) {
  chain.OnExecStart();
  chain.OnJobReply(6, replyOf("AUSF_START_2", {""}));
  ASSERT_TRUE(services.running);
  services.busy = true;
  services.posted.clear();
  chain.OnViewClosing();
  EXPECT_TRUE(services.posted.isEmpty());
  EXPECT_FALSE(services.running);
  EXPECT_EQ(services.runFrame, 0);
}

TEST_F(ProgramRunTest, BreakpointsDuringARunGoOutWholeAndRemovalClearsThem) {
  chain.OnBreakpointToggled();
  EXPECT_TRUE(services.posted.isEmpty());  // no run
  chain.OnRemoveBreakpoints();
  EXPECT_TRUE(services.posted.isEmpty());
  EXPECT_TRUE(grid.breakpoints.isEmpty());
  chain.OnExecStart();
  chain.OnJobReply(6, replyOf("AUSF_START_2", {""}));
  services.posted.clear();
  // While the program is being sent a click sends nothing: the send's own
  // breakpoint job carries the set.
  grid.breakpoints = {2, 5};
  chain.OnBreakpointToggled();
  EXPECT_TRUE(services.posted.isEmpty());
  chain.OnJobReply(0, synthetic("AUSF_START_PROG_SEND"));
  EXPECT_EQ(services.posted, (QList<QStringList>{{"AUSF_START_BP", "SWBC", "SWBS2", "SWBS5"}}));
  grid.breakpoints = {5};
  chain.OnBreakpointToggled();
  EXPECT_EQ(services.lastJob(), (QStringList{"", "SWBC", "SWBS5"}));
  // During another transfer the change waits for the next poll tick.
  services.busy = true;
  services.posted.clear();
  chain.OnRemoveBreakpoints();
  EXPECT_TRUE(services.posted.isEmpty());
  EXPECT_TRUE(grid.breakpoints.isEmpty());
  services.busy = false;
  chain.OnTimer();
  EXPECT_EQ(services.posted, (QList<QStringList>{{"", "SWBC"}, {"AUSF_START_TIMER", "SB", "SWR"}}));
  services.posted.clear();
  chain.OnRemoveBreakpoints();
  EXPECT_EQ(services.lastJob(), (QStringList{"AUSF_CLEAR_BP", "SWBC"}));
}

TEST_F(ProgramRunTest, PauseAndSingleStepKeys) {
  services.running = true;
  services.runFrame = 1;
  chain.OnExecPause();
  EXPECT_EQ(services.lastJob(), (QStringList{"AUSF_PAUSE", "SWA"}));
  EXPECT_TRUE(services.paused);
  chain.m_strRunState = QStringLiteral("2");
  chain.OnExecSingleStep();
  EXPECT_FALSE(services.paused);
  EXPECT_TRUE(chain.SwallowsSingleStepKey());
  chain.OnJobReply(6, replyOf("AUSF_SINGLE_SHPOS", {"1", "1"}));
  EXPECT_FALSE(chain.SwallowsSingleStepKey());
}

TEST_F(ProgramRunTest, ClosingTheRunningViewEndsTheProgram) {
  services.running = true;
  services.runFrame = 1;
  services.timerSet = true;
  chain.OnViewClosing();
  EXPECT_EQ(services.posted, (QList<QStringList>{{"DESTROY", "QPE"}}));
  // A stop that reaches the wire even when the program ends right after.
  EXPECT_EQ(services.stops, services.posted);
  EXPECT_FALSE(services.running);
  EXPECT_EQ(services.runFrame, 0);
  // Another view's closing leaves the run alone.
  services = FakeRunServices{};
  services.running = true;
  services.runFrame = 2;
  chain.OnViewClosing();
  EXPECT_TRUE(services.running);
  EXPECT_TRUE(services.posted.isEmpty());
}

}  // namespace
}  // namespace documentstest
