#!/bin/sh
# The program imports only DLLs that every Windows has, so quavrix.exe runs
# with nothing beside it.
# Usage: system_dlls_test.sh OBJDUMP QUAVRIX_EXE
set -eu
objdump=$1
exe=$2
dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || { echo "no imports read from $exe" >&2; exit 1; }
status=0
for dll in $dlls; do
  case $(echo "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll|msvcrt.dll|user32.dll|shell32.dll|advapi32.dll|ole32.dll) ;;
    api-ms-win-*.dll) ;;
    *) echo "imports a DLL that is not part of Windows: $dll" >&2; status=1 ;;
  esac
done
echo "imports:" $dlls
exit $status
