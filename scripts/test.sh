#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; then builds the
# sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer stopping at
# the first finding, LeakSanitizer) and runs every test there again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALVORIN_BUILD_DIR:-$root/build}"
sanitize_build="${KALVORIN_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
"$root/scripts/setup.sh"

run_suite() {
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)")
}

"$root/scripts/build.sh"
run_suite "$build"

KALVORIN_BUILD_DIR="$sanitize_build" KALVORIN_SANITIZE=ON "$root/scripts/build.sh"
run_suite "$sanitize_build"
