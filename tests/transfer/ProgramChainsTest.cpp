// The QTV and ZRB/YKD program chains on the fake services: every job the
// engines post is read back, and the replies are fed in by hand as the
// worker would send them.

#include "FakeServices.h"

#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"
#include "transfer/ProgramBlocks.h"
#include "transfer/ProgramTexts.h"
#include "transfer/Qtv.h"
#include "transfer/TransferTexts.h"
#include "transfer/Zrb.h"

#include <gtest/gtest.h>

#include <optional>

using namespace transfer;
using namespace transfertest;
using comlink::JOB_STATUS_ACK;
using comlink::JOB_STATUS_LINK_ERROR;
using comlink::JOB_STATUS_NAK;
using comlink::JOB_STATUS_NONE;

namespace {

QString text(unsigned id) { return platform::LoadResString(id); }
const QString kRunStart = QStringLiteral("AUSF_START_PROG_SEND");

template <class Engine>
class ProgramChain : public testing::Test {
 protected:
  void SetUp() override { engine.m_family.Attach(&fake.services); }

  const comlink::JobRequest& last() const { return fake.jobs.posted.last(); }
  QString lastJob() const { return last().front(); }
  QStringList lastCommands() const { return last().mid(1); }
  // Answers the last posted job with these answers (each ACK unless
  // statuses say otherwise); the job's status is that of the last answer.
  void answer(const QStringList& answers, const QByteArray& statuses = {}) {
    QByteArray given = statuses.isEmpty() ? QByteArray(answers.size(), char(JOB_STATUS_ACK)) : statuses;
    const unsigned char status = given.isEmpty() ? JOB_STATUS_NONE : static_cast<unsigned char>(given.back());
    engine.OnJobResult(replyOf(lastJob(), answers, given), status);
  }
  void answer(const QString& one) { answer(QStringList{one}); }
  void answerNak(const QString& one = {}) { answer(QStringList{one}, QByteArray(1, char(JOB_STATUS_NAK))); }
  void linkError() { engine.OnJobResult(replyOf(lastJob(), {}), JOB_STATUS_LINK_ERROR); }
  QStringList shown() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }
  void viewWithRows(const QStringList& rows, const QString& title) {
    fake.sources.activeKind = DataKind::Program;
    fake.sources.view = ViewSource{rows, 0, title};
  }
  // P1 sent over its copy on the controller, which also holds Q2: Q2 read
  // back ("kept "), up to the "QDP*.*" that deletes both.
  void replaceUpToDeleteAll() {
    viewWithRows({"NEW"}, "P1");
    dialogs.answerMessage(platform::IDYES);
    engine.SendPrograms();
    for (const char* one : {"", "E", "Q2"}) answer(QString::fromLatin1(one));
    answerNak();
    for (const QString& one : {QString(), QStringLiteral("O1"), QStringLiteral("kept "), QString(kEot), QString()})
      answer(one);
    ASSERT_EQ(lastCommands(), QStringList{"QDP*.*"});
  }
  // The chain has ended: busy clear, the progress bar gone.
  void expectEnded() {
    EXPECT_FALSE(fake.busy);
    EXPECT_FALSE(fake.status.barShown);
    EXPECT_FALSE(fake.jobs.blockSend);
    EXPECT_FALSE(fake.jobs.readUntilLf);
  }

  testsupport::ScriptedDialogs dialogs;
  FakeServices fake;
  Engine engine;
};

using QtvPrograms = ProgramChain<CQtv>;
using ZrbPrograms = ProgramChain<CZrb>;

}  // namespace

// ---------------------------------------------------------------------------
// A send beside a moving axis: refused in words before anything is asked or
// posted; the same send goes once the axis is shown standing.

template <class Engine>
class SendBesideMotion : public ProgramChain<Engine> {};
using SendBesideMotionEngines = testing::Types<CQtv, CZrb>;
TYPED_TEST_SUITE(SendBesideMotion, SendBesideMotionEngines);

TYPED_TEST(SendBesideMotion, IsRefusedWhileAPanelShowsAnAxisMovingAndGoesOnceItStands) {
  this->viewWithRows({"A"}, "PROG.apr");
  this->fake.jobs.motionShown = true;
  this->engine.SendPrograms();
  EXPECT_TRUE(this->fake.jobs.posted.isEmpty());
  EXPECT_TRUE(this->fake.picker.proposedNames.isEmpty());
  EXPECT_EQ(this->shown(), QStringList{text(IDS_AXIS_MOVING_NO_SEND)});
  this->expectEnded();

  this->fake.jobs.motionShown = false;
  this->engine.SendPrograms();
  EXPECT_EQ(this->fake.picker.proposedNames, QStringList{"PROG"});
  ASSERT_FALSE(this->fake.jobs.posted.isEmpty());
  EXPECT_EQ(this->lastCommands().value(0), "IFR");
  EXPECT_EQ(this->shown().size(), 1);
}

// A stop the controller has not confirmed refuses the send as a moving axis
// does, in words of its own; a moving axis shown is named first.
TYPED_TEST(SendBesideMotion, IsRefusedWhileAStopIsUnconfirmed) {
  struct Row {
    bool motion;
    bool unconfirmed;
    unsigned refusal;
  };
  const Row rows[] = {{false, true, IDS_STOP_UNCONFIRMED_NO_SEND}, {true, true, IDS_AXIS_MOVING_NO_SEND}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.refusal);
    this->fake.jobs.posted.clear();
    this->fake.picker.proposedNames.clear();
    this->dialogs.clear();
    this->viewWithRows({"A"}, "PROG.apr");
    this->fake.jobs.motionShown = row.motion;
    this->fake.jobs.stopsUnconfirmed = row.unconfirmed;
    this->engine.SendPrograms();
    EXPECT_TRUE(this->fake.jobs.posted.isEmpty());
    EXPECT_TRUE(this->fake.picker.proposedNames.isEmpty());
    EXPECT_EQ(this->shown(), QStringList{text(row.refusal)});
    this->expectEnded();
  }
}

