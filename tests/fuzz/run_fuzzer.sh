#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SECONDS CORPUS SEEDS... : fuzzes for SECONDS, keeping what it finds in CORPUS.
#
# SHAQI_FUZZ_LONG=DIR: seeds far past the usual 64 KiB cap on inputs (a long recording, a wide
# template), where costs that grow faster than the input show. A quarter of the time then goes to
# fuzzing from them alone, with inputs up to SHAQI_FUZZ_MAX_LEN bytes, into CORPUS-long; the rest
# fuzzes the small seeds, whose speed a corpus of long inputs would take away.
set -euo pipefail
fuzzer=$1 seconds=$2 corpus=$3
shift 3
mkdir -p "$corpus"
# Crashes and slow inputs land beside the corpus, to be replayed with `FUZZER FILE`.
common=(-timeout=20 -rss_limit_mb=4096 -artifact_prefix="$corpus/" -print_final_stats=1)
if [ -n "${SHAQI_FUZZ_LONG:-}" ]; then
  long=$(( seconds / 4 > 0 ? seconds / 4 : 1 ))
  seconds=$(( seconds - long > 0 ? seconds - long : 1 ))
  mkdir -p "$corpus-long"
  "$fuzzer" -max_total_time="$long" -max_len="${SHAQI_FUZZ_MAX_LEN:-1048576}" "${common[@]}" \
    "$corpus-long" "$SHAQI_FUZZ_LONG"
fi
exec "$fuzzer" -max_total_time="$seconds" -max_len=65536 "${common[@]}" "$corpus" "$@"
