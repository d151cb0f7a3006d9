#!/bin/sh
# The download: a Release quavrix.exe carries no debug sections, and the zip
# holds that very program beside the README and the manual as text with
# Windows line ends.
# Usage: download_test.sh CMAKE OBJDUMP QUAVRIX_EXE ZIP README.md BUILD_TYPE
set -eu
cmake=$1
objdump=$2
exe=$3
zip=$4
readme=$5
type=$6
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

if [ "$type" = Release ]; then
  sections=$("$objdump" -h "$exe" | awk '$2 ~ /^\./ { print $2 }')
  [ -n "$sections" ] || fail "no sections read from $exe"
  debug=$(echo "$sections" | grep '^\.debug' || true)
  [ -z "$debug" ] || fail "debug sections in a Release build:" $debug
  echo "quavrix.exe: $(wc -c <"$exe") bytes"
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
name=$(basename "$zip" .zip)
entries=$(cd "$dir" && "$cmake" -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$entries" = "$name/ $name/MANUAL.txt $name/README.txt $name/quavrix.exe " ] ||
  [ "$entries" = "$name/MANUAL.txt $name/README.txt $name/quavrix.exe " ] ||
  fail "the zip holds: $entries"
(cd "$dir" && "$cmake" -E tar xf "$zip")
cmp "$exe" "$dir/$name/quavrix.exe" || fail "the zip's quavrix.exe is not the one built"
tr -d '\r' <"$dir/$name/README.txt" | cmp - "$readme" || fail "README.txt is not README.md"
for text in README.txt MANUAL.txt; do
  lines=$(wc -l <"$dir/$name/$text")
  crlf=$(grep -c "$(printf '\r')\$" "$dir/$name/$text" || true)
  [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] ||
    fail "$text: $crlf of $lines lines end in CR LF"
done
manual=$dir/$name/MANUAL.txt
grep -q '^NAME' "$manual" || fail "MANUAL.txt has no NAME section"
grep -q '^SYNOPSIS' "$manual" && grep -q 'quavrix --list' "$manual" ||
  fail "MANUAL.txt lacks the synopsis"
# Plain ASCII text: no overstriking, no escape sequences.
if LC_ALL=C grep -q "$(printf '[\001-\010\033]')" "$manual" ||
   LC_ALL=C grep -q "$(printf '[\200-\377]')" "$manual"; then
  fail "MANUAL.txt holds control or non-ASCII bytes"
fi
exit $status
