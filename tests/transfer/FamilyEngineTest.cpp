// The QTV and ZRB/YKD parameter and register chains on the fake services:
// the replies are fed in by hand, as the worker would send them.

#include "FakeServices.h"
#include "link/LinkTexts.h"

#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"
#include "transfer/EngineHooks.h"
#include "transfer/TransferTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace transfer;
using namespace transfertest;
using comlink::JOB_STATUS_ACK;
using comlink::JOB_STATUS_LINK_ERROR;
using comlink::JOB_STATUS_NAK;
using comlink::JobReply;

namespace {

// Drives the parameter and register chains of FamilyEngine by hand, for two family profiles. A
// test starts a chain, inspects the job recorded in fake.jobs.posted and feeds a reply to
// OnJobResult, on which the engine posts its next job or ends the chain. The fixture keeps the
// engine, the fakes and the scripted dialogs together, and the services must be attached before a
// chain starts. The later tests put CQtv and CZrb on one shared set of services, to check that a
// running chain blocks another and that replies stay with their family. The last ones call the
// text register handler and RunSend directly.
QString text(unsigned id) { return platform::LoadResString(id); }

// Counts from 1, so a value tells its own position: numbers(3, 10) gives "10", "20", "30". A
// command paired with the wrong value then shows up in a comparison.
QStringList numbers(int count, int factor = 1) {
  QStringList values;
  for (int k = 1; k <= count; ++k) values << QString::number(k * factor);
  return values;
}

// GetParam() is already valid while the fixture is constructed, which lets the engine take its
// profile in a member initialiser. The engine is declared after the fakes and so is destroyed
// before them. The members are public because the end path cases reach them through a FamilyChain
// reference, which protected access would not allow from a test body.
class FamilyChain : public testing::TestWithParam<FamilyProfile> {
 public:
  // The probe lets the fake source note the busy flag at the moment it is asked for values; the
  // parameter send test compares that note with the profile.
  void SetUp() override {
    engine.Attach(&fake.services);
    fake.sources.busyProbe = &fake.busy;
  }
  QString job(const char* step) const { return GetParam().prefix + step; }
  int perSet() const { return GetParam().parametersPerSet; }
  // Answers the last posted job: one ACK answer per command unless given.
  void answer(unsigned char status, const QStringList& answers, const QByteArray& statuses = {},
              comlink::LinkLoss loss = comlink::LinkLoss::None) {
    // A failed ASSERT leaves only this helper, not the calling test; here it keeps last() off an
    // empty list.
    ASSERT_FALSE(fake.jobs.posted.isEmpty());
    const QString name = fake.jobs.posted.last().front();
    comlink::JobReply reply = replyOf(name, answers, statuses);
    reply.m_linkLoss = loss;
    // The engine may post the next job inside this call, so afterwards posted.last() can be a
    // different job from the one just answered.
    engine.OnJobResult(reply, status, steps);
  }
  // The first entry of a job is its name, hence size() - 1 answers: a job with 98 writes gets 98
  // times "0". A job must have been posted, since last() is evaluated before the check in
  // answer().
  void answerAll(unsigned char status = JOB_STATUS_ACK) {
    answer(status, QStringList(fake.jobs.posted.last().size() - 1, QStringLiteral("0")));
  }
  // The same file name is used on each call and truncated, so a later call replaces the earlier
  // content. The QFile closes on return, which puts the bytes on disk before the engine opens the
  // path.
  QString writeFile(const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("values.dat"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }
  // The idle state a finished chain must leave: a flag, bar or job left over would block or
  // disturb the next transfer.
  void expectEnded() {
    EXPECT_FALSE(fake.busy);
    EXPECT_FALSE(fake.status.barShown);
    EXPECT_FALSE(engine.JobInFlight());
  }

  testsupport::ScriptedDialogs dialogs;
  FakeServices fake;
  FamilyEngine engine{GetParam()};
  FamilySteps steps;
  QTemporaryDir dir;
};

TEST_P(FamilyChain, ParameterReceiveReadsEveryParameterOfEveryAxis) {
  engine.ReceiveParameters();
  ASSERT_EQ(fake.jobs.posted.size(), 1);
  EXPECT_EQ(fake.jobs.posted[0], comlink::JobRequest({job("PAR_RCV_1"), "S"}));
  EXPECT_TRUE(engine.JobInFlight());
  // Between the "S" job and its reply the busy flag is still clear; only JobInFlight() tells that
  // a transfer is running.
  EXPECT_FALSE(fake.busy);

  answer(JOB_STATUS_ACK, {"2"});
  EXPECT_TRUE(fake.busy);
  // The bar can start only now, because its length needs the axis count from the reply: two axes
  // with a set of 49 make 98.
  EXPECT_EQ(fake.status.events, QStringList{QStringLiteral("begin 10023 %1").arg(2 * perSet())});
  ASSERT_EQ(fake.jobs.posted.size(), 2);
  const comlink::JobRequest reads = fake.jobs.posted[1];
  ASSERT_EQ(reads.size(), 1 + 2 * perSet());
  EXPECT_EQ(reads.front(), job("PAR_RCV_2"));
  // Index 0 is the job name, so parameter n of axis a stands at (a - 1) * perSet() + n. With a set
  // of 49, index 50 is the first read of axis 2.
  EXPECT_EQ(reads.at(1), "1P1R");
  EXPECT_EQ(reads.at(perSet() + 1), "2P1R");
  EXPECT_EQ(reads.last(), QStringLiteral("2P%1R").arg(perSet()));

  answer(JOB_STATUS_ACK, numbers(2 * perSet()));
  ASSERT_EQ(fake.handOver.opened.size(), 1);
  EXPECT_EQ(fake.handOver.opened[0].kind, DataKind::Parameters);
  EXPECT_EQ(fake.handOver.opened[0].lines, numbers(2 * perSet()));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_PARAMETERS_RECEIVED));
  // The reads are the last job of a receive; unlike a send, nothing is posted after them.
  EXPECT_EQ(fake.jobs.posted.size(), 2);
  expectEnded();
}

