#!/bin/sh
# Runs one fuzz target for a bounded time on a scratch copy of its seed
# corpus, so the committed seeds never change. A crash leaves its input in
# the artifact directory for replay: `<target> <artifact>`.
#   run_fuzzer.sh TARGET SEED_DIR SECONDS ARTIFACT_DIR [CORPUS_DIR]
# With CORPUS_DIR (a long run), the corpus is kept there and grows.
set -eu
target=$1 seeds=$2 seconds=$3 artifacts=$4 corpus=${5:-}
mkdir -p "$artifacts"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quavrix-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
if [ -z "$corpus" ]; then
  corpus=$scratch/corpus
fi
mkdir -p "$corpus"
cp "$seeds"/* "$corpus"/ 2>/dev/null || true
# The sanitizers abort on their first report, so a finding fails the run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus" >"$scratch/log" 2>&1 || {
  status=$?
  cat "$scratch/log"
  exit "$status"
}
grep -E '^(#[0-9]+.*DONE|Done|stat::number_of_executed_units|stat::peak_rss)' \
  "$scratch/log" || tail -n 5 "$scratch/log"
