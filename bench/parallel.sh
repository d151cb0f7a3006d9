#!/bin/sh
# The build run against the shared multi-threaded floor (floor_mt.c), as
# `make bench` runs it after run.sh: warm on every processor and on two
# (taskset -c 0,1), cold (the page cache dropped before every run, as root)
# on every processor, two and one; the start-up on an empty directory
# against the shared floor.c; peak memory at 30,000 files; the browser's
# keys and the catalogues against an older build. Writes a Markdown report to
# standard output.
#
#   bench/parallel.sh [BEFORE]    BEFORE: an older quavrix to compare the
#                                 catalogues, memory and browse keys with
#   BROWSE_BEFORE: the older quavrix for the browser's keys (default BEFORE)
#   ROUNDS=15 paired warm rounds, COLD_ROUNDS=3, SHARED_BENCH=dir of floor.c,
#   floor_mt.c, gen_corpus.py and mk_heavy.sh (default ../shared/bench),
#   WORKERS="3 7" warm worker counts to build and time beside (empty: none)
#
# Each round runs every program once, in turn, so that they meet the same
# load; ratios are taken round by round and their medians quoted.
# Needs: cmake, g++, gcc, python3, ffmpeg (mk_heavy.sh), hyperfine, taskset, strip,
# GNU time.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench
before=${1:-}
rounds=${ROUNDS:-15}
coldRounds=${COLD_ROUNDS:-3}
shared=${SHARED_BENCH:-$repo/../shared/bench}
workerCounts=${WORKERS-3 7}
for tool in cmake g++ gcc python3 hyperfine taskset strip /usr/bin/time; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 1; }
done
for f in floor.c floor_mt.c gen_corpus.py mk_heavy.sh; do
  [ -f "$shared/$f" ] || { echo "missing: $shared/$f" >&2; exit 1; }
done
say() { echo "parallel: $*" >&2; }

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target quavrix browse_bench >/dev/null
quavrix=$build/quavrix
work=$(mktemp -d /tmp/qxp.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
# The cold rows run the program as the Debian package installs it,
# stripped: a cold start of the build with its debug information reads
# that too (megabytes, as the kernel reads ahead around the pages run).
strip -o "$work/quavrix-stripped" "$quavrix"
gcc -O2 -Wall -o "$work/floor" "$shared/floor.c"
gcc -O2 -Wall -pthread -o "$work/floor_mt" "$shared/floor_mt.c"
# Builds with other warm worker counts, for the count's choice.
for n in $workerCounts; do
  cmake -S "$repo" -B "$build-w$n" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-DQUAVRIX_WARM_WORKERS=$n" >/dev/null
  cmake --build "$build-w$n" -j"$(nproc)" --target quavrix >/dev/null
done

say "corpora in $work"
gen() { python3 "$shared/gen_corpus.py" "$@" --seed 7 >/dev/null 2>&1; }
gen "$work/c1k" 1000 --subdirs 20 --small &
gen "$work/c10k" 10000 --subdirs 20 --small &
gen "$work/f10k" 10000 --subdirs 0 --small &
gen "$work/c30k" 30000 --subdirs 20 --small &
gen "$work/big" 200 --subdirs 0 &
sh "$shared/mk_heavy.sh" "$work/heavy" >/dev/null 2>&1 &
wait
mkdir "$work/f10k/EMPTY" "$work/big/EMPTY" "$work/empty" "$work/home" \
  "$work/old"
corpora="c1k c10k f10k c30k heavy big"
# input CORPUS: choose it, its mode (a tree: all; else the base), build, end.
for c in $corpora empty; do
  mode=1
  case $c in f10k | big | empty) mode=2 ;; esac
  typed=$(echo "C:$work/$c" | tr / '\\')
  printf '1\n%s\ny\n%s\n2\n5\n' "$typed" $mode >"$work/in.$c"
done
load0=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date -u '+%Y-%m-%d %H:%M UTC')

