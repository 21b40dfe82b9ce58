/*
 * Brackets a firmware transfer in the dialog: Begin sets the running flag and, where there is one,
 * the shared busy flag, and locks the buttons; End undoes this. In between, the transfer code
 * starts the progress bar and shows the system result. Success, refusal and failure must all reach
 * End, or the dialog stays locked, its close button included.
 */
#include "transfer/FirmwareSession.h"

#include "platform/StringTable.h"
#include "transfer/FirmwareTexts.h"

namespace transfer {

using comlink::FirmwareMark;

void FirmwareSession::Begin() {
  m_running = true;
  if (m_busy) *m_busy = true;
  enableButtons(false);
}

void FirmwareSession::End() {
  enableButtons(true);
  if (m_busy) *m_busy = false;
  m_running = false;
}

void FirmwareSession::StartProgress(int upper) {
  m_dialog.SetProgressRange(0, upper);
  m_dialog.SetProgressStep(1);
  m_dialog.SetProgressPos(0);
  m_dialog.ShowProgress(true);
}

void FirmwareSession::ShowSystemResult(bool ok) {
  using namespace firmware;
  m_dialog.SetControlText(IDC_FW_SYSTEM_TEXT,
                          platform::LoadResString(ok ? IDS_FW_DOWNLOAD_COMPLETE : IDS_FW_DOWNLOAD_ERROR));
  m_dialog.SetMark(IDC_FW_SYSTEM_STATUS, ok ? FirmwareMark::Ok : FirmwareMark::Error);
  m_dialog.SetControlText(IDC_FW_SYSTEM_STATUS, platform::LoadResString(ok ? IDS_FW_OK : IDS_FW_ERROR));
}

void FirmwareSession::enableButtons(bool enabled) {
  for (int button = comlink::IDC_FW_FIRST_BUTTON; button <= comlink::IDC_FW_LAST_BUTTON; ++button)
    m_dialog.EnableControl(button, enabled);
  m_dialog.EnableControl(comlink::IDC_FW_CLOSE, enabled);
}

}  // namespace transfer
