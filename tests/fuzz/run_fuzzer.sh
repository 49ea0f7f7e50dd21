#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SECONDS CORPUS SEEDS... : fuzzes for SECONDS, keeping what it finds in CORPUS.
set -euo pipefail
fuzzer=$1 seconds=$2 corpus=$3
shift 3
mkdir -p "$corpus"
# Crashes and slow inputs land beside the corpus, to be replayed with `FUZZER FILE`.
exec "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
  -artifact_prefix="$corpus/" -print_final_stats=1 "$corpus" "$@"