// ---------------------------------------------------------------------------
// QTV

TEST_F(QtvPrograms, SendOfTheActiveViewGoesAsBlocksThenIfl) {
  viewWithRows({" A ", "B"}, "PROG.apr");
  engine.SendPrograms();
  EXPECT_EQ(fake.picker.proposedNames, QStringList{"PROG"});
  EXPECT_TRUE(fake.busy);
  EXPECT_EQ(lastJob(), "QTV_PROG_SEND_1");
  EXPECT_EQ(lastCommands(), QStringList{"IFR"});
  answer("");
  EXPECT_EQ(lastCommands(), QStringList{"QPPROG S4"});
  answer("O");
  EXPECT_EQ(fake.status.events, QStringList{QStringLiteral("begin %1 1").arg(IDS_SENDING_PROGRAMS)});
  EXPECT_EQ(lastJob(), "QTV_PROG_SEND_3");
  EXPECT_EQ(lastCommands(), QStringList{QString(kEtb) + "PROG    A\rB\r" + QString(256 - 13, kEot)});
  answer("");
  EXPECT_EQ(lastJob(), "QTV_PROG_SEND_END");
  EXPECT_EQ(lastCommands(), QStringList{"IFL"});
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_SENT)});
  expectEnded();
  answer("");  // the answer to "IFL" changes nothing
  EXPECT_EQ(fake.jobs.posted.size(), 4);
  EXPECT_EQ(shown().size(), 1);
}

TEST_F(QtvPrograms, A512CharacterBlockTextGoesAsThreeBlocks) {
  viewWithRows({QString(502, 'x')}, "P1");  // ETB + 8 + 502 + CR = 512
  engine.SendPrograms();
  answer("");
  answer("O");
  QStringList blocks;
  while (lastJob() == "QTV_PROG_SEND_3") {
    blocks << lastCommands().first();
    answer("");
  }
  ASSERT_EQ(blocks.size(), 3);
  EXPECT_EQ(blocks.last(), QString(256, kEot));
  EXPECT_EQ(fake.status.events.first(), QStringLiteral("begin %1 3").arg(IDS_SENDING_PROGRAMS));
  // The controller takes program text from the announcement's "O" to the
  // last block: the write is open before the first block and closed before
  // "IFL" (@n: the jobs posted before the change).
  EXPECT_EQ(fake.jobs.modeChanges, QStringList({"write on @2", "write off @5"}));
  EXPECT_EQ(lastCommands(), QStringList{"IFL"});
}

TEST_F(QtvPrograms, ASendForARunEndsWithTheNoticeAndNoIfl) {
  viewWithRows({"A"}, "RUN");
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  engine.SendPrograms();
  EXPECT_EQ(fake.execution.programName, "RUN");
  answer("");
  answer("O");
  answer("");
  EXPECT_EQ(fake.execution.notices, QStringList{kRunStart});
  EXPECT_EQ(fake.jobs.posted.size(), 3);  // IFR, QP.. S, one block
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_EQ(fake.execution.executionEnds, 0);
  expectEnded();
}

// A send that is not the run's own, made while a run waits, is a plain
// send: it neither stores the name the run starts, nor hands over, nor ends
// the run, whether it goes out, declines the overwrite, is cancelled or
// fails.
TEST_F(QtvPrograms, ASendNotTheRunsOwnLeavesTheRunAlone) {
  fake.execution.waiting = true;
  viewWithRows({"A"}, "OTHER");
  engine.SendPrograms();
  answer("");
  answer("O");
  answer("");
  EXPECT_EQ(lastCommands(), QStringList{"IFL"});
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_SENT)});
  dialogs.answerMessage(platform::IDNO);
  engine.SendPrograms();
  answer("");
  answer("E");
  EXPECT_EQ(lastCommands(), QStringList{"IFL"});
  fake.picker.programNames.enqueue(std::nullopt);
  engine.SendPrograms();
  engine.SendPrograms();
  linkError();
  EXPECT_TRUE(fake.execution.programName.isEmpty());
  EXPECT_TRUE(fake.execution.notices.isEmpty());
  EXPECT_EQ(fake.execution.executionEnds, 0);
  EXPECT_TRUE(fake.execution.waiting);
  expectEnded();
}

TEST_F(QtvPrograms, CancelledSourceOrNameEndsCleanly) {
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  engine.SendPrograms();  // no view, the file dialog is cancelled
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  EXPECT_EQ(fake.execution.executionEnds, 1);
  expectEnded();
  viewWithRows({"A"}, "P");
  fake.picker.programNames.enqueue(std::nullopt);
  engine.SendPrograms();
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  expectEnded();
  fake.jobs.linkUsable = false;
  engine.SendPrograms();
  EXPECT_EQ(shown(), QStringList{text(IDS_INTERFACE_NOT_OPEN)});
  expectEnded();
}

