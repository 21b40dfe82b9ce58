/*
 * Checks how the three transfer engines are tied to the application, its main frame and a running
 * program. The hooks own the engines and the application points at them, but an engine can post
 * only after AttachEnginesToFrame has given it a frame and services. Transfer calls go down
 * through the hooks and job results come back the same way. The later tests cover the state of a
 * run, kept in the application: it decides who hears of a finished send and which transfers are
 * refused meanwhile.
 */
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
  // The calls differ in engine and operation, since each engine has to notice the lack of services
  // on its own.
  transfer::RunTransferCall({Engine::Zrb, TransferOp::SendRegisters}, qtv, zrb, wxp);
  transfer::RunTransferCall({Engine::Wxp, TransferOp::SendPrograms, 1}, qtv, zrb, wxp);
  transfer::RunTransferCall({Engine::Wxp, TransferOp::DeleteItems, 1}, qtv, zrb, wxp);
  qtv.OnJobResult({"QTV_PAR_RCV_1"}, 255);
  zrb.OnJobResult({"ZRB_PRG"}, 6);
  wxp.OnJobResult({"WXP_PRG"}, 0);
  EXPECT_TRUE(dialogs.messages().isEmpty());
  // A result that arrives without services must not be stored either.
  EXPECT_TRUE(wxp.m_aParams.isEmpty());
}

TEST(Engines, TheApplicationReachesTheEnginesOfItsHooks) {
  testsupport::ScriptedDialogs dialogs;
  auto hooks = std::make_unique<transfer::EngineHooks>();
  // Taken before the move below, because afterwards the application owns the hooks and the local
  // pointer is empty. It stays valid as long as app lives.
  transfer::EngineHooks* engines = hooks.get();
  CTavriloCommApp app(std::move(hooks));
  EXPECT_EQ(app.m_qtv, &engines->m_qtv);
  EXPECT_EQ(app.m_zrb, &engines->m_zrb);
  EXPECT_EQ(app.m_wxp, &engines->m_wxp);

  CMainFrame frame(app, nullptr);
  // The frame must exist first, as the engines keep its address. This step also gives them the
  // services that were missing in the test above.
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
  // Calls that ended in a message must not leave the flag set, or it would look as if a transfer
  // were still under way.
  EXPECT_FALSE(app.m_bTransferBusy);
}

namespace {

// A program view that is waiting for the end of its program's send.
class RunningProgramView : public platform::View, public comlink::JobReplyReceiver {
 public:
  // Keeps each reply with its status in order of arrival, so that a notice sent twice would show.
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
  // A frame alone is not enough: waiting needs both the frame and the running flag, which are
  // therefore set one after the other.
  app.m_pExecFrame = &child;
  EXPECT_FALSE(notice.IsExecutionWaiting());  // no program runs
  app.m_bExecRunning = true;
  ASSERT_TRUE(notice.IsExecutionWaiting());
  // Only the send the run's own Start posts is the run's.
  EXPECT_FALSE(notice.IsRunSend());
  app.m_bSendForRun = true;
  EXPECT_TRUE(notice.IsRunSend());
  app.m_bSendForRun = false;
  // The view gets an ordinary job reply that holds just the job name, with a status that stands
  // for neither ACK nor NAK.
  EXPECT_TRUE(notice.NotifyExecutionView(QStringLiteral("AUSF_START_PROG_SEND")));
  ASSERT_EQ(view->replies.size(), 1);
  EXPECT_EQ(view->replies[0].first, comlink::JOB_STATUS_NONE);
  EXPECT_EQ(view->replies[0].second, comlink::JobReply{"AUSF_START_PROG_SEND"});
  // The running flag is still set here, yet without a frame nobody waits, and the notice returns
  // false because there is no view to give it to.
  app.m_pExecFrame = nullptr;
  EXPECT_FALSE(notice.IsExecutionWaiting());
  EXPECT_FALSE(notice.NotifyExecutionView(QStringLiteral("AUSF_START_PROG_SEND")));
}

// While a program runs, a program transfer is refused with a message unless
// it is the send the run itself posted; parameter and register transfers
// (and the flash-register deletes) go on.
TEST(Engines, ProgramTransfersWaitForTheRunToEnd) {
  testsupport::ScriptedDialogs dialogs;
  // The number in a call matters for DeleteItems: with 0 it is refused during a run, with 1 it
  // goes on. For SendPrograms a 1 changes nothing, only runSend lets it through.
  struct Case {
    TransferCall call;
    bool runUnderWay;
    bool runSend;
    bool refused;
  };
  const Case cases[] = {
      {{Engine::Qtv, TransferOp::SendPrograms}, true, false, true},
      {{Engine::Zrb, TransferOp::ReceivePrograms}, true, false, true},
      {{Engine::Qtv, TransferOp::DeletePrograms}, true, false, true},
      {{Engine::Wxp, TransferOp::SendPrograms, 1}, true, false, true},
      {{Engine::Wxp, TransferOp::DeleteItems, 0}, true, false, true},
      {{Engine::Wxp, TransferOp::DeleteItems, 1}, true, false, false},
      {{Engine::Qtv, TransferOp::SendParameters}, true, false, false},
      {{Engine::Wxp, TransferOp::ReceiveRegisters}, true, false, false},
      {{Engine::Qtv, TransferOp::SendPrograms}, true, true, false},
      {{Engine::Wxp, TransferOp::SendPrograms, 1}, true, true, false},
      {{Engine::Zrb, TransferOp::SendPrograms}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call.op));
    dialogs.clear();
    // The state of the run comes in as arguments, so the rule can be checked without an
    // application or a frame.
    EXPECT_EQ(transfer::RefuseWhileProgramRuns(c.call, c.runUnderWay, c.runSend), c.refused);
    // The message belongs to the refusal: a transfer that may go on must not raise one.
    EXPECT_EQ(dialogs.messages().size(), c.refused ? 1 : 0);
  }
  // The wording is compared in full in both languages, because it names the menu command that ends
  // the run.
  for (const auto language : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
    platform::StringTable::instance().setLanguage(language);
    dialogs.clear();
    transfer::RefuseWhileProgramRuns({Engine::Zrb, TransferOp::SendPrograms}, true, false);
    EXPECT_EQ(dialogs.lastMessage(), language == platform::LANG_GERMAN
                                         ? QStringLiteral("Ein Programm läuft. Programme können erst gesendet, "
                                                          "empfangen oder gelöscht werden, wenn es beendet ist "
                                                          "(Ausführen > Stopp).")
                                         : QStringLiteral("A program is running. Programs can be sent, received or "
                                                          "deleted once it has ended (Execute > Stop)."));
  }
  // The string table is shared by the whole process, so the language is put back for the tests
  // that follow.
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
}
