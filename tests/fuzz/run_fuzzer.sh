#!/bin/sh
# Runs one fuzz target for a bounded time on a scratch copy of its seed
# corpus, so the committed seeds never change. A crash leaves its input in
# the artifact directory for replay: `<target> <artifact>`.
#   run_fuzzer.sh TARGET SEED_DIR SECONDS ARTIFACT_DIR [CORPUS_DIR]
# With CORPUS_DIR (a long run), the corpus is kept there and grows.
set -eu
target=$1 seeds=$2 seconds=$3 artifacts=$4 corpus=${5:-}
mkdir -p "$artifacts"
# The scratch folder is the target's TMPDIR too, so that what it makes there
# goes when the run ends, a crash included. Its name is a valid 8.3 name in
# one case ("qf" and six letters or digits): a target that walks the host
# through DOS paths sees it as it stands, not under a ~N alias that other
# folders made beside it would renumber.
scratch=
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  name=qf$(LC_ALL=C tr -dc 'a-z0-9' </dev/urandom | head -c 6)
  if mkdir -m 700 "${TMPDIR:-/tmp}/$name" 2>/dev/null; then
    scratch=${TMPDIR:-/tmp}/$name
    break
  fi
done
[ -n "$scratch" ] || { echo "no scratch folder under ${TMPDIR:-/tmp}" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ -z "$corpus" ]; then
  corpus=$scratch/corpus
fi
mkdir -p "$corpus"
cp "$seeds"/* "$corpus"/ 2>/dev/null || true
# The sanitizers abort on their first report, so a finding fails the run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
TMPDIR=$scratch "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus" >"$scratch/log" 2>&1 || {
  status=$?
  cat "$scratch/log"
  exit "$status"
}
grep -E '^(#[0-9]+.*DONE|Done|stat::number_of_executed_units|stat::peak_rss)' \
  "$scratch/log" || tail -n 5 "$scratch/log"
