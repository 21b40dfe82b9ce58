// The WXP engine's chains on the fake services: the replies are fed in by
// hand, as the worker would send them.

#include "FakeServices.h"
#include "FakeWxpSources.h"

#include "link/LinkTexts.h"
#include "link/ControllerQueries.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"
#include "transfer/TransferTexts.h"
#include "transfer/Wxp.h"
#include "transfer/WxpTexts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace transfer;
using namespace transfertest;
using comlink::JOB_STATUS_ACK;
using comlink::JOB_STATUS_LINK_ERROR;
using comlink::JOB_STATUS_NAK;
using comlink::JobRequest;

namespace {

// Runs the engine's transfer chains step by step with no link behind them. A test first fills the
// sources, the picker and the scripted dialog answers, then starts a chain and looks at the job
// the engine left in fake.jobs.posted. The answer helpers turn the test's strings and status bytes
// into a reply to that job and pass it to OnJobResult, which posts the next job or ends the chain.
// Engine, fakes and dialogs are shared by the steps of a test, so expectations depend on the order
// of replies, and a test that starts a second chain has to finish the first one.
QString text(unsigned id) { return platform::LoadResString(id); }

// One engine wired to its fakes. GoogleTest builds a new fixture object for each test, so posted
// jobs, messages and the temporary directory don't carry over between tests, but they do add up
// across several chains within one test.
class WxpChain : public testing::Test {
 public:
  void SetUp() override { wxp.Attach(&fake.services, &sources); }

  // Answers the last posted job with one answer per command (ACK unless
  // statuses say otherwise).
  void answer(const QStringList& answers, unsigned char status = JOB_STATUS_ACK, QByteArray statuses = {}) {
    // A failed ASSERT leaves this helper and not the test that called it, so the test goes on and
    // its later expectations fail too.
    ASSERT_FALSE(fake.jobs.posted.isEmpty());
    // Without statuses of its own a reply repeats the overall status once per answer. Tests pass
    // the bytes separately to mix results: "\x06\x15\x06" refuses the second of three commands
    // while the job as a whole still reports ACK.
    if (statuses.isEmpty()) statuses = QByteArray(answers.size(), char(status));
    // The reply carries the name of the job posted last, its first entry, so a test can answer
    // just the newest job and never an earlier one.
    wxp.OnJobResult(replyOf(fake.jobs.posted.last().front(), answers, statuses), status);
  }
  // The first entry of a job is its name and the rest are commands, hence one answer fewer than
  // entries: a job of 5 entries gets 4 answers. A job must have been posted, as its size is read
  // before answer() checks for one.
  void answerAll(const QString& each = QString()) {
    answer(QStringList(fake.jobs.posted.last().size() - 1, each));
  }
  // An empty request stands in when nothing was posted, so a comparison in a test fails with a
  // readable message instead of reading from an empty list. lastJob() then gives an empty string.
  JobRequest last() const { return fake.jobs.posted.isEmpty() ? JobRequest() : fake.jobs.posted.last(); }
  QString lastJob() const { return last().value(0); }
  // The file is closed, and with that flushed, when the local QFile goes out of scope, so the
  // engine can read the full content once the path is returned. A file of the same name is
  // overwritten.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }
  // A chain counts as ended when the engine is no longer busy, the progress bar is gone and no job
  // awaits its reply. The last point is why tests answer a closing "IFL" before they call this.
  void expectEnded() {
    EXPECT_FALSE(fake.busy);
    EXPECT_FALSE(fake.status.barShown);
    EXPECT_FALSE(wxp.JobInFlight());
  }
  // The false marks an ordinary program, for which the source is asked for a name; the preview
  // tests build the same struct with true and expect no such question.
  void editorProgram(const QString& name, const QString& programText) {
    sources.program = WxpProgramSource{name, programText, false};
  }

  testsupport::ScriptedDialogs dialogs;
  FakeServices fake;
  FakeWxpSources sources;
  // Declared after the fakes because SetUp hands the engine pointers to them: members are
  // destroyed in reverse order, so the engine goes first and its pointers stay valid for its whole
  // life.
  CWxp wxp;
  QTemporaryDir dir;
};

// --- program send ------------------------------------------------------------

TEST_F(WxpChain, ProgramGoesAnnouncedInBlocksOfOneJobThenIfl) {
  // 1000 characters give four blocks of 250. The length divides evenly on purpose, to show that no
  // empty block is added at the end.
  editorProgram(QStringLiteral("Demo"), QString(1000, QLatin1Char('a')));
  wxp.SendPrograms(true);
  EXPECT_TRUE(fake.busy);
  EXPECT_EQ(sources.asked, QStringList({"Demo"}));
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_1", "IFR"}));
  answerAll();
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_2", "QPDemo S1000"}));
  // Two jobs have been posted when this "O" comes in and three when the blocks are answered, which
  // is what "@2" and "@3" in the mode changes below stand for.
  answer({"O"});
  ASSERT_EQ(lastJob(), QStringLiteral("WXP_PROG_SEND_END"));
  EXPECT_EQ(last().size(), 5);  // four blocks, no empty fifth
  EXPECT_EQ(last().at(4), QString(250, QLatin1Char('a')));
  EXPECT_EQ(fake.status.events, QStringList({"begin 10026 4"}));
  answerAll();
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_END_X", "IFL"}));
  // The controller takes every frame as program text from the "O" until
  // the blocks are through.
  EXPECT_EQ(fake.jobs.modeChanges, QStringList({"write on @2", "write off @3"}));
  // The success is told as soon as the blocks are acknowledged, while the "IFL" is still waiting
  // for its reply; the chain is over only after that.
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_PROGRAMS_SENT));
  answerAll();
  expectEnded();
}

