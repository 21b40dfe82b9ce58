#include "transfer/EngineHooks.h"

#include "platform/StringTable.h"
#include "shell/MainFrame.h"
#include "shell/TavriloCommApp.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using shell::Engine;
using shell::TransferCall;
using shell::TransferOp;

namespace {

const char* const kNotAvailable = "Diese Funktion ist in dieser Version noch nicht verfügbar.";

}  // namespace

TEST(Engines, OperationsNotBuiltYetSayTheyAreNotAvailable) {
  testsupport::ScriptedDialogs dialogs;
  CQtv qtv;
  CZrb zrb;
  CWxp wxp;
  const TransferCall calls[] = {
      {Engine::Qtv, TransferOp::SendPrograms},         {Engine::Qtv, TransferOp::ReceivePrograms},
      {Engine::Qtv, TransferOp::DeletePrograms},       {Engine::Zrb, TransferOp::SendPrograms},
      {Engine::Zrb, TransferOp::DeletePrograms},       {Engine::Wxp, TransferOp::SendPrograms, 1},
      {Engine::Wxp, TransferOp::SendParameters},       {Engine::Wxp, TransferOp::SendRegisters, 1},
      {Engine::Wxp, TransferOp::SendTextRegisters},    {Engine::Wxp, TransferOp::ReceivePrograms},
      {Engine::Wxp, TransferOp::ReceiveParameters},    {Engine::Wxp, TransferOp::ReceiveRegisters},
      {Engine::Wxp, TransferOp::ReceiveFlashRegisters, 2}, {Engine::Wxp, TransferOp::ReceiveTextRegisters},
      {Engine::Wxp, TransferOp::DeleteItems, 1},
  };
  for (const TransferCall& call : calls) {
    dialogs.clear();
    transfer::RunTransferCall(call, qtv, zrb, wxp);
    ASSERT_EQ(dialogs.messages().size(), 1) << int(call.engine) << " " << int(call.op);
    EXPECT_EQ(dialogs.lastMessage(), kNotAvailable);
  }
  // Engines without services (no main frame yet) do nothing.
  dialogs.clear();
  transfer::RunTransferCall({Engine::Qtv, TransferOp::ReceiveParameters}, qtv, zrb, wxp);
  transfer::RunTransferCall({Engine::Zrb, TransferOp::SendRegisters}, qtv, zrb, wxp);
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
  app.hooks().RunTransfer({Engine::Zrb, TransferOp::ReceivePrograms});
  EXPECT_EQ(dialogs.lastMessage(), kNotAvailable);
  // Without a worker the link is not usable.
  app.hooks().RunTransfer({Engine::Qtv, TransferOp::ReceiveRegisters});
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(10005));
  EXPECT_FALSE(app.m_bTransferBusy);
}
