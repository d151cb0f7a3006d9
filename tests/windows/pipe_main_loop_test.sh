#!/bin/sh
# The Windows program under Wine, its input and output pipes: choice 5 gives
# the main menu and the farewell byte for byte as the POSIX program does.
# Usage: pipe_main_loop_test.sh WINE_RUN QUAVRIX_EXE
set -eu
run=$1
exe=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
stars='*******************************************************************************'
banner=$(printf '%s\n*                        Quavrix                                 version 0.09 *\n%s' "$stars" "$stars")
{
  printf '\033[H\033[2J%s\n\n' "$banner"
  printf '\t\tMAIN MENU\n\n\t1. Choose a directory to search.\n\t2. Load data from MP3 files.\n\t3. View data from MP3 files.\n\t4. Save QVX file.\n\t5. Exit.\n\n\t'
  printf '\033[H\033[2J%s\n\n' "$banner"
  printf '\n\n\tThanks for using Quavrix.\n\tThis program is now terminated.\n\n\tGoodbye.\n'
} >"$dir/expected"
printf '5\n' | (cd "$dir" && "$run" "$exe") >"$dir/got"
if ! cmp "$dir/expected" "$dir/got"; then
  od -c "$dir/got" | head -20 >&2
  exit 1
fi