// A send beside a moving axis: refused in words before anything is asked or
// posted; the same send goes once the axis is shown standing.
TEST_F(WxpChain, ASendBesideAMovingAxisIsRefusedAndGoesOnceItStands) {
  editorProgram(QStringLiteral("Demo"), QStringLiteral("X=1\r\n"));
  fake.jobs.motionShown = true;
  wxp.SendPrograms(true);
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  // The name has not been asked for either, so the refusal comes before the source is used and the
  // user isn't made to answer a dialog for nothing.
  EXPECT_TRUE(sources.asked.isEmpty());
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_AXIS_MOVING_NO_SEND));
  expectEnded();

  fake.jobs.motionShown = false;
  wxp.SendPrograms(true);
  EXPECT_EQ(sources.asked, QStringList({"Demo"}));
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_1", "IFR"}));
  // Still the one message of the refused attempt: the second send went through without a word so
  // far.
  EXPECT_EQ(dialogs.messages().size(), 1);
}

// One reply to the program announcement and what has to follow from it. The rows differ in the
// reply and the scripted answer only; the program is the same for all of them, so the announcement
// is too.
struct AnnouncementCase {
  const char* name;
  unsigned char status;
  const char* answer;
  int question;           // answer to the overwrite question (0: none asked)
  const char* nextJob;    // the job posted next
  const char* nextCommand;
  bool busyAfter;
  unsigned message;       // the last message (0: the refusal text)
};

// Takes the whole fixture over and adds the row, so the parameterised tests use the same helpers
// as the plain ones.
class WxpAnnouncement : public WxpChain, public testing::WithParamInterface<AnnouncementCase> {};

TEST_P(WxpAnnouncement, EveryAnswerLeadsOnOrEndsCleanly) {
  const AnnouncementCase& c = GetParam();
  editorProgram(QStringLiteral("P1"), QStringLiteral("X=1\r\n"));
  // The answer has to be scripted before the send starts, because the question comes up inside the
  // call that delivers the "V".
  if (c.question) dialogs.answerMessage(c.question);
  wxp.SendPrograms(true);
  answerAll();
  // The answerAll() before this acknowledges the "IFR"; this reply goes to the announcement "QPP1
  // S5", where 5 is the length of "X=1\r\n" with its line end.
  answer({QLatin1String(c.answer)}, c.status);
  EXPECT_EQ(last(), JobRequest({QLatin1String(c.nextJob), QLatin1String(c.nextCommand)}));
  EXPECT_EQ(bool(fake.busy), c.busyAfter);
  if (c.message) {
    EXPECT_EQ(dialogs.lastMessage(), text(c.message));
  } else if (!c.busyAfter) {
    EXPECT_EQ(dialogs.lastMessage(), text(IDS_COMMAND_REFUSED).arg("QPP1 S5"));
  }
  // In the rows that end here the engine has already given up its busy state while the closing
  // "IFL" is still in flight, so that job needs its reply before the chain counts as ended.
  if (!c.busyAfter) {
    answerAll();
    expectEnded();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WxpAnnouncement,
    testing::Values(AnnouncementCase{"Nak", JOB_STATUS_NAK, "", 0, "WXP_PROG_SEND_END_X", "IFL", false, IDS_PROGRAM_NAK},
                    AnnouncementCase{"Full", JOB_STATUS_ACK, "K", 0, "WXP_PROG_SEND_END_X", "IFL", false, IDS_NO_FREE_MEMORY},
                    AnnouncementCase{"OverwriteYes", JOB_STATUS_ACK, "V", platform::IDYES, "WXP_PROG_SEND_2", "J", true,
                                     IDS_PROGRAM_EXISTS_OVERWRITE},
                    AnnouncementCase{"OverwriteNo", JOB_STATUS_ACK, "V", platform::IDNO, "WXP_PROG_SEND_END", "N", true,
                                     IDS_PROGRAM_EXISTS_OVERWRITE},
                    AnnouncementCase{"Go", JOB_STATUS_ACK, "O", 0, "WXP_PROG_SEND_END", "X=1\r\n", true, 0},
                    AnnouncementCase{"Unknown", JOB_STATUS_ACK, "what", 0, "WXP_PROG_SEND_END_X", "IFL", false, 0}),
    [](const testing::TestParamInfo<AnnouncementCase>& info) { return std::string(info.param.name); });

// A "J" not answered "O" (a stop that went out while the question was open
// ended it for the controller): no block goes; the announcement goes once
// more and its "V" is answered "J" without asking again. A second "J"
// without "O" is a refusal. The same for a flash file.
TEST_F(WxpChain, AJNotAnsweredOAnnouncesOnceMore) {
  editorProgram(QStringLiteral("P1"), QStringLiteral("X=1\r\n"));
  dialogs.answerMessage(platform::IDYES);
  wxp.SendPrograms(true);
  answerAll();
  answer({"V"});
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_2", "J"}));
  // A refusal is one way not to answer "O". The engine must not send the program text now, since
  // the controller would not take it as such.
  answer({""}, JOB_STATUS_NAK);
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_2", "QPP1 S5"}));
  answer({"V"});
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_2", "J"}));
  answer({"O"});
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_END", "X=1\r\n"}));
  answerAll();
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_END_X", "IFL"}));
  answerAll();
  // Two messages prove that the second "V" raised no question: a repeated one would make it three.
  EXPECT_EQ(dialogs.messages().size(), 2);  // the question once, then the success
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_PROGRAMS_SENT));
  expectEnded();

  // Refused again after the second announcement: told, closed, no third.
  dialogs.clear();
  // Emptied so that last() can only find jobs of the second send, not the "IFL" that closed the
  // first.
  fake.jobs.posted.clear();
  // A single Yes is scripted although "V" comes twice below, as the user's first answer has to
  // hold for the repeated announcement.
  dialogs.answerMessage(platform::IDYES);
  wxp.SendPrograms(true);
  answerAll();
  answer({"V"});
  answer({""}, JOB_STATUS_NAK);
  answer({"V"});
  answer({""}, JOB_STATUS_NAK);
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_END_X", "IFL"}));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_PROGRAM_NAK));
  answerAll();
  expectEnded();
}

