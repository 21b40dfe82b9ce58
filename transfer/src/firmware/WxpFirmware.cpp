// The WXP firmware chain: the 1 MB image sealed with its CRC, one job per
// 256-byte block that holds code at or above the start address, then "CR".
// After a good download the dialog waits for the restart and reads the new
// version.

#include "transfer/Wxp.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "transfer/Firmware.h"
#include "transfer/FirmwareSession.h"
#include "transfer/FirmwareTexts.h"

namespace {

using namespace transfer::firmware;

constexpr unsigned kRestartWaitMs = 11000;

}  // namespace

bool CWxp::LoadFirmware(const QByteArray& file, transfer::FirmwareSession& session) {
  WxpImage image = BuildWxpImage(file);
  if (!image.ok()) {
    platform::AfxMessageBox(image.error, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    session.End();
    return false;
  }
  m_fwImage = std::move(image.image);
  m_nFwImageSize = image.size;
  m_nFwStartAddress = image.startAddress;
  m_nFwOffset = 0;
  m_nFwBlocksVisited = 0;
  m_bFwSuccess = true;
  m_pFwSession = &session;
  session.StartProgress(static_cast<int>(m_nFwImageSize / kWxpBlockSize + 1));
  nextFirmwareBlock();
  return true;
}

// Posts the next block that holds code above the start address, or the
// reset once the image is through (or the download has failed).
void CWxp::nextFirmwareBlock() {
  transfer::FirmwareSession& session = *m_pFwSession;
  // The counter text is written once per job: blocks passed over in between
  // are never painted anyway.
  const auto showCounter = [&] {
    session.Dialog().SetControlText(
        transfer::IDC_FW_SYSTEM_TEXT,
        comlink::text::SentBlocksText(m_nFwBlocksVisited, m_nFwImageSize / kWxpBlockSize));
  };
  while (m_bFwSuccess && m_nFwOffset <= m_nFwImageSize && m_nFwOffset < kWxpImageSize) {
    const quint32 offset = m_nFwOffset;
    m_nFwOffset += kWxpBlockSize;
    ++m_nFwBlocksVisited;
    session.Dialog().StepProgress();
    if (m_nFwOffset <= m_nFwStartAddress || IsBlank(m_fwImage, offset, kWxpBlockSize)) continue;
    showCounter();
    session.Link().PostJob({QStringLiteral("WXP_FW_LOAD_LOAD"), WxpBlockCommand(m_fwImage, offset)});
    return;
  }
  if (m_nFwBlocksVisited > 0) showCounter();
  session.Link().PostJob({QStringLiteral("WXP_FW_LOAD_RESET"), QStringLiteral("CR")});
  m_nFwOffset = 0;
  m_nFwBlocksVisited = 0;
  m_fwImage.clear();
}

void CWxp::OnFirmwareReply(const comlink::JobReply& reply, unsigned char status) {
  transfer::FirmwareSession* session = m_pFwSession;
  if (!session) return;
  // A link error or a refused block fails the download.
  if (status != comlink::JOB_STATUS_ACK || reply.size() < 2 || reply.FirstRefusedAnswer() >= 0)
    m_bFwSuccess = false;
  const QString job = reply.value(0);
  if (job == QLatin1String("WXP_FW_LOAD_LOAD")) {
    nextFirmwareBlock();
    return;
  }
  if (job != QLatin1String("WXP_FW_LOAD_RESET")) return;
  session->Dialog().ShowProgress(false);
  if (m_bFwSuccess) {
    session->Dialog().SetControlText(transfer::IDC_FW_SYSTEM_TEXT,
                                     platform::LoadResString(IDS_FW_DOWNLOAD_COMPLETE));
    session->Link().PostDelay(kRestartWaitMs);  // the dialog then reads the new version
  } else {
    session->ShowSystemResult(false);
    m_pFwSession = nullptr;
    session->End();
  }
  m_bFwSuccess = true;
}
