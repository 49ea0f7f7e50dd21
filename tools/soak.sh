#!/usr/bin/env bash
# tools/soak.sh N [SEED]: plays N frames of the bot with seeded random presses on every device, over
# every scene (each run starts in the next of the main menu, the tutorial and the endless arena, with
# and without the touch panel; menus, pauses, settings and scene changes come from the presses),
# in the sanitizer build, and checks each run for sanitizer reports, error log lines, memory that
# keeps growing and a time scale left away from 1. Prints every finding with its frame and the
# command that plays the run again; exit 1 when anything was found.
#
# SHAQI_SOAK_BUILD: the build tree (default build/dev; a copy keeps a long soak apart from rebuilds).
# SHAQI_SOAK_OUT: where traces and error outputs are kept (default: a temporary folder, removed
# when nothing was found).
set -uo pipefail
# All in one function, read whole before it runs: the script may be edited while a long soak runs.
main() {
root="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-}"
if ! [[ "$frames" =~ ^[0-9]+$ ]] || [ "$frames" -lt 1 ]; then
  echo "usage: tools/soak.sh FRAMES [SEED]" >&2
  exit 2
fi
seed="${2:-$(( $(date +%s) % 1000000 ))}"
if ! [[ "$seed" =~ ^[0-9]+$ ]]; then
  echo "tools/soak.sh: SEED must be a whole number, got '$seed'" >&2
  exit 2
fi
build="${SHAQI_SOAK_BUILD:-$root/build/dev}"
shaqi="$build/shaqi"
if [ ! -x "$shaqi" ]; then
  echo "tools/soak.sh: no game at $shaqi (build the dev preset first)" >&2
  exit 2
fi
keep="${SHAQI_SOAK_OUT:-}"
out="${keep:-$(mktemp -d /tmp/shaqi-soak.XXXXXX)}"
mkdir -p "$out"

# The sanitizers as test.sh sets them; a small quarantine, so that freed memory held back to catch
# late uses does not read as growth.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}:quarantine_size_mb=16"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

scenes=(MainMenuScene TeachModeScene EndlessModeScene)
# Three runs for a short soak, six (every scene with and without touch) for a long one.
runs=$(( frames >= 300000 ? 6 : 3 ))
per=$(( (frames + runs - 1) / runs ))
every=30  # trace lines: a sample of memory and time scale every quarter second

jobs="${SHAQI_SOAK_JOBS:-1}"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "tools/soak.sh: SHAQI_SOAK_JOBS must be a whole number from 1" >&2; exit 2; }
echo "soak: $frames frames, seed $seed, $runs runs of up to $per frames ($jobs at once), build $build, output $out"

# Run I of WANT frames: the game, then the check of its trace; the verdict goes to run$I.result.
run_one() {
  local i="$1" want="$2"
  local scene="${scenes[$(( i % 3 ))]}" run_seed=$(( seed + i ))
  local args=(--headless --bot --seed "$run_seed" --random-input "$run_seed" --scene "$scene" --frames "$want"
              --trace "$out/run$i.jsonl" --trace-every "$every" --trace-memory)
  [ $(( i % 2 )) -eq 1 ] && args+=(--touch)
  local t0 t1 code got check check_code figures traced failed=0
  t0=$(date +%s)
  "$shaqi" "${args[@]}" >"$out/run$i.out" 2>"$out/run$i.err"
  code=$?
  t1=$(date +%s)
  got="$(sed -n 's/^summary: frames=\([0-9]*\).*/\1/p' "$out/run$i.out" | tail -1)"
  # A run that died leaves its trace under the temporary name it was being written to.
  local trace="$out/run$i.jsonl"
  [ -f "$trace" ] || trace="$(ls "$out/run$i.jsonl.partial-"* 2>/dev/null | head -1)"
  check="$(python3 -B "$root/tools/automation/soak_check.py" "${trace:-$out/run$i.jsonl}" "$out/run$i.err")"
  check_code=$?
  figures="$(grep '^soak-figures:' <<<"$check")"
  traced="$(sed -n 's/.*traced=\([0-9]*\).*/\1/p' <<<"$figures")"
  {
    echo "soak: run $i: $scene$([ $(( i % 2 )) -eq 1 ] && echo ' (touch)'), seed $run_seed: ${got:-?} of $want frames in $(( t1 - t0 )) s; ${figures#soak-figures: }"
    grep -v '^soak-figures:' <<<"$check" | sed 's/^/  /'
    if [ "$code" -ne 0 ] || [ -z "$got" ]; then
      echo "  soak: FINDING the game ended with exit code $code after frame ${traced:-0} (last traced); its error output:"
      grep -v '^\[' "$out/run$i.err" | head -40 | sed 's/^/    /'
      failed=1
    fi
    [ "$check_code" -ne 0 ] && failed=1
    [ "$failed" -ne 0 ] && echo "  replay: SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $shaqi ${args[*]}"
    # A run the presses ended early (the menu's quit) hands its frames on to the next.
    [ -n "$got" ] && [ "$got" -lt "$want" ] && echo "  soak: note: the run quit at frame $got"
  } >"$out/run$i.report"
  echo "failed=$failed got=${got:-${traced:-0}} code=$code peak=$(sed -n 's/.*peakRssKiB=\([0-9]*\).*/\1/p' <<<"$figures")" \
    >"$out/run$i.result"
}

start_all=$(date +%s)
done_frames=0
failed=0
peak_all=0
i=0
# Batches of runs at once; frames a run did not play (it quit) go to the runs of the next batch.
while [ "$done_frames" -lt "$frames" ] && [ "$i" -lt $(( runs * 3 )) ] && [ "$failed" -eq 0 ]; do
  left=$(( frames - done_frames ))
  batch=()
  while [ "$left" -gt 0 ] && [ "${#batch[@]}" -lt "$jobs" ]; do
    want=$(( left < per ? left : per ))
    run_one "$i" "$want" &
    batch+=("$i")
    left=$(( left - want ))
    i=$(( i + 1 ))
  done
  wait
  for j in "${batch[@]}"; do
    cat "$out/run$j.report"
    # shellcheck disable=SC1090
    . "$out/run$j.result"
    done_frames=$(( done_frames + got ))
    [ "${peak:-0}" -gt "$peak_all" ] && peak_all="$peak"
    [ "$failed" -ne 0 ] && soak_failed=1
    [ "$code" -ne 0 ] && soak_failed=1
  done
  failed="${soak_failed:-0}"
done
echo "soak: $done_frames frames in $(( $(date +%s) - start_all )) s, peak memory $(( peak_all / 1024 )) MiB, seed $seed"
if [ "$failed" -ne 0 ]; then
  echo "soak: FAILED (traces and error outputs in $out; the whole soak again: tools/soak.sh $frames $seed)"
  exit 1
fi
[ -z "$keep" ] && rm -rf "$out"
echo "soak: passed"
}
main "$@"
