#!/bin/sh
# The whole benchmark suite, as `make bench` runs it: makes the corpora in a
# temporary directory, times Quavrix's build run through a pipe beside the
# floors and the peers from Debian, warm and (as root) with the page cache
# dropped before every run, measures the browser and the 8.3 name layer, and
# writes bench/RESULTS.md and the PNG plots.
#
#   bench/run.sh                 ROUNDS=30 paired rounds of Quavrix and
#                                the floors (default), RUNS=10 for the
#                                fast tools (default),
#                                SLOW_RUNS=1 for exiftool, FFPROBE_RUNS=3,
#                                EXIFTOOL=0 leaves exiftool out,
#                                COLD_RUNS=5 rounds with the cache dropped
#                                (0: none), BEFORE=/path/to/an/older/quavrix
#                                to time it beside and compare catalogues,
#                                SHARED_BENCH=dir of the shared yardsticks
#
# Two floors: bench/floor.cc (ours: stdio, one 4 KiB head read) and, when
# SHARED_BENCH (default ../shared/bench beside the repository) holds them,
# the shared floor.c (pread of the tail, 4 KiB reads until the sync, records
# written with write(2)) and the shared corpus generator gen_corpus.py, whose
# long, accented host names need 8.3 aliases as real collections do.
#
# mp3info ends with status 123 on the layer I and II files it does not read;
# its time counts all the same. exiftool ends with 1 when a file lacks one of
# the tags asked for (a file without ID3v1 has no album).
# Needs: cmake, g++, hyperfine, GNU time, mp3info, exiftool, ffprobe, gnuplot.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench
runs=${RUNS:-10}
# One timed run of each program a round: on a shared machine a single run of
# 40 ms swings by several percent, so the ratio's median needs many rounds.
rounds=${ROUNDS:-30}
slowRuns=${SLOW_RUNS:-1}
ffprobeRuns=${FFPROBE_RUNS:-3}
withExiftool=${EXIFTOOL:-1}  # 0 leaves it out, for a quick trial
coldRuns=${COLD_RUNS:-5}
before=${BEFORE:-}
sharedBench=${SHARED_BENCH:-$repo/../shared/bench}
for tool in cmake g++ hyperfine /usr/bin/time mp3info exiftool ffprobe gnuplot; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 1; }
done

# A build of its own, so that nothing rebuilds the program while it is timed.
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target quavrix floor mkcorpus browse_bench resolve_bench >/dev/null
quavrix=$build/quavrix
# The shared yardsticks, built and run from where they are, never copied in.
sfloor=
if [ -f "$sharedBench/floor.c" ] && [ -f "$sharedBench/gen_corpus.py" ] &&
  command -v gcc >/dev/null && command -v python3 >/dev/null; then
  sfloor=$build/shared_floor
  gcc -O2 -Wall -o "$sfloor" "$sharedBench/floor.c"
fi
[ -z "$before" ] || [ -x "$before" ] || { echo "BEFORE: no program $before" >&2; exit 1; }

