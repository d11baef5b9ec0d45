#!/usr/bin/env bash
# Builds everything and runs every test headless.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
build="${VEROZ_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DVEROZ_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
# The optimised build has warnings of its own; it must build as cleanly. Its
# tests are the same and run in the first build.
release="${VEROZ_RELEASE_BUILD_DIR:-$here/build-release}"
cmake -S "$here" -B "$release" -G Ninja -DVEROZ_WERROR=ON -DCMAKE_BUILD_TYPE=Release
cmake --build "$release" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
