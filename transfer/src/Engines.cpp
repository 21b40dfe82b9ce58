#include "transfer/Qtv.h"
#include "transfer/Wxp.h"
#include "transfer/Zrb.h"

#include "platform/UserDialogs.h"

namespace {

constexpr unsigned IDS_FUNCTION_NOT_AVAILABLE = 19020;

void notAvailable() {
  platform::AfxMessageBox(IDS_FUNCTION_NOT_AVAILABLE, platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace

void CWxp::SendPrograms(bool) { notAvailable(); }
void CWxp::SendParameters() { notAvailable(); }
void CWxp::SendRegisters(bool) { notAvailable(); }
void CWxp::SendTextRegisters(bool) { notAvailable(); }
void CWxp::ReceivePrograms() { notAvailable(); }
void CWxp::ReceiveParameters() { notAvailable(); }
void CWxp::ReceiveRegisters() { notAvailable(); }
void CWxp::ReceiveFlashRegisters(int) { notAvailable(); }
void CWxp::ReceiveTextRegisters() { notAvailable(); }
void CWxp::DeleteItems(int) { notAvailable(); }
void CWxp::OnJobResult(const comlink::JobReply&, unsigned char) {}