# median: the median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# rounds N PREPARE NAME=COMMAND...: N rounds, each running every command once
# in turn; prints "NAME median-seconds" and "NAME/FIRST median-ratio" lines.
# Its variables start with _, as a shell function shares the caller's.
rounds() {
  _n=$1
  _prep=$2
  shift 2
  : >"$work/pairs"
  _i=0
  while [ $_i -lt "$_n" ]; do
    _args=""
    for _nc in "$@"; do
      _args="$_args -n '${_nc%%=*}' '${_nc#*=}'"
    done
    if [ -n "$_prep" ]; then
      eval "hyperfine -i --style none --runs 1 --prepare '$_prep' --export-csv $work/hf.csv $_args" >/dev/null 2>&1
    else
      eval "hyperfine -i --style none --runs 1 --warmup 1 --export-csv $work/hf.csv $_args" >/dev/null 2>&1
    fi
    awk -F, 'NR > 1 { printf "%s ", $4 } END { print "" }' "$work/hf.csv" >>"$work/pairs"
    _i=$((_i + 1))
  done
  _k=1
  _first=
  for _nc in "$@"; do
    _name=${_nc%%=*}
    echo "$_name $(awk -v k=$_k '{ print $k }' "$work/pairs" | median)"
    if [ $_k -gt 1 ]; then
      echo "$_first/$_name $(awk -v k=$_k '{ print $1 / $k }' "$work/pairs" | median)"
    else
      _first=$_name
    fi
    _k=$((_k + 1))
  done
}

q() { echo "cd $work/home && $2 $1 <$work/in.$3 >/dev/null"; }
fmt() { echo "$work/floor_mt $1 $work/$2 $work/fmt.out >/dev/null"; }

# The threads the program takes: its warm workers and its own.
ncpu=$(nproc)
numWarm=$(awk '/constexpr unsigned kMostWarmWorkers = [0-9]/ { print $NF }' "$repo/src/platform/disk/read_ahead.cc" | tr -d ';' | head -1)
qthreads=$((numWarm + 1))
[ "$ncpu" -gt "$numWarm" ] || qthreads=$ncpu

# The report, kept where REPORT says (else shown at the end and dropped).
report=${REPORT:-$work/report.md}
{
  echo "## The build run at the parallel limit"
  echo
  echo "Run $started on $ncpu processors; load average $load0 at the start (see the end)."
  echo "Quavrix uses $qthreads threads on all processors (its $numWarm warm workers and its own), 2 under \`taskset -c 0,1\`."
  echo "Times are medians of $rounds paired rounds (hyperfine, one run of each program a round), ratios taken round by round."
  echo
  echo "### Warm"
  echo
  echo "| corpus | Quavrix (ms) | floor_mt $qthreads (ms) | Quavrix / floor_mt $qthreads | Quavrix / floor_mt 8 | 2 cores: Quavrix / floor_mt 2 |"
  echo "|---|---:|---:|---:|---:|---:|"
} >"$report"
for c in $corpora; do
  say "warm $c"
  rounds "$rounds" "" "quavrix=$(q '' "$quavrix" $c)" "fmtq=$(fmt $qthreads $c)" \
    "fmt8=$(fmt 8 $c)" >"$work/w.$c"
  rounds "$rounds" "" "quavrix=$(q '' "taskset -c 0,1 $quavrix" $c)" \
    "fmt2=taskset -c 0,1 $(fmt 2 $c)" >"$work/w2.$c"
  awk -v c=$c -v two="$(awk '$1 == "quavrix/fmt2" { print $2 }' "$work/w2.$c")" '
    { v[$1] = $2 }
    END { printf "| %s | %.1f | %.1f | %.2f | %.2f | %.2f |\n", c, v["quavrix"] * 1000,
          v["fmtq"] * 1000, v["quavrix/fmtq"], v["quavrix/fmt8"], two }' "$work/w.$c" >>"$report"
done