# The typed base directory has at most 49 characters: keep the path short.
work=$(mktemp -d /tmp/qxb.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/home"
times=$work/times.tsv   # corpus files tool runs median min max (seconds)
: >"$times"
started=$(date -u '+%Y-%m-%d %H:%M UTC')
load0=$(cut -d' ' -f1-3 /proc/loadavg)

say() { echo "bench: $*" >&2; }

# --- Corpora (seeded, so every run makes the same bytes) --------------------
say "making corpora in $work"
seed=1
for n in 1000 10000 30000; do
  "$build/mkcorpus" small "$work/t$n" "$n" 20 "$seed"
  "$build/mkcorpus" small "$work/f$n" "$n" 0 $((seed + 10))
  mkdir "$work/f$n/EMPTY"  # a subdirectory, so that the mode menu is shown
  seed=$((seed + 1))
done
"$build/mkcorpus" large "$work/big" 200 42
mkdir "$work/big/EMPTY"
if [ -n "$sfloor" ]; then
  gen() { python3 "$sharedBench/gen_corpus.py" "$@" --small --seed 7 2>/dev/null; }
  gen "$work/g10000" 10000 --subdirs 20 &
  gen "$work/h10000" 10000 --subdirs 0 &
  gen "$work/g30000" 30000 --subdirs 20 &
  wait
  mkdir "$work/h10000/EMPTY"
fi
for n in 20 10000 32767; do
  mkdir "$work/b$n"
  "$build/mkcorpus" catalogue "$work/b$n/temp.qvx" "$n"
done

# --- Commands ---------------------------------------------------------------
dosdir() { echo "C:$1" | tr / '\\'; }
# count CORPUS: files in it.
count() { case $1 in big) echo 200 ;; *) echo "${1#?}" ;; esac; }
# mode CORPUS: 1 (base and subdirectories) for a tree, 2 (base only) else.
mode() { case $1 in t* | g*) echo 1 ;; *) echo 2 ;; esac; }
corpora="t1000 t10000 t30000 f1000 f10000 f30000 big"
[ -n "$sfloor" ] && corpora="$corpora g10000 h10000 g30000"
for c in $corpora; do
  typed=$(dosdir "$work/$c")
  [ ${#typed} -le 49 ] || { echo "path too long: $typed" >&2; exit 1; }
  printf '1\n%s\ny\n%s\n2\n5\n' "$typed" "$(mode $c)" >"$work/in.$c"
done
mp3infoFormat='%f %v %l %r %Q %m:%s %t %a %l %y\n'
exifTags='-FileName -FileSize -FileModifyDate -MPEGAudioVersion -AudioLayer
  -AudioBitrate -SampleRate -Title -Artist -Album -Year'
exifTags=$(echo $exifTags)
cmd() {  # cmd TOOL CORPUS
  case $1 in
    quavrix) printf '%s\n' "cd $work/home && $quavrix <$work/in.$2 >/dev/null" ;;
    floor) printf '%s\n' "$build/floor $work/$2 $work/floor.out >/dev/null" ;;
    sfloor) printf '%s\n' "$sfloor $work/$2 $work/sfloor.out >/dev/null" ;;
    before) printf '%s\n' "cd $work/before && $before <$work/in.$2 >/dev/null" ;;
    mp3info) printf '%s\n' "find $work/$2 -name '*.MP3' -print0 | xargs -0 mp3info -p '$mp3infoFormat' >/dev/null 2>&1 || true" ;;
    exiftool) printf '%s\n' "exiftool -fast -q -q -r -ext MP3 $exifTags $work/$2 >/dev/null || true" ;;
    ffprobe) printf '%s\n' "find $work/$2 -name '*.MP3' -print0 | xargs -0 -n1 ffprobe -v quiet -show_entries stream=codec_name,sample_rate,bit_rate:format=size:format_tags=title,artist -of compact >/dev/null" ;;
  esac
}

# time_it CORPUS TOOL RUNS WARMUP: hyperfine's median, min and max into $times.
time_it() {
  hyperfine --style none --warmup "$4" --runs "$3" \
    --export-csv "$work/hf.csv" -n "$2" "$(cmd "$2" "$1")" >/dev/null
  awk -F, -v c="$1" -v n="$(count "$1")" -v t="$2" -v r="$3" \
    'NR == 2 {print c, n, t, r, $4, $7, $8}' "$work/hf.csv" >>"$times"
}

# median3: the median, min and max of the numbers on standard input.
median3() {
  sort -g | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          print m, v[1], v[NR] }'
}

# round CORPUS [PREPARE]: one run of each program (after PREPARE, else after
# a warm-up run), their times appended to $work/pairs as one line.
round() {
  c=$1
  prep=${2:-}
  set -- hyperfine --style none --runs 1 --export-csv "$work/hf.csv"
  if [ -n "$prep" ]; then set -- "$@" --prepare "$prep"; else set -- "$@" --warmup 1; fi
  set -- "$@" -n quavrix "$(cmd quavrix "$c")" -n floor "$(cmd floor "$c")"
  [ -z "$sfloor" ] || set -- "$@" -n sfloor "$(cmd sfloor "$c")"
  [ -z "$before" ] || set -- "$@" -n before "$(cmd before "$c")"
  "$@" >/dev/null
  awk -F, 'NR > 1 { t[$1] = $4 } END { print t["quavrix"], t["floor"], \
    ("sfloor" in t ? t["sfloor"] : 0), ("before" in t ? t["before"] : 0) }' \
    "$work/hf.csv" >>"$work/pairs"
}

# medians KEY...: from $work/pairs, "KEY tool median min max" lines for each
# program and each ratio against Quavrix (ratio: ours, sratio: the shared
# floor, bratio: the older program).
medians() {
  echo "$* quavrix $(cut -d' ' -f1 "$work/pairs" | median3)"
  echo "$* floor $(cut -d' ' -f2 "$work/pairs" | median3)"
  echo "$* ratio $(awk '{ print $1 / $2 }' "$work/pairs" | median3)"
  if [ -n "$sfloor" ]; then
    echo "$* sfloor $(cut -d' ' -f3 "$work/pairs" | median3)"
    echo "$* sratio $(awk '{ print $1 / $3 }' "$work/pairs" | median3)"
  fi
  if [ -n "$before" ]; then
    echo "$* before $(cut -d' ' -f4 "$work/pairs" | median3)"
    echo "$* bratio $(awk '{ print $1 / $4 }' "$work/pairs" | median3)"
  fi
}