TEST_F(QtvPrograms, ReplaceReadsTheOthersBackDeletesAllAndSendsNewFirst) {
  viewWithRows({"NEW"}, "P1");
  dialogs.answerMessage(platform::IDYES);
  engine.SendPrograms();
  answer("");
  answer("E");
  EXPECT_EQ(shown(), QStringList{text(IDS_PROGRAM_EXISTS_OVERWRITE)});
  EXPECT_EQ(lastCommands(), QStringList{"IP1"});
  answer("P1      ");  // the program itself, padded: not kept
  EXPECT_EQ(lastCommands(), QStringList{"IP2"});
  answer("Q2");
  answer("Q3  ");
  EXPECT_EQ(lastCommands(), QStringList{"IP4"});
  answerNak();
  // Read back, lines kept as they come.
  const QStringList reads[] = {{"Q2", "a  ", "b"}, {"Q3", "c"}};
  for (const QStringList& read : reads) {
    EXPECT_EQ(lastJob(), "QTV_PROG_RCV_1");
    EXPECT_EQ(lastCommands(), QStringList{"S"});
    answer("");
    EXPECT_EQ(lastCommands(), QStringList{"QP" + read.first() + " R"});
    answer("O" + QString::number(read.size() - 1));
    for (qsizetype k = 1; k < read.size(); ++k) {
      EXPECT_EQ(lastJob(), "QTV_PROG_RCV_3");
      answer(read.at(k));
    }
    answer(QString(kEot));
    EXPECT_EQ(lastJob(), "QTV_PROG_RCV_4");
    answer("");
  }
  EXPECT_EQ(lastJob(), "QTV_PROG_SEND_1");
  EXPECT_EQ(lastCommands(), QStringList{"QDP*.*"});
  ASSERT_EQ(engine.m_astrSendList.size(), 3);
  EXPECT_EQ(engine.m_astrSendList.at(1).text, "a  \rb\r");
  QStringList announced;
  answer("");
  while (lastJob() != "QTV_PROG_SEND_END") {
    if (lastJob() == "QTV_PROG_SEND_2") {
      announced << lastCommands().first();
      answer("O");
    } else {
      answer("");
    }
  }
  EXPECT_EQ(announced, QStringList({"QPP1 S4", "QPQ2 S6", "QPQ3 S2"}));
  EXPECT_TRUE(fake.handOver.opened.isEmpty());
  EXPECT_EQ(shown().last(), text(IDS_ALL_PROGRAMS_SENT));
  expectEnded();
}

TEST_F(QtvPrograms, DecliningTheOverwriteClosesOrRunsTheCopyOnTheController) {
  for (const bool forRun : {false, true}) {
    SCOPED_TRACE(forRun ? "run" : "plain");
    fake.jobs.posted.clear();
    fake.execution.notices.clear();
    fake.execution.waiting = forRun;
    fake.execution.runSend = forRun;
    viewWithRows({"A"}, "P1");
    dialogs.answerMessage(platform::IDNO);
    engine.SendPrograms();
    answer("");
    answer("E");
    if (forRun) {
      EXPECT_EQ(fake.execution.notices, QStringList{kRunStart});
      EXPECT_EQ(lastJob(), "QTV_PROG_SEND_2");
    } else {
      EXPECT_EQ(lastCommands(), QStringList{"IFL"});
      EXPECT_TRUE(fake.execution.notices.isEmpty());
    }
    expectEnded();
  }
}

TEST_F(QtvPrograms, RefusalsAreToldAndNeverReportedAsSuccess) {
  struct Case {
    const char* what;
    int answersBefore;  // plain answers before the refusal
    bool nak;
    QString answer;
    QString message;
    bool ifl;
  };
  const Case cases[] = {
      {"announcement refused", 1, false, "X", text(IDS_PROGRAM_NOT_TRANSMITTED) + "X", false},
      // A control character is named, never shown raw.
      {"announcement answered EOT", 1, false, "\x04", text(IDS_PROGRAM_NOT_TRANSMITTED) + "<EOT>", false},
      {"block refused with a control character", 2, true, "\x15", text(IDS_PROGRAM_NOT_TRANSMITTED) + "<NAK>", true},
      {"IFR refused", 0, true, "", text(IDS_COMMAND_REFUSED).arg("IFR"), true},
      {"first block refused", 2, true, "F7", text(IDS_PROGRAM_NOT_TRANSMITTED) + "F7", true},
      {"last block refused", 4, true, "", text(IDS_PROGRAM_NOT_TRANSMITTED), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    fake.jobs.posted.clear();
    viewWithRows({QString(502, 'x')}, "P1");
    engine.SendPrograms();
    for (int k = 0; k < c.answersBefore; ++k) answer(k == 1 ? "O" : "");
    const qsizetype before = fake.jobs.posted.size();
    if (c.nak) answerNak(c.answer);
    else answer(c.answer);
    EXPECT_EQ(shown(), QStringList{c.message});
    EXPECT_EQ(fake.jobs.posted.size(), before + (c.ifl ? 1 : 0));
    if (c.ifl) {
      EXPECT_EQ(lastCommands(), QStringList{"IFL"});
    }
    expectEnded();
  }
}

// After "QDP*.*" the queue holds the only copies: a failure opens every
// program not yet sent back and names them.
TEST_F(QtvPrograms, AFailureAfterDeletingAllRescuesTheQueue) {
  enum Fault { LinkError, Nak };
  struct Case {
    const char* what;
    int okAfterQdp;  // answers after the reply to "QDP*.*"
    Fault fault;
    QStringList rescued;
  };
  const Case cases[] = {
      {"link error on QDP*.*", -1, LinkError, {"P1", "Q2"}},
      {"link error on the new program's block", 1, LinkError, {"P1", "Q2"}},
      {"NAK on the kept program's announcement", 3, Nak, {"Q2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    fake.handOver.opened.clear();
    replaceUpToDeleteAll();
    const QStringList script{"", "O", "", ""};
    for (int k = 0; k <= c.okAfterQdp; ++k) answer(script.at(k));
    if (c.fault == LinkError) linkError();
    else answerNak();
    QStringList opened;
    for (const Opened& o : fake.handOver.opened) opened << o.programName;
    EXPECT_EQ(opened, c.rescued);
    EXPECT_EQ(fake.handOver.opened.last().lines, QStringList{"kept "});
    if (c.rescued.size() == 2) {
      EXPECT_EQ(fake.handOver.opened.first().lines, QStringList{"NEW"});
    }
    EXPECT_EQ(shown().last(), text(IDS_PROGRAMS_RESCUED).arg(c.rescued.join(", ")));
    EXPECT_FALSE(shown().contains(text(IDS_ALL_PROGRAMS_SENT)));
    EXPECT_TRUE(engine.m_astrSendList.isEmpty());
    expectEnded();
  }
}

TEST_F(QtvPrograms, ReceiveOpensEachProgramWithoutTrailingBlanks) {
  fake.picker.answers.enqueue(QStringList{"A", "B"});
  engine.ReceivePrograms();
  EXPECT_EQ(fake.picker.asked.first(), std::make_pair(IDS_RECEIVE_PROGRAMS_TITLE, 0));
  EXPECT_EQ(lastCommands(), QStringList{"QPE"});
  answer("");
  EXPECT_EQ(lastCommands(), QStringList{"QPA R"});
  answer("O2");
  EXPECT_EQ(fake.status.events.last(), QStringLiteral("begin %1 3").arg(IDS_RECEIVING_PROGRAMS));
  answer("L1   ");
  answer("L2");
  answer(QString(kEot));
  answer("");
  EXPECT_EQ(lastCommands(), QStringList{"S"});
  answer("");
  answer("O0");
  answer(QString(kEot));
  answer("");
  ASSERT_EQ(fake.handOver.opened.size(), 2);
  EXPECT_EQ(fake.handOver.opened.at(0).lines, QStringList({"L1", "L2"}));
  EXPECT_EQ(fake.handOver.opened.at(0).programName, "A");
  EXPECT_TRUE(fake.handOver.opened.at(1).lines.isEmpty());
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_RECEIVED)});
  expectEnded();
}