TEST_P(FamilyChain, AnAnswerWithoutAxesOpensNothing) {
  // A leading letter, an empty answer and a plain zero all have to count as no axes. The chain
  // must end after the "S" job, or the next round could not start.
  for (const char* answerText : {"X2", "", "0"}) {
    dialogs.clear();
    fake.jobs.posted.clear();
    engine.ReceiveParameters();
    answer(JOB_STATUS_ACK, {answerText});
    EXPECT_EQ(fake.jobs.posted.size(), 1) << answerText;
    EXPECT_TRUE(fake.handOver.opened.isEmpty());
    EXPECT_EQ(dialogs.lastMessage(), text(IDS_NO_AXES_REPORTED));
    expectEnded();
  }
}

TEST_P(FamilyChain, ParameterSendFromTheActiveViewEndsWithSA) {
  fake.sources.activeKind = DataKind::Parameters;
  // The set size of the view equals that of the profile, so the values fall into two whole axes
  // and no question comes up.
  fake.sources.view = {numbers(2 * perSet(), 10), perSet(), {}};
  engine.SendParameters();
  EXPECT_TRUE(dialogs.files().isEmpty());
  EXPECT_TRUE(dialogs.messages().isEmpty());  // the set size fits: no question
  ASSERT_EQ(fake.jobs.posted.size(), 1);
  const comlink::JobRequest writes = fake.jobs.posted[0];
  EXPECT_EQ(writes.front(), job("PAR_SEND_1"));
  ASSERT_EQ(writes.size(), 1 + 2 * perSet());
  // The values are ten times their position, so with a set of 49 the fiftieth value goes out as
  // "2P1S500". This checks axis, parameter number and value at once.
  EXPECT_EQ(writes.at(perSet() + 1), QStringLiteral("2P1S%1").arg((perSet() + 1) * 10));
  EXPECT_TRUE(fake.busy);
  EXPECT_EQ(fake.status.events, QStringList{QStringLiteral("begin 10022 %1").arg(2 * perSet())});
  // The busy flag before the source is looked up: set by ZRB/YKD only.
  EXPECT_EQ(fake.sources.busyWhenAsked, QList<bool>{GetParam().busyBeforeParameterSource});

  answerAll();
  EXPECT_FALSE(fake.busy);  // clear while "SA" runs
  // "SA" is a job of its own, posted after the reply to the writes. The success message waits for
  // the reply to "SA", not for that of the writes.
  EXPECT_EQ(fake.jobs.posted.last(), comlink::JobRequest({job("PAR_SEND_2"), "SA"}));
  answerAll();
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_PARAMETERS_SENT));
  expectEnded();
}

