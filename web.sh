#!/usr/bin/env bash
# Builds the game for the browser and serves it on 127.0.0.1 (port SHAQI_WEB_PORT, default 8080).
# `./web.sh --build-only` stops after the build. The libraries are built once into
# ~/.cache/shaqi-web (SHAQI_WEB_CACHE moves it).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh --web
./scripts/web-build.sh
if [ "${1:-}" = "--build-only" ]; then exit 0; fi
PORT="${SHAQI_WEB_PORT:-8080}"
echo "web.sh: serving build/web on http://127.0.0.1:$PORT/shaqi.html (Ctrl-C stops)"
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory build/web
