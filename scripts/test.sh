#!/usr/bin/env bash
# Builds everything and runs every test headless, in three trees:
# - the build with debug information (Ninja), whose tests run;
# - the tests again under AddressSanitizer and UndefinedBehaviorSanitizer
#   (Ninja), where any fault they find ends the test with a failure;
# - the optimised build with the default generator (Unix Makefiles): it has
#   warnings of its own and must build as cleanly, and the plainest build
#   works with both generators. Its tests are the same and are not run again.
# The folders are build/, build-sanitize/ and build-make/ beside this script's
# parent, or the ones VEROZ_BUILD_DIR, VEROZ_SANITIZE_BUILD_DIR and
# VEROZ_MAKE_BUILD_DIR name.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
tests() { ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 600; }

build="${VEROZ_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DVEROZ_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
tests "$build"

# Leaks are reported too, except those of the libraries under Qt (lsan.supp);
# the build runs its own tools, so the options hold for it as well.
sanitize="${VEROZ_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cmake -S "$here" -B "$sanitize" -G Ninja -DVEROZ_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVEROZ_SANITIZE=ON
cmake --build "$sanitize" -j "$jobs"
tests "$sanitize"
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

make="${VEROZ_MAKE_BUILD_DIR:-$here/build-make}"
cmake -S "$here" -B "$make" -G "Unix Makefiles" -DVEROZ_WERROR=ON -DCMAKE_BUILD_TYPE=Release
cmake --build "$make" -j "$jobs"