TEST_F(WxpChain, DecliningTheOnlyProgramSaysItWasSkipped) {
  editorProgram(QStringLiteral("P1"), QStringLiteral("X"));
  dialogs.answerMessage(platform::IDNO);
  wxp.SendPrograms(true);
  answerAll();
  answer({"V"});
  // Acknowledges the "N" with which the engine passes the user's refusal to the controller; the
  // skipped program is reported only after that.
  answer({""});
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_END_X", "IFL"}));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_WXP_PROGRAMS_SKIPPED).arg("P1"));
  answerAll();
  expectEnded();
}

TEST_F(WxpChain, ARefusedBlockStartsNothing) {
  editorProgram(QStringLiteral("P1"), QString(600, QLatin1Char('b')));
  // Both flags are needed to make this the run's own send; with waiting alone the engine treats it
  // as a plain one.
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  wxp.SendPrograms(true);
  answerAll();
  answer({"O"});
  // 600 characters make three blocks of 250, 250 and 100. The second is refused although the
  // overall status is ACK, so the engine must look at the status of each command before it reports
  // success.
  answer({"", "", ""}, JOB_STATUS_ACK, QByteArray("\x06\x15\x06"));
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_END_X", "IFL"}));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_PROGRAM_NAK));
  EXPECT_TRUE(fake.execution.notices.isEmpty());
  // The waiting run is ended exactly once, and no start notice was given: a program with a missing
  // block must not be started.
  EXPECT_EQ(fake.execution.executionEnds, 1);
  answerAll();
  expectEnded();
}

TEST_F(WxpChain, ASendForARunEndsInTheNoticeWithoutIfl) {
  editorProgram(QStringLiteral("Run"), QStringLiteral("X=1\r\n"));
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  wxp.SendPrograms(true);
  answerAll();
  answer({"O"});
  answerAll();
  EXPECT_EQ(fake.execution.notices, QStringList({"WXP_AUSF_START_PROG_SEND"}));
  // The last job is still the one with the blocks. No "IFL" follows when the send hands over to a
  // run, so the chain is over without another reply.
  EXPECT_EQ(lastJob(), QStringLiteral("WXP_PROG_SEND_END"));
  EXPECT_TRUE(dialogs.messages().isEmpty());
  expectEnded();
}

// A send that is not the run's own, made while a run waits, is a plain
// send: no hand-over, no name for the run, and its cancel ends nothing.
TEST_F(WxpChain, ASendNotTheRunsOwnLeavesTheRunAlone) {
  fake.execution.waiting = true;
  editorProgram(QStringLiteral("Other"), QStringLiteral("X=1\r\n"));
  wxp.SendPrograms(true);
  answerAll();
  answer({"O"});
  answerAll();
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_END_X", "IFL"}));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_PROGRAMS_SENT));
  answerAll();
  // An empty optional is the name dialog cancelled. With waiting set but runSend not, this must
  // not count as the end of the run.
  sources.names.enqueue(std::nullopt);
  wxp.SendPrograms(true);
  EXPECT_TRUE(fake.execution.programName.isEmpty());
  EXPECT_TRUE(fake.execution.notices.isEmpty());
  EXPECT_EQ(fake.execution.executionEnds, 0);
  expectEnded();
}

TEST_F(WxpChain, ThePreviewGoesWithoutNameDialogAndEndsInTheDesignerNotice) {
  sources.program = WxpProgramSource{kPreviewProgramName, PreviewProgramText(QStringLiteral("S\r\n")), true};
  wxp.SendPrograms(false);
  EXPECT_TRUE(sources.asked.isEmpty());
  answerAll();
  // The announced length covers what PreviewProgramText puts around the text, not just the three
  // characters of "S\r\n", and is computed with the same function so the test doesn't depend on
  // the wrapper's wording.
  EXPECT_EQ(last().at(1), QStringLiteral("QPPREVIEW-HMI S%1").arg(PreviewProgramText("S\r\n").size()));
  answer({"O"});
  answerAll();
  EXPECT_EQ(fake.execution.notices, QStringList({"WXP_HMI_START_PROG_SEND"}));
  EXPECT_TRUE(dialogs.messages().isEmpty());
  expectEnded();

  // A preview while another transfer runs is refused: it would share the
  // engine's state.
  fake.jobs.posted.clear();
  // Set by hand in place of a real second transfer. The refusal must come before any job is
  // posted, as the check on the emptied list shows.
  fake.busy = true;
  wxp.SendPrograms(false);
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  EXPECT_EQ(dialogs.lastMessage(), text(comlink::text::kTransferRunning));
}