# The warm worker count: builds with other counts on the 10,000-file tree.
if [ -n "$workerCounts" ]; then
  {
    echo
    echo "Warm worker counts tried (10,000 files, 20 subdirectories; each against floor_mt at its own thread count):"
    echo
    echo "| warm workers | Quavrix (ms) | Quavrix / floor_mt workers+1 | Quavrix / floor_mt 8 |"
    echo "|---:|---:|---:|---:|"
  } >>"$report"
  for n in $workerCounts $numWarm; do
    bin=$build-w$n/quavrix
    [ "$n" = "$numWarm" ] && bin=$quavrix
    say "workers $n"
    rounds "$rounds" "" "quavrix=$(q '' "$bin" c10k)" "fmtq=$(fmt $((n + 1)) c10k)" \
      "fmt8=$(fmt 8 c10k)" >"$work/wn"
    awk -v n=$n '{ v[$1] = $2 } END { printf "| %s | %.1f | %.2f | %.2f |\n", n,
      v["quavrix"] * 1000, v["quavrix/fmtq"], v["quavrix/fmt8"] }' "$work/wn" >>"$report"
  done
fi

# Cold: the page cache dropped before every run.
{
  echo
  echo "### Cold (the page cache dropped before every run)"
  echo
} >>"$report"
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ] &&
  sh -c 'echo 3 >/proc/sys/vm/drop_caches' 2>/dev/null; then
  drop='sync; echo 3 >/proc/sys/vm/drop_caches'
  {
    echo "Medians of $coldRounds paired rounds. floor_mt -H -R 16384 at 16 threads; Quavrix stripped, as the Debian package installs it."
    echo
    echo "| corpus | processors | Quavrix (ms) | floor_mt (ms) | Quavrix / floor_mt |"
    echo "|---|---|---:|---:|---:|"
  } >>"$report"
  for c in $corpora; do
    for pin in all 0,1 0; do
      say "cold $c on $pin"
      tset=
      [ $pin = all ] || tset="taskset -c $pin"
      rounds "$coldRounds" "$drop" "quavrix=$(q '' "$tset $work/quavrix-stripped" $c)" \
        "fmt=$tset $work/floor_mt 16 $work/$c $work/fmt.out -H -R 16384 >/dev/null" >"$work/cold"
      awk -v c=$c -v p=$pin '{ v[$1] = $2 } END { printf "| %s | %s | %.0f | %.0f | %.2f |\n",
        c, p, v["quavrix"] * 1000, v["fmt"] * 1000, v["quavrix/fmt"] }' "$work/cold" >>"$report"
    done
  done
else
  echo "Not run: the page cache cannot be dropped here (needs root and a writable /proc/sys/vm/drop_caches)." >>"$report"
fi

# Start-up: an empty directory against the shared floor.c.
say "start-up"
rounds $((rounds * 3)) "" "quavrix=$(q '' "$quavrix" empty)" \
  "floor=$work/floor $work/empty $work/floor.out >/dev/null" >"$work/start"
{
  echo
  echo "### Start-up and memory"
  echo
  awk '{ v[$1] = $2 } END { printf "Empty directory: Quavrix %.2f ms, floor.c %.2f ms (difference %.2f ms; medians of paired rounds).\n",
    v["quavrix"] * 1000, v["floor"] * 1000, (v["quavrix"] - v["floor"]) * 1000 }' "$work/start"
} >>"$report"

# Peak memory: the median of 9 warm runs of each, in turn (the cold rows
# above leave the corpus out of the page cache, and a cold run starts more
# readers; single runs spread by some 400 KiB).
rss() { (cd "$2" && /usr/bin/time -f %M -o "$work/rss" $1 <"$work/in.c30k" >/dev/null) && cat "$work/rss"; }
(cd "$work/home" && "$quavrix" <"$work/in.c30k" >/dev/null)
: >"$work/rss.now"
: >"$work/rss.old"
for _r in 1 2 3 4 5 6 7 8 9; do
  rss "$quavrix" "$work/home" >>"$work/rss.now"
  [ -z "$before" ] || rss "$before" "$work/old" >>"$work/rss.old"