# pair_it CORPUS ROUNDS: all in turn, round by round, so that they meet the
# same load as it drifts; medians into $times, the runs' count as a column.
pair_it() {
  : >"$work/pairs"
  i=0
  while [ $i -lt "$2" ]; do
    round "$1"
    i=$((i + 1))
  done
  medians "$1 $(count "$1")" | awk -v r="$2" '{ $3 = $3 " " r; print }' >>"$times"
}

# The build run must have written one record per file: check once. Each
# catalogue's checksum goes into RESULTS.md, so that runs before and after a
# change can be compared; with BEFORE the older program's catalogue must be
# the same, byte for byte.
# headerSize CATALOGUE: the count of names (2 bytes, little-endian), then
# the base directory and that many subdirectory names, each ended by a 0.
headerSize() {
  od -An -tu1 -v -N 1200 "$1" | awk '
    { for (i = 1; i <= NF; ++i) b[n++] = $i }
    END { want = b[0] + 256 * b[1] + 1; for (i = 2; i < n; ++i) if (b[i] == 0 && --want == 0) { print i + 1; exit } }'
}
mkdir "$work/before"
sums=$work/sums.tsv  # corpus sha256 same-as-before
: >"$sums"
for c in $corpora; do
  (eval "$(cmd quavrix $c)")
  size=$(stat -c %s "$work/home/temp.qvx")
  got=$(( (size - $(headerSize "$work/home/temp.qvx")) / 158 ))
  [ "$got" -eq "$(count $c)" ] ||
    { echo "$c: catalogue holds $got records, not $(count $c)" >&2; exit 1; }
  same=-
  if [ -n "$before" ]; then
    (eval "$(cmd before $c)")
    cmp -s "$work/home/temp.qvx" "$work/before/temp.qvx" ||
      { echo "$c: the catalogue differs from the one $before writes" >&2; exit 1; }
    same=yes
  fi
  echo "$c $(sha256sum "$work/home/temp.qvx" | cut -c1-16) $same" >>"$sums"
done

# --- Build run beside the floor and the peers (warm cache) -------------------
for c in $corpora; do
  say "timing $c"
  pair_it $c "$rounds"
  case $c in g* | h*) continue ;; esac  # the peers' find misses mixed-case names
  time_it $c mp3info "$runs" 1
  [ "$withExiftool" = 1 ] && case $c in
    t30000 | f30000 | f1000) ;;  # exiftool: the slowest by far
    t1000) time_it $c exiftool 3 1 ;;
    *) time_it $c exiftool "$slowRuns" 0 ;;
  esac
  [ $c = big ] && time_it $c ffprobe "$ffprobeRuns" 1
done

# --- Build run with the page cache dropped before every run (root only) ----
# Each round drops the cache before each program, in turn; the ratio is taken
# round by round, as warm.
cold=$work/cold.tsv  # corpus tool median min max; tool ratio/sratio/bratio
: >"$cold"
coldNote=
if [ "$coldRuns" -gt 0 ] && [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ]; then
  coldCorpora="t10000 f10000 big"
  [ -n "$sfloor" ] && coldCorpora="g10000 h10000 $coldCorpora"
  drop='sync; echo 3 >/proc/sys/vm/drop_caches'
  for c in $coldCorpora; do
    say "cold $c"
    : >"$work/pairs"
    i=0
    while [ $i -lt "$coldRuns" ]; do
      round "$c" "$drop"
      i=$((i + 1))
    done
    medians "$c" >>"$cold"
  done
else
  coldNote="Not run: dropping the page cache needs root (or COLD_RUNS=0 was given)."
fi

# --- Peak memory -------------------------------------------------------------
rss() {  # rss INPUT DIR: the program's peak RSS in KiB
  (cd "$2" && /usr/bin/time -f %M -o "$work/rss" "$quavrix" <"$1" >/dev/null)
  cat "$work/rss"
}
rssBuild1k=$(rss "$work/in.t1000" "$work/home")
rssBuild30k=$(rss "$work/in.t30000" "$work/home")
rssFlat30k=$(rss "$work/in.f30000" "$work/home")
rssFloor30k=$(/usr/bin/time -f %M "$build/floor" "$work/t30000" "$work/floor.out" 2>&1 >/dev/null)
rssGen=-
rssGenBefore=-
if [ -n "$sfloor" ]; then
  rssGen=$(rss "$work/in.g30000" "$work/home")
  [ -z "$before" ] ||
    rssGenBefore=$(cd "$work/before" && /usr/bin/time -f %M -o "$work/rss" "$before" <"$work/in.g30000" >/dev/null && cat "$work/rss")