TEST_F(QtvPrograms, ReceiveOfAMissingProgramOrACancelledList) {
  engine.ReceivePrograms();  // list cancelled
  EXPECT_TRUE(fake.jobs.posted.isEmpty());
  fake.picker.answers.enqueue(QStringList{"A"});
  engine.ReceivePrograms();
  answer("");
  answerNak();
  EXPECT_EQ(shown(), QStringList{text(IDS_PROGRAM_NOT_AVAILABLE)});
  EXPECT_TRUE(fake.handOver.opened.isEmpty());
  expectEnded();
}

// A refused "QDP*.*" deleted nothing: the refusal is told, no program is
// said to be deleted or rescued, and nothing opens.
TEST_F(QtvPrograms, ARefusedDeleteAllDeletesNothing) {
  enum Flow { Replacement, DeletionKeepingOne, DeletionOfAll };
  const struct {
    const char* what;
    Flow flow;
  } cases[] = {{"replacing a program", Replacement},
               {"deleting one of two", DeletionKeepingOne},
               {"deleting every program", DeletionOfAll}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    fake.handOver.opened.clear();
    fake.jobs.posted.clear();
    if (c.flow == Replacement) {
      replaceUpToDeleteAll();
    } else {
      fake.picker.answers.enqueue(QStringList{"A"});
      engine.DeletePrograms();
      answer("");
      answer("A");
      if (c.flow == DeletionKeepingOne) answer("B");
      answerNak();
      // The listing's end: the kept program (if any) is read back.
      engine.OnJobResult(replyOf(lastJob(), {}), JOB_STATUS_NAK);
      if (c.flow == DeletionKeepingOne) {
        for (const QString& one : {QStringLiteral("O1"), QStringLiteral("kept"), QString(kEot), QString()}) answer(one);
      }
      ASSERT_EQ(lastCommands(), QStringList{"QDP*.*"});
    }
    answerNak();
    EXPECT_EQ(shown().last(), text(IDS_COMMAND_REFUSED).arg("QDP*.*"));
    for (const QString& message : shown()) {
      EXPECT_FALSE(message.startsWith(text(IDS_PROGRAMS_RESCUED).section("%1", 0, 0))) << message.toStdString();
      EXPECT_NE(message, text(IDS_PROGRAMS_DELETED));
      EXPECT_NE(message, text(IDS_ALL_PROGRAMS_SENT));
    }
    EXPECT_TRUE(fake.handOver.opened.isEmpty());
    EXPECT_TRUE(engine.m_astrSendList.isEmpty());
    EXPECT_FALSE(engine.m_bQtvDeleteMode);
    expectEnded();
  }
}

TEST_F(QtvPrograms, DeleteKeepsTheOthersAndReportsOnlyWhatWasDeleted) {
  fake.picker.answers.enqueue(QStringList{"A"});
  engine.DeletePrograms();
  EXPECT_EQ(shown(), QStringList{text(IDS_DELETE_PROGRAMS_WARNING)});
  EXPECT_TRUE(engine.m_bQtvDeleteMode);
  EXPECT_EQ(lastJob(), "QTV_PROG_DEL_1");
  EXPECT_EQ(lastCommands(), QStringList{"QPE"});
  answer("");
  answer("A  ");
  answer("B");
  EXPECT_EQ(lastCommands(), QStringList{"IP3"});
  answerNak();
  EXPECT_EQ(lastJob(), "QTV_PROG_RCV_1");
  EXPECT_TRUE(lastCommands().isEmpty());
  engine.OnJobResult(replyOf(lastJob(), {}), JOB_STATUS_NAK);  // a job without commands keeps the last status
  EXPECT_EQ(lastCommands(), QStringList{"QPB R"});
  answer("O1");
  answer("b");
  answer(QString(kEot));
  answer("");
  EXPECT_EQ(lastCommands(), QStringList{"QDP*.*"});
  answer("");
  answer("O");
  answer("");
  EXPECT_EQ(lastCommands(), QStringList{"IFL"});
  EXPECT_EQ(shown().last(), text(IDS_PROGRAMS_DELETED));
  EXPECT_FALSE(engine.m_bQtvDeleteMode);
  expectEnded();
}

TEST_F(QtvPrograms, DeletingEveryProgram) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "deleted");
    dialogs.clear();
    fake.picker.answers.enqueue(QStringList{"A"});
    engine.DeletePrograms();
    answer("");
    answer("A");
    answerNak();
    engine.OnJobResult(replyOf(lastJob(), {}), JOB_STATUS_NAK);
    EXPECT_EQ(lastJob(), "QTV_PROG_DEL_2");
    EXPECT_EQ(lastCommands(), QStringList{"QDP*.*"});
    if (refused) answerNak();
    else answer("");
    EXPECT_EQ(shown().last(), refused ? text(IDS_COMMAND_REFUSED).arg("QDP*.*") : text(IDS_PROGRAMS_DELETED));
    EXPECT_FALSE(engine.m_bQtvDeleteMode);
    expectEnded();
  }
}

