#!/usr/bin/env bash
# Configures and builds Kalvorin into build/ (or $KALVORIN_BUILD_DIR).
# KALVORIN_SANITIZE=ON builds it with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer instead: optimised lightly and without debug information
# (reports name the functions; it builds about as fast as the normal build,
# a fifth faster than with line tables); no benchmarks.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALVORIN_BUILD_DIR:-$root/build}"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${KALVORIN_SANITIZE:-OFF}" = ON ]; then
  options=(-DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=-O1 -g0" -DKALVORIN_SANITIZE=ON -DKALVORIN_BUILD_BENCH=OFF)
fi
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "${KALVORIN_JOBS:-$(nproc)}"
