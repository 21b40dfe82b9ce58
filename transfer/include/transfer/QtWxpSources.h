#pragma once
// The WXP engine's sources in the running program: the active view of the
// main frame (WXP code editor, a screen designer offering its preview,
// WXP parameter view, register and text-register views), the name dialog
// and the application's run state, parameters per set and first register.

#include "transfer/WxpServices.h"

#include <QPointer>

class CMainFrame;
class CTavriloCommApp;

namespace transfer {

class QtWxpSources final : public WxpSources {
 public:
  QtWxpSources(CTavriloCommApp& app, CMainFrame* frame) : m_app(app), m_frame(frame) {}
  std::optional<WxpProgramSource> ActiveProgram(bool ignoreDesigner) override;
  std::optional<ApmFile> ActiveParameters() override;
  std::optional<RegisterContent> ActiveRegisters(bool textRegisters) override;
  std::optional<QString> AskName(const QString& proposed, bool registerWording) override;
  int ParametersPerSet() const override;
  void SetFirstRegister(int offset) override;

 private:
  CTavriloCommApp& m_app;
  QPointer<CMainFrame> m_frame;
};

}  // namespace transfer
