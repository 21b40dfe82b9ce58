// The ZRB/YKD firmware chains: the erase (identification, date code, erase),
// the system download in 16-byte blocks as long jobs, the reset and the
// identification after the restart. The BIOS cannot be loaded: the loader
// code it needs is not part of this system.

#include "transfer/Zrb.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "transfer/Firmware.h"
#include "transfer/FirmwareSession.h"
#include "transfer/FirmwareTexts.h"

namespace {

using namespace transfer::firmware;
using comlink::FirmwareMark;

constexpr unsigned kRestartWaitMs = 10000;

// A long job failed: no answer, a link error, or a refusal.
bool failed(const comlink::JobReply& reply, unsigned char status) {
  // The reply's first entry is the job's name and the second the answer, so fewer than two entries
  // mean that no answer came.
  return status == comlink::JOB_STATUS_LINK_ERROR || status == comlink::JOB_STATUS_NAK ||
         reply.size() < 2 || reply.FirstRefusedAnswer() >= 0;
}

void postLong(transfer::FirmwareSession& session, const char* job, const QString& command) {
  session.Link().PostLongJob({QLatin1String(job), command});
}

}  // namespace

bool CZrb::CheckFirmwareFile(const QByteArray& file) const { return IsZrbSystemFile(file); }

bool CZrb::PostBiosDownload(const QByteArray& /*file*/, transfer::FirmwareSession& session) {
  platform::AfxMessageBox(IDS_FW_BIOS_NOT_AVAILABLE, platform::MB_OK | platform::MB_ICONERROR);
  // No job is posted here, so no reply could end the session later.
  session.End();
  return false;
}

// ---- Erase ------------------------------------------------------------------

void CZrb::EraseSystem(transfer::FirmwareSession& session, bool thenLoad) {
  // Posts only the first of three jobs; OnFirmwareEraseReply posts the others as the answers come
  // in: OI, then OF with the date code, then OL. The event character stays ETX for the whole
  // chain, and the paths that end it set LF again.
  m_pFwSession = &session;
  m_bFwEraseThenLoad = thenLoad;
  session.Link().SetEventChar(transfer::kEventCharEtx);
  postLong(session, "ZRB_FW_DEL_1", QStringLiteral("OI"));
}

CZrb::EraseStep CZrb::OnFirmwareEraseReply(const comlink::JobReply& reply, unsigned char status) {
  transfer::FirmwareSession* session = m_pFwSession;
  // Without a session the chain is already over, and a late reply changes nothing.
  if (!session) return EraseStep::Failed;
  const QString job = reply.value(0);
  // A link error has been told by the dialog already.
  if (failed(reply, status)) return endErase(status == comlink::JOB_STATUS_LINK_ERROR ? 0 : IDS_FW_ERASE_REFUSED);
  if (job == QLatin1String("ZRB_FW_DEL_1")) {
    // The date code in the OI answer is sent back with OF; an answer too short to hold one ends
    // the erase.
    const std::optional<QString> dateCode = ZrbDateCode(reply.value(1));
    if (!dateCode) return endErase(IDS_FW_DATE_CODE_ERROR);
    postLong(*session, "ZRB_FW_DEL_2", QStringLiteral("OF") + *dateCode);
    return EraseStep::Running;
  }
  if (job == QLatin1String("ZRB_FW_DEL_2")) {
    // An answer with "NO" in it is treated as a rejected date code, and the erase command OL is
    // never sent.
    if (reply.value(1).contains(QLatin1String("NO"))) return endErase(IDS_FW_DATE_CODE_ERROR);
    postLong(*session, "ZRB_FW_DEL_3", QStringLiteral("OL"));
    return EraseStep::Running;
  }
  if (job != QLatin1String("ZRB_FW_DEL_3")) return EraseStep::Running;
  session->Dialog().SetMark(transfer::IDC_FW_SYSTEM_STATUS, FirmwareMark::Deleted);
  session->Dialog().SetControlText(transfer::IDC_FW_SYSTEM_STATUS, platform::LoadResString(IDS_FW_DELETED));
  // The session and the ETX setting stay in place for the download that follows; only an erase on
  // its own cleans up below.
  if (m_bFwEraseThenLoad) return EraseStep::Erased;  // the dialog loads after its wait
  session->Link().SetEventChar(transfer::kEventCharLf);
  m_pFwSession = nullptr;
  session->End();
  return EraseStep::Erased;
}