TEST_F(QtvPrograms, DeleteStopsWhenTheListingCannotStart) {
  fake.picker.answers.enqueue(QStringList{"A"});
  engine.DeletePrograms();
  answerNak();  // "QPE" refused: no listing, so nothing may be deleted
  EXPECT_EQ(fake.jobs.posted.size(), 1);
  EXPECT_EQ(shown().last(), text(IDS_COMMAND_REFUSED).arg("QPE"));
  EXPECT_FALSE(engine.m_bQtvDeleteMode);
  expectEnded();
  // A cancelled list or warning leaves nothing behind.
  engine.DeletePrograms();
  EXPECT_FALSE(engine.m_bQtvDeleteMode);
  fake.picker.answers.enqueue(QStringList{"A"});
  dialogs.answerMessage(platform::IDCANCEL);
  engine.DeletePrograms();
  EXPECT_FALSE(engine.m_bQtvDeleteMode);
  EXPECT_EQ(fake.jobs.posted.size(), 1);
  expectEnded();
}

// A link error at any step ends the chain: nothing more is posted.
TEST_F(QtvPrograms, ALinkErrorAtEveryStepOfASendEndsIt) {
  const QStringList script{"", "O", "", ""};
  for (int at = 0; at < 3; ++at) {
    SCOPED_TRACE(at);
    fake.jobs.posted.clear();
    fake.execution.waiting = true;
    fake.execution.runSend = true;
    viewWithRows({QString(300, 'x')}, "P1");
    engine.SendPrograms();
    for (int k = 0; k < at; ++k) answer(script.at(k));
    const qsizetype before = fake.jobs.posted.size();
    linkError();
    EXPECT_EQ(fake.jobs.posted.size(), before);
    EXPECT_FALSE(fake.execution.waiting);
    EXPECT_TRUE(fake.execution.notices.isEmpty());
    expectEnded();
  }
}

// ---------------------------------------------------------------------------
// ZRB/YKD

// The user ends a QTV program chain (quitting during it): a send closes the
// controller's write with "IFL" as a refused block does, a receive just ends
// and opens nothing, and once "QDP*.*" has gone the kept programs open in
// editors; nothing is reported as done or failed.
TEST_F(QtvPrograms, AnEndedChainClosesItsWriteAndRescuesWhatOnlyItHolds) {
  // A send, its first block in flight.
  viewWithRows({"A", "B"}, "P1");
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  engine.SendPrograms();
  answer("");
  answer("O");
  ASSERT_EQ(lastJob(), "QTV_PROG_SEND_3");
  dialogs.clear();
  ASSERT_TRUE(engine.m_family.Cancel());
  EXPECT_EQ(fake.jobs.cancels, 0);  // one block: it goes whole
  answer("");
  EXPECT_EQ(lastJob(), "QTV_PROG_SEND_END");
  EXPECT_EQ(lastCommands(), QStringList{"IFL"});
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_EQ(fake.execution.executionEnds, 1);  // the run's own send: the run ends
  EXPECT_TRUE(fake.execution.notices.isEmpty());
  answer("");
  expectEnded();
  EXPECT_FALSE(engine.m_family.Cancel());

  // A receive, a line in flight: it ends, nothing opens.
  fake.picker.answers.enqueue(QStringList{"P1"});
  engine.ReceivePrograms();
  answer("");
  answer("O2");
  answer("line 1");
  ASSERT_EQ(lastJob(), "QTV_PROG_RCV_3");
  const qsizetype posted = fake.jobs.posted.size();
  ASSERT_TRUE(engine.m_family.Cancel());
  answer("line 2");
  EXPECT_EQ(fake.jobs.posted.size(), posted);
  EXPECT_TRUE(fake.handOver.opened.isEmpty());
  EXPECT_TRUE(shown().isEmpty());
  expectEnded();

  // A replacement after "QDP*.*": the kept program exists nowhere else.
  replaceUpToDeleteAll();
  ASSERT_TRUE(engine.m_family.Cancel());
  answer("");
  EXPECT_EQ(lastCommands(), QStringList{"IFL"});
  QStringList opened;
  for (const Opened& o : fake.handOver.opened) opened << o.programName;
  EXPECT_EQ(opened, QStringList({"P1", "Q2"}));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_PROGRAMS_RESCUED).arg("P1, Q2"));
  answer("");
  expectEnded();
}

// The user ends a ZRB/YKD send: after the program text the write is closed
// with "IFL" and the block mode goes; a receive ends with read-until-LF off.
TEST_F(ZrbPrograms, AnEndedChainClosesItsWrite) {
  viewWithRows({"A"}, "P1");
  engine.SendPrograms();
  answer(QStringList{"O", "O"});
  ASSERT_EQ(lastJob(), "ZRB_PROG_SEND_2");
  EXPECT_TRUE(fake.jobs.blockSend);
  dialogs.clear();
  ASSERT_TRUE(engine.m_family.Cancel());
  answer("");
  EXPECT_EQ(lastJob(), "ZRB_PROG_SEND_X");
  EXPECT_EQ(lastCommands(), QStringList{"IFL"});
  EXPECT_TRUE(shown().isEmpty());
  answer("");
  expectEnded();

  fake.picker.answers.enqueue(QStringList{"P1"});
  engine.ReceivePrograms();
  answer("");
  answer("O1");
  ASSERT_EQ(lastJob(), "ZRB_PROG_RCV_3");
  EXPECT_TRUE(fake.jobs.readUntilLf);
  ASSERT_TRUE(engine.m_family.Cancel());
  answer("");
  EXPECT_TRUE(fake.handOver.opened.isEmpty());
  EXPECT_TRUE(shown().isEmpty());
  expectEnded();
}

