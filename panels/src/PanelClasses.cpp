#include "panels/PanelClasses.h"

#include "panels/FahrBetrieb.h"
#include "panels/ShowPosition.h"
#include "panels/WxpFahr.h"
#include "shell/PanelClasses.h"
#include "shell/ShellIds.h"

namespace panels {

void RegisterPanelClasses() {
  shell::RegisterPanelClasses(shell::IDR_WXP_FAHR_MAIN, {nullptr, [] { return new CWxpFahrMain; }});
  shell::RegisterPanelClasses(shell::IDR_FAHR_BETRIEB, {nullptr, [] { return new CFahrBetrieb; }});
  shell::RegisterPanelClasses(shell::IDR_SHOW_POSITION, {nullptr, [] { return new CShowPosition; }});
}

}  // namespace panels
