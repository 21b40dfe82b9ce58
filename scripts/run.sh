#!/usr/bin/env bash
# Installs what is missing, builds and starts Kalvorin.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${KALVORIN_BUILD_DIR:-$root/build}/app/kalvorin" "$@"
