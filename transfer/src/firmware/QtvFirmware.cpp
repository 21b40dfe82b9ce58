// The QTV firmware chains: the image is built and sealed here, the worker
// sends it block by block into the dialog, and its reply resets the system or
// the indexers and shows the result.

#include "transfer/Qtv.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "transfer/Firmware.h"
#include "transfer/FirmwareSession.h"
#include "transfer/FirmwareTexts.h"

namespace {

using namespace transfer::firmware;

constexpr unsigned kResetTimeoutMs = 100;

void postImage(unsigned char kind, char selection, HexImage image, transfer::FirmwareSession& session) {
  auto record = std::make_unique<comlink::QtvFirmwareRecord>();
  record->kind = kind;
  record->selection = selection;
  record->size = image.size;
  record->image = std::move(image.image);
  session.Link().PostQtvFirmware(std::move(record));
}

void refuseImage(const QString& error, transfer::FirmwareSession& session) {
  platform::AfxMessageBox(error, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  session.End();
}

}  // namespace

bool CQtv::LoadIndexerFirmware(char selection, const QByteArray& file, transfer::FirmwareSession& session) {
  HexImage image = BuildQtvIndexerImage(file);
  if (!image.ok()) {
    refuseImage(image.error, session);
    return false;
  }
  session.StartProgress(static_cast<int>(image.size / 256 + 10));
  m_pFwSession = &session;
  postImage(1, selection, std::move(image), session);
  return true;
}

bool CQtv::LoadSystemFirmware(const QByteArray& file, transfer::FirmwareSession& session) {
  HexImage image = BuildQtvSystemImage(file);
  if (!image.ok()) {
    refuseImage(image.error, session);
    return false;
  }
  session.StartProgress(static_cast<int>(image.size / 256) - 255);
  m_pFwSession = &session;
  postImage(0, '1', std::move(image), session);
  return true;
}

void CQtv::OnFirmwareReply(const comlink::JobReply& reply, unsigned char status) {
  transfer::FirmwareSession* session = m_pFwSession;
  if (!session) return;
  const QString job = reply.value(0);
  const bool ok = status != 0;
  transfer::FirmwareLink& link = session->Link();
  if (job == QLatin1String("QTV_FW_LOADSYS")) {
    // The reset goes without the bus address and with a short time-out:
    // the worker's settings change around that one job, in its queue.
    const QByteArray address = link.Address();
    link.SetTimeoutMs(kResetTimeoutMs);
    link.SetAddress({});
    link.PostJob({QStringLiteral("QTV_FW_SYSRESET"), QStringLiteral("C")});
    link.SetTimeoutMs(transfer::kDefaultTimeoutMs);
    link.SetAddress(address);
    session->ShowSystemResult(ok);
  } else if (job == QLatin1String("QTV_FW_LOADIDX")) {
    session->Dialog().SetControlText(
        transfer::IDC_FW_INDEXER_TEXT,
        platform::LoadResString(ok ? IDS_FW_DOWNLOAD_COMPLETE : IDS_FW_DOWNLOAD_ERROR));
    link.PostJob({QStringLiteral("QTV_FW_IDXRESET"), QStringLiteral("CR")});
  } else {
    return;
  }
  session->Dialog().ShowProgress(false);
  m_pFwSession = nullptr;
  session->End();
}
