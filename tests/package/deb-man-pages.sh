#!/usr/bin/env bash
# Renders every man page of the unpacked Debian package as man does, with groff's warnings on
# (as lintian reads them): any warning or error fails. Every program in usr/bin has its page.
#   deb-man-pages.sh <unpacked root>
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <unpacked root>" >&2
    exit 2
fi
root=$1
failures=0

for program in "$root"/usr/bin/*; do
    page="$root/usr/share/man/man1/$(basename "$program").1.gz"
    if [ -f "$page" ]; then
        echo "ok: $(basename "$program") has its man page"
    else
        echo "FAIL: no man page ${page#"$root"/} for $(basename "$program")"
        failures=$((failures + 1))
    fi
done

pages=()
while IFS= read -r -d '' page; do
    pages+=("$page")
done < <(find "$root/usr/share/man" -type f -name '*.gz' -print0 | LC_ALL=C sort -z)
[ ${#pages[@]} -gt 0 ] || { echo "FAIL: no man page in $root/usr/share/man" >&2; exit 1; }

for page in "${pages[@]}"; do
    name=${page#"$root"/}
    # -Z stops before the output device: groff's own warnings are what is checked.
    if ! messages=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null); then
        echo "FAIL: man cannot render $name"
        failures=$((failures + 1))
    elif [ -n "$messages" ]; then
        echo "FAIL: $name:"
        sed 's/^/    /' <<<"$messages"
        failures=$((failures + 1))
    else
        rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
        echo "ok: $name renders without a warning ($(wc -l <<<"$rendered") lines): $(sed -n '4p' <<<"$rendered" | sed 's/^ *//')"
    fi
done

[ "$failures" -eq 0 ]