fi
rssFlatBefore=-
[ -z "$before" ] ||
  rssFlatBefore=$(cd "$work/before" && /usr/bin/time -f %M -o "$work/rss" "$before" <"$work/in.f30000" >/dev/null && cat "$work/rss")

# --- Browser: the real program through a pipe, and in process -----------------
# "n" moves on at most 3,276 times on 32,767 records: five blocks of 3,000,
# each followed by "s" (back to the start); "l" 15,000 times.
keys=15000
nkeys() { head -c 3000 /dev/zero | tr '\0' n; printf s; }
{ printf '3\n'; head -c $keys /dev/zero | tr '\0' l; printf 'm5\n'; } >"$work/keys.l"
{ printf '3\n'; for b in 1 2 3 4 5; do nkeys; done; printf 'm5\n'; } >"$work/keys.n"
printf '3\nm5\n' >"$work/keys.none"
browser=$work/browser.tsv  # records key median-ms min max
: >"$browser"
for n in 20 10000 32767; do
  say "browser over $n records"
  for k in none l n; do
    hyperfine --style none --warmup 2 --runs "$runs" --export-csv "$work/hf.csv" \
      "cd $work/b$n && $quavrix <$work/keys.$k >/dev/null" >/dev/null
    awk -F, -v n=$n -v k=$k 'NR == 2 {print n, k, $4, $7, $8}' "$work/hf.csv" >>"$browser"
  done
done
rssBrowse20=$(rss "$work/keys.n" "$work/b20")
rssBrowse32k=$(rss "$work/keys.n" "$work/b32767")
rssBrowse32kl=$(rss "$work/keys.l" "$work/b32767")
"$build/browse_bench" 20 10000 32767 >"$work/browse_bench.md"

# --- 8.3 names: resolve and open every file of one directory ------------------
say "resolve_bench"
(cd "$work" && "$build/resolve_bench" 5) >"$work/resolve.txt"
load1=$(cut -d' ' -f1-3 /proc/loadavg)

# --- Plots -----------------------------------------------------------------------
say "plots and RESULTS.md"
awk '$2 != 200 {printf "%s %d %.1f\n", substr($1, 1, 1) $3, $2, $2 / $5}' "$times" >"$work/fps.dat"
plotline() {  # plotline KEY TITLE STYLE
  echo "'< grep \"^$1 \" $work/fps.dat' using 2:3 with linespoints $3 title '$2'"
}
gnuplot <<EOF
set terminal pngcairo size 1000,800 font 'sans,11'
set output '$repo/bench/files_per_second.png'
set title 'Build run: files per second against corpus size (warm cache, medians)'
set xlabel 'files in the corpus'
set ylabel 'files per second'
set logscale xy
set xrange [700:45000]
set yrange [100:1000000]
set xtics ("1,000" 1000, "10,000" 10000, "30,000" 30000)
set format y "%.0f"
set key below maxrows 7 box
set grid
plot $(plotline tquavrix 'Quavrix, 20 subdirectories' 'lw 3 pt 7 lc rgb "#1f77b4"'), \
     $(plotline fquavrix 'Quavrix, one directory' 'lw 3 pt 5 dt 2 lc rgb "#1f77b4"'), \
     $(plotline tfloor 'floor, 20 subdirectories' 'lw 2 pt 7 lc rgb "#2ca02c"'), \
     $(plotline ffloor 'floor, one directory' 'lw 2 pt 5 dt 2 lc rgb "#2ca02c"'), \
     $(plotline tmp3info 'mp3info -p, 20 subdirectories' 'lw 2 pt 7 lc rgb "#ff7f0e"'), \
     $(plotline fmp3info 'mp3info -p, one directory' 'lw 2 pt 5 dt 2 lc rgb "#ff7f0e"'), \
     $(plotline texiftool 'exiftool -fast, 20 subdirectories' 'lw 2 pt 7 lc rgb "#d62728"'), \
     $(plotline fexiftool 'exiftool -fast, one directory' 'lw 2 pt 5 dt 2 lc rgb "#d62728"')$(
  [ -z "$sfloor" ] || cat <<PLOT
, \
     $(plotline tsfloor 'shared floor, 20 subdirectories' 'lw 2 pt 7 lc rgb "#9467bd"'), \
     $(plotline fsfloor 'shared floor, one directory' 'lw 2 pt 5 dt 2 lc rgb "#9467bd"'), \
     $(plotline gquavrix 'Quavrix, gen\\_corpus, 20 subdirectories' 'lw 3 pt 9 ps 1.6 lc rgb "#17becf"'), \
     $(plotline hquavrix 'Quavrix, gen\\_corpus, one directory' 'lw 3 pt 11 ps 1.6 lc rgb "#17becf"'), \
     $(plotline gsfloor 'shared floor, gen\\_corpus, 20 subdirectories' 'lw 2 pt 8 ps 1.6 lc rgb "#8c564b"'), \
     $(plotline hsfloor 'shared floor, gen\\_corpus, one directory' 'lw 2 pt 10 ps 1.6 lc rgb "#8c564b"')
PLOT
)
EOF
# Key cost per size: the real program's (keys less none, over the keys) and
# the in-process benchmark's.
awk -v keys=$keys '
  {t[$1 " " $2] = $3; n[$1] = 1}
  END {for (s in n) printf "%d %.2f %.2f\n", s,
         (t[s " l"] - t[s " none"]) * 1e6 / keys, (t[s " n"] - t[s " none"]) * 1e6 / keys}