TEST_P(FamilyChain, SourceLookupFallsBackToTheFileDialog) {
  // No child, or a child of another kind: the family's file dialog.
  for (const std::optional<DataKind> active : {std::optional<DataKind>(), std::optional(DataKind::Registers)}) {
    dialogs.clear();
    fake.jobs.posted.clear();
    fake.sources.activeKind = active;
    QByteArray bytes;
    for (const QString& value : numbers(perSet())) bytes += value.toLatin1() + "\r\n";
    // Lines from the first "$" on are help entries and not values: the file has three lines per
    // parameter, but the job below holds just perSet() commands.
    for (int k = 1; k <= perSet(); ++k) bytes += "$" + QByteArray::number(k) + ",1\r\nhelp\r\n";
    dialogs.answerFile(writeFile(bytes));
    engine.SendParameters();
    ASSERT_EQ(dialogs.files().size(), 1);
    // The dialog has to start in a folder that exists, not in an empty or stale path.
    EXPECT_TRUE(QFileInfo(dialogs.files()[0].startPath).isDir()) << dialogs.files()[0].startPath.toStdString();
    EXPECT_TRUE(dialogs.files()[0].filter.contains("*.apa"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    ASSERT_EQ(fake.jobs.posted.size(), 1);
    EXPECT_EQ(fake.jobs.posted[0].size(), 1 + perSet());
    // Without this reply the job would stay in flight into the next round.
    answerAll(JOB_STATUS_LINK_ERROR);  // end the chain
  }
}

TEST_P(FamilyChain, SetSizeQuestion) {
  // One row of the table: the set size the view claims, how the user answers, and what must come
  // of it.
  struct Case {
    int viewPerSet;
    int answer;  // to the question, 0: no question expected
    bool posted;
    QString secondAxisFirst;  // the command of value perSet + 1
  };
  // The third kind of row shows the numbering: with a controller set of 49 but a view set of 10,
  // value 50 has 49 values before it, so it is parameter 49 % 10 + 1 = 10 of axis 49 / 10 + 1 = 5,
  // "5P10S". The view's own size decides the axis once the user agrees; a size of 0 cannot, and
  // the profile's size is used.
  const Case cases[] = {
      {GetParam().parametersPerSet, 0, true, "2P1S"},
      {10, platform::IDYES, true, QStringLiteral("%1P%2S").arg(perSet() / 10 + 1).arg(perSet() % 10 + 1)},
      {10, platform::IDNO, false, {}},
      {0, platform::IDYES, true, "2P1S"},  // numbered by the controller's set size
      {0, platform::IDNO, false, {}},
  };
  for (const Case& c : cases) {
    dialogs.clear();
    fake.jobs.posted.clear();
    fake.sources.activeKind = DataKind::Parameters;
    // Empty values make the command end right after the "S", so it can be compared whole without a
    // value in it.
    fake.sources.view = {QStringList(2 * perSet(), QStringLiteral("")), c.viewPerSet, {}};
    // An answer is queued only where a question is expected; the message count below catches a
    // question that should not have come.
    if (c.answer) dialogs.answerMessage(c.answer);
    engine.SendParameters();
    EXPECT_EQ(dialogs.messages().size(), c.answer ? 1 : 0) << c.viewPerSet;
    if (c.answer) {
      EXPECT_EQ(dialogs.messages()[0].text, text(IDS_PARAMETER_SET_MISMATCH));
    }
    EXPECT_EQ(fake.jobs.posted.size(), c.posted ? 1 : 0);
    if (!c.posted) {
      // "No" must leave the engine as idle as if the send had not been started.
      expectEnded();
      continue;
    }
    EXPECT_EQ(fake.jobs.posted[0].at(perSet() + 1), c.secondAxisFirst) << c.viewPerSet;
    answerAll(JOB_STATUS_LINK_ERROR);
    expectEnded();
  }
}

TEST_P(FamilyChain, RegisterReceiveOpensTheValues) {
  engine.ReceiveRegisters();
  EXPECT_TRUE(fake.busy);
  EXPECT_EQ(fake.status.events, QStringList{"begin 10012 1000"});
  ASSERT_EQ(fake.jobs.posted.size(), 1);
  EXPECT_EQ(fake.jobs.posted[0].front(), job("REG_RCV"));
  // The name and 1000 reads, all in one job: registers have no axis query before them, so the bar
  // and the busy flag start at once and one reply ends the chain.
  EXPECT_EQ(fake.jobs.posted[0].size(), 1001);
  EXPECT_EQ(fake.jobs.posted[0].last(), "R1000R");
  answer(JOB_STATUS_ACK, numbers(1000));
  ASSERT_EQ(fake.handOver.opened.size(), 1);
  EXPECT_EQ(fake.handOver.opened[0].kind, DataKind::Registers);
  EXPECT_EQ(fake.handOver.opened[0].lines.size(), 1000);
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_REGISTERS_RECEIVED));
  expectEnded();
}

