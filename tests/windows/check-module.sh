#!/usr/bin/env bash
# Checks a Windows module as objdump reads it: its machine type, the DLL name it was linked as,
# exactly the exports given, and no import of a compiler run-time or other library DLL that a
# bare Windows lacks (those are linked in statically).
#   check-module.sh <objdump> <module> <file format> <linked name> <export>...
set -euo pipefail

if [ $# -lt 5 ]; then
    echo "check-module.sh: expected objdump, module, file format, linked name and exports" >&2
    exit 2
fi
objdump=$1 module=$2 format=$3 linked_name=$4
shift 4
expected_exports=$(printf '%s\n' "$@" | LC_ALL=C sort)

if [ ! -f "$module" ]; then
    echo "check-module.sh: no module at $module" >&2
    exit 2
fi

headers=$("$objdump" -p "$module")
failures=0
check() {
    if [ "$1" = "$2" ]; then
        echo "ok: $3 is '$2'"
    else
        echo "FAIL: $3 is '$2' (read '$1')"
        failures=$((failures + 1))
    fi
}

check "$(sed -n 's/.*file format \(.*\)$/\1/p' <<<"$headers" | head -1)" "$format" "file format"
check "$(sed -n 's/^Name[[:space:]]*[0-9a-fA-F]* //p' <<<"$headers" | head -1)" "$linked_name" "name in the export table"

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' <<<"$headers" | LC_ALL=C sort)
check "$(echo $exports)" "$(echo $expected_exports)" "exports"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | LC_ALL=C sort -u)
echo "imports: $(echo $imports)"
foreign=$(grep -iE '^(lib.*|zlib.*|.*png.*|.*jpeg.*|.*fftw.*)\.dll$' <<<"$imports" || true)
check "$(echo $foreign)" "" "imported DLLs a bare Windows lacks"

[ "$failures" -eq 0 ]
