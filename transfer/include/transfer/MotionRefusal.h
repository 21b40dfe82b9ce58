#pragma once
// What keeps a program write and a firmware update away from an axis that
// may be moving: a panel shows an axis moving, or a stop the user gave has
// not been confirmed by the controller (the axis may still run). Either
// refuses the work in words before anything is asked or sent; the user
// stops the axis, or waits for the stop's confirmation, and tries again.

#include <QStringList>

namespace comlink {
class CComThread;
}

namespace transfer {

enum class GuardedWork { ProgramSend, FirmwareUpdate };

enum class MotionBlock {
  None,
  AxisMoving,       // a panel shows an axis moving
  StopUnconfirmed,  // a stop waits for the controller's confirmation
};

// A moving axis shown comes first: its words ask for the stop itself.
MotionBlock MotionBlockOf(bool showsMotion, bool unconfirmedStops);
// The string id that refuses the work for the block (0 for None).
unsigned MotionRefusalId(MotionBlock block, GuardedWork work);
// Tells the user why the work is refused and answers true, or answers false
// when nothing blocks it.
// waiting: the stops it waits for, one item per address, named under the
// refusal.
bool RefuseBesideMotion(bool showsMotion, bool unconfirmedStops, GuardedWork work, const QStringList& waiting = {});
// The same, as the worker knows it (nothing blocks without a worker).
bool RefuseBesideMotion(const comlink::CComThread* worker, GuardedWork work);

}  // namespace transfer