TEST_P(FamilyChain, RegisterSendLeavesValuesBeyond1000Out) {
  QByteArray bytes;
  // 200 values more than the 1000 registers a job takes. As value and number agree, the last
  // command must read "R1000S1000".
  for (const QString& value : numbers(1200)) bytes += value.toLatin1() + "\r\n";
  dialogs.answerFile(writeFile(bytes));
  engine.SendRegisters();
  ASSERT_EQ(dialogs.files().size(), 1);
  EXPECT_TRUE(QFileInfo(dialogs.files()[0].startPath).isDir()) << dialogs.files()[0].startPath.toStdString();
  EXPECT_TRUE(dialogs.files()[0].filter.contains("*.are"));
  ASSERT_EQ(fake.jobs.posted.size(), 1);
  EXPECT_EQ(fake.jobs.posted[0].size(), 1001);
  EXPECT_EQ(fake.jobs.posted[0].front(), job("REG_SEND"));
  EXPECT_EQ(fake.jobs.posted[0].last(), "R1000S1000");
  EXPECT_EQ(fake.status.events, QStringList{"begin 10013 1000"});
  answerAll();
  // The success message comes first and the note on the 200 left out values second; both appear
  // only after the reply.
  ASSERT_EQ(dialogs.messages().size(), 2);
  EXPECT_EQ(dialogs.messages()[0].text, text(IDS_ALL_REGISTERS_SENT));
  EXPECT_EQ(dialogs.messages()[1].text, text(IDS_REGISTERS_LEFT_OUT).arg(200));
  expectEnded();
}