// A program text reported unanswered, whose answer the link recognised
// later: the user learns what it said, once, after the report; an answer
// the link hands over for a text that was answered in time, or a status
// that is neither ACK nor NAK, tells nothing.
TEST_F(ZrbPrograms, ALateAnswerOfATextReportedUnansweredIsToldOnce) {
  struct Case {
    const char* what;
    bool unanswered;
    unsigned char late;
    QStringList messages;
  };
  const QString unanswered = text(IDS_PROGRAM_SEND_UNANSWERED);
  const Case cases[] = {
      {"taken after all", true, JOB_STATUS_ACK, {unanswered, text(IDS_PROGRAM_TAKEN_AFTER_ALL)}},
      {"refused after all", true, JOB_STATUS_NAK, {unanswered, text(IDS_PROGRAM_REFUSED_AFTER_ALL)}},
      {"neither", true, 0x30, {unanswered}},
      {"answered in time", false, JOB_STATUS_ACK, {text(IDS_ALL_PROGRAMS_SENT)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    viewWithRows({"A"}, "P");
    engine.SendPrograms();
    answer(QStringList{"O", "O"});
    ASSERT_EQ(lastJob(), "ZRB_PROG_SEND_2");
    if (c.unanswered) {
      comlink::JobReply reply = replyOf(lastJob(), {});
      reply.m_answerCut = comlink::AnswerCut::FrameUnanswered;
      engine.OnJobResult(reply, JOB_STATUS_LINK_ERROR);
    } else {
      answer("");
    }
    expectEnded();
    engine.OnUnansweredTextAnswered(c.late);
    engine.OnUnansweredTextAnswered(c.late);
    EXPECT_EQ(shown(), c.messages);
  }
}

// Quitting during a send: what the text's answer told by the end decides
// what the user learns it left; a text whose answer had not come may be
// incomplete (no "IFL" goes behind it, as after an unanswered send), and
// its answer coming before the end says it was taken.
TEST_F(ZrbPrograms, WhatAnEndedSendLeftFollowsTheTextsAnswer) {
  struct Case {
    const char* what;
    bool textPosted;
    std::optional<unsigned char> answer;  // none: unanswered
    std::optional<unsigned char> late;
    std::optional<unsigned> left;
  };
  const Case cases[] = {
      {"ended before the text", false, std::nullopt, std::nullopt, std::nullopt},
      {"text taken", true, JOB_STATUS_ACK, std::nullopt, IDS_LEFT_PROGRAM_TAKEN},
      {"text refused", true, JOB_STATUS_NAK, std::nullopt, std::nullopt},
      {"text unanswered", true, std::nullopt, std::nullopt, IDS_LEFT_MAY_BE_INCOMPLETE},
      {"text answered late", true, std::nullopt, JOB_STATUS_ACK, IDS_LEFT_PROGRAM_TAKEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    viewWithRows({"A"}, "P");
    engine.SendPrograms();
    if (c.textPosted) {
      answer(QStringList{"O", "O"});
      ASSERT_EQ(lastJob(), "ZRB_PROG_SEND_2");
    }
    ASSERT_TRUE(engine.m_family.Cancel());
    if (!c.textPosted || c.answer) {
      answer(QStringList{""}, QByteArray(1, char(c.answer.value_or(JOB_STATUS_ACK))));
    } else {
      comlink::JobReply reply = replyOf(lastJob(), {});
      reply.m_answerCut = comlink::AnswerCut::FrameUnanswered;
      engine.OnJobResult(reply, JOB_STATUS_LINK_ERROR);
    }
    const bool unanswered = c.textPosted && !c.answer;
    EXPECT_EQ(lastJob(), unanswered ? "ZRB_PROG_SEND_2" : "ZRB_PROG_SEND_X");
    if (c.late) engine.OnUnansweredTextAnswered(*c.late);
    EXPECT_EQ(engine.LeftAtQuitId(), c.left);
    // Nothing is shown for the ended send itself.
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
    if (!unanswered) answer("");
    expectEnded();
  }
}

TEST_F(ZrbPrograms, SendGoesAsOneCommandInBlockMode) {
  const QString longRow(40, 'L');
  viewWithRows({"A", longRow}, "P.apr");
  engine.SendPrograms();
  EXPECT_TRUE(fake.busy);
  EXPECT_EQ(lastJob(), "ZRB_PROG_SEND_1");
  EXPECT_EQ(lastCommands(), QStringList({"IFR", "QPP S2"}));
  answer(QStringList{"O", "O"});
  const QString sendText = ZrbSendText("P", {"A", longRow});
  EXPECT_EQ(lastJob(), "ZRB_PROG_SEND_2");
  EXPECT_EQ(lastCommands(), QStringList{sendText});
  // The controller takes the text from the announcement's "O" on.
  EXPECT_EQ(fake.jobs.modeChanges, QStringList({"write on @1", "block on @1"}));
  EXPECT_EQ(fake.status.events.last(), QStringLiteral("begin %1 %2").arg(IDS_SENDING_PROGRAMS).arg(sendText.size()));
  answer("");
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_SENT)});
  EXPECT_EQ(fake.jobs.modeChanges.mid(2), QStringList({"block off @2", "write off @2"}));
  EXPECT_EQ(fake.jobs.posted.size(), 2);  // no closing job
  expectEnded();
}