' "$browser" | sort -n >"$work/keys.dat"
awk -F'|' 'NR > 2 {gsub(/ /, ""); print $2, $3, $4}' "$work/browse_bench.md" >"$work/inproc.dat"
gnuplot <<EOF
set terminal pngcairo size 900,650 font 'sans,11'
set output '$repo/bench/browser_key_cost.png'
set title 'Browser: cost of one paging key against catalogue size'
set xlabel 'records in the catalogue'
set ylabel 'microseconds per key'
set logscale x
set xrange [14:50000]
set xtics ("20" 20, "100" 100, "1,000" 1000, "10,000" 10000, "32,767" 32767)
set yrange [0:*]
set key bottom left box opaque
set grid
plot '$work/keys.dat' using 1:2 with linespoints lw 3 pt 7 title 'quavrix through a pipe, "l"', \
     '$work/keys.dat' using 1:3 with linespoints lw 3 pt 5 title 'quavrix through a pipe, "n"', \
     '< grep " l " $work/inproc.dat' using 1:3 with linespoints lw 2 pt 7 dt 2 title 'in process (browse\\_bench), "l"', \
     '< grep " n " $work/inproc.dat' using 1:3 with linespoints lw 2 pt 5 dt 2 title 'in process (browse\\_bench), "n"'
EOF