// Every way a chain can end leaves the busy flag clear and the bar gone;
// success is said only when nothing failed.
TEST_P(FamilyChain, EveryEndPathClearsTheBusyFlag) {
  // The run function plays a whole chain on the fixture it is given. The messages are compared by
  // count and order, and documents is the number of views the chain must have opened.
  struct Case {
    const char* name;
    std::function<void(FamilyChain&)> run;
    QStringList messages;  // expected message texts, in order
    int documents;
  };
  const QString notOpen = text(IDS_INTERFACE_NOT_OPEN);
  const auto refused = [](const char* command) { return text(IDS_COMMAND_REFUSED).arg(command); };
  // The inner text says why the receive stopped; the outer one puts it behind the two counts, for
  // example 3 of 1000.
  const auto cutShort = [](int arrived, const QString& why) {
    return text(IDS_REGISTER_LIST_INCOMPLETE).arg(arrived).arg(1000).arg(why);
  };
  // A single set with the size of the profile, so no question about the set size mixes into the
  // expected messages.
  const auto parameterView = [this](FamilyChain& t) {
    t.fake.sources.activeKind = DataKind::Parameters;
    t.fake.sources.view = {numbers(perSet()), perSet(), {}};
  };
  // Three values numbered like their registers: the second write is "R2S2", which the refused case
  // relies on. The set size is 0, as registers have no sets.
  const auto registerView = [](FamilyChain& t) {
    t.fake.sources.activeKind = DataKind::Registers;
    t.fake.sources.view = {numbers(3), 0, {}};
  };
  const Case cases[] = {
      {"receive parameters, link closed", [](FamilyChain& t) { t.fake.jobs.linkUsable = false; t.engine.ReceiveParameters(); }, {notOpen}, 0},
      {"send parameters, link closed", [&](FamilyChain& t) { parameterView(t); t.fake.jobs.linkUsable = false; t.engine.SendParameters(); }, {notOpen}, 0},
      {"receive registers, link closed", [](FamilyChain& t) { t.fake.jobs.linkUsable = false; t.engine.ReceiveRegisters(); }, {notOpen}, 0},
      {"send registers, link closed", [&](FamilyChain& t) { registerView(t); t.fake.jobs.linkUsable = false; t.engine.SendRegisters(); }, {notOpen}, 0},
      {"send parameters, dialog cancelled", [](FamilyChain& t) { t.engine.SendParameters(); }, {}, 0},
      {"send registers, dialog cancelled", [](FamilyChain& t) { t.engine.SendRegisters(); }, {}, 0},
      {"send registers, empty file", [](FamilyChain& t) { t.dialogs.answerFile(t.writeFile("$1,1\r\n")); t.engine.SendRegisters(); }, {}, 0},
      {"send parameters, empty view", [](FamilyChain& t) { t.fake.sources.activeKind = DataKind::Parameters; t.engine.SendParameters(); }, {}, 0},
      {"send registers, unreadable file", [](FamilyChain& t) { t.dialogs.answerFile(t.dir.filePath("missing.are")); t.engine.SendRegisters(); },
       {text(61701).left(text(61701).indexOf('%'))}, 0},
      {"PAR_RCV_1 link error", [](FamilyChain& t) { t.engine.ReceiveParameters(); t.answer(JOB_STATUS_LINK_ERROR, {}); }, {}, 0},
      {"PAR_RCV_1 refused", [](FamilyChain& t) { t.engine.ReceiveParameters(); t.answer(JOB_STATUS_NAK, {""}, "\x15"); }, {refused("S")}, 0},
      {"PAR_RCV_2 link error", [](FamilyChain& t) { t.engine.ReceiveParameters(); t.answer(JOB_STATUS_ACK, {"1"}); t.answer(JOB_STATUS_LINK_ERROR, {"1", "2"}); }, {}, 0},
      {"PAR_RCV_2 time-out flag", [this](FamilyChain& t) {
         t.engine.ReceiveParameters(); t.answer(JOB_STATUS_ACK, {"1"});
         // A time-out flagged on an otherwise good reply still opens the values that came, but
         // withholds the success message.
         t.fake.jobs.timedOut = true; t.answer(JOB_STATUS_ACK, numbers(perSet())); }, {}, 1},
      {"PAR_RCV_2 one refused", [this](FamilyChain& t) {
         t.engine.ReceiveParameters(); t.answer(JOB_STATUS_ACK, {"1"});
         // 6 and 21 are the ASCII codes ACK and NAK, one byte per command. Index 2 is the third
         // read, "1P3R": the refusal is told although the status of the job as a whole is ACK, and
         // the parameters are opened all the same.
         QByteArray statuses(perSet(), 6); statuses[2] = 21;
         t.answer(JOB_STATUS_ACK, numbers(perSet()), statuses); }, {refused("1P3R")}, 1},
      {"PAR_SEND_1 link error", [&](FamilyChain& t) { parameterView(t); t.engine.SendParameters(); t.answer(JOB_STATUS_LINK_ERROR, {"", ""}); }, {}, 0},
      {"PAR_SEND_1 one refused", [&](FamilyChain& t) {
         parameterView(t); t.engine.SendParameters();
         // The last write is the refused one. With a set of 49 the message names "1P49S49", as
         // number and value are equal here.
         QByteArray statuses(perSet(), 6); statuses[perSet() - 1] = 21;
         t.answer(JOB_STATUS_NAK, QStringList(perSet(), ""), statuses);
         // A refused write does not stop the chain: "SA" still follows, but the success message
         // stays out after its reply.
         EXPECT_EQ(t.fake.jobs.posted.last().value(1), "SA");
         t.answerAll(); },
       {refused(QStringLiteral("1P%1S%1").arg(perSet()).toLatin1().constData())}, 0},
      {"PAR_SEND_2 link error", [&](FamilyChain& t) { parameterView(t); t.engine.SendParameters(); t.answerAll(); t.answer(JOB_STATUS_LINK_ERROR, {}); }, {}, 0},
      {"PAR_SEND_2 refused", [&](FamilyChain& t) { parameterView(t); t.engine.SendParameters(); t.answerAll(); t.answer(JOB_STATUS_NAK, {""}, "\x15"); }, {refused("SA")}, 0},
      // A receive cut short opens nothing and tells how many of how many
      // arrived, and why, in one message.
      {"REG_RCV link error", [](FamilyChain& t) { t.engine.ReceiveRegisters(); t.answer(JOB_STATUS_LINK_ERROR, numbers(3)); },
       {cutShort(3, text(IDS_INTERFACE_TIMEOUT))}, 0},
      {"REG_RCV device lost", [](FamilyChain& t) {
         t.engine.ReceiveRegisters();
         // The loss mark changes only the reason given: the same link error without it is reported
         // as a time-out.
         t.answer(JOB_STATUS_LINK_ERROR, numbers(499), {}, comlink::LinkLoss::DuringThisJob); },
       {cutShort(499, text(comlink::text::kSerialPortLost))}, 0},
      {"REG_RCV refused", [](FamilyChain& t) {
         t.engine.ReceiveRegisters();
         // One refused read makes the list incomplete, 999 of 1000, and nothing is opened. A
         // parameter receive with a refused read does open its values.
         QByteArray statuses(1000, 6); statuses[0] = 21;
         t.answer(JOB_STATUS_ACK, numbers(1000), statuses); }, {cutShort(999, refused("R1R"))}, 0},
      {"REG_RCV complete", [](FamilyChain& t) { t.engine.ReceiveRegisters(); t.answer(JOB_STATUS_ACK, numbers(1000)); },
       {text(IDS_ALL_REGISTERS_RECEIVED)}, 1},
      {"REG_SEND link error", [&](FamilyChain& t) { registerView(t); t.engine.SendRegisters(); t.answer(JOB_STATUS_LINK_ERROR, {""}); }, {}, 0},
      {"REG_SEND time-out flag", [&](FamilyChain& t) { registerView(t); t.engine.SendRegisters(); t.fake.jobs.timedOut = true; t.answerAll(); }, {}, 0},
      {"REG_SEND refused", [&](FamilyChain& t) { registerView(t); t.engine.SendRegisters(); t.answer(JOB_STATUS_ACK, {"", "", ""}, "\x06\x15\x06"); }, {refused("R2S2")}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what an earlier case may have changed. With no file answer queued and no active view,
    // a send ends as if its dialog had been cancelled.
    dialogs.clear();
    fake.jobs.posted.clear();
    fake.jobs.linkUsable = true;
    fake.jobs.timedOut = false;
    fake.handOver.opened.clear();
    fake.sources.activeKind.reset();
    fake.sources.view = {};
    c.run(*this);
    // The counts must agree before the loop indexes both lists; the ASSERT ends the test if they
    // do not.
    ASSERT_EQ(dialogs.messages().size(), c.messages.size()) << dialogs.lastMessage().toStdString();
    for (qsizetype i = 0; i < c.messages.size(); ++i) {
      // Only the start is compared, because the text for the unreadable file is cut at its first
      // placeholder in the table.
      EXPECT_TRUE(dialogs.messages()[i].text.startsWith(c.messages[i])) << dialogs.messages()[i].text.toStdString();
    }
    EXPECT_EQ(fake.handOver.opened.size(), c.documents);
    expectEnded();
  }
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyChain, testing::Values(QtvProfile(), ZrbProfile()),
                         [](const testing::TestParamInfo<FamilyProfile>& info) {
                           // Drops the last character of the prefix, so "QTV_" names the tests
                           // "QTV".
                           return info.param.prefix.chopped(1).toStdString();
                         });

TEST(EngineScheme, ASecondTransferIsRefusedWhileAChainRuns) {
  testsupport::ScriptedDialogs dialogs;
  FakeServices fake;
  CQtv qtv;
  CZrb zrb;
  CWxp wxp;
  AttachEngines(&fake.services, qtv, zrb);
  // The worker's rule: the busy flag, or a transfer's job awaiting its reply.
  fake.jobs.transferRuns = [&] { return fake.busy || qtv.m_family.JobInFlight() || zrb.m_family.JobInFlight(); };
  // Kept in a variable because the same call is made again later, when the busy flag instead of
  // the waiting job must refuse it.
  const shell::TransferCall receive{shell::Engine::Qtv, shell::TransferOp::ReceiveParameters};
  RunTransferCall(receive, qtv, zrb, wxp);
  ASSERT_EQ(fake.jobs.posted.size(), 1);
  // The "S" job is in flight (the busy flag is not set yet): refused.
  RunTransferCall({shell::Engine::Zrb, shell::TransferOp::ReceiveRegisters}, qtv, zrb, wxp);
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(comlink::text::kTransferRunning));
  EXPECT_EQ(fake.jobs.posted.size(), 1);
  // One axis answers the query, so the next job reads one set, the 49 values fed in below.
  qtv.OnJobResult(replyOf("QTV_PAR_RCV_1", {"1"}), JOB_STATUS_ACK);
  EXPECT_TRUE(fake.busy);
  dialogs.clear();
  RunTransferCall(receive, qtv, zrb, wxp);
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(comlink::text::kTransferRunning));
  qtv.OnJobResult(replyOf("QTV_PAR_RCV_2", numbers(49)), JOB_STATUS_ACK);
  EXPECT_FALSE(fake.busy);
  // The call refused at the start is now accepted, which shows that the refusal left nothing
  // behind in either engine.
  RunTransferCall({shell::Engine::Zrb, shell::TransferOp::ReceiveRegisters}, qtv, zrb, wxp);
  EXPECT_EQ(fake.jobs.posted.last().front(), "ZRB_REG_RCV");
  // Takes the engines off the fake services before the locals go out of scope.
  AttachEngines(nullptr, qtv, zrb);
}

