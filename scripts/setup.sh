#!/usr/bin/env bash
# Installs the Debian packages Kalvorin needs to build, run and test.
# Does nothing when everything is present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqscintilla2-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-qpa-plugins qt6-wayland qt6-translations-l10n libqt6svg6 poppler-utils
  binutils srecord
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Says what to run as root; nothing is installed.
cannot_install() {
  echo "These Debian packages are missing and $1." >&2
  echo "Run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  echo "Then run the same command again (./scripts/run.sh or ./scripts/test.sh): it goes on from there." >&2
  exit 1
}

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || cannot_install "sudo is not available"
  # Without a terminal nobody can type a password for sudo.
  if [ ! -t 0 ] && ! sudo -n true 2>/dev/null; then
    cannot_install "sudo needs a password that cannot be asked here"
  fi
  # At a terminal sudo asks; a user it refuses gets the line for root.
  if [ -t 0 ] && ! sudo true; then
    cannot_install "sudo refused to run the install"
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
if ! $sudo apt-get update -qq ||
   ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  cannot_install "the install did not go through"
fi
