#!/usr/bin/env bash
# Strips every ELF file under a folder as Debian's dh_strip does: programs lose every symbol but
# the dynamic ones (strip's default), shared objects (the plug-ins) every symbol no relocation
# needs; the .comment and .note sections go from both, the debug information with the rest.
# Stripping a stripped file again changes nothing. Prints the files stripped, one a line.
#   strip-binaries.sh <folder>
set -euo pipefail

fail() {
    echo "strip-binaries: $*" >&2
    exit 1
}
[ $# -eq 1 ] && [ -d "$1" ] || fail "usage: strip-binaries.sh <folder>"

while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    args=(--remove-section=.comment --remove-section=.note)
    # grep reads all of readelf's output (no -q): quitting at the first match could end readelf
    # with SIGPIPE, which pipefail counts as the pipe's failure.
    if ! readelf -lW "$file" 2>/dev/null | grep 'Requesting program interpreter' >/dev/null; then
        args+=(--strip-unneeded)
    fi
    strip "${args[@]}" "$file" 2>/dev/null || fail "cannot strip ${file#"$1"/}: not a whole ELF file"
    echo "$file"
done < <(find "$1" -type f -print0 | LC_ALL=C sort -z)