// The user ends a parameter send (quitting during it): the worker cuts the
// job of many writes, and its reply ends the chain: no "SA", no message,
// the bar gone, the busy flag clear.
TEST(EngineScheme, AnEndedParameterSendStoresNothingAndSaysNothing) {
  testsupport::ScriptedDialogs dialogs;
  FakeServices fake;
  CQtv qtv;
  CZrb zrb;
  AttachEngines(&fake.services, qtv, zrb);
  fake.sources.activeKind = DataKind::Parameters;
  // Two axes of 49, so the job has 98 writes and can be cut in the middle.
  fake.sources.view = ViewSource{numbers(98), 49, {}};
  qtv.SendParameters();
  ASSERT_EQ(fake.jobs.posted.last().front(), "QTV_PAR_SEND_1");
  ASSERT_TRUE(qtv.m_family.Cancel());
  EXPECT_EQ(fake.jobs.cancels, 1);
  auto reply = replyOf("QTV_PAR_SEND_1", numbers(3));
  // Three of 98 answers and the cancel mark: the reply looks like a broken link, and must end the
  // chain as quietly.
  reply.m_bCancelled = true;
  qtv.OnJobResult(reply, JOB_STATUS_LINK_ERROR);
  // Still the one job of writes: "SA" was not posted after the cut.
  EXPECT_EQ(fake.jobs.posted.size(), 1);
  EXPECT_FALSE(fake.busy);
  EXPECT_FALSE(fake.status.barShown);
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_FALSE(qtv.m_family.JobInFlight());
  AttachEngines(nullptr, qtv, zrb);
}

