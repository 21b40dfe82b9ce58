#pragma once
// The program's hooks with the transfer engines: the worker and main frame
// of the shell, plus the three engines, built with the hooks (and so with
// the application object that owns them) and handed to the frame once it
// exists. The Transmission commands and the frame's reply routing reach
// the engines through here.

#include "shell/MainHooks.h"
#include "transfer/Qtv.h"
#include "transfer/Wxp.h"
#include "transfer/Zrb.h"

namespace transfer {

class EngineHooks : public shell::MainHooks {
 public:
  shell::EngineSet Engines() override { return {&m_qtv, &m_zrb, &m_wxp}; }
  void AttachEnginesToFrame(platform::MdiFrame& frame) override;
  QList<QPair<QString, QString>> ReceivedWxpParameters() const override;
  void RunTransfer(const shell::TransferCall& call) override;
  void PassJobResult(shell::Engine engine, const QStringList& reply, unsigned char status) override;
  shell::TemplateClasses ClassesFor(unsigned templateId) override;

  CQtv m_qtv;
  CZrb m_zrb;
  CWxp m_wxp;
};

// Runs one operation on the engines.
void RunTransferCall(const shell::TransferCall& call, CQtv& qtv, CZrb& zrb, CWxp& wxp);

}  // namespace transfer
