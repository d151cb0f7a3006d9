#!/bin/sh
# `cmake --install` into a DESTDIR under a prefix of our own: exactly the
# expected files, each where man, PATH and the launcher look for it.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR QUAVRIX [QUAVRIX_PLAYER]
# (the built programs; empty when the build has none)
set -eu
build=$1
source=$2
quavrix=$3
player=${4:-}
prefix=/opt/quavrix-test
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if [ -z "$quavrix" ]; then
  echo "SKIP: this build has no quavrix program to install"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 ||
  { cat "$tmp/log"; fail "cmake --install failed"; exit 1; }

expected="bin/quavrix
share/doc/quavrix/README.md
share/doc/quavrix/changelog.gz
share/doc/quavrix/copyright
share/man/man1/quavrix.1.gz"
if [ -n "$player" ]; then
  expected="$expected
bin/quavrix-player
share/man/man1/quavrix-player.1.gz"
fi
# Everything lands under DESTDIR + prefix; nothing else is installed.
found=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
want=$(printf '%s\n' "$expected" | sed "s|^|${prefix#/}/|" | LC_ALL=C sort)
if [ "$found" != "$want" ]; then
  fail "installed files differ from the expected ones"
  printf 'installed:\n%s\nexpected:\n%s\n' "$found" "$want"
fi

dest=$root$prefix
for program in quavrix quavrix-player; do
  [ -e "$dest/bin/$program" ] || continue
  [ -x "$dest/bin/$program" ] || fail "$program is not executable"
done
for page in quavrix quavrix-player; do
  gz=$dest/share/man/man1/$page.1.gz
  [ -e "$gz" ] || continue
  gzip -dc "$gz" | cmp -s - "$source/man/$page.1" ||
    fail "$page.1.gz is not the manual page from the source"
  # gzip -n: no name or time in the header, so packages build the same.
  [ "$(od -An -tx1 -j4 -N4 "$gz" | tr -d ' ')" = 00000000 ] ||
    fail "$page.1.gz carries a time stamp"
  where=$(MANPATH=$dest/share/man man -w "$page" 2>&1) || where=
  [ "$where" = "$gz" ] || fail "man -w $page finds '$where', not $gz"
done
cmp -s "$dest/share/doc/quavrix/README.md" "$source/README.md" ||
  fail "README.md is not the project's README"
gzip -dc "$dest/share/doc/quavrix/changelog.gz" |
  cmp -s - "$source/packaging/changelog" || fail "changelog.gz differs"

# The installed program runs from its new place and says goodbye.
out=$(cd "$tmp" && printf '5\n' | "$dest/bin/quavrix" 2>&1) ||
  fail "installed quavrix ended with status $?"
case $out in
  *Goodbye.*) ;;
  *) fail "installed quavrix did not show the farewell screen: $out" ;;
esac
exit "$failed"
