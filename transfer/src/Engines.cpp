/*
 * Holds a file-local helper that shows one fixed information message, picked by its string id.
 */
#include "transfer/Qtv.h"
#include "transfer/Zrb.h"

#include "platform/UserDialogs.h"

namespace {

constexpr unsigned IDS_FUNCTION_NOT_AVAILABLE = 19020;

void notAvailable() {
  platform::AfxMessageBox(IDS_FUNCTION_NOT_AVAILABLE,
                          platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
}

}  // namespace