TEST(EngineScheme, RepliesReachTheirFamilyOnly) {
  testsupport::ScriptedDialogs dialogs;
  FakeServices fake;
  CQtv qtv;
  CZrb zrb;
  AttachEngines(&fake.services, qtv, zrb);
  zrb.ReceiveRegisters();
  // A QTV reply does not end the ZRB/YKD chain.
  qtv.OnJobResult(replyOf("QTV_REG_RCV", numbers(2)), JOB_STATUS_ACK);
  EXPECT_TRUE(zrb.m_family.JobInFlight());
  zrb.OnJobResult(replyOf("ZRB_REG_RCV", numbers(1000)), JOB_STATUS_ACK);
  EXPECT_FALSE(zrb.m_family.JobInFlight());
  // One document from the QTV reply, although no QTV receive was started here, and one from the
  // ZRB/YKD chain.
  EXPECT_EQ(fake.handOver.opened.size(), 2);
  EXPECT_FALSE(fake.busy);
}

TEST(EngineScheme, SharedDoneHandlerOfTextRegisters) {
  testsupport::ScriptedDialogs dialogs;
  FakeServices fake;
  // Set by hand, since no chain has run that would have set it; the handler has to clear it.
  fake.busy = true;
  OnTextRegistersReceived(fake.services, replyOf("WXP_TREG_RCV", {"first", "second"}), JOB_STATUS_ACK, 2, {});
  ASSERT_EQ(fake.handOver.opened.size(), 1);
  EXPECT_EQ(fake.handOver.opened[0].kind, DataKind::TextRegisters);
  EXPECT_EQ(fake.handOver.opened[0].lines, QStringList({"first", "second"}));
  // The handler takes the bar down but does not start one, so "end" stands alone.
  EXPECT_EQ(fake.status.events, QStringList{"end"});
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_ALL_REGISTERS_RECEIVED));
  EXPECT_FALSE(fake.busy);
}