// A preview that puts nothing on the controller tells the designer, which
// would otherwise keep waiting for its program; the run state stays alone.
TEST_F(WxpChain, AFailedPreviewEndsInTheFailureNotice) {
  // One way for a preview to fail. The function gets the fixture as an argument, so the table
  // needs no captures and the same step can be run in a loop.
  struct Case {
    const char* what;
    std::function<void(WxpChain&)> fail;
  };
  const std::vector<Case> cases = {
      {"time-out", [](WxpChain& t) { t.answer({QString()}, JOB_STATUS_LINK_ERROR); }},
      {"refused announcement",
       [](WxpChain& t) {
         // Acknowledges the "IFR", so that the refusal that follows hits the announcement. The
         // time-out case above skips this step and fails on the first job.
         t.answerAll();
         t.answer({QString()}, JOB_STATUS_NAK);
       }},
      {"no room",
       [](WxpChain& t) {
         t.answerAll();
         t.answer({"K"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one engine and one set of fakes, so notices and counts of the previous case
    // have to go before the next starts.
    fake.execution.notices.clear();
    fake.execution.executionEnds = 0;
    sources.program = WxpProgramSource{kPreviewProgramName, PreviewProgramText(QStringLiteral("S\r\n")), true};
    wxp.SendPrograms(false);
    c.fail(*this);
    EXPECT_EQ(fake.execution.notices, QStringList({"WXP_HMI_PROG_SEND_FAILED"}));
    EXPECT_EQ(fake.execution.executionEnds, 0);
    EXPECT_FALSE(fake.busy);
    // A time-out leaves no closing job while other failures may post one, and an unanswered job
    // would get in the way of the next case.
    if (wxp.JobInFlight()) answerAll();  // the closing "IFL"
  }
}

TEST_F(WxpChain, MprFilesGoUnderTheirNamesWithoutCommentsOrSections) {
  const QString demo = writeFile("Demo.MPR", "A=1 // one\r\nB=2\r\n\r\n<BREAKPOINT>\r\n1\r\n</BREAKPOINT>");
  const QString other = writeFile("Other.mpr", "C=3\r\n");
  dialogs.answerFiles({demo, other});
  wxp.SendPrograms(true);
  EXPECT_TRUE(sources.asked.isEmpty());  // several files: no name dialog
  // Four entries per program, the last being the text length: "A=1\r\nB=2\r\n" is 10 and "C=3\r\n"
  // is 5. The comment goes together with the space before it, the blank line and the breakpoint
  // section are dropped, and the extension is cut off in either case of letters.
  EXPECT_EQ(wxp.m_astrSendList, QStringList({"Demo", "A=1\r\nB=2\r\n", "1", "10", "Other", "C=3\r\n", "1", "5"}));
  answerAll();
  EXPECT_EQ(last().at(1), QStringLiteral("QPDemo S10"));
  answer({"O"});
  answerAll();
  // Between two programs an "S" opens the next round in place of the "IFR", under the same job
  // name; its reply leads to the next announcement.
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_1", "S"}));
  answerAll();
  EXPECT_EQ(last().at(1), QStringLiteral("QPOther S5"));
}

TEST_F(WxpChain, AnUnreadableFileOrACancelPostsNothing) {
  dialogs.answerFiles({dir.filePath("missing.mpr")});
  wxp.SendPrograms(true);
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  EXPECT_TRUE(dialogs.lastMessage().contains("missing.mpr"));
  // The user's own send leaves the run state alone.
  EXPECT_EQ(fake.execution.executionEnds, 0);
  expectEnded();

  // The run's own send that is cancelled ends that run.
  editorProgram(QStringLiteral("P"), QStringLiteral("X"));
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  // Cancelled in the name dialog, before any job exists. Since the send belongs to the waiting
  // run, that run would otherwise go on waiting for a program that never comes.
  sources.names.enqueue(std::nullopt);
  wxp.SendPrograms(true);
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  EXPECT_EQ(fake.execution.executionEnds, 1);
  expectEnded();
  fake.execution.runSend = false;

  // The preview is used here because it would go on without a name dialog; the message must come
  // from the check of the link.
  fake.jobs.linkUsable = false;
  wxp.SendPrograms(false);
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_INTERFACE_NOT_OPEN));
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  expectEnded();
}

// --- program receive and delete ---------------------------------------------

TEST_F(WxpChain, ProgramsArriveInPiecesUntilEot) {
  fake.picker.answers.enqueue(QStringList{"A", "B"});
  wxp.ReceivePrograms();
  EXPECT_EQ(fake.picker.asked.front(), std::make_pair(IDS_RECEIVE_PROGRAMS_TITLE, 0));
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_RCV_1", "IFR"}));
  answerAll();
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_RCV_2", "QPA R"}));
  answer({"O8"});
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_RCV_3", "J"}));
  // No end mark (0x04) in this piece, so the engine keeps it and asks for more. The next piece
  // ends in the mark, which is cut off before both are joined to "X=1\r\nY".
  answer({"X=1\r\n"});
  answer({"Y\x04"});
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_RCV_4", "J"}));
  answerAll();
  ASSERT_EQ(fake.handOver.opened.size(), 1);
  EXPECT_EQ(fake.handOver.opened[0].lines, QStringList({"X=1\r\nY"}));
  EXPECT_EQ(fake.handOver.opened[0].programName, QStringLiteral("A"));
  // Program A was handed over before B is asked for, so the failure of B below costs nothing that
  // has already arrived.
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_RCV_1", "S"}));
  answerAll();
  answer({"N"});  // B is not on the controller
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_PROGRAM_NOT_AVAILABLE));
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_RCV_END", "IFL"}));
  answerAll();
  expectEnded();
}

