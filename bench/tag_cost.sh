#!/bin/sh
# What reading ID3v2 tags costs the build run: two builds of the program,
# the same sources but one without the probe's call to makeTagBlock, run in
# turn (A B A B ...) on three corpora of mkcorpus: 10,000 files with the
# mixed tags, 10,000 with no tag at all, 1,000 with only an ID3v2 tag
# holding a 100 KB picture. Prints each one's median wall time and the
# median of the runs' ratios.
#
#   bench/tag_cost.sh WITHOUT WITH [WORKDIR] [RUNS]
#
# WORKDIR (default /tmp/qxtags) must be short: the typed base directory has
# at most 49 characters. Needs mkcorpus in build/ (cmake --build build).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
without=$1 with=$2 work=${3:-/tmp/qxtags} runs=${4:-15}
mkdir -p "$work/home"
for tags in mixed none v2; do
  [ -d "$work/$tags" ] && continue
  n=10000
  [ "$tags" = v2 ] && n=1000
  "$repo/build/mkcorpus" small "$work/$tags" "$n" 20 7 "$tags"
done
now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for tags in mixed none v2; do
  printf '1\n%s\ny\n1\n2\n5\n' "$work/$tags" >"$work/in.$tags"
  : >"$work/a" && : >"$work/b" && : >"$work/r"
  run() { (cd "$work/home" && "$1" <"$work/in.$tags" >/dev/null); }
  run "$without" && run "$with"  # warm-up
  i=0
  while [ $i -lt "$runs" ]; do
    t0=$(now); run "$without"; t1=$(now); run "$with"; t2=$(now)
    echo $((t1 - t0)) >>"$work/a"
    echo $((t2 - t1)) >>"$work/b"
    echo "$t0 $t1 $t2" | awk '{ printf "%.4f\n", ($3 - $2) / ($2 - $1) }' \
      >>"$work/r"
    i=$((i + 1))
  done
  printf '%s: without %.1f ms, with %.1f ms, ratio %s\n' "$tags" \
    "$(median <"$work/a" | awk '{ print $1 / 1e6 }')" \
    "$(median <"$work/b" | awk '{ print $1 / 1e6 }')" \
    "$(median <"$work/r")"
done
