#!/bin/sh
# A whole collection listed straight from its files: `quavrix --list TREE`
# over 10,000 songs in 1,000 album folders (100 artists of 10 albums of 10
# songs), against the build run over the same files laid out flat in one
# directory (`quavrix --build FLAT --mode base`, the run of menu command 2)
# and against `mp3info -p` over the tree. The runs are paired: each round
# runs the three in turn, so a change in the machine's load meets all three,
# and each ratio is the median of the rounds' ratios.
#
#   bench/collection.sh [WORKDIR]     (default /tmp/qxcoll)
#
# Knobs: ROUNDS (15), SHARED_BENCH (../shared/bench beside the repository,
# where gen_corpus.py lies), BEFORE (an older build's quavrix, whose listing
# of the tree then runs in the same rounds, its output compared with this
# build's first). Needs: cmake, g++, python3, mp3info.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/qxcoll}
rounds=${ROUNDS:-15}
shared=${SHARED_BENCH:-$repo/../shared/bench}
for tool in cmake g++ python3 mp3info; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 1; }
done
[ -f "$shared/gen_corpus.py" ] || { echo "no $shared/gen_corpus.py" >&2; exit 1; }

# A build of its own, so that nothing rebuilds the program while it is timed.
cmake -S "$repo" -B "$repo/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
cmake --build "$repo/build-bench" -j"$(nproc)" --target quavrix >/dev/null
quavrix=$repo/build-bench/quavrix

# The corpus, made once: the shared generator's small files (long, accented
# host names, ID3v2 tags on about 3 in 10), all in flat/, and the same files
# hard-linked into tree/, so both layouts read the same bytes from the same
# page cache.
if [ ! -f "$work/.made" ]; then
  rm -rf "$work"
  mkdir -p "$work/out"
  python3 "$shared/gen_corpus.py" "$work/flat" 10000 --subdirs 0 --small \
    --seed 7 --no-distractors --manifest "$work/manifest.tsv" >/dev/null
  python3 - "$work" <<'EOF'
import os, sys
work = sys.argv[1]
names = sorted(n for n in os.listdir(work + "/flat") if n.lower().endswith(".mp3"))
assert len(names) == 10000, len(names)
for i, name in enumerate(names):
    album = "%s/tree/Artist %03d/Album %02d" % (work, i // 100, i // 10 % 10)
    os.makedirs(album, exist_ok=True)
    os.link(work + "/flat/" + name, album + "/" + name)
EOF
  touch "$work/.made"
fi

echo "# machine: $(nproc) cores, $(uname -sr), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# work dir: $work ($(df -T "$work" | awk 'NR==2 {print $2}')), $rounds rounds"
python3 - "$quavrix" "$work" "$rounds" "${BEFORE:-}" <<'EOF'
import os, statistics, subprocess, sys, time
quavrix, work, rounds, before = sys.argv[1:5]
rounds = int(rounds)
commands = {
    "list tree": [quavrix, "--list", work + "/tree"],
    "build flat": [quavrix, "--build", work + "/flat", "--mode", "base",
                   "--output", work + "/out/flat.QVX"],
    "mp3info tree": ["sh", "-c", "find '%s/tree' -iname '*.mp3' -print0 | "
                     "xargs -0 mp3info -p '%%f %%a %%t %%l %%y %%c %%g %%n "
                     "%%r %%Q %%S\\n'" % work],
}
if before:
    listings = [subprocess.run([b, "--list", work + "/tree"],
                               capture_output=True).stdout
                for b in (quavrix, before)]
    if listings[0] != listings[1]:
        sys.exit("the listings of %s and %s differ" % (quavrix, before))
    commands["list (before)"] = [before, "--list", work + "/tree"]
cpu = {name: [] for name in commands}
def run(argv, name=None):
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    usage = os.wait4(child.pid, 0)[2]
    took = time.perf_counter() - start
    if name:
        cpu[name].append(usage.ru_utime + usage.ru_stime)
    return took
for argv in commands.values():  # warm the page cache and the tables
    run(argv)
times = {name: [] for name in commands}
for _ in range(rounds):
    for name, argv in commands.items():
        times[name].append(run(argv, name))
for name, t in times.items():
    print("%-14s median %.3f s  (min %.3f, max %.3f); processor %.3f s" %
          (name, statistics.median(t), min(t), max(t),
           statistics.median(cpu[name])))
def ratio(a, b):
    r = [x / y for x, y in zip(times[a], times[b])]
    return statistics.median(r), min(r), max(r)
print("list tree / build flat:   median %.2f (min %.2f, max %.2f)"
      % ratio("list tree", "build flat"))
print("mp3info tree / list tree: median %.1f (min %.1f, max %.1f)"
      % ratio("mp3info tree", "list tree"))
if before:
    print("list before / list:       median %.2f (min %.2f, max %.2f)"
          % ratio("list (before)", "list tree"))
EOF