TEST_F(WxpChain, DeletingJudgesEveryAnswer) {
  // An empty list means that nothing was picked; the engine has to stop there rather than post a
  // job without commands.
  fake.picker.answers.enqueue(QStringList{});
  wxp.DeleteItems(0);
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  expectEnded();

  fake.picker.answers.enqueue(QStringList{"A", "B", "C"});
  wxp.DeleteItems(1);
  EXPECT_EQ(last(), JobRequest({"WXP_REG_DEL", "QDRA", "QDRB", "QDRC"}));
  // Only "B" carries a refusal, so only "B" is named; the two deleted items around it are not
  // reported.
  answer({"", "", ""}, JOB_STATUS_ACK, QByteArray("\x06\x15\x06"));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_WXP_NOT_DELETED).arg("B"));
  expectEnded();

  fake.picker.answers.enqueue(QStringList{"P"});
  wxp.DeleteItems(0);
  answerAll();
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_PROGRAMS_DELETED));

  fake.picker.answers.enqueue(QStringList{"T1", "T2"});
  wxp.DeleteItems(2);
  EXPECT_EQ(last(), JobRequest({"WXP_TREG_DEL", "QDTRT1", "QDTRT2"}));
  // Two commands went out and one status came back. The item without a status counts as not
  // deleted, while "T1" is left out of the message even though the job failed on the link.
  answer({""}, JOB_STATUS_LINK_ERROR, QByteArray("\x06"));  // the second never answered
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_WXP_NOT_DELETED).arg("T2"));
  expectEnded();
}

// --- parameters --------------------------------------------------------------

TEST_F(WxpChain, ParameterReceiveWalksTheModulesThenReadsEveryAxis) {
  wxp.ReceiveParameters();
  EXPECT_EQ(last(), JobRequest({"WXP_PAR_RCV_1", "S"}));
  // The "2" is the number of axis sets. The modules are then asked one after the other for their
  // axes, until one refuses, as the third does here.
  answer({"2"});
  EXPECT_EQ(last(), JobRequest({"WXP_PAR_RCV_2", "IA1"}));
  answer({"1"});
  EXPECT_EQ(last(), JobRequest({"WXP_PAR_RCV_2", "IA2"}));
  answer({"1"});
  answer({""}, JOB_STATUS_NAK);
  ASSERT_EQ(lastJob(), QStringLiteral("WXP_PAR_RCV_3"));
  // The job name plus 2 sets of 64 parameters. Entry 65 is therefore the first of the second set,
  // and as both modules have one axis, that set belongs to axis 1 of module 2.
  ASSERT_EQ(last().size(), 129);
  EXPECT_EQ(last().at(1), QStringLiteral("1.1P1R"));
  EXPECT_EQ(last().at(65), QStringLiteral("2.1P1R"));
  QStringList values;
  // Numbers in sequence, so a value shifted by one place would show up at the last label,
  // "2.1P64", which must hold 128.
  for (int i = 1; i <= 128; ++i) values << QString::number(i);
  answer(values);
  ASSERT_EQ(wxp.m_aParams.size(), 128);
  EXPECT_EQ(wxp.m_aParams.last().label, QStringLiteral("2.1P64"));
  EXPECT_EQ(wxp.m_aParams.last().value, QStringLiteral("128"));
  ASSERT_EQ(fake.handOver.opened.size(), 1);
  EXPECT_EQ(fake.handOver.opened[0].kind, DataKind::Parameters);
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_PARAMETERS_RECEIVED));
  expectEnded();
}

// An "IA" answer is read one way everywhere: its leading number as a byte.
// With two axis sets, a module 1 of one axis puts the second set on module 2.
TEST_F(WxpChain, ModuleAxisAnswersReadAsTheWorkerReadsThem) {
  // One parameter per set keeps the read job down to two commands, so the second command alone
  // tells where the second axis was placed.
  sources.perSet = 1;
  const struct {
    const char* answer;
    int axes;
  } rows[] = {{"1", 1},    {" 1 ", 1}, {"1 axis", 1}, {"+1", 1},   {"257", 1}, {"2", 2},
              {"2 axes", 2}, {"0", 0}, {"", 0},        {"x1", 0}, {"-1", 255}, {"300", 44}};
  // The byte wraps at 256: "257" gives 257 - 256 = 1, "300" gives 44 and "-1" gives 255. Text
  // without a leading number gives 0. Only a count of exactly 1 moves the second set to module 2.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    EXPECT_EQ(comlink::ModuleAxisCount(QString::fromLatin1(row.answer)), row.axes);
    fake.jobs.posted.clear();
    wxp.ReceiveParameters();
    answer({"2"});
    answer({QString::fromLatin1(row.answer)});
    answer({""}, JOB_STATUS_NAK);
    ASSERT_EQ(last(), JobRequest({"WXP_PAR_RCV_3", "1.1P1R", row.axes == 1 ? "2.1P1R" : "1.2P1R"}));
    answer({"5", "6"});
    expectEnded();
  }
}

TEST_F(WxpChain, ParameterReceiveTellsNoAxesTooManyModulesAndRefusedReads) {
  wxp.ReceiveParameters();
  answer({"0"});
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_NO_AXES_REPORTED));
  expectEnded();

  sources.perSet = 1;
  wxp.ReceiveParameters();
  answer({"1"});
  // One answer more than the limit allows, because the excess shows only when a module beyond it
  // answers as well. The engine tells it and still reads the one set it knows of.
  for (int k = 1; k <= kWxpMaxModules + 1; ++k) answer({"1"});
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_WXP_TOO_MANY_MODULES).arg(kWxpMaxModules));
  EXPECT_EQ(last(), JobRequest({"WXP_PAR_RCV_3", "1.1P1R"}));
  answer({"5"}, JOB_STATUS_NAK);
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_COMMAND_REFUSED).arg("1.1P1R"));
  expectEnded();
}