TEST_F(ZrbPrograms, TheAnnouncementAnswerDecides) {
  struct Case {
    const char* what;
    QStringList firstAnswers;
    int button;           // to the overwrite question (0: not asked)
    QStringList jobs;     // posted after the first
    QStringList messages;
    // The controller takes program text from the "O" that accepts it on;
    // after "V" it waits for "J" or "N" between commands, as after a
    // receive's announcement (a stop goes out at once there).
    QStringList writeChanges;
  };
  const QString sent = "ZRB_PROG_SEND_2";
  const Case cases[] = {
      {"accepted", {"O", "O"}, 0, {sent}, {text(IDS_ALL_PROGRAMS_SENT)}, {"write on @1", "write off @2"}},
      {"exists, overwrite", {"O", "V"}, platform::IDYES, {"ZRB_PROG_SEND_1", sent},
       {text(IDS_PROGRAM_EXISTS_OVERWRITE), text(IDS_ALL_PROGRAMS_SENT)},
       {"write on @2", "write off @3"}},
      {"exists, keep", {"O", "V"}, platform::IDNO, {"ZRB_PROG_SEND_START"}, {text(IDS_PROGRAM_EXISTS_OVERWRITE)},
       {}},
      {"no memory", {"O", "K"}, 0, {"ZRB_PROG_SEND_X"}, {text(IDS_NO_FREE_PROGRAM_MEMORY)}, {}},
      {"unknown answer", {"O", "Z"}, 0, {"ZRB_PROG_SEND_X"}, {text(IDS_PROGRAM_NOT_TRANSMITTED) + "Z"}, {}},
      // An EOT out of turn is named, never shown raw.
      {"EOT for an answer", {"O", "\x04"}, 0, {"ZRB_PROG_SEND_X"}, {text(IDS_PROGRAM_NOT_TRANSMITTED) + "<EOT>"}, {}},
      {"no answer to the announcement", {"O"}, 0, {"ZRB_PROG_SEND_X"}, {text(IDS_PROGRAM_NOT_TRANSMITTED)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    fake.jobs.posted.clear();
    fake.jobs.modeChanges.clear();
    if (c.button) dialogs.answerMessage(c.button);
    viewWithRows({"A"}, "P");
    engine.SendPrograms();
    answer(c.firstAnswers);
    while (fake.busy && fake.jobs.posted.size() < 4) {
      if (lastJob() == "ZRB_PROG_SEND_1") {
        EXPECT_EQ(lastCommands(), QStringList{"J"});
        answer("O");
      } else {
        answer("");
      }
    }
    QStringList jobs;
    for (qsizetype k = 1; k < fake.jobs.posted.size(); ++k) jobs << fake.jobs.posted.at(k).front();
    EXPECT_EQ(jobs, c.jobs);
    if (jobs.last() == "ZRB_PROG_SEND_X") {
      EXPECT_EQ(lastCommands(), QStringList{"IFL"});
    } else if (jobs.last() == "ZRB_PROG_SEND_START") {
      EXPECT_EQ(lastCommands(), QStringList{"N"});
    }
    EXPECT_EQ(shown(), c.messages);
    EXPECT_EQ(fake.jobs.modeChanges.filter(QStringLiteral("write")), c.writeChanges);
    expectEnded();
  }
}

// A stop that went out while the overwrite question was open may have ended
// the question for the controller: the "J" after it is then not answered
// "O". No text goes; the announcement goes once more, and its "V" is
// answered "J" at once, as the user's Yes stands. A second "J" without "O"
// is a refusal, with no third announcement.
TEST_F(ZrbPrograms, AJNotAnsweredOAnnouncesOnceMore) {
  struct Case {
    const char* what;
    QStringList afterAgain;  // the answers to the second "J"
    QList<QStringList> commands;  // each job after the first
    QStringList messages;
  };
  const QString sendText = ZrbSendText("P", {"A"});
  const Case cases[] = {
      {"the second J is answered O", {"O"}, {{"J"}, {"QPP S1"}, {"J"}, {sendText}},
       {text(IDS_PROGRAM_EXISTS_OVERWRITE), text(IDS_ALL_PROGRAMS_SENT)}},
      {"the second J is refused too", {""}, {{"J"}, {"QPP S1"}, {"J"}, {"IFL"}},
       {text(IDS_PROGRAM_EXISTS_OVERWRITE), text(IDS_PROGRAM_NOT_TRANSMITTED)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    fake.jobs.posted.clear();
    dialogs.answerMessage(platform::IDYES);
    viewWithRows({"A"}, "P");
    engine.SendPrograms();
    answer(QStringList{"O", "V"});
    answerNak();  // the "J": the controller no longer waited for it
    answer("V");  // the announcement again
    if (c.afterAgain == QStringList{""}) answerNak();
    else answer(c.afterAgain);
    if (fake.busy) answer("");
    QList<QStringList> commands;
    for (qsizetype k = 1; k < fake.jobs.posted.size(); ++k) commands << fake.jobs.posted.at(k).mid(1);
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(shown(), c.messages);
    expectEnded();
  }
}

TEST_F(ZrbPrograms, ARefusedProgramIsNoSuccess) {
  viewWithRows({"A"}, "P");
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  engine.SendPrograms();
  answer(QStringList{"O", "O"});
  answerNak("E3");
  EXPECT_EQ(shown(), QStringList{text(IDS_PROGRAM_NOT_TRANSMITTED) + "E3"});
  EXPECT_EQ(lastCommands(), QStringList{"IFL"});
  EXPECT_TRUE(fake.execution.notices.isEmpty());
  EXPECT_EQ(fake.execution.executionEnds, 1);
  expectEnded();
}

TEST_F(ZrbPrograms, ASendForARunHandsOverAndKeepingTheOldCopyRunsIt) {
  viewWithRows({"A"}, "P");
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  engine.SendPrograms();
  answer(QStringList{"O", "O"});
  answer("");
  EXPECT_EQ(fake.execution.notices, QStringList{kRunStart});
  EXPECT_TRUE(shown().isEmpty());
  expectEnded();

  fake.execution.notices.clear();
  dialogs.answerMessage(platform::IDNO);
  engine.SendPrograms();
  answer(QStringList{"O", "V"});
  EXPECT_TRUE(fake.execution.notices.isEmpty());
  answer("");
  EXPECT_EQ(fake.execution.notices, QStringList{kRunStart});
  expectEnded();
}

TEST_F(ZrbPrograms, ASendNotTheRunsOwnLeavesTheRunAlone) {
  fake.execution.waiting = true;
  viewWithRows({"A"}, "OTHER");
  engine.SendPrograms();
  answer(QStringList{"O", "O"});
  answer("");
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_SENT)});
  dialogs.answerMessage(platform::IDNO);
  engine.SendPrograms();
  answer(QStringList{"O", "V"});
  answer("");
  fake.picker.programNames.enqueue(std::nullopt);
  engine.SendPrograms();
  engine.SendPrograms();
  linkError();
  EXPECT_TRUE(fake.execution.programName.isEmpty());
  EXPECT_TRUE(fake.execution.notices.isEmpty());
  EXPECT_EQ(fake.execution.executionEnds, 0);
  EXPECT_TRUE(fake.execution.waiting);
  expectEnded();
}

TEST_F(ZrbPrograms, ALinkErrorInTheSendClearsRunStateAndBlockMode) {
  viewWithRows({"A"}, "P");
  fake.execution.waiting = true;
  fake.execution.runSend = true;
  engine.SendPrograms();
  answer(QStringList{"O", "O"});
  EXPECT_TRUE(fake.jobs.blockSend);
  linkError();
  EXPECT_EQ(fake.jobs.posted.size(), 2);
  EXPECT_FALSE(fake.execution.waiting);
  EXPECT_TRUE(fake.execution.notices.isEmpty());
  expectEnded();
}

TEST_F(ZrbPrograms, ReceiveCutsTheAnswerInto32CharacterLines) {
  fake.picker.answers.enqueue(QStringList{"P", "Q"});
  engine.ReceivePrograms();
  EXPECT_EQ(lastCommands(), QStringList{"QPE"});
  answer("");
  EXPECT_EQ(lastCommands(), QStringList{"QPP R"});
  answer("O2");
  EXPECT_EQ(fake.status.events.last(), QStringLiteral("begin %1 64").arg(IDS_RECEIVING_PROGRAMS));
  EXPECT_EQ(fake.jobs.modeChanges, QStringList{"lf on @2"});
  EXPECT_EQ(lastCommands(), QStringList{"J"});
  const QString head = QString(kEtb) + "P       ";
  answer(head + QString("one  ").leftJustified(32) + QString("two").leftJustified(32) + "\x04\x17");
  EXPECT_FALSE(fake.jobs.readUntilLf);
  EXPECT_EQ(lastCommands(), QStringList{"S"});
  answer("");
  answer("O1");
  answer(head.left(5));  // damaged: shorter than 11 characters
  ASSERT_EQ(fake.handOver.opened.size(), 1);
  EXPECT_EQ(fake.handOver.opened.first().lines, QStringList({"one", "two"}));
  EXPECT_EQ(fake.handOver.opened.first().programName, "P");
  EXPECT_EQ(shown(), QStringList{text(IDS_PROGRAM_DAMAGED).arg("Q").arg(5)});
  expectEnded();
}

TEST_F(ZrbPrograms, ReceiveEndsOnAMissingProgramOrALinkError) {
  fake.picker.answers.enqueue(QStringList{"P"});
  engine.ReceivePrograms();
  answer("");
  answerNak();
  EXPECT_EQ(shown(), QStringList{text(IDS_PROGRAM_NOT_AVAILABLE)});
  expectEnded();
  fake.picker.answers.enqueue(QStringList{"P"});
  engine.ReceivePrograms();
  answer("");
  answer("O3");
  EXPECT_TRUE(fake.jobs.readUntilLf);
  linkError();
  EXPECT_TRUE(fake.handOver.opened.isEmpty());
  expectEnded();
}

TEST_F(ZrbPrograms, DeleteJudgesEachAnswer) {
  struct Case {
    const char* what;
    QStringList answers;
    QByteArray statuses;
    unsigned char status;
    QString message;
  };
  const QByteArray ack(1, char(JOB_STATUS_ACK));
  const QByteArray nak(1, char(JOB_STATUS_NAK));
  const Case cases[] = {
      {"all deleted", {"", "", ""}, ack + ack + ack, JOB_STATUS_ACK, text(IDS_PROGRAMS_DELETED)},
      {"one refused", {"", "", ""}, ack + nak + ack, JOB_STATUS_ACK, text(IDS_PROGRAMS_NOT_DELETED).arg("B")},
      {"time-out after the first", {""}, ack, JOB_STATUS_LINK_ERROR, text(IDS_PROGRAMS_NOT_DELETED).arg("B, C")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    fake.picker.answers.enqueue(QStringList{"A", "B", "C"});
    engine.DeletePrograms();
    EXPECT_EQ(lastJob(), "ZRB_PROG_DEL");
    EXPECT_EQ(lastCommands(), QStringList({"QDPA", "QDPB", "QDPC"}));
    engine.OnJobResult(replyOf(lastJob(), c.answers, c.statuses), c.status);
    EXPECT_EQ(shown().last(), c.message);
    expectEnded();
  }
  const qsizetype posted = fake.jobs.posted.size();
  engine.DeletePrograms();  // list cancelled
  EXPECT_EQ(fake.jobs.posted.size(), posted);
  expectEnded();
}

// A controller that never sends the end of a program does not make it grow
// without bound.
TEST_F(QtvPrograms, AReceiveThatNeverEndsIsStopped) {
  fake.picker.answers.enqueue(QStringList{"A"});
  engine.ReceivePrograms();
  answer("");
  answer("O1");
  for (int k = 0; k <= kMaxProgramLines && fake.busy; ++k) answer("x");
  EXPECT_EQ(shown(), QStringList{text(IDS_PROGRAM_TOO_LONG).arg("A").arg(kMaxProgramLines)});
  EXPECT_EQ(fake.jobs.posted.size(), 3 + kMaxProgramLines);  // QPE, QP R, a "J" per line taken
  EXPECT_TRUE(fake.handOver.opened.isEmpty());
  expectEnded();
}
