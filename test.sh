#!/usr/bin/env bash
# Builds the dev preset (sanitizers on) and runs every test; failures print their output.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
if [ ! -f build/dev/build.ninja ]; then cmake --preset dev >/dev/null; fi
cmake --build --preset dev
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --preset dev -j"$(nproc)" "$@"
