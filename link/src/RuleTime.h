#pragma once
// The link's own waits (a stop's answer wait, the retry plan of stops not
// confirmed, the settle and the listen after a wait, the bound at quitting)
// are written at the lengths the program uses, and read through RuleMs.
//
// RuleMs divides them by a whole number that is 1 in the program. A test of
// what the link does, rather than of how long it waits, may set a larger
// one and divide its own time-out, the controller's delays and its bounds
// alike: every relation between the waits holds, and the test takes a
// fraction of the wall time. Set it only while no worker runs.

#include <QtGlobal>

namespace comlink::detail {

void SetRuleTimeDivisor(int divisor);
int RuleTimeDivisor();

qint64 RuleMs(qint64 milliseconds);

}  // namespace comlink::detail
