/*
 * Holds one process-wide divisor, kept at 1 or more so that RuleMs cannot divide by zero.
 */
#include "RuleTime.h"

#include <algorithm>
#include <atomic>

namespace comlink::detail {
namespace {
std::atomic<int> g_divisor{1};
}  // namespace

void SetRuleTimeDivisor(int divisor) { g_divisor.store(std::max(1, divisor), std::memory_order_relaxed); }

int RuleTimeDivisor() { return g_divisor.load(std::memory_order_relaxed); }

// Whole-number division: 5 ms with divisor 10 becomes 0.
qint64 RuleMs(qint64 milliseconds) { return milliseconds / RuleTimeDivisor(); }

}  // namespace comlink::detail
