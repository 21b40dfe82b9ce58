#include "transfer/EngineHooks.h"

#include "platform/StringTable.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/View.h"
#include "transfer/QtEngineServices.h"
#include "shell/MainFrame.h"
#include "shell/TavriloCommApp.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using shell::Engine;
using shell::TransferCall;
using shell::TransferOp;

TEST(Engines, EnginesWithoutServicesDoNothing) {
  testsupport::ScriptedDialogs dialogs;
  CQtv qtv;
  CZrb zrb;
  CWxp wxp;
  // No main frame yet: no services to post through.
  transfer::RunTransferCall({Engine::Qtv, TransferOp::ReceiveParameters}, qtv, zrb, wxp);
  transfer::RunTransferCall({Engine::Zrb, TransferOp::SendRegisters}, qtv, zrb, wxp);
  transfer::RunTransferCall({Engine::Wxp, TransferOp::SendPrograms, 1}, qtv, zrb, wxp);
  transfer::RunTransferCall({Engine::Wxp, TransferOp::DeleteItems, 1}, qtv, zrb, wxp);
  qtv.OnJobResult({"QTV_PAR_RCV_1"}, 255);
  zrb.OnJobResult({"ZRB_PRG"}, 6);
  wxp.OnJobResult({"WXP_PRG"}, 0);
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_TRUE(wxp.m_aParams.isEmpty());
}

TEST(Engines, TheApplicationReachesTheEnginesOfItsHooks) {
  testsupport::ScriptedDialogs dialogs;
  auto hooks = std::make_unique<transfer::EngineHooks>();
  transfer::EngineHooks* engines = hooks.get();
  CTavriloCommApp app(std::move(hooks));
  EXPECT_EQ(app.m_qtv, &engines->m_qtv);
  EXPECT_EQ(app.m_zrb, &engines->m_zrb);
  EXPECT_EQ(app.m_wxp, &engines->m_wxp);

  CMainFrame frame(app, nullptr);
  app.hooks().AttachEnginesToFrame(frame);
  EXPECT_EQ(app.m_qtv->m_pFrame, &frame);
  EXPECT_EQ(app.m_zrb->m_pFrame, &frame);
  EXPECT_EQ(app.m_wxp->m_pFrame, &frame);
  EXPECT_NE(app.m_qtv->m_family.Services(), nullptr);

  // A reply routed to an engine ends in its result handler, which is silent.
  app.hooks().PassJobResult(Engine::Wxp, {"WXP_PAR_RCV"}, 6);
  EXPECT_TRUE(dialogs.messages().isEmpty());
  // Without a worker the link is not usable: WXP commands skip the link
  // test and end in the time-out message, the others are refused first.
  app.hooks().RunTransfer({Engine::Wxp, TransferOp::ReceivePrograms});
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(10004));
  app.hooks().RunTransfer({Engine::Qtv, TransferOp::ReceiveRegisters});
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(10005));
  EXPECT_FALSE(app.m_bTransferBusy);
}

namespace {

// A program view that is waiting for the end of its program's send.
class RunningProgramView : public platform::View, public comlink::JobReplyReceiver {
 public:
  QList<std::pair<unsigned char, comlink::JobReply>> replies;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override { replies.append({status, reply}); }
};

}  // namespace

TEST(Engines, TheEndOfASendForExecutionReachesTheRunningView) {
  CTavriloCommApp app(std::make_unique<transfer::EngineHooks>());
  transfer::AppExecutionNotice notice(app);
  EXPECT_FALSE(notice.IsExecutionWaiting());
  platform::MdiChildFrame child;
  auto* view = new RunningProgramView;
  child.SetView(view);
  app.m_pExecFrame = &child;
  EXPECT_FALSE(notice.IsExecutionWaiting());  // no program runs
  app.m_bExecRunning = true;
  ASSERT_TRUE(notice.IsExecutionWaiting());
  EXPECT_TRUE(notice.NotifyExecutionView(QStringLiteral("AUSF_START_PROG_SEND")));
  ASSERT_EQ(view->replies.size(), 1);
  EXPECT_EQ(view->replies[0].first, comlink::JOB_STATUS_NONE);
  EXPECT_EQ(view->replies[0].second, comlink::JobReply{"AUSF_START_PROG_SEND"});
  app.m_pExecFrame = nullptr;
  EXPECT_FALSE(notice.IsExecutionWaiting());
  EXPECT_FALSE(notice.NotifyExecutionView(QStringLiteral("AUSF_START_PROG_SEND")));
}
