/*
 * Sends a generated screen program to the controller as a chain of jobs on the worker thread.
 * Start posts the first job, and each reply that reaches OnJobReply decides the next step:
 * announce name and size, ask about an existing program, send the text in blocks, then report the
 * outcome by signal. m_bRunning marks a send in progress, so a second Start is refused and late
 * replies are dropped. A send ends through finish, which also clears the application's busy flag
 * and removes the progress bar.
 */
#include "screendesigner/HmiPreview.h"

#include "link/ComThread.h"
#include "platform/Codec.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/ScreenText.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

namespace screendesigner {
namespace {

constexpr unsigned IDS_SENDING_PROGRAMS = 10026;
constexpr unsigned IDS_PROGRAM_EXISTS = 10035;
constexpr unsigned IDS_NO_FREE_MEMORY = 10046;
constexpr unsigned IDS_PROGRAM_NAK = 10060;
constexpr unsigned IDS_READY = 57345;

const QString kJobStart = QStringLiteral("WXP_PROG_SEND_1");
const QString kJobAnnounce = QStringLiteral("WXP_PROG_SEND_2");
const QString kJobText = QStringLiteral("WXP_PROG_SEND_END");
const QString kJobEnd = QStringLiteral("WXP_PROG_SEND_END_X");

CMainFrame* mainFrame() {
  CTavriloCommApp* app = CTavriloCommApp::instance();
  return app ? qobject_cast<CMainFrame*>(app->GetMainWnd()) : nullptr;
}

void setTransferBusy(bool busy) {
  if (CTavriloCommApp* app = CTavriloCommApp::instance()) app->m_bTransferBusy = busy;
}

void showStatus(unsigned textId) {
  if (CMainFrame* frame = mainFrame()) frame->SetPaneText(shell::STATUS_PANE_MESSAGE, platform::LoadResString(textId));
}

}  // namespace

QString PreviewProgramText(const CHMIDesignerDoc& doc) {
  return QStringLiteral("TA=1\r\nwhile (TA!=1) {} T10\r\n\r\n") + GenerateScreenText(doc, false) +
         QStringLiteral("*LOOP*\r\n\r\nN*LOOP*");
}

// Cuts the text into pieces of blockSize characters; the last holds the remainder, so 10
// characters at size 4 give pieces of 4, 4 and 2. Empty text gives an empty list, and blockSize
// must be above zero or the loop does not end.
QStringList ProgramBlocks(const QString& text, int blockSize) {
  QStringList blocks;
  for (qsizetype at = 0; at < text.size(); at += blockSize) blocks << text.mid(at, blockSize);
  return blocks;
}

bool PostWorkerJob(comlink::ReplyTarget target, const QString& jobName, const QStringList& commands) {
  CTavriloCommApp* app = CTavriloCommApp::instance();
  if (!app || !app->m_pComThread) return false;
  auto request = std::make_unique<comlink::JobRequest>(QStringList{jobName} + commands);
  app->m_pComThread->PostJob(target, std::move(request));
  return true;
}

CHmiPreviewSend::CHmiPreviewSend(QObject* parent) : QObject(parent) {}

CHmiPreviewSend::~CHmiPreviewSend() {
  if (m_bRunning) finish();
}

bool CHmiPreviewSend::Start(const QString& programText) {
  if (m_bRunning) return false;
  m_strText = programText;
  m_bRunning = true;
  setTransferBusy(true);
  // A job that cannot be posted here is reported by the return value alone, without sendFailed;
  // the later jobs go through post, which does emit it.
  if (!PostWorkerJob(comlink::ReplyTarget(this), kJobStart, {QStringLiteral("IFR")})) {
    finish();
    return false;
  }
  return true;
}

void CHmiPreviewSend::post(const QString& jobName, const QStringList& commands) {
  if (!PostWorkerJob(comlink::ReplyTarget(this), jobName, commands)) fail(true);
}

void CHmiPreviewSend::finish() {
  m_bRunning = false;
  setTransferBusy(false);
  if (CMainFrame* frame = mainFrame()) frame->DestroyProgressBar();
}

void CHmiPreviewSend::fail(bool linkError) {
  // finish comes before the signal, so m_bRunning is already false when a handler runs and it may
  // call Start again.
  finish();
  showStatus(IDS_READY);
  emit sendFailed(linkError);
}

void CHmiPreviewSend::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (!m_bRunning || reply.isEmpty()) return;
  const QString& job = reply.front();
  if (status == comlink::JOB_STATUS_LINK_ERROR) {
    fail(true);
    return;
  }
  const QString name = QString::fromLatin1(kPreviewProgramName);
  if (job == kJobStart) {
    // The announced size counts the bytes of the text in code page 1252, not its QString
    // characters.
    post(kJobAnnounce, {QStringLiteral("QP%1 S%2").arg(name).arg(platform::toCp1252(m_strText).size())});
  } else if (job == kJobAnnounce) {
    const QString answer = reply.value(1);
    if (status == comlink::JOB_STATUS_NAK || answer == QLatin1String("K")) {
      platform::AfxMessageBox(status == comlink::JOB_STATUS_NAK ? IDS_PROGRAM_NAK : IDS_NO_FREE_MEMORY,
                              platform::MB_OK | platform::MB_ICONWARNING);
      PostWorkerJob(comlink::ReplyTarget(), kJobEnd, {QStringLiteral("IFL")});
      fail(false);
    } else if (answer == QLatin1String("V")) {
      const bool overwrite =
          platform::AfxMessageBox(IDS_PROGRAM_EXISTS, platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
      // Overwriting answers J under the announce job name, so the next reply runs through this
      // same branch again. Declining answers N under the text job name, and the cleared text is
      // what tells the kJobText reply below that no program was sent.
      post(overwrite ? kJobAnnounce : kJobText, {overwrite ? QStringLiteral("J") : QStringLiteral("N")});
      if (!overwrite) m_strText.clear();
    } else if (answer == QLatin1String("O")) {
      const QStringList blocks = ProgramBlocks(m_strText);
      showStatus(IDS_SENDING_PROGRAMS);
      if (CMainFrame* frame = mainFrame()) {
        shell::CProgressCtrl* progress = frame->CreateProgressBar();
        progress->SetRange32(1, static_cast<int>(blocks.size()));
        progress->SetStep(1);
      }
      post(kJobText, blocks);
    } else {
      // An answer the send does not know: stop cleanly rather than hang.
      PostWorkerJob(comlink::ReplyTarget(), kJobEnd, {QStringLiteral("IFL")});
      fail(false);
    }
  } else if (job == kJobText) {
    const bool declined = m_strText.isEmpty();
    finish();
    showStatus(IDS_READY);
    if (declined) {
      emit sendFailed(false);
    } else {
      emit programOnController();
    }
  }
}

}  // namespace screendesigner