TEST_F(WxpChain, ApmSendReportsAfterSaByEveryAnswer) {
  sources.perSet = 2;
  // The rest of a line after the first space is the value, with spaces of its own kept: "1.1P2 a
  // b" becomes "1.1P2Sa b". The lines starting with "$" are not sent.
  dialogs.answerFile(writeFile("set.apm", "1.1P1 10\r\n1.1P2 a b\r\n$1,1\r\n$2,1\r\n"));
  wxp.SendParameters();
  EXPECT_EQ(last(), JobRequest({"WXP_PAR_SEND_1", "1.1P1S10", "1.1P2Sa b"}));
  // The first parameter is refused, yet "SA" still goes out and no message appears. The refusal is
  // remembered and told after the reply to "SA", so the chain must keep it across that job.
  answer({"", ""}, JOB_STATUS_ACK, QByteArray("\x15\x06"));
  EXPECT_EQ(last(), JobRequest({"WXP_PAR_SEND_2", "SA"}));
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_TRUE(fake.busy);
  answerAll();
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_COMMAND_REFUSED).arg("1.1P1S10"));
  expectEnded();

  // The set size of 1 differs from the 2 the source now reports, which raises the mismatch
  // question. After a No the job count stays at the 2 of the first send.
  sources.parameters = ApmFile{{"1.1P1S1"}, 1};
  dialogs.answerMessage(platform::IDNO);
  wxp.SendParameters();
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_PARAMETER_SET_MISMATCH));
  EXPECT_EQ(fake.jobs.posted.size(), 2);
  expectEnded();
}

// --- registers and text registers ----------------------------------------------

TEST_F(WxpChain, WorkingMemorySendsAndReceives) {
  sources.textRegisters = RegisterContent{"T", {"first line", "second"}, 1};
  wxp.SendTextRegisters(false);
  EXPECT_EQ(last(), JobRequest({"WXP_REG_SEND", "TR1=\"first line\"", "TR2=\"second\""}));
  answerAll();
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_REGISTERS_SENT));
  expectEnded();

  // A quote inside the text would clash with the quotes around it in the command. The check covers
  // all texts before anything is posted, so the valid first one doesn't go out either.
  sources.textRegisters = RegisterContent{"T", {"ok", "a \"quote\""}, 1};
  wxp.SendTextRegisters(false);
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_WXP_TEXT_QUOTE).arg(2).arg("a \"quote\""));
  EXPECT_EQ(fake.jobs.posted.size(), 1);
  expectEnded();

  // Numbering starts at the content's first register: with 101 the two values go to R101 and R102.
  sources.registers = RegisterContent{"R", {"5", "6"}, 101};
  wxp.SendRegisters(false);
  EXPECT_EQ(last(), JobRequest({"WXP_REG_SEND", "R101S5", "R102S6"}));
  answerAll();

  wxp.ReceiveTextRegisters();
  EXPECT_EQ(sources.firstRegister, 0);
  // The job name plus 100 read commands; the plain registers below make 1000 in the same way. A
  // read always covers the full range, not a selection.
  EXPECT_EQ(last().size(), 101);
  answerAll(QStringLiteral("t"));
  ASSERT_EQ(fake.handOver.opened.size(), 1);
  EXPECT_EQ(fake.handOver.opened[0].kind, DataKind::TextRegisters);
  expectEnded();

  wxp.ReceiveRegisters();
  EXPECT_EQ(last().size(), 1001);
  EXPECT_EQ(lastJob(), QStringLiteral("WXP_REG_RCV"));
  answerAll(QStringLiteral("1"));
  EXPECT_EQ(fake.handOver.opened.last().kind, DataKind::Registers);
  expectEnded();
}

TEST_F(WxpChain, FlashSendAnnouncesThenSendsBlockByBlock) {
  QStringList values;
  // Ten digits with leading zeros, such as "0000000007", so the values are equally long and the
  // split into blocks can be predicted.
  for (int i = 0; i < 80; ++i) values << QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
  sources.registers = RegisterContent{"Werte", values, 101};
  wxp.SendRegisters(true);
  EXPECT_EQ(sources.asked, QStringList({"Werte"}));
  // "S3" matches the three block jobs that follow, and 101 is the first register. Count and start
  // are told once in the announcement.
  EXPECT_EQ(last(), JobRequest({"WXP_FREG_SEND_1", "QRWerte S3;101"}));
  answer({"O"});
  ASSERT_EQ(lastJob(), QStringLiteral("WXP_FREG_SEND_2"));
  EXPECT_EQ(last().at(1).split(';').size(), 37);
  answerAll();
  answerAll();
  // 80 values with 37 in the first block and 6 in the last leave 37 for the middle one. Each block
  // is a job of its own and waits for its acknowledgement, which makes four jobs with the
  // announcement.
  EXPECT_EQ(last().at(1).split(';').size(), 6);
  answerAll();
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_REGISTERS_SENT));
  EXPECT_EQ(fake.jobs.posted.size(), 4);
  // The module takes every frame as register text from the "O" to the last
  // block: a stop meanwhile ends the write first.
  EXPECT_EQ(fake.jobs.modeChanges, QStringList({"write on @1", "write off @4"}));
  expectEnded();
}

