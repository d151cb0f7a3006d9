#!/bin/sh
# The build run's speed and memory, side by side with the least work that
# cataloguing can take (bench/floor.cc) and with two peers from Debian that
# read the same facts (mp3info -p, exiftool -fast).
#
#   bench/build_run.sh [WORKDIR]      (default /tmp/qxbench; keep it short:
#                                      the typed base directory has at most
#                                      49 characters)
#
# Makes 10,000 and 1,000 small MP3 files (a second of mono audio at 64 kbit/s
# with ID3v2 and ID3v1 tags, about 10 KB each), laid out two ways: in 20
# subdirectories of 500 (50), and in one directory. The real program is driven
# through a pipe: command 1 chooses the directory and mode, command 2 builds
# the catalogue, 5 ends. Times come from hyperfine (warm cache), peak memory
# from /usr/bin/time -v. Needs: cmake, g++, lame, ffmpeg, mp3info, exiftool,
# hyperfine, GNU time.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/qxbench}
runs=${RUNS:-10}
exifRuns=${EXIF_RUNS:-2}
for tool in cmake g++ lame ffmpeg mp3info exiftool hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 1; }
done

# A build of its own, so that nothing rebuilds the program while it is timed.
cmake -S "$repo" -B "$repo/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
cmake --build "$repo/build-bench" -j"$(nproc)" --target quavrix >/dev/null
mkdir -p "$work/home"
g++ -O2 -o "$work/floor" "$repo/bench/floor.cc"
quavrix=$repo/build-bench/quavrix

# The corpus, made once.
if [ ! -f "$work/.made" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi \
    -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 1 "$work/t.wav"
  lame --quiet -b 64 --add-id3v2 --tt "Bench Song" --ta "Bench Band" \
    "$work/t.wav" "$work/song.mp3"
  fill() {  # fill DIR COUNT FIRST
    mkdir -p "$1"
    i=$3
    while [ "$i" -lt $(($3 + $2)) ]; do
      cp "$work/song.mp3" "$1/$(printf 'S%05d.MP3' "$i")"
      i=$((i + 1))
    done
  }
  for n in 1000 10000; do
    per=$((n / 20))
    d=1
    while [ $d -le 20 ]; do
      fill "$work/tree$n/$(printf 'D%02d' $d)" $per $((d * per))
      d=$((d + 1))
    done
    fill "$work/flat$n" $n 0
    mkdir -p "$work/flat$n/EMPTY"  # so that the mode menu is shown
  done
  touch "$work/.made"
fi

# dosdir HOSTDIR: the path as typed at the directory prompt (C: is /).
dosdir() { echo "C:$1" | tr / '\\'; }
# One script per corpus: mode 1 for the tree, 2 (base only) for the flat one.
for n in 1000 10000; do
  printf '1\n%s\ny\n1\n2\n5\n' "$(dosdir "$work/tree$n")" >"$work/in-tree$n"
  printf '1\n%s\ny\n2\n2\n5\n' "$(dosdir "$work/flat$n")" >"$work/in-flat$n"
done

cmd_quavrix() { echo "cd $work/home && $quavrix <$work/in-$1 >/dev/null"; }
cmd_floor() { echo "$work/floor $work/$1 $work/floor.out >/dev/null"; }
cmd_mp3info() {
  echo "find $work/$1 -name '*.MP3' -print0 | xargs -0 mp3info -p '%f %v %l %r %Q %t %a\n' >/dev/null"
}
cmd_exiftool() { echo "exiftool -fast -q -r -ext MP3 $work/$1 >/dev/null"; }

echo "# machine: $(nproc) cores, $(uname -sr), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# work dir: $work ($(df -T "$work" | awk 'NR==2 {print $2}'))"
for corpus in tree10000 flat10000; do
  echo
  echo "## $corpus: time (hyperfine, warm cache)"
  hyperfine --style basic --warmup 2 --runs "$runs" \
    --export-markdown "$work/$corpus.md" \
    -n quavrix "$(cmd_quavrix "$corpus")" \
    -n floor "$(cmd_floor "$corpus")" \
    -n "mp3info -p" "$(cmd_mp3info "$corpus")" >/dev/null
  cat "$work/$corpus.md"
  # exiftool takes some 5 ms a file: fewer runs, after one to warm up.
  hyperfine --style basic --warmup 1 --runs "$exifRuns" \
    --export-markdown "$work/$corpus-exif.md" \
    -n "exiftool -fast" "$(cmd_exiftool "$corpus")" >/dev/null
  tail -n 1 "$work/$corpus-exif.md"
done

echo
echo "## peak RSS (KiB, /usr/bin/time -v)"
printf '%-12s %10s %10s %10s %10s\n' corpus quavrix floor mp3info exiftool
for corpus in tree1000 tree10000 flat1000 flat10000; do
  line=$(printf '%-12s' "$corpus")
  for tool in quavrix floor mp3info exiftool; do
    rss=$(/usr/bin/time -v sh -c "$(cmd_$tool "$corpus")" 2>&1 >/dev/null |
      awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}')
    line="$line $(printf '%10s' "$rss")"
  done
  echo "$line"
done
echo
echo "(mp3info's figure is the largest single process of its xargs batches.)"
ls -l "$work/home/temp.qvx" | awk '{print "# last catalogue: " $5 " bytes"}'
