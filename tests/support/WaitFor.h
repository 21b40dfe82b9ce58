#pragma once
// Waiting in tests: for a condition, with a deadline, while the event loop
// runs. Tests never sleep a fixed time.

#include <chrono>
#include <functional>

namespace testsupport {

using namespace std::chrono_literals;

// Processes events until the condition holds (true) or the deadline passes
// (false). The deadline only bounds a failure: a passing test never waits
// it out, so the default leaves room for a sanitized build on a machine
// busy with other work, where what takes a second may take many.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = 30s);

}  // namespace testsupport
