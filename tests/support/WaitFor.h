#pragma once
// Waiting in tests: for a condition, with a deadline, while the event loop
// runs. Tests never sleep a fixed time.

#include <chrono>
#include <functional>

namespace testsupport {

using namespace std::chrono_literals;

// Processes events until the condition holds (true) or the deadline passes
// (false).
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = 5000ms);

}  // namespace testsupport
