#!/usr/bin/env bash
# Checks the source archive scripts/package made: it holds every file of the tree it was made from
# (git's files where the tree is a git checkout), the JUCE patch series among them, and SOURCES.txt
# with every version filled in: the Windows libraries' by the Debian source versions (revisions
# included) that the Windows build folders, when given, built into the modules.
#   check-source.sh <archive> <source folder> [<Windows build folder>...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <archive> <source folder> [<Windows build folder>...]" >&2; exit 2; }
archive=$1 source=$2
shift 2
top=$(basename "$archive" .tar.gz)

listed=$(tar -tzf "$archive" | grep -v '/$' | sed "s|^$top/||" | LC_ALL=C sort)
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    expected=$(git -C "$source" ls-files | LC_ALL=C sort)
else
    expected=$(cd "$source" && find . -type f ! -path './build*' ! -path './.cache/*' ! -path './dist/*' \
        ! -path './.git*' | sed 's|^\./||' | LC_ALL=C sort)
fi
expected=$(printf '%s\nSOURCES.txt\n' "$expected" | LC_ALL=C sort)

failures=0
if [ "$listed" != "$expected" ]; then
    echo "FAIL: the source archive's files differ from the tree's (< archive, > tree):"
    diff <(echo "$listed") <(echo "$expected") | grep '^[<>]' | head -20
    failures=$((failures + 1))
fi
for series in cmake/juce-patches cmake/windows/juce-patches; do
    grep -qx "$series/0001-.*\.patch" <<<"$listed" \
        || { echo "FAIL: no JUCE patch series $series in the source archive"; failures=$((failures + 1)); }
done
sources=$(tar -xzOf "$archive" "$top/SOURCES.txt")
if grep -q '@[A-Z_]*@' <<<"$sources" || ! grep -q "juce [0-9]" <<<"$sources"; then
    echo "FAIL: SOURCES.txt does not name every version:"
    echo "$sources"
    failures=$((failures + 1))
fi
built=0
for folder in "$@"; do
    [ -n "$folder" ] || continue
    while read -r package version; do
        built=$((built + 1))
        if ! grep -qF "Debian's $package $version" <<<"$sources"; then
            echo "FAIL: SOURCES.txt does not name $package $version, built into $folder's modules:"
            grep -F "$package" <<<"$sources" || true
            failures=$((failures + 1))
        fi
    done <"$folder/deps/prefix/dravlin-sources.txt"
done
[ "$failures" -eq 0 ] && echo "ok: $(wc -l <<<"$listed") files, SOURCES.txt names JUCE, the rest and the $built Debian source versions the Windows builds hold"
[ "$failures" -eq 0 ]
