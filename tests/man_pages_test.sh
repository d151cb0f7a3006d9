#!/bin/sh
# The manual pages: formatted by man and groff with every warning on, none
# may be reported; and the menus they describe must read like the program's.
# Usage: man_pages_test.sh MAN_DIR [QUAVRIX]
set -eu
man_dir=$1
quavrix=${2:-}
case $quavrix in ''|/*) ;; *) quavrix=$PWD/$quavrix ;; esac
failed=0
export LC_ALL=C.UTF-8 MANWIDTH=80

for page in "$man_dir"/quavrix.1 "$man_dir"/quavrix-player.1; do
  # man (as lintian runs it) and groff report warnings on stderr only.
  out=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || {
    echo "FAIL: man could not format $page"; failed=1; }
  if [ -n "$out" ]; then
    echo "FAIL: man warns about $page:"; echo "$out"; failed=1
  fi
  out=$(groff -ww -mandoc -z "$page" 2>&1) || {
    echo "FAIL: groff could not format $page"; failed=1; }
  if [ -n "$out" ]; then
    echo "FAIL: groff warns about $page:"; echo "$out"; failed=1
  fi
  # The NAME line is what whatis and apropos show.
  whatis=$(lexgrog "$page" 2>&1) || { echo "FAIL: lexgrog: $whatis"; failed=1; }
  case $whatis in
    *": \"quavrix"*" - "*) ;;
    *) echo "FAIL: no whatis entry in $page: $whatis"; failed=1 ;;
  esac
done

if [ -z "$quavrix" ]; then
  echo "quavrix is not built: menu texts not compared"
  exit "$failed"
fi

# Items of one menu as the page lists them: "N  Text." -> "N. Text", cut at
# the first colon or full stop, which is where the page adds its remarks.
menu_items() {
  man -l "$man_dir/quavrix.1" 2>/dev/null | col -b |
    awk -v section="$1" '
      /^[A-Z]/ { on = ($0 == section) }
      on && /^       [1-5]   / {
        text = substr($0, 12); sub(/[:.].*/, "", text); print $1 ". " text
      }'
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/music" "$tmp/music/Sub"
# Main menu, command 1 on a directory with one subdirectory, mode 5, exit.
(cd "$tmp" && printf '1\n%s\ny\n5\n5\n' "$tmp/music" | "$quavrix") \
  >"$tmp/screen" 2>&1 || { echo "FAIL: quavrix ended with $?"; failed=1; }

for section in "MAIN MENU" "CHOOSING A DIRECTORY"; do
  items=$(menu_items "$section")
  if [ "$(printf '%s\n' "$items" | grep -c .)" -ne 5 ]; then
    echo "FAIL: $section does not list choices 1 to 5:"; echo "$items"
    failed=1
  fi
  printf '%s\n' "$items" | while IFS= read -r item; do
    if ! grep -qF "	$item" "$tmp/screen"; then
      echo "FAIL: the program does not show \"$item\" ($section)"
      exit 1
    fi
  done || failed=1
done
exit "$failed"