done
rssNow=$(median <"$work/rss.now")
rssOld=-
[ -z "$before" ] || rssOld=$(median <"$work/rss.old")
echo "Peak memory at 30,000 files (20 subdirectories; medians of 9 warm runs in turn): $rssNow KiB; the older build $rssOld KiB." >>"$report"

# Catalogues: with workers and without (a low open-file limit starts none),
# against each other and the older build.
{
  echo
  echo "### Catalogues"
  echo
} >>"$report"
for c in $corpora; do
  (cd "$work/home" && "$quavrix" <"$work/in.$c" >/dev/null && cp temp.qvx "$work/$c.with")
  (cd "$work/home" && ulimit -n 200 && "$quavrix" <"$work/in.$c" >/dev/null && cp temp.qvx "$work/$c.without")
  same="with and without workers: $(cmp -s "$work/$c.with" "$work/$c.without" && echo same || echo DIFFER)"
  if [ -n "$before" ]; then
    (cd "$work/old" && "$before" <"$work/in.$c" >/dev/null)
    same="$same; the older build: $(cmp -s "$work/$c.with" "$work/old/temp.qvx" && echo same || echo DIFFER)"
  fi
  echo "- $c: $same ($(sha256sum "$work/$c.with" | cut -c1-16))" >>"$report"
done

# The browser's keys, per key: a run of presses less a run of none, through
# a pipe, against the older build in the same rounds.
browseBefore=${BROWSE_BEFORE:-$before}
if [ -n "$browseBefore" ]; then
  cmake --build "$build" -j"$(nproc)" --target mkcorpus >/dev/null
  presses=6000
  keys() {  # keys KEY: the input for $presses presses of KEY
    case $1 in
      n) printf '3\n'; for b in 1 2; do head -c 3000 /dev/zero | tr '\0' n; printf s; done; printf 'm5\n' ;;
      p) printf '3\n'; for b in 1 2; do printf l; head -c 3000 /dev/zero | tr '\0' p; done; printf 'm5\n' ;;
      none) printf '3\nm5\n' ;;
      *) printf '3\n'; head -c $presses /dev/zero | tr '\0' "$1"; printf 'm5\n' ;;
    esac
  }
  for k in none l n p s x; do keys $k >"$work/keys.$k"; done
  {
    echo
    echo "### The browser's keys (microseconds per key, through a pipe; the older build in the same rounds)"
    echo
    echo "| records | key | Quavrix | older | Quavrix / older |"
    echo "|---:|:---:|---:|---:|---:|"
  } >>"$report"
  for n in 10000 32767; do
    mkdir -p "$work/b$n"
    "$build/mkcorpus" catalogue "$work/b$n/temp.qvx" "$n"
    say "browser over $n records"
    for k in none l n p s x; do
      rounds "$rounds" "" "quavrix=cd $work/b$n && $quavrix <$work/keys.$k >/dev/null" \
        "older=cd $work/b$n && $browseBefore <$work/keys.$k >/dev/null" >"$work/k.$n.$k"
    done
    for k in l n p s x; do
      awk -v n=$n -v k=$k -v p=$presses '
        FNR == 1 { f++ } { v[f, $1] = $2 }
        END { a = (v[2, "quavrix"] - v[1, "quavrix"]) * 1e6 / p
              b = (v[2, "older"] - v[1, "older"]) * 1e6 / p
              printf "| %d | %s | %.2f | %.2f | %.2f |\n", n, k, a, b, a / b }' \
        "$work/k.$n.none" "$work/k.$n.$k" >>"$report"
    done
  done
fi
load1=$(cut -d' ' -f1-3 /proc/loadavg)
echo >>"$report"
echo "Load average at the end: $load1." >>"$report"
cat "$report"
