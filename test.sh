#!/usr/bin/env bash
# Checks the formatting, then builds with g++ (dev preset) and clang (clang preset), sanitizers on
# in both, and runs every test with each; failures print their output. Arguments go to ctest.
# After the dev preset's tests, a short soak (SHAQI_SOAK_FRAMES, default 20000; 0 leaves it out).
# Then builds the browser build and plays it in headless Chromium (SHAQI_WEB_TEST=0 leaves that out).
# --quick, for the inner loop: the format check, the dev build and its tests, nothing more.
set -euo pipefail
cd "$(dirname "$0")"

quick=0
ctest_args=()
for arg in "$@"; do
  if [ "$arg" = "--quick" ]; then quick=1; else ctest_args+=("$arg"); fi
done
presets="dev clang"
[ "$quick" = 1 ] && presets=dev

./scripts/setup.sh

# Every C++ source outside the build trees must be as clang-format writes it.
find . \( -path ./.git -o -path './build*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 -r -n 16 -P "$(nproc)" clang-format-14 --dry-run -Werror ||
  { echo "test.sh: unformatted sources (clang-format-14 -i FILE... fixes them)" >&2; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for preset in $presets; do
  echo "test.sh: preset $preset"
  cmake --preset "$preset" >/dev/null  # also brings an older build tree up to the preset's settings
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j"$(nproc)" "${ctest_args[@]}"
  # A short soak of the bot and random presses over every scene (tools/soak.sh prints its seed).
  if [ "$preset" = dev ] && [ "$quick" = 0 ] && [ "${SHAQI_SOAK_FRAMES:-20000}" != "0" ]; then
    # Its runs are independent: one per core keeps it short on small machines.
    SHAQI_SOAK_JOBS="${SHAQI_SOAK_JOBS:-$(nproc)}" tools/soak.sh "${SHAQI_SOAK_FRAMES:-20000}" "${SHAQI_SOAK_SEED:-1}"
  fi
done

if [ "$quick" = 0 ] && [ "${SHAQI_WEB_TEST:-1}" != "0" ]; then
  echo "test.sh: browser build"
  ./web.sh --build-only
  status=0
  /usr/bin/python3 tests/web/browser_test.py build/web build/web/screenshots || status=$?
  if [ "$status" -eq 77 ]; then
    echo "test.sh: the browser test was skipped: Chromium cannot start on this machine"
  elif [ "$status" -ne 0 ]; then
    exit "$status"
  fi
fi
