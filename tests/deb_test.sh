#!/bin/sh
# The Debian package that `make deb` builds: its control fields, its files,
# and lintian's verdict (no errors; warnings are shown).
# Usage: deb_test.sh BUILD_DIR OUT_DIR SANITIZED(0|1) QUAVRIX [QUAVRIX_PLAYER]
set -eu
build=$1
out=$2
sanitized=$3
quavrix=$4
player=${5:-}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The package is left in OUT_DIR for the dpkg test; never a stale one.
rm -rf "$out"
if [ "$sanitized" = 1 ]; then
  echo "SKIP: packages are built and checked without sanitizers"
  exit 77
fi
if [ -z "$quavrix" ]; then
  echo "SKIP: this build has no quavrix program to package"
  exit 77
fi
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (make deps-test installs it)"; exit 1; }
done

mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; echo "FAIL: cpack failed"; exit 1; }
set -- "$out"/quavrix_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "FAIL: cpack made no single quavrix_*.deb"; ls -l "$out"; exit 1
fi
deb=$1
echo "built $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quavrix ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 0.09 ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[ "$(field Recommends)" = mpg123 ] || fail "Recommends is '$(field Recommends)'"
case $(field Maintainer) in
  ?*" <"?*@?*">") ;;
  *) fail "Maintainer '$(field Maintainer)' is not a name and an address" ;;
esac
# Computed by dpkg-shlibdeps from the programs, not written by hand.
depends=$(field Depends)
for lib in libc6 libstdc++6; do
  case $depends in
    *"$lib ("*) ;;
    *) fail "Depends '$depends' lacks a versioned $lib" ;;
  esac
done

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
expected="./usr/bin/quavrix
./usr/share/doc/quavrix/README.md
./usr/share/doc/quavrix/changelog.gz
./usr/share/doc/quavrix/copyright
./usr/share/man/man1/quavrix.1.gz"
if [ -n "$player" ]; then
  expected="$expected
./usr/bin/quavrix-player
./usr/share/man/man1/quavrix-player.1.gz"
fi
for path in $expected; do
  printf '%s\n' "$contents" | grep -qx "$path" || fail "the package lacks $path"
done

# lintian exits non-zero on errors; its warnings are printed for the record.
lintian --fail-on error --display-info "$deb" >"$out/lintian.log" 2>&1 ||
  fail "lintian reports errors"
if [ -s "$out/lintian.log" ]; then
  echo "lintian says:"; cat "$out/lintian.log"
else
  echo "lintian: no remarks"
fi
grep -q '^E:' "$out/lintian.log" && fail "lintian reports errors"
exit "$failed"
