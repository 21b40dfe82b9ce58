/*
 * Decides whether a program send or a firmware load has to wait for an axis, and tells the user
 * why. The motion state becomes a block, and block and work together select a text; text id 0
 * means that the work may start. The overload taking a worker reads the state from it and passes
 * it on.
 */
#include "transfer/MotionRefusal.h"

#include "link/ComThread.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "transfer/TransferTexts.h"

namespace transfer {

// A moving axis takes precedence, so with both conditions true the user reads about the motion and
// not about the stop.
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

bool RefuseBesideMotion(bool showsMotion, bool unconfirmedStops, GuardedWork work, const QStringList& waiting) {
  const MotionBlock block = MotionBlockOf(showsMotion, unconfirmedStops);
  const unsigned text = MotionRefusalId(block, work);
  if (text == 0) return false;
  QString message = platform::LoadResString(text);
  // The waiting stops are listed only under the text that speaks of them.
  if (block == MotionBlock::StopUnconfirmed && !waiting.isEmpty())
    message += QLatin1Char('\n') + platform::LoadResString(IDS_STOP_UNCONFIRMED_WHERE).arg(waiting.join(QStringLiteral(", ")));
  platform::AfxMessageBox(message, platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
  return true;
}

bool RefuseBesideMotion(const comlink::CComThread* worker, GuardedWork work) {
  // Without a worker there is no motion state to ask for, so nothing is refused.
  if (!worker) return false;
  const QStringList waiting = worker->UnconfirmedStopsHere();
  return RefuseBesideMotion(worker->ShowsMotion(), !waiting.isEmpty(), work, waiting);
}

}  // namespace transfer
