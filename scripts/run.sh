#!/usr/bin/env bash
# Builds and starts the program on a ready data folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
build="${VEROZ_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
if [ -x "$build/app/veroz" ]; then
  exec "$build/app/veroz" "$@"
fi
# The application is not built yet: show what the planet library computes.
exec "$build/zerovez/zerovez-demo" "$@"
