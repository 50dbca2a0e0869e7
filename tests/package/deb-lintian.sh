#!/usr/bin/env bash
# Runs lintian, Debian's package checker, on the Debian packages: any error fails, and so does any
# warning or information that the allow-list does not name. Everything lintian says is printed.
#   deb-lintian.sh <allow-list> <package .deb>...
# The allow-list holds one entry a line: a tag, optionally followed by the start of what lintian
# says after it; blank lines and lines starting with # are left out.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <allow-list> <package .deb>..." >&2
    exit 2
fi
allowed=$1
shift

# Lines "X: package: tag details"; lintian itself fails only when it cannot check.
output=$(lintian --display-info --fail-on none --tag-display-limit 0 "$@" 2>&1) \
    || { echo "$output"; echo "FAIL: lintian could not check $*" >&2; exit 1; }
[ -z "$output" ] || echo "$output"

entries=$(grep -vE '^(#|$)' "$allowed" || true)
failures=0
while IFS= read -r line; do
    [[ "$line" =~ ^([EWI]):\ [^:]+:\ (.*)$ ]] || continue
    kind=${BASH_REMATCH[1]} said=${BASH_REMATCH[2]}
    if [ "$kind" != E ]; then
        allowed_here=0
        while IFS= read -r entry; do
            [ -n "$entry" ] || continue
            if [ "$said" = "$entry" ] || [[ "$said" == "$entry "* ]]; then
                allowed_here=1
                break
            fi
        done <<<"$entries"
        [ "$allowed_here" = 0 ] || continue
    fi
    echo "FAIL: $line"
    failures=$((failures + 1))
done <<<"$output"

if [ "$failures" -ne 0 ]; then
    echo "FAIL: lintian: $failures finding(s) not in $(basename "$allowed")" >&2
    exit 1
fi
echo "ok: lintian finds no error, and only the allowed warnings and information"