# --- RESULTS.md ----------------------------------------------------------------
# The section measured apart (bench/tag_cost.sh, two builds side by side) is
# carried over from the last RESULTS.md.
kept=$(sed -n '/^## Tag text:/,$p' "$repo/bench/RESULTS.md" 2>/dev/null || true)
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')
mem=$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)
fs=$(df -T "$work" | awk 'NR == 2 {print $2}')
{
  cat <<EOF
# Benchmark results

Written by \`make bench\` (bench/run.sh); every figure below is from one run.

- Date: $started
- Machine: $cpu, $(nproc) cores, $mem, $(uname -sr), corpora on $fs in /tmp
- Load average (1, 5, 15 min): $load0 at the start, $load1 at the end
- Build: RelWithDebInfo (\`build-bench/\`)
- Tools: $(hyperfine --version), $(mp3info -h 2>&1 | grep -m1 -o 'MP3Info [0-9.a-z]*' || echo mp3info), exiftool $(exiftool -ver), $(ffprobe -version | head -1 | cut -d' ' -f1-3)

## Corpora

Made by \`mkcorpus\` (bench/mkcorpus.cc) from fixed seeds, so every run has
the same bytes. Small files: 2 to 10 KB of MPEG frames, cycling through MPEG
1, 2 and 2.5 and layers I, II and III with random bit-rate and sampling-rate
indices, padding and protection; 85 in 100 end in an ID3v1 tag, 1 in 10
begin with a short ID3v2 tag. \`t1000\`, \`t10000\`, \`t30000\`: spread over 20
subdirectories (build run mode 1); \`f1000\`, \`f10000\`, \`f30000\`: all in one
directory (mode 2, base only). \`big\`: 200 files of 3 to 8 MB (MPEG 1 Layer
III, 128 to 320 kbit/s); two in five begin with an ID3v2 tag holding a
300 KB picture, whose bytes hold no 0xFF, so the sync search walks through
all of it. Audio bytes hold no 0xFF either: the first sync is the first
frame's. Catalogues of 20, 10,000 and 32,767 records for the browser.
$(if [ -n "$sfloor" ]; then cat <<GEN

From the shared generator (\`gen_corpus.py DIR N --small --seed 7\`, run
where it lies, not copied in): 14 to 26 KB files with long host names as
people have them, some accented, so that about two in three need a
\`BASIS~N\` alias; ID3v2 tags on about 3 in 10 (some with a JPEG-like
picture whose FF E0 marker a naive sync search meets inside the tag), ID3v1 on
most. \`g10000\`, \`g30000\`: \`--subdirs 20\` (mode 1); \`h10000\`:
\`--subdirs 0\`, one directory (mode 2; an empty subdirectory is added so
that the mode menu shows).
GEN
fi)

## Commands

Times are hyperfine medians with a warm page cache (warm-up runs first);
the shell's start is subtracted by hyperfine. Quavrix and the floor run in
turn, $rounds rounds of one warm-up and one timed run each, so that both meet
the same load; their ratio is taken round by round. Runs: $runs for
mp3info; exiftool 3 on \`t1000\`, $slowRuns on the other corpora it
is run on, and not at all on \`f1000\`, \`t30000\` and \`f30000\` (it takes
about 5 ms a file, minutes per corpus); ffprobe $ffprobeRuns on \`big\`. Min and
max are over those runs (one run: all three equal).

- Quavrix: \`$(cmd quavrix CORPUS | sed "s|$work|\$W|g; s|$build|build-bench|g")\`,
  the input being \`1\\n<base>\\ny\\n<mode>\\n2\\n5\\n\`: command 1 types the
  directory, confirms it and picks the mode, command 2 builds the catalogue,
  5 ends. The time includes the start, command 1 and the catalogue's writing.
- floor: \`$(cmd floor CORPUS | sed "s|$work|\$W|g; s|$build|build-bench|g")\`: lists the
  directory and its subdirectories and, per \`*.mp3\` file, opens it, \`fstat\`s
  it, reads its last 128 bytes and its first 4 KiB, appends 158 bytes through
  stdio, closes it. Nothing decoded, nothing searched.
$(if [ -n "$sfloor" ]; then cat <<SF
- shared floor (\`floor.c\` of the shared yardsticks, \`gcc -O2\`):
  \`$(cmd sfloor CORPUS | sed "s|$work|\$W|g; s|$build|build-bench|g")\`:
  per file \`openat\`, \`fstat\`, \`pread\` of the last 128 bytes, 4 KiB
  reads from the start until the first sync, records gathered and written
  with \`write(2)\` 64 KiB at a time. The tighter of the two floors.
SF
fi)
$(if [ -n "$before" ]; then cat <<BF
- before: the program as it was before the change measured here
  (\`BEFORE=$before\`), run the same way from a directory of its own.
BF
fi)
- mp3info: \`$(cmd mp3info CORPUS | sed "s|$work|\$W|g")\`
- exiftool: \`$(cmd exiftool CORPUS | sed "s|$work|\$W|g")\`
- ffprobe (\`big\` only): \`$(cmd ffprobe CORPUS | sed "s|$work|\$W|g")\`

## Build run: medians (min - max), ms

EOF
  awk -v corpora="$corpora" '
    function ms(x) { return sprintf("%.1f", x * 1000) }
    { key = $1 " " $3; med[key] = $5; lo[key] = $6; hi[key] = $7; n[$1] = $2 }
    END {
      nc = split(corpora, cs, " ")
      split("quavrix before floor sfloor mp3info exiftool ffprobe", ts, " ")
      print "| corpus | files | Quavrix | before | floor | shared floor | mp3info -p | exiftool -fast | ffprobe |"
      print "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
      for (i = 1; i <= nc; ++i) {
        c = cs[i]; line = "| " c " | " n[c]
        for (j = 1; j <= 7; ++j) {
          k = c " " ts[j]
          line = line " | " ((k in med) ? ms(med[k]) " (" ms(lo[k]) " - " ms(hi[k]) ")" : "-")
        }
        print line " |"
      }
      print ""
      print "## Ratios and cost per file"
      print ""
      print "Quavrix against each floor and against the program before (targets:"
      print "at most 1.5 x bench/floor.cc, at most 1.10 x the shared floor): the"
      print "median (min - max) of the rounds in which all ran in turn. Each peer"
      print "against Quavrix (above 1: Quavrix is faster), from the medians."
      print ""
      print "| corpus | Quavrix / floor | Quavrix / shared floor | Quavrix / before | mp3info / Quavrix | exiftool / Quavrix | ffprobe / Quavrix | Quavrix us per file | floor us per file |"
      print "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
      for (i = 1; i <= nc; ++i) {
        c = cs[i]; q = med[c " quavrix"]; line = "| " c
        line = line " | " sprintf("%.2f (%.2f - %.2f)", med[c " ratio"], lo[c " ratio"], hi[c " ratio"])
        for (r = 1; r <= 2; ++r) {
          k = c " " (r == 1 ? "sratio" : "bratio")
          line = line " | " ((k in med) ? sprintf("%.2f (%.2f - %.2f)", med[k], lo[k], hi[k]) : "-")
        }
        for (j = 5; j <= 7; ++j) {
          k = c " " ts[j]
          line = line " | " ((k in med) ? sprintf("%.1f", med[k] / q) : "-")
        }
        line = line " | " sprintf("%.2f", q * 1e6 / n[c]) " | " sprintf("%.2f", med[c " floor"] * 1e6 / n[c])
        print line " |"
      }
      print ""
      printf "Cost per file, 30,000 against 1,000 files (target within 1.3): "
      printf "20 subdirectories %.2f, one directory %.2f; ", \
        (med["t30000 quavrix"] / 30000) / (med["t1000 quavrix"] / 1000), \
        (med["f30000 quavrix"] / 30000) / (med["f1000 quavrix"] / 1000)
      printf "the floor %.2f and %.2f.\n", \
        (med["t30000 floor"] / 30000) / (med["t1000 floor"] / 1000), \
        (med["f30000 floor"] / 30000) / (med["f1000 floor"] / 1000)
      print ""
      print "A fixed cost (start, command 1, the menus) weighs most on 1,000 files;"
      print "the cost of each further file, from the differences of the medians:"
      print ""
      print "| layout | us per file, 1,000 to 10,000 | us per file, 10,000 to 30,000 | ratio |"
      print "|---|---:|---:|---:|"
      for (i = 1; i <= 2; ++i) {
        l = i == 1 ? "t" : "f"
        a = (med[l "10000 quavrix"] - med[l "1000 quavrix"]) * 1e6 / 9000
        b = (med[l "30000 quavrix"] - med[l "10000 quavrix"]) * 1e6 / 20000
        marg[l] = b / a
        printf "| %s | %.2f | %.2f | %.2f |\n", (i == 1 ? "20 subdirectories" : "one directory"), a, b, b / a
      }
      print ""
      print "## Targets"
      print ""
      print "| target | figure | met |"
      print "|---|---|:---:|"
      for (i = 1; i <= nc; ++i) {
        c = cs[i]; r = med[c " ratio"]
        printf "| %s: at most 1.5 × the floor | %.2f | %s |\n", c, r, r <= 1.5 ? "yes" : "no"
      }
      for (i = 1; i <= nc; ++i) {
        c = cs[i]; k = c " sratio"
        if (k in med) printf "| %s: at most 1.10 × the shared floor (1.05 stretch) | %.2f | %s |\n", c, med[k], med[k] <= 1.05 ? "yes, stretch too" : med[k] <= 1.10 ? "yes" : "no"
      }
      for (i = 1; i <= nc; ++i) {
        c = cs[i]; q = med[c " quavrix"]; least = 0; who = ""
        if (!((c " mp3info") in med)) continue
        for (j = 5; j <= 7; ++j) {
          k = c " " ts[j]
          if ((k in med) && (least == 0 || med[k] / q < least)) { least = med[k] / q; who = ts[j] }
        }
        printf "| %s: faster than every peer | nearest, %s, %.1f × slower | %s |\n", c, who, least, (least > 1 ? "yes" : "no")
      }
      for (i = 1; i <= 2; ++i) {
        l = i == 1 ? "t" : "f"
        whole = (med[l "30000 quavrix"] / 30000) / (med[l "1000 quavrix"] / 1000)
        printf "| %s: cost per file 1,000 to 30,000 within 1.3 × | %.2f whole, %.2f per further file | %s |\n", \
          (i == 1 ? "20 subdirectories" : "one directory"), whole, marg[l], \
          (whole <= 1.3 && marg[l] <= 1.3) ? "yes" : "no"
      }
    }' "$times"
  cat <<EOF

![files per second](files_per_second.png)

## Build run with a cold page cache

The page cache dropped (\`sync; echo 3 >/proc/sys/vm/drop_caches\`) before
every single run, as root; $coldRuns rounds, each running every program once
in turn; the ratios are taken round by round. Medians (min - max), ms.
Target: at most 0.8 × the shared floor on 10,000 small files, and no slower
than before on every corpus.

EOF
  if [ -n "$coldNote" ]; then
    echo "$coldNote"
  else
    awk '
      function ms(x) { return sprintf("%.1f", x * 1000) }
      function cell(k) { return (k in med) ? ms(med[k]) " (" ms(lo[k]) " - " ms(hi[k]) ")" : "-" }
      function rcell(k) { return (k in med) ? sprintf("%.2f (%.2f - %.2f)", med[k], lo[k], hi[k]) : "-" }
      { k = $1 " " $2; med[k] = $3; lo[k] = $4; hi[k] = $5; if (!($1 in seen)) { seen[$1] = 1; order[++nc] = $1 } }
      END {
        print "| corpus | Quavrix | before | floor | shared floor | Quavrix / floor | Quavrix / shared floor | Quavrix / before |"
        print "|---|---:|---:|---:|---:|---:|---:|---:|"
        for (i = 1; i <= nc; ++i) {
          c = order[i]
          print "| " c " | " cell(c " quavrix") " | " cell(c " before") " | " cell(c " floor") " | " cell(c " sfloor") " | " rcell(c " ratio") " | " rcell(c " sratio") " | " rcell(c " bratio") " |"
        }
      }' "$cold"
  fi
  cat <<EOF

## Catalogues

Each corpus's catalogue from this run (the first 16 hex digits of its
SHA-256), so that runs before and after a change can be compared; with
BEFORE given, the older program's catalogue was compared byte for byte
(\`cmp\`) and the run stops on any difference.

| corpus | SHA-256 (prefix) | same as before |
|---|---|:---:|
$(awk '{ print "| " $1 " | " $2 " | " $3 " |" }' "$sums")

## Peak memory (maximum resident set size, /usr/bin/time)

| run | peak RSS (KiB) |
|---|---:|
| Quavrix build run, t1000 | $rssBuild1k |
| Quavrix build run, t30000 | $rssBuild30k |
| Quavrix build run, f30000 (one directory) | $rssFlat30k |
| before, f30000 (one directory) | $rssFlatBefore |
| Quavrix build run, g30000 | $rssGen |
| before, g30000 | $rssGenBefore |
| floor, t30000 | $rssFloor30k |
| Quavrix browser, 20 records, $keys × "n" | $rssBrowse20 |
| Quavrix browser, 32,767 records, $keys × "n" | $rssBrowse32k |
| Quavrix browser, 32,767 records, $keys × "l" | $rssBrowse32kl |

The browser's figures are the whole program's (command 3 and its keys).

## Browser: cost of one paging key

The real program through a pipe: command 3, then $keys presses of "l", or
five times 3,000 of "n" each followed by "s", then "m" and 5, against
command 3 with only "m"; the difference in the medians over $keys is the
cost of one key (the screen is formatted and written to
/dev/null). Medians (min - max) of $runs runs, ms:

EOF
  awk -v keys=$keys '
    { t[$1 " " $2] = $3; lo[$1 " " $2] = $4; hi[$1 " " $2] = $5; n[$1] = 1 }
    END {
      print "| records | 3, m (no keys) | 3, " keys " × l, m | 3, 5 × (3,000 × n, s), m | us per \"l\" | us per \"n\" |"
      print "|---:|---:|---:|---:|---:|---:|"
      split("20 10000 32767", ss, " ")
      for (i = 1; i <= 3; ++i) {
        s = ss[i]; line = "| " s
        for (j = 1; j <= 3; ++j) {
          k = s " " (j == 1 ? "none" : j == 2 ? "l" : "n")
          line = line " | " sprintf("%.1f (%.1f - %.1f)", t[k] * 1000, lo[k] * 1000, hi[k] * 1000)
        }
        l[s] = (t[s " l"] - t[s " none"]) * 1e6 / keys
        m[s] = (t[s " n"] - t[s " none"]) * 1e6 / keys
        print line " | " sprintf("%.2f | %.2f", l[s], m[s]) " |"
      }
      print ""
      printf "32,767 against 20 records (target within 1.3): \"l\" %.2f, \"n\" %.2f; %s.\n", \
        l["32767"] / l["20"], m["32767"] / m["20"], \
        (l["32767"] / l["20"] <= 1.3 && m["32767"] / m["20"] <= 1.3) ? "met" : "not met"
    }' "$browser"
  cat <<EOF

In process (\`build-bench/browse_bench 20 10000 32767\`: the browser over a
console that throws the screens away and a disk that counts calls; best of
seven rounds of 3,000 keys; peak heap above the visit's start):

EOF
  cat "$work/browse_bench.md"
  cat <<EOF

![browser key cost](browser_key_cost.png)

## 8.3 names: list, then resolve and open every file of one directory

\`build-bench/resolve_bench 5\` (median of five rounds; names sharing one
basis, the worst case for ~N numbering):

\`\`\`
EOF
  cat "$work/resolve.txt"
  echo '```'
  if [ -n "$kept" ]; then
    printf '\n%s\n' "$kept"
  fi
} >"$repo/bench/RESULTS.md"
say "wrote bench/RESULTS.md, bench/files_per_second.png, bench/browser_key_cost.png"