CZrb::EraseStep CZrb::endErase(unsigned messageId) {
  // Needs a live session, which OnFirmwareEraseReply has checked. The member is cleared first, so
  // replies that come later find no session. The message follows once the buttons are released; 0
  // means no message.
  transfer::FirmwareSession* session = m_pFwSession;
  m_pFwSession = nullptr;
  session->Link().SetEventChar(transfer::kEventCharLf);
  session->Dialog().SetMark(transfer::IDC_FW_SYSTEM_STATUS, FirmwareMark::Error);
  session->Dialog().SetControlText(transfer::IDC_FW_SYSTEM_STATUS, platform::LoadResString(IDS_FW_ERROR));
  session->End();
  if (messageId != 0) platform::AfxMessageBox(messageId,
                                              platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  return EraseStep::Failed;
}

// ---- Download ---------------------------------------------------------------

bool CZrb::StartFirmwareDownload(const QByteArray& file, transfer::FirmwareSession& session) {
  // A refusal still has to end the session, as no job is on its way whose reply would do it.
  if (file.isEmpty() || file.size() > static_cast<qsizetype>(kZrbMaxFileSize)) {
    platform::AfxMessageBox(platform::LoadResString(IDS_FW_FILE_SIZE).arg(file.size()).arg(1).arg(kZrbMaxFileSize),
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    session.End();
    return false;
  }
  m_pFwSession = &session;
  m_fwImage = file;
  m_nFwBlock = 0;
  // Rounded up: with 16-byte blocks, 33 bytes make 3 blocks, and ZrbBlockCommand fills the last
  // one with FF.
  m_nFwBlocks = static_cast<quint32>((file.size() + kZrbBlockSize - 1) / kZrbBlockSize);
  session.Link().SetEventChar(transfer::kEventCharEtx);
  session.StartProgress(static_cast<int>(m_nFwBlocks));
  // Sends the first block at most; each good reply then brings the next, so one block at a time is
  // under way.
  sendNextBlock();
  return true;
}

// Blocks of only 0xFF hold nothing to write and are passed over; the file's
// end, not the first such block, ends the download.
void CZrb::sendNextBlock() {
  transfer::FirmwareSession& session = *m_pFwSession;
  // m_nFwBlock stays at the block being sent until its reply raises it. If blocks 1 and 2 are
  // blank, the reply to block 0 raises it to 1 and this loop moves it on to 3. Skipped blocks step
  // the bar too, so it reaches its upper end.
  while (m_nFwBlock < m_nFwBlocks && IsBlank(m_fwImage, m_nFwBlock * kZrbBlockSize, kZrbBlockSize)) {
    session.Dialog().StepProgress();
    ++m_nFwBlock;
  }
  if (m_nFwBlock < m_nFwBlocks) {
    postLong(session, "ZRB_FW_LOAD_SYS_LOAD", ZrbBlockCommand(m_fwImage, m_nFwBlock));
    session.Dialog().StepProgress();
    session.Dialog().SetControlText(transfer::IDC_FW_SYSTEM_TEXT,
                                    comlink::text::SentBlocksText(m_nFwBlock + 1, m_nFwBlocks));
    return;
  }
  session.Dialog().ShowProgress(false);
  session.Dialog().SetControlText(transfer::IDC_FW_SYSTEM_TEXT, platform::LoadResString(IDS_FW_RESET));
  // The blocks are through and the reset carries no data, so the image can go.
  m_fwImage.clear();
  postLong(session, "ZRB_FW_LOAD_SYS_RESET", QStringLiteral("OC"));
}

void CZrb::OnFirmwareBlockReply(const comlink::JobReply& reply, unsigned char status) {
  if (!m_pFwSession) return;
  const QString job = reply.value(0);
  if (job == QLatin1String("ZRB_FW_LOAD_SYS_LOAD")) {
    // Stops at the first refused block, without a retry and without the reset.
    if (failed(reply, status)) return failDownload();
    ++m_nFwBlock;
    sendNextBlock();
  } else if (job == QLatin1String("ZRB_FW_LOAD_SYS_RESET")) {
    // Milder than for a block: only a link error fails the reset. A refusal or a missing answer
    // still leads to the wait, and the identification afterwards decides.
    if (status == comlink::JOB_STATUS_LINK_ERROR) return failDownload();
    m_pFwSession->Link().PostDelay(kRestartWaitMs);  // the controller restarts meanwhile
  }
}

void CZrb::CheckAfterRestart() {
  // Sends nothing if the download has failed meanwhile and given up its session.
  if (m_pFwSession) postLong(*m_pFwSession, "ZRB_FW_COMPLETE", QStringLiteral("OO"));
}

void CZrb::OnFirmwareCompleteReply(const comlink::JobReply& reply, unsigned char status) {
  transfer::FirmwareSession* session = m_pFwSession;
  if (!session) return;
  // The download counts as good only when the controller names itself again after the restart.
  const bool ok = status != comlink::JOB_STATUS_LINK_ERROR && reply.value(1).contains(QLatin1String("ZRB/YKD"));
  session->ShowSystemResult(ok);
  // Has to follow ShowSystemResult, which has just written the completion text into this control;
  // the OK mark remains.
  if (ok) session->Dialog().SetControlText(transfer::IDC_FW_SYSTEM_TEXT, {});
  finishDownload();
}

void CZrb::failDownload() {
  // Needs a live session. A failure can come in mid-download, before sendNextBlock has hidden the
  // bar.
  m_pFwSession->Dialog().ShowProgress(false);
  m_pFwSession->ShowSystemResult(false);
  finishDownload();
}

void CZrb::finishDownload() {
  // Good and failed downloads both end here. The pointer is kept in a local because the member is
  // cleared before the link and the session are used for the last time.
  transfer::FirmwareSession* session = m_pFwSession;
  m_pFwSession = nullptr;
  m_fwImage.clear();
  session->Link().SetEventChar(transfer::kEventCharLf);
  session->End();
}

void CZrb::OnFirmwareReply(const comlink::JobReply& reply, unsigned char status) {
  // The block handler ignores job names other than the download's two, so the erase and
  // identification replies need their own handlers.
  OnFirmwareBlockReply(reply, status);
}