// The flash file's overwrite question as the program's: a "J" not answered
// "O" announces the file once more, and its "V" is answered "J" at once.
TEST_F(WxpChain, AFlashFilesJNotAnsweredOAnnouncesOnceMore) {
  sources.registers = RegisterContent{"R", {"1"}, 1};
  dialogs.answerMessage(platform::IDYES);
  wxp.SendRegisters(true);
  // A copy taken now, since the "J" posted next becomes the last job. The repeated announcement is
  // compared with it as a whole.
  const JobRequest announcement = last();
  answer({"V"});
  EXPECT_EQ(last(), JobRequest({"WXP_FREG_SEND_1", "J"}));
  answer({""}, JOB_STATUS_NAK);
  EXPECT_EQ(last(), announcement);
  answer({"V"});
  EXPECT_EQ(last(), JobRequest({"WXP_FREG_SEND_1", "J"}));
  answer({"O"});
  EXPECT_EQ(lastJob(), QStringLiteral("WXP_FREG_SEND_2"));
  answerAll();
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_REGISTERS_SENT));
  EXPECT_EQ(dialogs.messages().size(), 2);  // the question once, then the success
  expectEnded();
}

TEST_F(WxpChain, FlashSendStopsOnARefusalAndRefusesEmptyContent) {
  // Refused before the announcement, because a flash file without values has no block to send.
  sources.registers = RegisterContent{"E", {}, 1};
  wxp.SendRegisters(true);
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_WXP_NOTHING_TO_SEND).arg("E"));
  expectEnded();

  sources.textRegisters = RegisterContent{"T", QStringList(100, QString(10, QLatin1Char('t'))), 1};
  wxp.SendTextRegisters(true);
  EXPECT_EQ(lastJob(), QStringLiteral("WXP_FTREG_SEND_1"));
  answer({"O"});
  answer({""}, JOB_STATUS_NAK);
  // Compares just the first ten characters, so the test does not depend on the rest of the
  // message.
  EXPECT_TRUE(dialogs.lastMessage().startsWith(text(IDS_WXP_BLOCK_REFUSED).arg(1).left(10)));
  // A refused block ends the chain with no closing job, unlike the unknown reply to an
  // announcement below, after which an "IFL" goes out and has to be answered.
  EXPECT_EQ(lastJob(), QStringLiteral("WXP_FTREG_SEND_2"));
  expectEnded();

  sources.registers = RegisterContent{"R", {"1"}, 1};
  wxp.SendRegisters(true);
  answer({"?"});
  EXPECT_EQ(last(), JobRequest({"WXP_FREG_SEND_END_X", "IFL"}));
  answerAll();
  expectEnded();
}

TEST_F(WxpChain, FlashReceiveCollectsUntilEotAndSplitsOnce) {
  fake.picker.answers.enqueue(QStringList{"W"});
  wxp.ReceiveFlashRegisters(1);
  EXPECT_EQ(fake.picker.asked.front(), std::make_pair(IDS_RECEIVE_REGISTERS_TITLE, 1));
  EXPECT_EQ(last(), JobRequest({"WXP_FREG_RCV_1", "QRW R"}));
  answer({"O;20"});
  // The controller reports the first register as 20, and the source gets 19: it counts from zero.
  EXPECT_EQ(sources.firstRegister, 19);
  // The pieces are joined first and split after the end mark, so a value cut in two by a piece
  // border would stay whole. The separator before the mark adds no empty sixth value.
  answer({"1;2;3;"});
  answer({"4;5;\x04"});
  EXPECT_EQ(last(), JobRequest({"WXP_FREG_RCV_3", "J"}));
  answerAll();
  ASSERT_EQ(fake.handOver.opened.size(), 1);
  EXPECT_EQ(fake.handOver.opened[0].lines, QStringList({"1", "2", "3", "4", "5"}));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_REGISTERS_RECEIVED));
  expectEnded();

  fake.picker.answers.enqueue(QStringList{"X"});
  wxp.ReceiveFlashRegisters(2);
  answer({""}, JOB_STATUS_NAK);
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_WXP_FLASH_REFUSED).arg("X"));
  expectEnded();
}

// Every chain ends cleanly on a link error at any of its jobs.
TEST_F(WxpChain, ALinkErrorAtAnyJobEndsTheChain) {
  // Each entry sets up its data anew and starts one chain. The order must match goOn below, as
  // both are read with the same index.
  const std::function<void()> starts[] = {
      [&] { editorProgram("P", QString(300, 'x')); wxp.SendPrograms(true); },
      [&] { fake.picker.answers.enqueue(QStringList{"A"}); wxp.ReceivePrograms(); },
      [&] { wxp.ReceiveParameters(); },
      [&] { sources.parameters = ApmFile{{"1.1P1S1"}, 64}; wxp.SendParameters(); },
      [&] { sources.registers = RegisterContent{"R", {"1", "2"}, 1}; wxp.SendRegisters(true); },
      [&] { fake.picker.answers.enqueue(QStringList{"W"}); wxp.ReceiveFlashRegisters(1); },
  };
  // Answers that keep each chain going, step by step.
  const QList<QStringList> goOn[] = {
      {{""}, {"O"}},
      {{""}, {"O5"}, {"ab"}},
      {{"1"}, {"1"}},
      {},
      {{"O"}},
      {{"O;1"}, {"1"}},
  };
  for (std::size_t chain = 0; chain < std::size(starts); ++chain) {
    // failAt is the number of good answers given before the error, so 0 breaks the first job. The
    // upper bound is included because the job after the last answer must fail too: three answers
    // make four runs.
    for (qsizetype failAt = 0; failAt <= goOn[chain].size(); ++failAt) {
      fake.jobs.posted.clear();
      fake.execution.notices.clear();
      starts[chain]();
      for (qsizetype step = 0; step < failAt; ++step) answer(goOn[chain].at(step));
      // Messages from the good steps are dropped, so the check below sees only what the error
      // itself brought up.
      dialogs.clear();
      // No answers and no statuses at all, as when the link is gone before the first command got
      // its reply.
      answer({}, JOB_STATUS_LINK_ERROR);
      SCOPED_TRACE(testing::Message() << "chain " << chain << " fails at " << failAt);
      expectEnded();
      EXPECT_TRUE(fake.execution.notices.isEmpty());
      for (const auto& message : dialogs.messages()) {
        // Success messages are recognised by their first word, "All". The check works only as long
        // as the texts in the string table begin that way.
        EXPECT_FALSE(message.text.startsWith(QStringLiteral("All"))) << message.text.toStdString();
      }
    }
  }
}

}  // namespace

