/*
 * Gives the child windows their closing, border, title and menu behaviour: a closing frame
 * notifies its view, panel frames are normally not resizable, and panel documents disable saving.
 * SetTitle passes the proposed title through PanelTitle, which swaps known panel names for their
 * display titles, and the name of a received program then overrides the result.
 */
#include "shell/ChildFrame.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/WindowMessage.h"
#include "shell/ShellIds.h"
#include "shell/ShellMenus.h"
#include "shell/TavriloCommApp.h"

#include <array>

CChildFrame::CChildFrame(QWidget* parent) : platform::MdiChildFrame(parent) {}

bool CChildFrame::OnClose() {
  // The view hears of the closing before the save question.
  if (m_hNotifyWnd) platform::sendWindowMessage(m_hNotifyWnd, shell::UM_FRAME_CLOSING);
  return platform::MdiChildFrame::OnClose();
}

CFormViewChild::CFormViewChild(QWidget* parent) : platform::MdiChildFrame(parent) {}

void CFormViewChild::PreCreateWindow(platform::FrameStyle& style) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  // Leaves the style as it came when the application allows resizable panels; without an
  // application object the border is fixed as well.
  if (app && app->m_bResizablePanelFrame) return;
  style.sizingBorder = false;
  style.maximizeBox = false;
}

CFormViewDoc::CFormViewDoc() {
  for (const int command : {platform::cmd::FileSave, platform::cmd::FileSaveAs}) {
    Commands().onUpdate(command, [](platform::CmdUI& ui) { ui.Enable(false); });
  }
}

void CFormViewDoc::SetTitle(const QString& title) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  // Without an application object the module panel title is empty, and so is the title of a panel
  // that uses it.
  QString used = shell::PanelTitle(title, app ? app->m_strModulePanelTitle : QString());
  if (app && app->m_bProgramReceived) used = app->m_strProgramName;
  platform::Document::SetTitle(used);
}

platform::MenuDefinition CFormViewDoc::GetDefaultMenu() { return shell::PanelMenu(); }

namespace shell {

QString PanelTitle(const QString& proposed, const QString& modulePanelTitle) {
  struct Rule {
    const char* part;
    unsigned titleId;  // 0: the module panel's title
  };
  // Tested in this order; a later match replaces an earlier one.
  static constexpr std::array kRules = {
      Rule{"IoMonitor", IDS_TITLE_IO_MONITOR},
      Rule{"IoMonZRB", IDS_TITLE_IO_MON_ZRB},
      Rule{"DirektBetrieb", IDS_TITLE_DIREKT_BETRIEB},
      Rule{"FahrBetrieb", IDS_TITLE_FAHR_BETRIEB},
      Rule{"StatusErweitert", IDS_TITLE_STATUS_ERWEITERT},
      Rule{"ShowPosition", IDS_TITLE_SHOW_POSITION},
      Rule{"WxpIo", 0},
      Rule{"WXPFahrMain", 0},
      Rule{"WXPMain", 0},
      Rule{"WxpAio", 0},
      Rule{"WxpPwm", 0},
  };
  QString title = proposed;
  for (const Rule& rule : kRules) {
    // Tests the proposed title, not the one chosen so far, so a loaded text cannot trigger a later
    // rule.
    if (!proposed.contains(QLatin1String(rule.part))) continue;
    title = rule.titleId ? platform::LoadResString(rule.titleId) : modulePanelTitle;
  }
  return title;
}

// The message appears when the factory is called, not when it is made, and the null result means
// that no view was created.
platform::DocTemplate::ViewFactory UnavailableViewFactory() {
  return []() -> platform::View* {
    platform::AfxMessageBox(IDS_WINDOW_NOT_AVAILABLE, platform::MB_OK | platform::MB_ICONINFORMATION);
    return nullptr;
  };
}

}  // namespace shell
