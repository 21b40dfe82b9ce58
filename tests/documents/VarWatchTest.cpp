// The variable watch: its query cycle over the ten rows, the answers it
// shows, and when cycles start.

#include "documents/VarWatch.h"

#include "grid/GridCtrl.h"
#include "link/JobProtocol.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace documents;

namespace {

TEST(VarWatchHex, AnswersAsLow32BitsInHex) {
  const struct {
    const char* answer;
    const char* shown;
  } cases[] = {
      {"-1", "FFFF FFFF"},        {"abc", "0000 0000"},  {"  255xyz", "0000 00FF"},
      {"4294967296", "0000 0000"}, {"305419896", "1234 5678"}, {"99999999999999999999", "FFFF FFFF"},
      {"-2147483648", "8000 0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexAnswerText(QString::fromLatin1(c.answer)), c.shown) << c.answer;
}

class VarWatchTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    watch.SetJobPoster([this](CVarWatch&, const QString& command) { posted << command; });
    watch.m_pGrid->SetItemText(1, 0, QStringLiteral("V1"));
    watch.m_pGrid->SetItemText(2, 0, QStringLiteral("R100"));
  }
  void TearDown() override { platform::StringTable::instance().setLanguage(platform::LANG_GERMAN); }
  void reply(unsigned char status, const QString& answer) {
    watch.OnJobReply(status, comlink::JobReply{QStringLiteral("VAR_WATCH"), answer});
  }
  // Answers every remaining row of the cycle with an empty command's reply.
  void finishCycle() {
    while (watch.IsCycleRunning()) reply(comlink::JOB_STATUS_NONE, QString());
  }
  QString cell(int row, int col) const { return watch.m_pGrid->GetItemText(row, col); }

  testsupport::ScriptedDialogs dialogs;
  CVarWatch watch;
  QStringList posted;
};

TEST_F(VarWatchTest, GridAndControls) {
  CVarWatch english;  // texts are taken when the window is made
  EXPECT_EQ(english.m_pGrid->GetRowCount(), 11);
  EXPECT_EQ(english.m_pGrid->GetColumnCount(), 3);
  EXPECT_EQ(english.m_pGrid->GetItemText(0, 0), "Variable:");
  EXPECT_EQ(english.m_pGrid->GetItemText(0, 2), "Status:");
  EXPECT_TRUE(english.IsPeriodic());
  EXPECT_EQ(english.m_btnPeriodic->text(), "Periodic \n(500 ms)");
}

TEST_F(VarWatchTest, OneCycleAsksEveryRowInTurn) {
  watch.m_pGrid->SetItemText(3, 1, QStringLiteral("old"));
  watch.m_pGrid->SetItemText(3, 2, QStringLiteral("<ACK>"));
  watch.RequestValues();
  EXPECT_EQ(posted, QStringList{"V1"});
  reply(comlink::JOB_STATUS_ACK, QStringLiteral("12"));
  EXPECT_EQ(cell(1, 1), "12");
  EXPECT_EQ(cell(1, 2), "<ACK>");
  EXPECT_EQ(posted.last(), "R100");
  reply(comlink::JOB_STATUS_NAK, QString());  // a NAK with no answer
  EXPECT_EQ(cell(2, 1), "");
  EXPECT_EQ(cell(2, 2), "<NAK>");
  finishCycle();
  // Rows 3..10 and the closing query beyond the grid.
  EXPECT_EQ(posted.size(), 11);
  EXPECT_EQ(posted.mid(2), QStringList(9, QString()));
  EXPECT_EQ(cell(3, 1), "");
  EXPECT_EQ(cell(3, 2), "");
  EXPECT_TRUE(watch.IsTimerSet());  // periodic: the next cycle follows the interval
}

TEST_F(VarWatchTest, HexShowsTheAnswerAsEightDigits) {
  watch.m_chkHex->setChecked(true);
  watch.RequestValues();
  reply(comlink::JOB_STATUS_ACK, QStringLiteral("-1"));
  reply(comlink::JOB_STATUS_NAK, QString());
  EXPECT_EQ(cell(1, 1), "FFFF FFFF");
  EXPECT_EQ(cell(2, 1), "");  // no answer is no number
}

TEST_F(VarWatchTest, BreakpointModeAsksOnlyOnRefreshOneCycleAtATime) {
  watch.m_btnPeriodic->setChecked(true);
  watch.OnModeClicked();
  EXPECT_TRUE(watch.IsTimerSet());
  watch.OnVarWatchRefresh();
  EXPECT_TRUE(posted.isEmpty());  // periodic: a halt asks nothing

  auto* onHalt = watch.findChild<QRadioButton*>(QStringLiteral("breakpoint"));
  ASSERT_TRUE(onHalt);
  onHalt->click();
  EXPECT_FALSE(watch.IsTimerSet());
  watch.PostRefresh();
  ASSERT_TRUE(testsupport::waitFor([&] { return !posted.isEmpty(); }));
  watch.OnVarWatchRefresh();  // while the cycle runs
  EXPECT_EQ(posted, QStringList{"V1"});
  finishCycle();
  EXPECT_FALSE(watch.IsTimerSet());
  watch.OnVarWatchRefresh();
  EXPECT_EQ(posted.size(), 12);
}

TEST_F(VarWatchTest, LinkFailureStopsTheCycleWithOneMessage) {
  watch.RequestValues();
  watch.OnJobReply(comlink::JOB_STATUS_LINK_ERROR, comlink::JobReply{QStringLiteral("VAR_WATCH")});
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(10004));
  EXPECT_FALSE(watch.IsCycleRunning());
  EXPECT_FALSE(watch.IsTimerSet());
  EXPECT_EQ(posted.size(), 1);
  watch.OnModeClicked();  // a click on a radio button starts the polling again
  EXPECT_TRUE(watch.IsTimerSet());
}

// A serial device gone during the watch's job or before it has been told of
// once (by the link): the watch stops without a message of its own.
TEST_F(VarWatchTest, ALostDeviceStopsTheCycleQuietly) {
  for (const comlink::LinkLoss loss : {comlink::LinkLoss::DuringThisJob, comlink::LinkLoss::Earlier}) {
    dialogs.clear();
    watch.RequestValues();
    comlink::JobReply reply{QStringLiteral("VAR_WATCH")};
    reply.m_linkLoss = loss;
    watch.OnJobReply(comlink::JOB_STATUS_LINK_ERROR, reply);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(watch.IsCycleRunning());
    EXPECT_FALSE(watch.IsTimerSet());
  }
}

TEST_F(VarWatchTest, OtherRepliesAreIgnored) {
  watch.RequestValues();
  watch.OnJobReply(comlink::JOB_STATUS_ACK, comlink::JobReply{QStringLiteral("OTHER"), QStringLiteral("5")});
  EXPECT_EQ(cell(1, 1), "");
  EXPECT_EQ(posted.size(), 1);
}

TEST_F(VarWatchTest, TimerTickStartsACycleAndCancelHides) {
  watch.OnModeClicked();
  watch.OnTimer(ID_TIMER_VARWATCH);
  EXPECT_FALSE(watch.IsTimerSet());
  EXPECT_EQ(posted, QStringList{"V1"});
  watch.show();
  watch.OnModeClicked();
  watch.reject();
  EXPECT_FALSE(watch.isVisible());
  EXPECT_FALSE(watch.IsTimerSet());
}

}  // namespace
