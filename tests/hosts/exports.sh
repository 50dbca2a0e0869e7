#!/usr/bin/env bash
# Checks that a Linux plug-in binary exports exactly the given entry points: the defined symbols
# of its dynamic symbol table, as the dynamic linker sees them.
#   exports.sh <binary> <symbol>...
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <binary> <symbol>..." >&2
    exit 2
fi
binary=$1
shift

if [ ! -f "$binary" ]; then
    echo "FAIL: no binary at $binary" >&2
    exit 1
fi

actual=$(nm -D --defined-only "$binary" | awk '{ print $NF }' | sort -u)
expected=$(printf '%s\n' "$@" | sort -u)

if [ "$actual" != "$expected" ]; then
    echo "FAIL: $binary exports $(echo "$actual" | wc -l) symbols; expected exactly: $*"
    diff <(echo "$expected") <(echo "$actual") | head -40 || true
    exit 1
fi
echo "ok: $binary exports $*"
