// A job of a chain that the line refuses (nothing will answer it) ends the
// chain with a word, as a link failure ends it: the busy flag clears, the
// progress bar goes, a run waiting for its send is ended, nothing more is
// posted. Every family's chains on the fake services.

#include "FakeServices.h"
#include "FakeWxpSources.h"

#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "transfer/Qtv.h"
#include "transfer/TransferTexts.h"
#include "transfer/Wxp.h"
#include "transfer/Zrb.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace transfer;
using namespace transfertest;

namespace {

using namespace std::chrono_literals;

class Engines {
 public:
  Engines() {
    qtv.m_family.Attach(&fake.services);
    zrb.m_family.Attach(&fake.services);
    wxp.Attach(&fake.services, &sources);
  }
  // Answers the last posted job, each command with an acknowledged answer.
  void answer(const QString& each) {
    const comlink::JobRequest& job = fake.jobs.posted.last();
    const comlink::JobReply reply = replyOf(job.front(), QStringList(job.size() - 1, each));
    if (job.front().startsWith("QTV_")) qtv.OnJobResult(reply, comlink::JOB_STATUS_ACK);
    else if (job.front().startsWith("ZRB_")) zrb.OnJobResult(reply, comlink::JOB_STATUS_ACK);
    else wxp.OnJobResult(reply, comlink::JOB_STATUS_ACK);
  }

  testsupport::ScriptedDialogs dialogs;
  FakeServices fake;
  FakeWxpSources sources;
  CQtv qtv;
  CZrb zrb;
  CWxp wxp;
};

struct Case {
  const char* name;
  std::function<void(Engines&)> start;
  QStringList before;  // answers to the jobs before
  // The answer to the job whose next job is refused; none: the chain's
  // first job is refused.
  std::optional<QString> trigger;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class RefusedPost : public testing::TestWithParam<Case> {};

TEST_P(RefusedPost, EndsTheChainWithAWord) {
  const Case& c = GetParam();
  Engines e;
  e.fake.sources.activeKind = DataKind::Program;
  e.fake.sources.view = ViewSource{{"A", "B"}, 0, "P1"};
  e.fake.execution.waiting = true;
  e.fake.execution.runSend = true;
  e.sources.program = WxpProgramSource{"P1", "R1=1\r\n", false};
  e.fake.picker.answers.enqueue(QStringList{"P1"});
  if (!c.trigger) e.fake.jobs.refusePosts = true;
  c.start(e);
  for (const QString& one : c.before) e.answer(one);
  const qsizetype posted = e.fake.jobs.posted.size();
  e.fake.jobs.refusePosts = true;
  if (c.trigger) e.answer(*c.trigger);
  const QString word = platform::LoadResString(IDS_TRANSFER_POST_REFUSED);
  ASSERT_TRUE(testsupport::waitFor([&] { return !e.fake.busy && e.dialogs.lastMessage() == word; }, 2s))
      << e.dialogs.lastMessage().toStdString();
  QCoreApplication::processEvents();
  EXPECT_FALSE(e.fake.status.barShown);
  EXPECT_EQ(e.fake.jobs.posted.size(), posted);
  EXPECT_FALSE(e.qtv.m_family.JobInFlight() || e.zrb.m_family.JobInFlight() || e.wxp.JobInFlight());
  EXPECT_EQ(std::count_if(e.dialogs.messages().begin(), e.dialogs.messages().end(),
                          [&](const testsupport::AskedMessage& m) { return m.text == word; }),
            1);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, RefusedPost,
    testing::Values(
        Case{"QtvParameterReceiveFirstJob", [](Engines& e) { e.qtv.ReceiveParameters(); }, {}, std::nullopt},
        Case{"QtvParameterReceive", [](Engines& e) { e.qtv.ReceiveParameters(); }, {}, "2"},
        Case{"QtvProgramSendInTheWrite", [](Engines& e) { e.qtv.SendPrograms(); }, {""}, "O"},
        Case{"QtvProgramReceive", [](Engines& e) { e.qtv.ReceivePrograms(); }, {""}, "O2"},
        Case{"ZrbParameterReceive", [](Engines& e) { e.zrb.ReceiveParameters(); }, {}, "2"},
        Case{"ZrbProgramReceive", [](Engines& e) { e.zrb.ReceivePrograms(); }, {}, ""},
        Case{"WxpProgramSend", [](Engines& e) { e.wxp.SendPrograms(false); }, {}, ""},
        Case{"WxpParameterReceive", [](Engines& e) { e.wxp.ReceiveParameters(); }, {}, "2"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A run whose own program send ends so learns that it will not start.
TEST(RefusedPostOfARunsSend, EndsTheRun) {
  Engines e;
  e.fake.sources.activeKind = DataKind::Program;
  e.fake.sources.view = ViewSource{{"A"}, 0, "P1"};
  e.fake.execution.waiting = true;
  e.fake.execution.runSend = true;
  e.qtv.SendPrograms();
  e.fake.jobs.refusePosts = true;
  e.answer("");
  ASSERT_TRUE(testsupport::waitFor([&] { return e.fake.execution.executionEnds == 1; }, 2s));
  EXPECT_TRUE(e.fake.execution.notices.isEmpty());
  EXPECT_FALSE(e.fake.busy);
}

}  // namespace
