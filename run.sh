#!/usr/bin/env bash
# Builds the game (release) and starts it; arguments go to `shaqi`.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
if [ ! -f build/release/build.ninja ]; then cmake --preset release >/dev/null; fi
cmake --build --preset release --target shaqi
exec ./build/release/shaqi "$@"
