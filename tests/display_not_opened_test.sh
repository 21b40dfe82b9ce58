#!/usr/bin/env bash
# The program with displays that cannot be opened: an X display nobody
# serves, and a Wayland display alone that nobody serves. Each run ends with
# exit code 1 and the message naming the display, never with Qt's abort.
set -u
program="$1"
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
failed=0
check() {
  local name="$1" expected="$2"
  shift 2
  local output code
  output="$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$config" \
            XDG_RUNTIME_DIR="$config" "$@" "$program" 2>&1 </dev/null)"
  code=$?
  if [ "$code" -ne 1 ] || ! grep -qF "Kalvorin could not open the display ($expected)" <<<"$output"; then
    echo "FAIL $name: exit code $code, output:"
    echo "$output"
    failed=1
  else
    echo "ok   $name"
  fi
}
check "X display nobody serves" "DISPLAY=:4711" DISPLAY=:4711
check "Wayland display alone" "WAYLAND_DISPLAY=kalvorin-none" WAYLAND_DISPLAY=kalvorin-none
exit "$failed"
