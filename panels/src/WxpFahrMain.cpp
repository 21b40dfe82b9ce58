/*
 * Hosts the pages for one module and builds them only once the controller has told how many axes
 * that module has. OnInitialUpdate fixes the module number and posts the question; OnJobReply
 * stores the axis count and the two type strings in members and then calls buildPages. The status
 * and current pages read those members in their constructors, so the members must be filled first.
 * As long as no tab exists, a question that gave way to a stop is asked again.
 */
#include "panels/WxpFahr.h"

#include "panels/AnswerDecoders.h"
#include "link/ControllerQueries.h"
#include "panels/MoveCommands.h"
#include "panels/PanelTexts.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/WindowMessage.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QVBoxLayout>

namespace panels {

CWxpFahrMain::CWxpFahrMain(JobPoster& poster)
    : m_link(poster, LinkErrorPolicy::CloseFrame, [this] { closeFrame(); }) {
  setObjectName(QStringLiteral("160"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  // A stop of another panel may end, cut or hold the question the pages
  // are built from: it is asked again at the poll's pace (a stop not yet
  // confirmed holds each try), or the panel would stay empty.
  m_link.OnGaveWayToStop([this](const comlink::JobReply& reply) {
    if (reply.value(0) != QStringLiteral("WXP_FAHR_MAIN")) return;
    AskAgainAfterPollInterval(this, [this] {
      if (!m_tab) askModule();
    });
  });
}

CWxpFahrMain::~CWxpFahrMain() {
  // The pages go while the link they share is still whole.
  delete m_tab;
}

void CWxpFahrMain::OnInitialUpdate() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  // The app's index counts from 0 and the commands from 1: index 0 asks "IA1", "IAE1" and "IAT1".
  // Without an app object module 1 is asked.
  m_nModule = (app ? app->m_nModuleIndex : 0) + 1;
  askModule();
  if (platform::MdiChildFrame* frame = GetParentFrame()) {
    connect(frame, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
              // Only the step from inactive to active counts. A change such as maximising an
              // active frame has the bit set before and after and is passed over.
              if (!(before & Qt::WindowActive) && (now & Qt::WindowActive)) onFrameActivated();
            });
  }
}

void CWxpFahrMain::askModule() {
  const QString n = QString::number(m_nModule);
  m_link.Post(this, QStringLiteral("WXP_FAHR_MAIN"),
              {QStringLiteral("IA") + n, QStringLiteral("IAE") + n, QStringLiteral("IAT") + n});
}

void CWxpFahrMain::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_link.Admit(status, reply)) return;
  // Once the pages stand, a late second answer is dropped, as building again would replace m_tab
  // while the first tab still lives.
  if (reply.value(0) != QStringLiteral("WXP_FAHR_MAIN") || m_tab) return;
  const int reported = comlink::ModuleAxisCount(AnswerAt(reply, 1));
  if (reported == 0) {
    m_link.Close();
    platform::AfxMessageBox(IDS_NO_POWER_STAGE, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    return;
  }
  const AxisCount count = ClampAxes(reported, kModuleAxesShown);
  // The pages take the clamped count, because they index controls by axis. The reported count is
  // used only in the message.
  m_nAxes = count.shown;
  m_strStageTypes = AnswerAt(reply, 2);
  m_strMotorTempTypes = AnswerAt(reply, 3);
  buildPages();
  if (count.clamped) {
    platform::AfxMessageBox(platform::LoadResString(IDS_AXES_CLAMPED).arg(reported).arg(count.shown),
                            platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
  }
}

void CWxpFahrMain::buildPages() {
  m_tab = new CPanelTab(this);
  m_tab->m_onPageChanged = [this](int index) { m_nCurPage = index; };
  m_jog = new CWxpFahrFahr(m_link, *this);
  m_current = new CWxpFahrStrom(m_link, *this);
  m_status = new CWxpFahrStatus(m_link, *this);
  m_tab->AddPage(m_jog, platform::LoadResString(10880));
  m_tab->AddPage(m_current, platform::LoadResString(10881));
  m_tab->AddPage(m_status, platform::LoadResString(10882));
  layout()->addWidget(m_tab);
}

void CWxpFahrMain::onFrameActivated() {
  if (m_tab) platform::postWindowMessage(m_tab, shell::UM_PANEL_REFRESH, 1, 0);
}

void CWxpFahrMain::closeFrame() {
  // Closed from the event loop, after the reply handler has returned.
  if (platform::MdiChildFrame* frame = GetParentFrame()) {
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
  }
}

}  // namespace panels
