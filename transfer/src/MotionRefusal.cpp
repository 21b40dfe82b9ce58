#include "transfer/MotionRefusal.h"

#include "link/ComThread.h"
#include "platform/UserDialogs.h"
#include "transfer/TransferTexts.h"

namespace transfer {

MotionBlock MotionBlockOf(bool showsMotion, bool unconfirmedStops) {
  if (showsMotion) return MotionBlock::AxisMoving;
  if (unconfirmedStops) return MotionBlock::StopUnconfirmed;
  return MotionBlock::None;
}

unsigned MotionRefusalId(MotionBlock block, GuardedWork work) {
  const bool program = work == GuardedWork::ProgramSend;
  switch (block) {
    case MotionBlock::None: return 0;
    case MotionBlock::AxisMoving: return program ? IDS_AXIS_MOVING_NO_SEND : IDS_AXIS_MOVING_NO_FIRMWARE;
    case MotionBlock::StopUnconfirmed: return program ? IDS_STOP_UNCONFIRMED_NO_SEND : IDS_STOP_UNCONFIRMED_NO_FIRMWARE;
  }
  return 0;
}

bool RefuseBesideMotion(bool showsMotion, bool unconfirmedStops, GuardedWork work) {
  const unsigned text = MotionRefusalId(MotionBlockOf(showsMotion, unconfirmedStops), work);
  if (text == 0) return false;
  platform::AfxMessageBox(text, platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
  return true;
}

bool RefuseBesideMotion(const comlink::CComThread* worker, GuardedWork work) {
  return worker && RefuseBesideMotion(worker->ShowsMotion(), worker->HasUnconfirmedStops(), work);
}

}  // namespace transfer
