/*
 * Fills the shell's tables that lead from a resource or command id to the panel or dialog behind
 * it. RegisterPanelClasses enters the main panels and then calls RegisterStatusPanels, so one call
 * covers both groups. Nothing is created here: the tables hold factories that run later.
 */
#include "panels/PanelClasses.h"

#include "panels/DirektBetrieb.h"
#include "panels/EndstufenSettings.h"
#include "panels/FahrBetrieb.h"
#include "panels/IoMonitors.h"
#include "panels/ModulePanels.h"
#include "panels/Passwort.h"
#include "panels/ShowPosition.h"
#include "panels/StatusErweitert.h"
#include "panels/WxpAio.h"
#include "panels/WxpFahr.h"
#include "panels/WxpPwm.h"
#include "shell/PanelClasses.h"
#include "shell/ShellIds.h"

namespace panels {

void RegisterPanelClasses() {
  // The shell:: prefix is needed to reach the table function, as the enclosing function has the
  // same name. Each factory call makes a new panel and gives it no parent.
  shell::RegisterPanelClasses(shell::IDR_WXP_FAHR_MAIN, {nullptr, [] { return new CWxpFahrMain; }});
  shell::RegisterPanelClasses(shell::IDR_FAHR_BETRIEB, {nullptr, [] { return new CFahrBetrieb; }});
  shell::RegisterPanelClasses(shell::IDR_SHOW_POSITION, {nullptr, [] { return new CShowPosition; }});
  shell::RegisterPanelClasses(shell::IDR_WXP_IO, {nullptr, [] { return new CWxpIo; }});
  shell::RegisterPanelClasses(shell::IDR_WXP_MAIN, {nullptr, [] { return new CWXPMain; }});
  shell::RegisterPanelClasses(shell::IDR_WXP_AIO_MAIN, {nullptr, [] { return new CWxpAioMain; }});
  shell::RegisterPanelClasses(shell::IDR_WXP_PWM_MAIN, {nullptr, [] { return new CWxpPwmMain; }});
  RegisterStatusPanels();
}

void RegisterStatusPanels() {
  shell::RegisterPanelClasses(shell::IDR_STATUS_ERWEITERT, {nullptr, [] { return new CStatusErweitert; }});
  shell::RegisterPanelClasses(shell::IDR_DIREKT_BETRIEB, {nullptr, [] { return new CDirektBetrieb; }});
  shell::RegisterPanelClasses(shell::IDR_IO_MONITOR, {nullptr, [] { return new CIoMonitor; }});
  shell::RegisterPanelClasses(shell::IDR_IO_MON_ZRB, {nullptr, [] { return new CIoMonZRB; }});
  shell::RegisterPanelDialog(shell::ID_PASSWORD, [](QWidget* parent, int) {
    // The dialog lives on the stack and exec blocks until it closes, so it is gone when the
    // handler returns.
    CPasswort dialog(parent);
    dialog.exec();
  });
  shell::RegisterPanelDialog(shell::ID_CURRENT_SETTINGS, [](QWidget* parent, int axes) {
    CEndstufenSheet sheet(axes, parent);
    sheet.exec();
  });
}

}  // namespace panels