// Only the send a run posted names the run's program, hands over to it
// (and only while that run waits), and takes the run with it when it
// fails; the user's own send does none of it.
TEST(EngineScheme, OnlyTheRunsOwnSendHandsOverOrEndsTheRun) {
  struct Case {
    bool runSend;
    bool waiting;
    bool handedOver;
  };
  for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    FakeServices fake;
    fake.execution.runSend = c.runSend;
    fake.execution.waiting = c.waiting;
    RunSend send;
    send.Begin(fake.services);
    // The program name reaches the run only if Begin found the send to be the run's own.
    send.Named(fake.services, "P1");
    EXPECT_EQ(fake.execution.programName, c.runSend ? "P1" : "");
    EXPECT_EQ(send.HandOver(fake.services, "AUSF_START_PROG_SEND"), c.handedOver);
    EXPECT_EQ(fake.execution.notices, c.handedOver ? QStringList{"AUSF_START_PROG_SEND"} : QStringList{});
    // Handed over or not, the send is over: nothing more comes of it.
    EXPECT_FALSE(send.IsRunSend());
    send.Failed(fake.services);
    // The hand-over has already closed the send, so a failure reported late must not end a run
    // that goes on.
    EXPECT_EQ(fake.execution.executionEnds, 0);
    // A failure of the run's own send ends the run; of any other, nothing.
    send.Begin(fake.services);
    send.Failed(fake.services);
    // The second Begin takes up the send anew. Whether the run is waiting does not matter here: a
    // failed send of its own ends it in both cases.
    EXPECT_EQ(fake.execution.executionEnds, c.runSend ? 1 : 0);
  }
}

}  // namespace
