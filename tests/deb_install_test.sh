#!/bin/sh
# Installs the package that deb_test.sh built, as a user would, runs quavrix
# from PATH through a first catalogue, and removes the package again.
# Needs root; the package must not be installed already.
# Usage: deb_install_test.sh OUT_DIR
set -eu
out=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root"
  exit 77
fi
# The package database and /usr/bin are the machine's, shared by the test
# runs of every checkout: one install at a time, or a second run's dpkg -i
# meets the first's lock, or its dpkg -r takes the program from under it.
if [ -z "${QUAVRIX_DEB_LOCKED:-}" ] && command -v flock >/dev/null; then
  QUAVRIX_DEB_LOCKED=1 exec flock /run/lock/quavrix-deb-install.lock \
    sh "$0" "$@"
fi
set -- "$out"/quavrix_*.deb
if [ ! -f "$1" ]; then
  echo "SKIP: no package was built (see the packaging.deb test)"
  exit 77
fi
deb=$1
if dpkg-query -W -f='${Status}' quavrix 2>/dev/null | grep -q installed; then
  echo "SKIP: a quavrix package is installed already; it is left alone"
  exit 77
fi
if [ -e /usr/bin/quavrix ] || [ -e /usr/bin/quavrix-player ]; then
  echo "SKIP: /usr/bin already holds a quavrix that no package owns"
  exit 77
fi

# A valid 8.3 name, so the song folder's DOS path has no ~N alias that other
# folders made in /tmp meanwhile could renumber.
tmp=$(mktemp -d /tmp/qdXXXXXX)
trap 'dpkg -r quavrix >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 ||
  { cat "$tmp/dpkg.log"; echo "FAIL: dpkg -i failed"; exit 1; }

[ "$(command -v quavrix)" = /usr/bin/quavrix ] ||
  fail "quavrix on PATH is '$(command -v quavrix)'"
[ "$(man -w quavrix 2>&1)" = /usr/share/man/man1/quavrix.1.gz ] ||
  fail "man -w quavrix says '$(man -w quavrix 2>&1)'"
if dpkg-deb -c "$deb" | grep '/usr/bin/quavrix-player$' >/dev/null; then
  # The launcher finds the player beside the running quavrix.
  [ -x /usr/bin/quavrix-player ] || fail "quavrix-player is not in /usr/bin"
fi

# A base directory with one song and one subdirectory; mode 2 searches the
# base directory only. The short /tmp path keeps within 49 characters.
music=$tmp/music
mkdir "$tmp/start" "$music" "$music/Sub"
{
  printf '\377\373\220\144'             # MPEG-1 layer III, 128 kbit/s, 44.1 kHz
  head -c 413 /dev/zero
  printf 'TAG%-30s%-30s%-30s2001' Title Artist Album
  head -c 31 /dev/zero
} >"$music/song.mp3"
head -c 500 /dev/zero >"$music/Sub/other.mp3"
size=$(wc -c <"$music/song.mp3")

# Menu 1, the directory, y, mode 2; menu 2 builds; 5 ends.
(cd "$tmp/start" && printf '1\n%s\ny\n2\n2\n5\n' "$music" | quavrix) \
  >"$tmp/screen" 2>&1 || fail "quavrix ended with status $?"
grep -qF "Number of files processed in $music: 1" "$tmp/screen" ||
  fail "no report of one file in $music"
grep -qF "Goodbye." "$tmp/screen" || fail "no farewell screen"

catalogue=$tmp/start/temp.qvx
if [ ! -f "$catalogue" ]; then
  fail "no temp.qvx in the start directory"
  ls -la "$tmp/start"
  exit 1
fi
hex() { od -An -tx1 -v | tr -d ' \n'; }
# Header: one subdirectory name, the base directory as typed, then "Sub".
header=$(printf '\001\000%s\000Sub\000' "$music" | hex)
header_size=$((2 + ${#music} + 1 + 4))
[ "$(head -c "$header_size" "$catalogue" | hex)" = "$header" ] ||
  fail "header is $(head -c "$header_size" "$catalogue" | hex), not $header"
[ "$(wc -c <"$catalogue")" -eq $((header_size + 158)) ] ||
  fail "temp.qvx holds $(wc -c <"$catalogue") bytes, not the header and one record"
record() { tail -c +$((header_size + 1 + $1)) "$catalogue" | head -c "$2" | hex; }
[ "$(record 0 9)" = "$(printf 'song.mp3\000' | hex)" ] ||
  fail "record's file name is $(record 0 9)"
[ "$(record 13 2)" = 0000 ] || fail "record's directory number is $(record 13 2)"
le32=$(printf '%08x' "$size" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')
[ "$(record 15 4)" = "$le32" ] || fail "record's size is $(record 15 4), not $le32"
[ "$(record 19 128)" = "$(tail -c 128 "$music/song.mp3" | hex)" ] ||
  fail "record's tag block is not the song's last 128 bytes"
[ "$(record 151 3)" = fb9064 ] || fail "record's frame header is $(record 151 3)"

# The installed quavrix finds the installed player beside it: "z" on the
# song's detail screen plays it through a decoder that records its
# arguments; the song is the last of them, after the decoder's options. A
# sound server named in PULSE_SERVER makes the player try its decoder on a
# machine with no sound device.
if [ -x /usr/bin/quavrix-player ]; then
  mkdir "$tmp/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$tmp/played" \
    >"$tmp/bin/mpg123"
  chmod +x "$tmp/bin/mpg123"
  (cd "$tmp/start" && printf '3\nd1\nzxm5\n' |
    PATH=$tmp/bin:$PATH XDG_STATE_HOME=$tmp/state \
      PULSE_SERVER=unix:$tmp/pulse quavrix) \
    >"$tmp/screen" 2>&1 || fail "quavrix ended with status $? after z"
  [ "$(tail -n 1 "$tmp/played" 2>/dev/null)" = "$music/song.mp3" ] ||
    fail "the decoder played '$(cat "$tmp/played" 2>/dev/null)', not $music/song.mp3"
fi

dpkg -r quavrix >"$tmp/dpkg.log" 2>&1 ||
  { cat "$tmp/dpkg.log"; fail "dpkg -r failed"; }
[ ! -e /usr/bin/quavrix ] || fail "/usr/bin/quavrix is still there after dpkg -r"
exit "$failed"
