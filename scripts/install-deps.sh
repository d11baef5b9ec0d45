#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when missing.
# Idempotent: does nothing when everything is there.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
          qt6-base-dev libgl-dev fonts-dejavu-core fonts-liberation poppler-utils libsqlite3-dev
          lintian
          libcups2-dev cups cups-client cups-bsd printer-driver-cups-pdf
          xvfb openbox xdotool x11-utils x11-apps python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
