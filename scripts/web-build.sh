#!/usr/bin/env bash
# Builds the browser build into build/web (shaqi.html, .js, .wasm, .data); the libraries come from
# scripts/web-deps.sh. Quick when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emscripten's tools need acorn from there
export EMCC_SKIP_SANITY_CHECK=1
PREFIX="$(./scripts/web-deps.sh)"
# Optimised at -O2: the page should run smoothly on a phone, and -O2 keeps the download small.
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DSHAQI_TESTS=OFF -DSHAQI_BENCH=OFF \
  -DSHAQI_WEB_LINK_OPT=-O2 >build/web-configure.log 2>&1 || { cat build/web-configure.log >&2; exit 1; }
cmake --build build/web -j"${SHAQI_WEB_JOBS:-$(nproc)}"
