#!/usr/bin/env bash
# Builds the release preset, runs the game's figures (shaqi_bench) and their floors (shaqi_floors),
# medians of 5 runs, and prints each figure beside its floor with the ratio and the goal. Window
# figures need a display: without one, Xvfb is started for the run. Arguments go to both programs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
jobs=${SHAQI_BENCH_JOBS:-4}

cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target shaqi shaqi_bench shaqi_floors shaqi_floor_window

xvfb_pid=""
out=$(mktemp -d /tmp/shaqi_bench_run.XXXXXX)
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$out"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if command -v Xvfb >/dev/null; then
        for n in $(seq 140 199); do
            [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
            Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            for _ in $(seq 50); do
                [ -e "/tmp/.X11-unix/X$n" ] && break
                sleep 0.1
            done
            export DISPLAY=":$n"
            break
        done
    else
        echo "bench/run.sh: no display and no Xvfb (scripts/setup.sh installs it): window figures are skipped" >&2
    fi
fi

common=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_out_format=json)
echo "== the game (shaqi_bench)"
"$build/shaqi_bench" "${common[@]}" --benchmark_out="$out/game.json" "$@"
echo "== the floors (shaqi_floors)"
"$build/shaqi_floors" "${common[@]}" --benchmark_out="$out/floors.json" "$@"
echo
echo "== medians of the repeated runs (5 unless the arguments say otherwise), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
python3 bench/report.py "$out/game.json" "$out/floors.json"
