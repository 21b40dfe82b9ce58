#include "panels/PanelClasses.h"

#include "panels/FahrBetrieb.h"
#include "panels/ModulePanels.h"
#include "panels/WxpAio.h"
#include "panels/WxpPwm.h"
#include "panels/WxpFahr.h"
#include "shell/PanelClasses.h"
#include "shell/ShellIds.h"

namespace panels {

void RegisterPanelClasses() {
  shell::RegisterPanelClasses(shell::IDR_WXP_FAHR_MAIN, {nullptr, [] { return new CWxpFahrMain; }});
  shell::RegisterPanelClasses(shell::IDR_FAHR_BETRIEB, {nullptr, [] { return new CFahrBetrieb; }});
  shell::RegisterPanelClasses(shell::IDR_WXP_IO, {nullptr, [] { return new CWxpIo; }});
  shell::RegisterPanelClasses(shell::IDR_WXP_MAIN, {nullptr, [] { return new CWXPMain; }});
  shell::RegisterPanelClasses(shell::IDR_WXP_AIO_MAIN, {nullptr, [] { return new CWxpAioMain; }});
  shell::RegisterPanelClasses(shell::IDR_WXP_PWM_MAIN, {nullptr, [] { return new CWxpPwmMain; }});
}

}  // namespace panels