// --- ending a transfer (the user quits during it) ------------------------------

namespace {

// Where the user ends a WXP chain, and how it ends then.
struct WxpCancelCase {
  const char* name;
  std::function<void(WxpChain&)> startUp;  // up to the job in flight
  bool manyCommands;                       // the worker is told to cut the job
  JobRequest closing;                      // the job that closes it (empty: none)
};
// GoogleTest finds this by the parameter's type, so it must stay in the same namespace. Without it
// a failure would print the struct as raw bytes instead of the case's name.
void PrintTo(const WxpCancelCase& c, std::ostream* os) { *os << c.name; }

class WxpCancel : public WxpChain, public testing::WithParamInterface<WxpCancelCase> {};

TEST_P(WxpCancel, TheChainEndsAsACancelledOneWithoutAWord) {
  const WxpCancelCase& c = GetParam();
  c.startUp(*this);
  // Counted after the start-up, so a closing job shows as exactly one more and a chain without one
  // leaves the number alone.
  const qsizetype posted = fake.jobs.posted.size();
  dialogs.clear();
  ASSERT_TRUE(wxp.Cancel());
  // A job of many commands is cut short in the worker. A job with a single command is left to
  // finish, and the engine just waits for its reply.
  EXPECT_EQ(fake.jobs.cancels, c.manyCommands ? 1 : 0);
  // The job in flight replies what it got.
  auto reply = replyOf(lastJob(), {"x"});
  // The reply has content and is marked as cancelled. What it brought must be thrown away, which
  // the empty hand-over list below confirms.
  reply.m_bCancelled = true;
  wxp.OnJobResult(reply, JOB_STATUS_LINK_ERROR);
  if (c.closing.isEmpty()) {
    EXPECT_EQ(fake.jobs.posted.size(), posted);
  } else {
    EXPECT_EQ(fake.jobs.posted.size(), posted + 1);
    EXPECT_EQ(last(), c.closing);
    answerAll();
  }
  expectEnded();
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_TRUE(fake.handOver.opened.isEmpty());
  // Nothing more is in flight: nothing to end.
  EXPECT_FALSE(wxp.Cancel());
}

INSTANTIATE_TEST_SUITE_P(
    Chains, WxpCancel,
    testing::Values(
        WxpCancelCase{"ProgramBlocks",
                      [](WxpChain& t) {
                        t.editorProgram(QStringLiteral("Demo"), QString(1000, QLatin1Char('a')));
                        t.wxp.SendPrograms(true);
                        t.answerAll();
                        // Puts the four blocks in flight, the point where the controller takes
                        // frames as program text. The closing "IFL" may follow only after the
                        // reply to the cut job.
                        t.answer({"O"});
                      },
                      true, JobRequest({"WXP_PROG_SEND_END_X", "IFL"})},
        WxpCancelCase{"ProgramAnnouncement",
                      [](WxpChain& t) {
                        t.editorProgram(QStringLiteral("Demo"), QStringLiteral("X=1\r\n"));
                        t.wxp.SendPrograms(true);
                        t.answerAll();
                      },
                      false, JobRequest({"WXP_PROG_SEND_END_X", "IFL"})},
        WxpCancelCase{"ProgramReceive",
                      [](WxpChain& t) {
                        t.fake.picker.answers.enqueue(QStringList{"P1"});
                        t.wxp.ReceivePrograms();
                        t.answerAll();
                        // Leaves the request for the first piece in flight. It is one command, so
                        // nothing is cut, but the chain still closes with "IFL".
                        t.answer({"O20"});
                      },
                      false, JobRequest({"WXP_PROG_RCV_END", "IFL"})},
        WxpCancelCase{"ParameterRead",
                      [](WxpChain& t) {
                        t.wxp.ReceiveParameters();
                        t.answer({"1"});
                        t.answer({"1"});
                        // The refusal ends the walk over the modules, so the long parameter read
                        // is in flight when the cancel comes.
                        t.answer({""}, JOB_STATUS_NAK);
                      },
                      true, {}}),
    [](const testing::TestParamInfo<WxpCancelCase>& info) { return std::string(info.param.name); });

// The run's own send ended so takes the run with it; the preview's tells
// the designer.
TEST_F(WxpChain, AnEndedSendForARunEndsTheRun) {
  editorProgram(QStringLiteral("Run"), QString(600, QLatin1Char('a')));
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  wxp.SendPrograms(true);
  answerAll();
  answer({"O"});
  ASSERT_TRUE(wxp.Cancel());
  // After a plain link error the chain stops without another job. Here Cancel() came first, so the
  // same status leads to the closing "IFL" and to the end of the waiting run, with no start
  // notice.
  answer({""}, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(last(), JobRequest({"WXP_PROG_SEND_END_X", "IFL"}));
  EXPECT_EQ(fake.execution.executionEnds, 1);
  EXPECT_TRUE(fake.execution.notices.isEmpty());
}

}  // namespace
